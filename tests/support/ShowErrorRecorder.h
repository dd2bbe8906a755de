// The tests' sink of showError: instead of a message box, every message is kept in order, so a
// test can check what the user would have read. A test program that links zd_show_error_recorder
// has it installed before its first test runs (a program on the framework then keeps it: the
// framework installs its message box only where no sink is).
#pragma once

#include <string>
#include <vector>

namespace zd::test {

// Every message showError received, oldest first; tests clear it in their set-up.
extern std::vector<std::string> shownErrors;

}  // namespace zd::test
