// What the entry point, the main loop and the window procedure share inside the framework.
#pragma once

#include <windows.h>

// Set by every WM_PAINT: false while the window has nothing to paint (minimised or hidden).
extern bool paintable;

// The window procedure of the class "Tarvo".
LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
