// The layer's window objects: what a window handle names, shared by window management, the
// message pump and the cursor. Handles are serial numbers, never reused, so a message left for a
// destroyed window can never reach a newer one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct SDL_Window;

namespace zd::win32 {

struct Window {
    HWND hwnd = nullptr;
    SDL_Window *sdl = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool visible = false;
    bool minimized = false;
    bool paintPending = false;
    bool destroying = false;
};

Window *findWindow(HWND hwnd);                // null for a handle that is not a live window
Window *findWindowBySdlId(unsigned int windowId);
Window *newestWindow();                       // the most recently created live window
std::vector<Window *> liveWindows();

// The client origin of a window in screen coordinates.
POINT clientOrigin(const Window &w);
// The size of a window's client area as GetClientRect reports it (0 x 0 while minimised).
SIZE clientSize(const Window &w);
// Placement for WM_WINDOWPOSCHANGED: the outer rectangle in screen coordinates.
RECT outerRect(const Window &w);

} // namespace zd::win32
