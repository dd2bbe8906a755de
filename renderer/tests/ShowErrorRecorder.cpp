// The tests' showError: records the message instead of opening a box.
#include <string>
#include <vector>

std::vector<std::string> shownErrors;

void showError(const char *text) { shownErrors.push_back(text ? text : ""); }
