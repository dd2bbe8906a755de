// The pointer over SDL: its position through SDL's global mouse where the driver has one,
// warping (globally, else inside the newest window), and showing or hiding it by the display
// counter of ShowCursor (shown while it is 0 or more). Where the display server lets no client
// move its pointer (Wayland, and Xwayland, which forgets a warp at the next move), a warp of the
// hidden cursor makes the pointer relative instead:
// the layer's cursor stands where the warp put it and moves by the user's offsets, and showing the
// cursor ends it. Mouse-look then turns by what the user moved, as on the desktop.
//
// A Wayland compositor may lock the pointer to the window only once the user has clicked it
// (weston does), and lets go of it when the focus goes elsewhere. Until the lock is granted SDL's
// relative mode reports each move twice, from the pointer's position and from its offset, mixed
// beyond telling apart. So the offsets come from one source at a time:
//
//   state                                               | SDL relative mode | offsets from
//   ----------------------------------------------------+-------------------+--------------------
//   hidden after a click in the focused window          | on (lock asked)   | SDL's relative ones
//   hidden without one (full screen at start, focus    | off               | the pointer's own
//   back without a click), or the focus went elsewhere  |                   | moves (followed)
//   a click while followed                              | on again          | SDL's relative ones
//   the cursor shown                                    | off               | none: absolute
#include "sdl_backend.h"

#include "sdl_video.h"

#include <SDL.h>

#include <cstring>

namespace zd::win32 {
namespace {

struct PointerMode {
    bool relative = false;    // SDL's relative mode is on
    bool followed = false;    // relative, by the pointer's own moves (SDL's relative mode off)
    bool hidden = false;      // the display counter is below 0
    bool cannotWarp = false;  // the last warp found no way to move the display server's pointer
    bool clicked = false;     // a button went down in a window since the focus last moved
    bool placed = false;      // followed: `at` holds the pointer's last position
    POINT at{0, 0};           // in the client coordinates of the window it was reported in
};

PointerMode &pointerMode() {
    static PointerMode mode;
    return mode;
}

// Whether the display server locks the pointer only after a click in the window (Wayland's
// compositors may; X servers grab on request).
bool lockNeedsAClick() {
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

void askForLock(PointerMode &mode) {
    if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
        mode.relative = true;
        mode.followed = false;
    }
}

// The pointer turns relative when a warp finds the cursor hidden, or the cursor is hidden right
// after a warp that could not be made (mouse-look warps first and hides the cursor next).
void becomeRelative(PointerMode &mode) {
    if (mode.relative || mode.followed) return;
    if (lockNeedsAClick() && !mode.clicked) {
        mode.followed = true;
        mode.placed = false;
    } else {
        askForLock(mode);
    }
}

}  // namespace

bool relativePointer() { return pointerMode().relative || pointerMode().followed; }
bool followedPointer() { return pointerMode().followed; }

void pointerButtonPressed() {
    PointerMode &mode = pointerMode();
    mode.clicked = true;
    if (mode.followed) askForLock(mode);
}

// The focus went to another window: a compositor lets go of its lock then, and SDL's relative
// mode on an X server (Xwayland) goes on reporting the moves made over other windows. Until the
// next click the pointer is followed, and only over our windows.
void pointerFocusMoved() {
    PointerMode &mode = pointerMode();
    mode.clicked = false;
    if (mode.relative) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        mode.relative = false;
        mode.followed = true;
        mode.placed = false;
    }
}

void pointerEntered() { pointerMode().placed = false; }

bool followedMove(POINT at, POINT &offset) {
    PointerMode &mode = pointerMode();
    const bool known = mode.placed;
    offset = known ? POINT{at.x - mode.at.x, at.y - mode.at.y} : POINT{0, 0};
    mode.at = at;
    mode.placed = true;
    return known;
}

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
    if (!mode.hidden) mode.followed = false;
    if (mode.hidden && mode.cannotWarp) becomeRelative(mode);
    SDL_ShowCursor(mode.hidden ? SDL_DISABLE : SDL_ENABLE);
}

// X11 grabs the pointer for SDL_CaptureMouse; drivers without a pointer of their own refuse it,
// and the layer's filter (mouseMessageReaches) still lets the captured window have every event.
void SdlBackend::captureMouse(bool on) {
    if (videoStarted()) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace zd::win32
