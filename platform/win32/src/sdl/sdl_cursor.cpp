// The pointer over SDL: its position through SDL's global mouse where the driver has one,
// warping (globally, else inside the newest window), and showing or hiding it by the display
// counter of ShowCursor (shown while it is 0 or more). Where the display server lets no client
// move its pointer (Wayland, and Xwayland, which forgets a warp at the next move), a warp of the
// hidden cursor makes the pointer relative instead:
// SDL then reports offsets, the layer's cursor stands where the warp put it and moves by them,
// and showing the cursor ends it. Mouse-look then turns by what the user moved, as on the desktop.
#include "sdl_backend.h"

#include "sdl_video.h"

#include <SDL.h>

#include <cstring>

namespace zd::win32 {
namespace {

struct PointerMode {
    bool relative = false;
    bool hidden = false;      // the display counter is below 0
    bool cannotWarp = false;  // the last warp found no way to move the display server's pointer
};

// The pointer turns relative when a warp finds the cursor hidden, or the cursor is hidden right
// after a warp that could not be made (mouse-look warps first and hides the cursor next).
void becomeRelative(PointerMode &mode) {
    if (!mode.relative && SDL_SetRelativeMouseMode(SDL_TRUE) == 0) mode.relative = true;
}

PointerMode &pointerMode() {
    static PointerMode mode;
    return mode;
}

}  // namespace

bool relativePointer() { return pointerMode().relative; }

bool SdlBackend::readCursor(POINT &screen) {
    if (!ensureVideo() || headlessDriver() || relativePointer()) return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    screen = POINT{x, y};
    return true;
}

// Xwayland takes a warp into its own account of the pointer and forgets it at the user's next
// move, which it reports from where the compositor's pointer really is. SDL names its outputs.
bool serverForgetsWarps() {
    const char *name = SDL_GetDisplayName(0);
    return name && std::strncmp(name, "XWAYLAND", 8) == 0;
}

void SdlBackend::warpCursor(POINT screen) {
    if (!ensureVideo() || relativePointer()) return;
    PointerMode &mode = pointerMode();
    mode.cannotWarp = false;
    if (!headlessDriver() && serverForgetsWarps()) {
        mode.cannotWarp = true;
        if (mode.hidden) becomeRelative(mode);
        if (mode.relative) return;
    }
    markCursorWarp(screen);
    if (SDL_WarpMouseGlobal(screen.x, screen.y) != 0) {
        if (!headlessDriver()) {
            mode.cannotWarp = true;
            if (mode.hidden) becomeRelative(mode);
            if (mode.relative) return;
        }
        // No global warp on this driver: warp inside the newest window instead.
        if (Window *w = newestWindow()) {
            POINT o = clientOrigin(*w);
            SDL_WarpMouseInWindow(sdlWindow(*w), screen.x - o.x, screen.y - o.y);
        }
    }
}

void SdlBackend::showCursor(BOOL, int counter) {
    PointerMode &mode = pointerMode();
    mode.hidden = counter < 0;
    if (!videoStarted()) return;
    if (!mode.hidden && mode.relative) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        mode.relative = false;
    }
    if (mode.hidden && mode.cannotWarp) becomeRelative(mode);
    SDL_ShowCursor(mode.hidden ? SDL_DISABLE : SDL_ENABLE);
}

// X11 grabs the pointer for SDL_CaptureMouse; drivers without a pointer of their own refuse it,
// and the layer's filter (mouseMessageReaches) still lets the captured window have every event.
void SdlBackend::captureMouse(bool on) {
    if (videoStarted()) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace zd::win32
