// Native windows over SDL windows: the SDL window is the client area, placed inside the frame
// this layer draws around it (window_metrics.h); its title, size, state and display. Monitors are
// SDL displays.
#include "sdl_backend.h"

#include "app_icon.h"
#include "sdl_video.h"
#include "window_list.h"
#include "window_metrics.h"

#include <SDL.h>
#include <zd_window_surface.h>

#include <algorithm>

namespace zd::win32 {

Window *findWindowBySdlId(unsigned int windowId) {
    for (const auto &w : windowList())
        if (w->native && SDL_GetWindowID(sdlWindow(*w)) == windowId) return w.get();
    return nullptr;
}

bool SdlBackend::createWindow(Window &w, const NativeWindowSpec &request) {
    if (!ensureVideo()) return false;
    int clientW = std::max(request.clientWidth, 1), clientH = std::max(request.clientHeight, 1);
    RECT frame = frameInsets(request.style, FALSE);
    int x = request.x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : request.x + frame.left;
    int y = request.x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : request.y + frame.top;

    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if ((request.style & WS_POPUP) || (request.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    if (request.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window *sdl = SDL_CreateWindow(request.title, x, y, clientW, clientH, flags);
    if (!sdl)  // a driver without OpenGL still gets a window; the graphics layer then renders off-screen
        sdl = SDL_CreateWindow(request.title, x, y, clientW, clientH, flags & ~Uint32(SDL_WINDOW_OPENGL));
    if (!sdl) {
        SDL_Log("CreateWindowExA: %s", SDL_GetError());
        SetLastError(ERROR_OUTOFMEMORY);
        return false;
    }
    setApplicationIcon(sdl, request.icon);
    w.native = sdl;
    return true;
}

void SdlBackend::destroyWindow(Window &w) {
    if (SDL_Window *sdl = sdlWindow(w)) SDL_DestroyWindow(sdl);
    w.native = nullptr;
}

void SdlBackend::showWindow(Window &w, int command, bool) {
    SDL_Window *sdl = sdlWindow(w);
    if (command == SW_HIDE) {
        SDL_HideWindow(sdl);
        return;
    }
    SDL_ShowWindow(sdl);
    switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: SDL_MinimizeWindow(sdl); break;
    case SW_MAXIMIZE: SDL_MaximizeWindow(sdl); break;
    case SW_RESTORE: SDL_RestoreWindow(sdl); break;
    default: break;
    }
}

void SdlBackend::setWindowTitle(Window &w, const char *title) { SDL_SetWindowTitle(sdlWindow(w), title); }

SIZE SdlBackend::clientSize(const Window &w) {
    int cx = 0, cy = 0;
    if (SDL_Window *sdl = sdlWindow(w)) SDL_GetWindowSize(sdl, &cx, &cy);
    return SIZE{cx, cy};
}

POINT SdlBackend::clientOrigin(const Window &w) {
    int x = 0, y = 0;
    if (SDL_Window *sdl = sdlWindow(w)) SDL_GetWindowPosition(sdl, &x, &y);
    return POINT{x, y};
}

RECT SdlBackend::outerRect(const Window &w) {
    POINT o = clientOrigin(w);
    SIZE size = clientSize(w);
    RECT r{o.x, o.y, o.x + size.cx, o.y + size.cy};
    AdjustWindowRect(&r, w.style, FALSE);
    return r;
}

bool SdlBackend::isMaximized(const Window &w) {
    SDL_Window *sdl = sdlWindow(w);
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED);
}

int SdlBackend::displayCount() { return ensureVideo() ? SDL_GetNumVideoDisplays() : 0; }

bool SdlBackend::displayRects(int display, RECT &bounds, RECT &work) {
    SDL_Rect b, u;
    if (SDL_GetDisplayBounds(display, &b) != 0) return false;
    if (SDL_GetDisplayUsableBounds(display, &u) != 0) u = b;
    bounds = RECT{b.x, b.y, b.x + b.w, b.y + b.h};
    work = RECT{u.x, u.y, u.x + u.w, u.y + u.h};
    return true;
}

int SdlBackend::windowDisplay(const Window &w) {
    SDL_Window *sdl = sdlWindow(w);
    return sdl ? SDL_GetWindowDisplayIndex(sdl) : -1;
}

}  // namespace zd::win32

// The graphics layer's GL context goes on the SDL window behind the handle.
SDL_Window *zdWindowSurface(HWND hwnd) {
    zd::win32::Window *w = zd::win32::findWindow(hwnd);
    return w ? zd::win32::sdlWindow(*w) : nullptr;
}
