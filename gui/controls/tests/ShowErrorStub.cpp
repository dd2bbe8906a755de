// The renderer reports through showError, which the framework defines; the widget tests have no
// framework, so messages only go to standard error.
#include <cstdio>

void showError(const char *text) { std::fprintf(stderr, "Error: %s\n", text); }
