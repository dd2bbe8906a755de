// SDL video start-up for the layer. Closing the last window must not raise SDL_QUIT on its own:
// a close request reaches the window procedure as WM_CLOSE, and the program decides.
#include "sdl_video.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zd::win32 {

bool ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    static bool failedBefore = false;
    if (failedBefore) return false;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zandoria: cannot start video: %s\n", SDL_GetError());
        failedBefore = true;
        return false;
    }
    SDL_StopTextInput();  // messages are never translated, so no text input is wanted
    return true;
}

bool videoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool headlessDriver() {
    const char *driver = videoStarted() ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
    if (driver && *driver) return false;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

}  // namespace zd::win32
