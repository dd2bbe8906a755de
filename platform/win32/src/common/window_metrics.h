// The frame this layer draws around a client area, by window style. AdjustWindowRect and window
// creation both use it, so an outer size from AdjustWindowRect gives back the client size asked for.
#pragma once

#include <windows.h>

namespace zd::win32 {

// Thickness of the frame on each side (left, top, right, bottom), all >= 0.
RECT frameInsets(DWORD style, BOOL menu);
// The client size inside an outer size of this style, never negative.
void clientSizeFromOuter(DWORD style, int outerWidth, int outerHeight, int &clientWidth, int &clientHeight);

}  // namespace zd::win32
