// The tests' showError: instead of a message box, every message is kept in order, so a test can
// check what the user would have read. A test program links zd_show_error_recorder in place of
// the framework's definition (a tool or benchmark that reports on stderr keeps its own).
#pragma once

#include <string>
#include <vector>

namespace zd::test {

// Every message showError received, oldest first; tests clear it in their set-up.
extern std::vector<std::string> shownErrors;

}  // namespace zd::test
