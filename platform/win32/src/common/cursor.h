// The cursor as the layer knows it: the last position it was told or read, which a driver
// without a pointer of its own (and the scripted double) cannot report otherwise, and the
// display counter of ShowCursor.
#pragma once

#include <windows.h>

namespace zd::win32 {

POINT cursorPosition();
void setCursorPosition(POINT screen);  // the backends, from the input they translate
int cursorDisplayCounter();            // shown while it is 0 or more

struct Window;
// Whether a mouse message at this client point goes to w: the point lies in its client area, or
// w holds the capture (SetCapture). The display server may report more (X11 keeps reporting to
// the window a button was pressed in, wherever the pointer goes); the backends drop the rest.
bool mouseMessageReaches(const Window &w, POINT client);
void forgetCaptureOf(HWND hwnd);  // DestroyWindow: a destroyed window holds no capture

void resetCursorForTests();

}  // namespace zd::win32
