// The layer's window objects and classes: what a window handle names, shared by window
// management, the message queue, the cursor and the backends. Handles are serial numbers, never
// reused, so a message left for a destroyed window can never reach a newer one.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace zd::win32 {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDPROC proc = nullptr;
    UINT style = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HINSTANCE instance = nullptr;
};

struct Window {
    HWND hwnd = nullptr;
    WNDPROC proc = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;  // without WS_VISIBLE: `visible` says that
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    bool visible = false;
    bool minimized = false;
    bool paintPending = false;
    bool destroying = false;    // between DestroyWindow and its end
    bool sizeReported = false;  // the window has had its first WM_SIZE (creation sends one)
    void *native = nullptr;     // the backend's own
};

const std::vector<WindowClass> &windowClasses();  // in registration order
// Live windows in creation order (a destroyed window is gone from it once its WM_DESTROY ends).
const std::vector<std::unique_ptr<Window>> &windowList();
Window *findWindow(HWND hwnd);  // null for a handle that is not a live window
Window *newestWindow();         // the most recently created live window not being destroyed

// The client size GetClientRect reports: 0 x 0 while minimised.
SIZE clientSizeOf(const Window &w);
// Calls the window's procedure, telling the backend first. The window may be gone afterwards.
LRESULT callWindowProc(Window &w, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SIZE with the client size (SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED), then WM_MOVE
// with the client origin. The window may be gone afterwards: false then.
bool sendSizeAndMove(Window &w, bool size, bool move);

void resetWindowsForTests();

}  // namespace zd::win32
