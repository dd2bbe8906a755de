// What the controls share besides drawing: the virtual-key codes they act on and the owned copies
// of their texts.
#pragma once

namespace widgetkeys {
enum : unsigned int {
    TAB = 9,
    ENTER = 13,
    ESCAPE = 27,
    SPACE = 32,
    UP = 38,
    DOWN = 40,
    DELETE_KEY = 46,
};
}

// A copy the control owns and frees with delete[]; a null text becomes an empty one.
char *copyWidgetText(const char *text);
