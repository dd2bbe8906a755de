// The window procedure: window lifecycle messages here, input messages handed to the input
// operations of the application. Every handled message returns 0; the rest take the default
// handling.
#include "framework/BaseApp.h"
#include "framework/Internal.h"
#include "framework/MainLoop.h"

#include <windowsx.h>

namespace {

// Position of the previous WM_MOUSEMOVE, for the deltas of the next one.
int lastMouseX = 0, lastMouseY = 0;
// Wheel movement smaller than a notch, kept until more of it arrives in the same direction.
int wheelRemainder = 0;

LRESULT lifecycleMessage(HWND hwnd, UINT message, LPARAM lParam, bool &handled) {
    handled = true;
    switch (message) {
    case WM_CREATE:
        // A new window starts with the focus it is given; the last one's loss is gone with it.
        mouseLookFocusChanged(*app, hwnd, true);
        ShowWindow(hwnd, SW_SHOW);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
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
    case WM_SETFOCUS:
    case WM_KILLFOCUS: mouseLookFocusChanged(*app, hwnd, message == WM_SETFOCUS); return 0;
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
    default: handled = false; return 0;
    }
}

// Keys, mouse and wheel. Messages are dispatched untranslated, so no character messages exist.
// WM_SYSKEYDOWN never reaches the default handling: the system's Alt shortcuts (Alt+F4 among
// them) do nothing, and F10 arrives here as a key.
LRESULT inputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN: app->onKey((unsigned int) wParam, true); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: app->onKey((unsigned int) wParam, false); return 0;
    case WM_SYSKEYDOWN:
        if ((lParam & (1 << 29)) && wParam == VK_RETURN) {
            // Alt+Enter: the device restarts in the other mode. The setting is changed after the
            // cycle has stored its own, so the next cycle reads the new value.
            app->closeDevice(false, true);
            app->config.setInt("Fullscreen", !app->fullscreen);
        } else {
            app->onKey((unsigned int) wParam, true);
        }
        return 0;
    case WM_MOUSEMOVE: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        app->onMouseMove(x, y, x - lastMouseX, y - lastMouseY);
        lastMouseX = x;
        lastMouseY = y;
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        app->onMouseButton(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, message == WM_LBUTTONDOWN);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        app->onMouseButton(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 2, message == WM_RBUTTONDOWN);
        return 0;
    case WM_MOUSEWHEEL: {
        // A fine-grained wheel sends parts of a notch; they add up until a whole one is there.
        int total = wheelRemainder + GET_WHEEL_DELTA_WPARAM(wParam);
        int notches = total / WHEEL_DELTA;
        wheelRemainder = total - notches * WHEEL_DELTA;
        // The wheel's position comes in screen coordinates.
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &p);
        if (notches != 0) app->onMouseWheel(p.x, p.y, notches);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void resetWindowProcState() {
    lastMouseX = 0;
    lastMouseY = 0;
    wheelRemainder = 0;
    resetMouseLookState();
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive while no application object exists get the default handling.
    if (!app) return DefWindowProcA(hwnd, message, wParam, lParam);

    bool handled;
    LRESULT result = lifecycleMessage(hwnd, message, lParam, handled);
    if (handled) return result;

    return inputMessage(hwnd, message, wParam, lParam);
}
