// The cursor: position through SDL's global mouse where the driver has one, warping, and the
// display counter of ShowCursor (shown while it is 0 or more).
#include "cursor_state.h"
#include "sdl_video.h"
#include "window.h"

#include <SDL.h>

namespace zd::win32 {
namespace {
POINT lastKnown{0, 0};
int displayCounter = 0;
HCURSOR currentCursor = nullptr;
} // namespace

void noteCursorPosition(POINT screen) { lastKnown = screen; }
POINT knownCursorPosition() { return lastKnown; }

} // namespace zd::win32

using namespace zd::win32;

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    if (ensureVideo() && !headlessDriver()) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        lastKnown = POINT{x, y};
    }
    *lpPoint = lastKnown;
    return TRUE;
}

// A warp comes back as exactly one WM_MOUSEMOVE, as on the desktop (messages.cpp).
BOOL WINAPI SetCursorPos(int X, int Y) {
    lastKnown = POINT{X, Y};
    if (!ensureVideo()) return TRUE;
    beginCursorWarp(POINT{X, Y});
    if (SDL_WarpMouseGlobal(X, Y) != 0) {
        // No global warp on this driver: warp inside the newest window instead.
        if (Window *w = newestWindow()) {
            POINT o = clientOrigin(*w);
            SDL_WarpMouseInWindow(w->sdl, X - o.x, Y - o.y);
        }
    }
    return TRUE;
}

int WINAPI ShowCursor(BOOL bShow) {
    displayCounter += bShow ? 1 : -1;
    if (videoStarted()) SDL_ShowCursor(displayCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return displayCounter;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    HCURSOR previous = currentCursor;
    currentCursor = hCursor;
    return previous;
}
