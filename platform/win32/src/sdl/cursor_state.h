// The cursor position as the layer last knew it. Drivers without a global mouse (offscreen,
// dummy) cannot report or warp the pointer, so the layer keeps the position itself.
#pragma once

#include <windows.h>

namespace zd::win32 {

void noteCursorPosition(POINT screen); // from mouse events
POINT knownCursorPosition();

} // namespace zd::win32
