// Native windows over SDL windows: the SDL window is the client area, placed inside the frame
// this layer draws around it (window_metrics.h); its title, size, state and display. Monitors are
// SDL displays. On Wayland a destroyed window's SDL window is hidden and kept for the next window
// to take: with client-side decorations, SDL 2.26 crashes in the decoration library's next
// configure once a window that has shown GL frames is destroyed and another one made (every
// device cycle does that), and a window that is only hidden and shown again never crashes. On X11
// windows are destroyed: a window manager reparents its windows into frames, and one withdrawn
// and mapped again raced with its old frame's end (SDL asked the server about the destroyed
// frame, a fatal X error, in one of four cycles measured under openbox).
#include "sdl_backend.h"

#include "app_icon.h"
#include "sdl_video.h"
#include "window_list.h"
#include "window_metrics.h"

#include <SDL.h>
#include <zd_window_surface.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zd::win32 {
namespace {

// The hidden SDL window of the last destroyed window, waiting for the next CreateWindowExA.
SDL_Window *&parkedWindow() {
    static SDL_Window *parked = nullptr;
    return parked;
}

Uint32 windowIdOf(const SDL_Event &e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
    }
}

// What SDL still holds of the window's earlier life (its hiding, its last focus and size
// changes) belonged to the destroyed window, not to the one that takes it over.
void dropPendingEventsOf(SDL_Window *sdl) {
    const Uint32 id = SDL_GetWindowID(sdl);
    SDL_PumpEvents();
    std::vector<SDL_Event> kept;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        if (windowIdOf(e) != id) kept.push_back(e);
    for (SDL_Event &k : kept) SDL_PushEvent(&k);
}

// The parked window made ready as if new: out of full screen, restored, with the frame, size,
// title and place asked for. Null when none is parked or it cannot serve (it lacks OpenGL).
SDL_Window *takeParkedWindow(const NativeWindowSpec &request, Uint32 flags, int x, int y, int w, int h) {
    SDL_Window *sdl = parkedWindow();
    if (!sdl || !(flags & SDL_WINDOW_OPENGL) || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) return nullptr;
    parkedWindow() = nullptr;
    SDL_SetWindowFullscreen(sdl, 0);
    if (SDL_GetWindowFlags(sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(sdl);
    SDL_SetWindowBordered(sdl, (flags & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(sdl, (flags & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowTitle(sdl, request.title);
    SDL_SetWindowSize(sdl, w, h);
    if (!SDL_WINDOWPOS_ISUNDEFINED(x)) SDL_SetWindowPosition(sdl, x, y);
    dropPendingEventsOf(sdl);
    return sdl;
}

// Where the window was asked to be, outer frame included, until it is first shown: a window
// manager frames it with a frame of its own, which the window is then centred on instead.
struct AskedPlacement {
    SDL_Window *sdl = nullptr;
    RECT outer{0, 0, 0, 0};
};

AskedPlacement &askedPlacement() {
    static AskedPlacement asked;
    return asked;
}

// The window's outer rectangle was asked for with this layer's frame; a window manager drew its
// own (its _NET_FRAME_EXTENTS on X11, which SDL reports once the window is mapped and the
// server's news of it has come in). The window moves so that the real outer rectangle has the
// centre the asked one had: a window centred on the work area stays so. True once done or
// known to need nothing.
bool placeInRealFrame(SDL_Window *sdl, bool lastChance) {
    AskedPlacement &asked = askedPlacement();
    if (asked.sdl != sdl) return true;
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool framed =
        SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0;
    if (!framed) {
        if (lastChance) asked.sdl = nullptr;
        return lastChance;
    }
    asked.sdl = nullptr;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    const RECT &o = asked.outer;
    const int outerW = w + left + right, outerH = h + top + bottom;
    SDL_SetWindowPosition(sdl, (o.left + o.right - outerW) / 2 + left, (o.top + o.bottom - outerH) / 2 + top);
    return true;
}

}  // namespace

// The first exposure comes after the server's news of the new window (its frame among them).
void windowEventArrived(SDL_Window *sdl, unsigned char event) {
    if (askedPlacement().sdl == sdl) placeInRealFrame(sdl, event == SDL_WINDOWEVENT_EXPOSED);
}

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
    SDL_Window *sdl = takeParkedWindow(request, flags, x, y, clientW, clientH);
    if (!sdl) sdl = SDL_CreateWindow(request.title, x, y, clientW, clientH, flags);
    if (!sdl)  // a driver without OpenGL still gets a window; the graphics layer then renders off-screen
        sdl = SDL_CreateWindow(request.title, x, y, clientW, clientH, flags & ~Uint32(SDL_WINDOW_OPENGL));
    if (!sdl) {
        SDL_Log("CreateWindowExA: %s", SDL_GetError());
        SetLastError(ERROR_OUTOFMEMORY);
        return false;
    }
    setApplicationIcon(sdl, request.icon);
    if (request.x != CW_USEDEFAULT && !(flags & SDL_WINDOW_BORDERLESS))
        askedPlacement() = AskedPlacement{
            sdl, RECT{request.x, request.y, request.x + request.outerWidth, request.y + request.outerHeight}};
    w.native = sdl;
    return true;
}

// Whether destroyed windows are kept for the next (see the top of this file).
bool keepsDestroyedWindows() {
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

// On Wayland one window is kept hidden for the next; any other is destroyed (and a kept one
// lasts until SDL shuts down at the end of the process).
void SdlBackend::destroyWindow(Window &w) {
    if (SDL_Window *sdl = sdlWindow(w)) {
        if (askedPlacement().sdl == sdl) askedPlacement().sdl = nullptr;
        if (!parkedWindow() && keepsDestroyedWindows() && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) {
            SDL_SetWindowGrab(sdl, SDL_FALSE);
            SDL_HideWindow(sdl);
            parkedWindow() = sdl;
        } else {
            SDL_DestroyWindow(sdl);
        }
    }
    w.native = nullptr;
}

void SdlBackend::showWindow(Window &w, int command, bool) {
    SDL_Window *sdl = sdlWindow(w);
    if (command == SW_HIDE) {
        SDL_HideWindow(sdl);
        return;
    }
    SDL_ShowWindow(sdl);
    placeInRealFrame(sdl, false);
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
