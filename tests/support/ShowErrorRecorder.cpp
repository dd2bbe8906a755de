// The recording sink of ShowErrorRecorder.h, installed during static initialisation.
#include "tests/support/ShowErrorRecorder.h"

#include "error/ShowError.h"

namespace zd::test {

std::vector<std::string> shownErrors;

namespace {

void recordShownError(const char *text) { shownErrors.push_back(text); }

const bool recorderInstalled = (setErrorSink(recordShownError), true);

}  // namespace

}  // namespace zd::test
