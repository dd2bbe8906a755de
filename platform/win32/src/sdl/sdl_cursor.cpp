// The pointer over SDL: its position through SDL's global mouse where the driver has one,
// warping (globally, else inside the newest window), and showing or hiding it by the display
// counter of ShowCursor (shown while it is 0 or more).
#include "sdl_backend.h"

#include "sdl_video.h"

#include <SDL.h>

namespace zd::win32 {

bool SdlBackend::readCursor(POINT &screen) {
    if (!ensureVideo() || headlessDriver()) return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    screen = POINT{x, y};
    return true;
}

void SdlBackend::warpCursor(POINT screen) {
    if (!ensureVideo()) return;
    markCursorWarp(screen);
    if (SDL_WarpMouseGlobal(screen.x, screen.y) != 0) {
        // No global warp on this driver: warp inside the newest window instead.
        if (Window *w = newestWindow()) {
            POINT o = clientOrigin(*w);
            SDL_WarpMouseInWindow(sdlWindow(*w), screen.x - o.x, screen.y - o.y);
        }
    }
}

void SdlBackend::showCursor(BOOL, int counter) {
    if (videoStarted()) SDL_ShowCursor(counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

// X11 grabs the pointer for SDL_CaptureMouse; drivers without a pointer of their own refuse it,
// and the layer's filter (mouseMessageReaches) still lets the captured window have every event.
void SdlBackend::captureMouse(bool on) {
    if (videoStarted()) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace zd::win32
