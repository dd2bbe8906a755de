// What a window is while it lives: shown, hidden or minimised, its title, its client geometry
// and its painting state. The native window follows through the backend.
#include "backend.h"
#include "window_list.h"

#include <algorithm>
#include <cstring>

using namespace zd::win32;

BOOL WINAPI IsIconic(HWND hWnd) {
    Window *w = findWindow(hWnd);
    return w && w->minimized ? TRUE : FALSE;
}

// Hiding leaves nothing to paint; every other command shows the window and asks for a paint.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    bool wasMinimized = w->minimized;
    switch (nCmdShow) {
    case SW_HIDE: break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: w->minimized = true; break;
    case SW_MAXIMIZE:
    case SW_RESTORE: w->minimized = false; break;
    default: break;
    }
    w->visible = nCmdShow != SW_HIDE;
    if (w->visible) w->paintPending = true;
    backend().showWindow(*w, nCmdShow, wasMinimized);
    return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    if (w->paintPending) callWindowProc(*w, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    Window *w = findWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->title = lpString ? lpString : "";
    backend().setWindowTitle(*w, w->title.c_str());
    return TRUE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    Window *w = findWindow(hWnd);
    if (!w || !lpString || nMaxCount <= 0) return 0;
    size_t n = std::min(w->title.size(), size_t(nMaxCount - 1));
    std::memcpy(lpString, w->title.data(), n);
    lpString[n] = 0;
    return int(n);
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    Window *w = findWindow(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SIZE size = clientSizeOf(*w);
    *lpRect = RECT{0, 0, size.cx, size.cy};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Window *w = findWindow(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = backend().outerRect(*w);
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = backend().clientOrigin(*w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = backend().clientOrigin(*w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *, BOOL) {
    if (!hWnd) {  // all windows, as the platform does for a null window
        for (const auto &w : windowList()) w->paintPending = true;
        return TRUE;
    }
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    w->paintPending = true;
    return TRUE;
}

// Painting a minimised or hidden window has nothing to cover: rcPaint comes back empty.
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPaint) return nullptr;
    std::memset(lpPaint, 0, sizeof *lpPaint);
    w->paintPending = false;
    if (w->visible && !w->minimized) {
        SIZE size = clientSizeOf(*w);
        lpPaint->rcPaint = RECT{0, 0, size.cx, size.cy};
    }
    lpPaint->hdc = reinterpret_cast<HDC>(hWnd);
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *) { return findWindow(hWnd) ? TRUE : FALSE; }
