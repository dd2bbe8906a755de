// The cursor as the layer knows it: the last position it was told or read, which a driver
// without a pointer of its own (and the scripted double) cannot report otherwise, and the
// display counter of ShowCursor.
#pragma once

#include <windows.h>

namespace zd::win32 {

POINT cursorPosition();
void setCursorPosition(POINT screen); // the backends, from the input they translate
int cursorDisplayCounter();           // shown while it is 0 or more

void resetCursorForTests();

} // namespace zd::win32
