// The sink of showError, and its fallback on standard error.
#include "error/ShowError.h"

#include <cstdio>

namespace {

zd::ErrorSink installedSink = nullptr;

}  // namespace

void showError(const char *text) {
    if (!text) text = "";
    if (installedSink) {
        installedSink(text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

namespace zd {

ErrorSink setErrorSink(ErrorSink sink) {
    ErrorSink previous = installedSink;
    installedSink = sink;
    return previous;
}

ErrorSink errorSink() { return installedSink; }

}  // namespace zd
