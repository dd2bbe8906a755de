// The window procedure: window lifecycle messages here, input messages handed to the input
// operations of the application. Every handled message returns 0.
#include "framework/BaseApp.h"
#include "framework/MainLoop.h"

namespace {

LRESULT lifecycleMessage(HWND hwnd, UINT message, LPARAM lParam, bool &handled) {
    handled = true;
    switch (message) {
    case WM_CREATE:
        ShowWindow(hwnd, SW_SHOW);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        // Minimising reports a client area of 0 x 0. Taking it as the window's size would store
        // it as the windowed size at exit and bring the next run up without a client area.
        int w = LOWORD(lParam), h = HIWORD(lParam);
        if (w > 0 && h > 0) app->onSize(w, h);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        paintable = !IsRectEmpty(&ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // The window is destroyed by the device's teardown, not by the default handling.
        app->closeDevice(true, true);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE)) {
            RECT rect;
            if (GetClientRect(hwnd, &rect)) {
                int w = rect.right - rect.left, h = rect.bottom - rect.top;
                if (w > 0 && h > 0) app->onSize(w, h);
            }
        }
        return 0;
    }
    default:
        handled = false;
        return 0;
    }
}

}  // namespace

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive while no application object exists get the default handling.
    if (!app) return DefWindowProcA(hwnd, message, wParam, lParam);

    bool handled;
    LRESULT result = lifecycleMessage(hwnd, message, lParam, handled);
    if (handled) return result;

    // Input messages: keys, mouse buttons and moves, the wheel, and Alt+Enter on WM_SYSKEYDOWN
    // go to the input operations here. Until they do, they take the default handling.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
