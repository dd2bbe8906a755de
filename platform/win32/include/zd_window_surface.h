// The one thing the graphics layer asks of the window layer: the SDL window behind a window handle,
// to put a GL context on. The scripted double has no SDL windows and answers nullptr; the graphics
// layer then renders into a hidden surface of its own, so end-to-end tests run on the real device.
#pragma once

#include "windef.h"

struct SDL_Window;

SDL_Window *zdWindowSurface(HWND hwnd);
