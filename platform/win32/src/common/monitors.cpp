// Monitors are the backend's displays. A monitor handle is the display index plus one, so
// display 0 is never a null handle; the graphics layer names an output's monitor the same way
// (zd_window_surface.h).
#include "backend.h"
#include "window_list.h"

#include <zd_window_surface.h>

#include <cstdint>

using namespace zd::win32;

HMONITOR zdMonitorForDisplay(int displayIndex) {
    if (displayIndex < 0) return nullptr;
    return reinterpret_cast<HMONITOR>(uintptr_t(displayIndex) + 1);
}

int zdDisplayForMonitor(HMONITOR monitor) {
    uintptr_t v = reinterpret_cast<uintptr_t>(monitor);
    if (v == 0 || v > uintptr_t(backend().displayCount())) return -1;
    return int(v - 1);
}

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
    Window *w = findWindow(hwnd);
    int display = w ? backend().windowDisplay(*w) : -1;
    if (display < 0) {
        if (dwFlags == MONITOR_DEFAULTTONULL || backend().displayCount() < 1) return nullptr;
        display = 0;
    }
    return zdMonitorForDisplay(display);
}

// The display that holds the point; outside every display null, the primary (display 0) or the
// display nearest to the point, as the flags ask.
HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD dwFlags) {
    int count = backend().displayCount();
    int nearest = -1;
    int64_t nearestDistance = 0;
    for (int i = 0; i < count; ++i) {
        RECT bounds, work;
        if (!backend().displayRects(i, bounds, work)) continue;
        // How far the point lies outside the display on each axis (0 inside).
        int64_t dx = pt.x < bounds.left ? bounds.left - pt.x : pt.x >= bounds.right ? pt.x - bounds.right + 1 : 0;
        int64_t dy = pt.y < bounds.top ? bounds.top - pt.y : pt.y >= bounds.bottom ? pt.y - bounds.bottom + 1 : 0;
        if (dx == 0 && dy == 0) return zdMonitorForDisplay(i);
        if (nearest < 0 || dx * dx + dy * dy < nearestDistance) {
            nearest = i;
            nearestDistance = dx * dx + dy * dy;
        }
    }
    if (dwFlags == MONITOR_DEFAULTTONULL || count < 1) return nullptr;
    if (dwFlags == MONITOR_DEFAULTTONEAREST && nearest >= 0) return zdMonitorForDisplay(nearest);
    return zdMonitorForDisplay(0);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    int display = zdDisplayForMonitor(hMonitor);
    if (display < 0 || !lpmi || lpmi->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT bounds, work;
    if (!backend().displayRects(display, bounds, work)) return FALSE;
    lpmi->rcMonitor = bounds;
    lpmi->rcWork = work;
    lpmi->dwFlags = display == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
