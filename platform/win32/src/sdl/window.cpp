// Window classes and top-level windows over SDL windows: creation with WM_CREATE, destruction with
// WM_DESTROY, showing, titles, client geometry, painting state and monitors (SDL displays).
#include "window.h"

#include "../common/window_metrics.h"
#include "app_icon.h"
#include "sdl_video.h"

#include <SDL.h>
#include <zd_window_surface.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace zd::win32 {
namespace {

// A registered class. The procedure and icon are read when a window is created; the window keeps
// its own copy of the procedure, so it outlives its class.
struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
};

// Classes and windows of the whole process. Each Window sits behind a unique_ptr, so a pointer to
// it stays good while others are added or removed, and ends with its own erase in DestroyWindow. A
// WindowClass pointer is weaker: adding or erasing a class can move the vector's elements.
struct WindowState {
    std::vector<WindowClass> classes;
    // Atoms are below 0x10000, so one passed in place of a class name passes IS_INTRESOURCE and
    // findClass compares numbers instead of text.
    ATOM nextAtom = 0xC000;
    std::map<uintptr_t, std::unique_ptr<Window>> windows; // ordered by handle, i.e. by creation
    // Counts up and never goes back, so a destroyed window's handle does not come to name a later
    // window.
    uintptr_t nextHandle = 0x10000;
};

// Built on first call, so it is ready no matter which static initialiser asks first.
WindowState &state() {
    static WindowState s;
    return s;
}

// Takes either a name, compared without regard to case, or an atom in the pointer's low word. The
// test must come first, since an atom is no address to read a string from.
WindowClass *findClass(LPCSTR name) {
    for (WindowClass &c : state().classes) {
        if (IS_INTRESOURCE(name) ? c.atom == ATOM(reinterpret_cast<ULONG_PTR>(name))
                                 : SDL_strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace

Window *findWindow(HWND hwnd) {
    auto &windows = state().windows;
    auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == windows.end() ? nullptr : it->second.get();
}

Window *findWindowBySdlId(unsigned int windowId) {
    for (auto &entry : state().windows)
        if (entry.second->sdl && SDL_GetWindowID(entry.second->sdl) == windowId) return entry.second.get();
    return nullptr;
}

// Walks from the highest handle down and passes over windows whose WM_DESTROY is still running, as
// these remain in the map until their procedure returns.
Window *newestWindow() {
    auto &windows = state().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!it->second->destroying) return it->second.get();
    return nullptr;
}

// A copy of the pointers, so the map may change while the caller loops; each pointer is still only
// good until its window is destroyed. Windows being destroyed are included.
std::vector<Window *> liveWindows() {
    std::vector<Window *> out;
    for (auto &entry : state().windows) out.push_back(entry.second.get());
    return out;
}

POINT clientOrigin(const Window &w) {
    int x = 0, y = 0;
    if (w.sdl) SDL_GetWindowPosition(w.sdl, &x, &y);
    return POINT{x, y};
}

// A minimised window reports 0 by 0, though SDL may still hold its restored size.
SIZE clientSize(const Window &w) {
    if (w.minimized || !w.sdl) return SIZE{0, 0};
    int cx = 0, cy = 0;
    SDL_GetWindowSize(w.sdl, &cx, &cy);
    return SIZE{cx, cy};
}

// Asks SDL for the size directly, not through clientSize, so a minimised window keeps a real outer
// rectangle instead of one shrunk to its frame.
RECT outerRect(const Window &w) {
    POINT o = clientOrigin(w);
    int cx = 0, cy = 0;
    if (w.sdl) SDL_GetWindowSize(w.sdl, &cx, &cy);
    RECT r{o.x, o.y, o.x + cx, o.y + cy};
    AdjustWindowRect(&r, w.style, FALSE);
    return r;
}

} // namespace zd::win32

using namespace zd::win32;

ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
    // A class must be registered under a text name; an atom is refused here because the name is
    // copied into a string.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowState &s = state();
    s.classes.push_back(WindowClass{wc->lpszClassName, s.nextAtom++, wc->lpfnWndProc, wc->hIcon});
    return s.classes.back().atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    auto &classes = state().classes;
    WindowClass *c = lpClassName ? findClass(lpClassName) : nullptr;
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // findClass gives a pointer into the vector, so subtracting the start yields the index to
    // erase.
    classes.erase(classes.begin() + (c - classes.data()));
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    WindowClass *cls = lpClassName ? findClass(lpClassName) : nullptr;
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (!ensureVideo()) return nullptr;

    // The arguments are the outer placement; the SDL window is the client area inside the frame.
    int clientW = 640, clientH = 480;
    // If either size is left to default, both are, and the client area stays 640 by 480.
    if (nWidth != CW_USEDEFAULT && nHeight != CW_USEDEFAULT)
        clientSizeFromOuter(dwStyle, nWidth, nHeight, clientW, clientH);
    clientW = std::max(clientW, 1);
    clientH = std::max(clientH, 1);
    RECT frame = frameInsets(dwStyle, FALSE);
    // X alone decides whether the position is left to SDL; Y is then ignored. Otherwise the client
    // area starts inside the frame: with a left inset of 3, X = 100 puts the SDL window at 103.
    int sdlX = X == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : X + frame.left;
    int sdlY = X == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : Y + frame.top;

    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a style
    // with WS_BORDER alone has no caption and becomes borderless.
    if ((dwStyle & WS_POPUP) || (dwStyle & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    if (dwStyle & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    const char *title = lpWindowName ? lpWindowName : "";
    SDL_Window *sdl = SDL_CreateWindow(title, sdlX, sdlY, clientW, clientH, flags);
    if (!sdl) // a driver without OpenGL still gets a window; the graphics layer then renders off-screen
        sdl = SDL_CreateWindow(title, sdlX, sdlY, clientW, clientH, flags & ~Uint32(SDL_WINDOW_OPENGL));
    if (!sdl) {
        SDL_Log("CreateWindowExA: %s", SDL_GetError());
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    setApplicationIcon(sdl, cls->icon);

    WindowState &s = state();
    auto window = std::make_unique<Window>();
    window->hwnd = reinterpret_cast<HWND>(s.nextHandle++);
    window->sdl = sdl;
    window->proc = cls->proc;
    // Visibility lives in the visible flag, which ShowWindow sets; the caller's WS_VISIBLE is
    // acted on after WM_CREATE.
    window->style = dwStyle & ~WS_VISIBLE;
    window->exStyle = dwExStyle;
    HWND hwnd = window->hwnd;
    // The window must be in the map before WM_CREATE is sent, because the procedure may already
    // use its handle in calls that look it up.
    s.windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(window));

    // The procedure sees the caller's arguments unchanged, CW_USEDEFAULT included, not the
    // computed client size.
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, LONG(dwStyle), lpWindowName,
                     lpClassName, dwExStyle};
    if (cls->proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may destroy the window during WM_CREATE or while it is being shown, so the
    // handle is looked up again each time rather than trusting an earlier pointer.
    if (findWindow(hwnd) && (dwStyle & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return findWindow(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window *w = findWindow(hWnd);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Set before the message goes out, so a DestroyWindow call from within WM_DESTROY fails
    // instead of recursing. The handle and SDL window still work during the message; the erase
    // afterwards frees the Window, and w is dead from there.
    w->destroying = true;
    w->proc(hWnd, WM_DESTROY, 0, 0);
    if (SDL_Window *sdl = w->sdl) SDL_DestroyWindow(sdl);
    state().windows.erase(reinterpret_cast<uintptr_t>(hWnd));
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return findWindow(hWnd) ? TRUE : FALSE; }

BOOL WINAPI IsIconic(HWND hWnd) {
    Window *w = findWindow(hWnd);
    return w && w->minimized ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the call worked. Hiding returns early
// and requests no paint; every other command marks the window visible and due for painting.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE:
        SDL_HideWindow(w->sdl);
        w->visible = false;
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        SDL_ShowWindow(w->sdl);
        SDL_MinimizeWindow(w->sdl);
        // Recorded at once, without waiting for an SDL event, so IsIconic and clientSize agree
        // with the command straight away.
        w->minimized = true;
        break;
    case SW_MAXIMIZE:
        SDL_ShowWindow(w->sdl);
        SDL_MaximizeWindow(w->sdl);
        w->minimized = false;
        break;
    case SW_RESTORE:
        SDL_ShowWindow(w->sdl);
        SDL_RestoreWindow(w->sdl);
        w->minimized = false;
        break;
    default:
        SDL_ShowWindow(w->sdl);
        break;
    }
    w->visible = true;
    w->paintPending = true;
    return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    // Calls the procedure directly. The flag is cleared by BeginPaint, so a procedure that skips
    // it is sent WM_PAINT again at the next update.
    if (w->paintPending) w->proc(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    Window *w = findWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SDL_SetWindowTitle(w->sdl, lpString ? lpString : "");
    return TRUE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    Window *w = findWindow(hWnd);
    if (!w || !lpString || nMaxCount <= 0) return 0;
    const char *title = SDL_GetWindowTitle(w->sdl);
    // One byte is kept for the terminator: a title of 8 characters with nMaxCount 5 gives 4
    // characters and returns 4.
    size_t n = std::min(std::strlen(title), size_t(nMaxCount - 1));
    std::memcpy(lpString, title, n);
    lpString[n] = 0;
    return int(n);
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    Window *w = findWindow(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SIZE size = clientSize(*w);
    *lpRect = RECT{0, 0, size.cx, size.cy};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Window *w = findWindow(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = outerRect(*w);
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = clientOrigin(*w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = clientOrigin(*w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

// The rectangle and erase arguments are ignored: a window is either wholly due for painting or not
// at all.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *, BOOL) {
    if (!hWnd) { // all windows, as the platform does for a null window
        for (Window *w : liveWindows()) w->paintPending = true;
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
    // Cleared even when the window is hidden or minimised, so the request counts as answered
    // although nothing is drawn.
    w->paintPending = false;
    if (w->visible && !w->minimized) {
        SIZE size = clientSize(*w);
        lpPaint->rcPaint = RECT{0, 0, size.cx, size.cy};
    }
    // The device context is the window handle itself under another type, so EndPaint has nothing
    // to release.
    lpPaint->hdc = reinterpret_cast<HDC>(hWnd);
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *) { return findWindow(hWnd) ? TRUE : FALSE; }

SDL_Window *zdWindowSurface(HWND hwnd) {
    Window *w = findWindow(hwnd);
    return w ? w->sdl : nullptr;
}

// Shifted by one so that display 0 becomes handle 1 and null can still mean no monitor.
HMONITOR zdMonitorForDisplay(int displayIndex) {
    if (displayIndex < 0) return nullptr;
    return reinterpret_cast<HMONITOR>(uintptr_t(displayIndex) + 1);
}

int zdDisplayForMonitor(HMONITOR monitor) {
    uintptr_t v = reinterpret_cast<uintptr_t>(monitor);
    // With two displays, handles 1 and 2 map to 0 and 1, and 3 gives -1.
    if (v == 0 || !ensureVideo() || v > uintptr_t(SDL_GetNumVideoDisplays())) return -1;
    return int(v - 1);
}

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
    Window *w = findWindow(hwnd);
    // Negative both for an unknown window and when SDL cannot tell the display; the two cases
    // share the fallback to display 0.
    int display = w ? SDL_GetWindowDisplayIndex(w->sdl) : -1;
    if (display < 0) {
        if (dwFlags == MONITOR_DEFAULTTONULL || !ensureVideo() || SDL_GetNumVideoDisplays() < 1) return nullptr;
        display = 0;
    }
    return zdMonitorForDisplay(display);
}

HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD dwFlags) {
    if (!ensureVideo()) return nullptr;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        SDL_Point p{int(pt.x), int(pt.y)};
        // The right and bottom edges are outside: with a 1920 wide display at 0 and another at
        // 1920, x = 1920 belongs to the second.
        if (SDL_GetDisplayBounds(i, &r) == 0 && SDL_PointInRect(&p, &r)) return zdMonitorForDisplay(i);
    }
    if (dwFlags == MONITOR_DEFAULTTONULL || count < 1) return nullptr;
    return zdMonitorForDisplay(0);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    int display = zdDisplayForMonitor(hMonitor);
    // The caller must fill in cbSize first; a structure smaller than MONITORINFO is refused before
    // anything is written to it.
    if (display < 0 || !lpmi || lpmi->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SDL_Rect bounds, usable;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return FALSE;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = bounds;
    // SDL gives position and size, RECT wants edges: x = 1920 with width 1280 becomes left 1920,
    // right 3200.
    lpmi->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    lpmi->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    lpmi->dwFlags = display == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
