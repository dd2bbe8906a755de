// The one thing the graphics layer asks of the window layer: the SDL window behind a window handle,
// to put a GL context on. The scripted double has no SDL windows and answers nullptr; the graphics
// layer then renders into a hidden surface of its own, so end-to-end tests run on the real device.
#pragma once

#include "windef.h"

struct SDL_Window;

SDL_Window *zdWindowSurface(HWND hwnd);

// Monitors are SDL displays. The graphics layer names the monitor of an output (its description's
// monitor handle) with zdMonitorForDisplay; GetMonitorInfoA and MonitorFromWindow speak the same
// handles. A handle is the display index plus one, so display 0 is never a null handle.
HMONITOR zdMonitorForDisplay(int displayIndex);
int zdDisplayForMonitor(HMONITOR monitor);  // -1 for a handle that names no display
