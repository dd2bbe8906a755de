// The recording showError of ShowErrorRecorder.h.
#include "tests/support/ShowErrorRecorder.h"

namespace zd::test {

std::vector<std::string> shownErrors;

}  // namespace zd::test

void showError(const char *text) { zd::test::shownErrors.push_back(text ? text : ""); }
