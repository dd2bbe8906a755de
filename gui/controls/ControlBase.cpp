// The owned text copies of the controls.
#include "gui/controls/ControlBase.h"

#include <cstring>

char *copyWidgetText(const char *text) {
    if (!text) text = "";
    size_t n = std::strlen(text) + 1;
    char *copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}
