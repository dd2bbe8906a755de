// The cursor position as the layer last knew it, and the warp's mouse move. Drivers without a
// global mouse (offscreen, dummy) cannot report or warp the pointer, so the layer keeps the
// position itself.
#pragma once

#include <windows.h>

namespace zd::win32 {

void noteCursorPosition(POINT screen); // from mouse events
POINT knownCursorPosition();
// messages.cpp, called by SetCursorPos just before it warps: posts the WM_MOUSEMOVE the warp makes
// and marks the warp's place among SDL's events, so the motion SDL reports for it is dropped.
void beginCursorWarp(POINT screen);

} // namespace zd::win32
