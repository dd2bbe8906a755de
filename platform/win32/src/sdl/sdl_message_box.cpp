// Message boxes: always a line on standard error, and an SDL box as well when a display can show
// one, so a run without a screen reports its error and carries on instead of waiting.
#include "sdl_backend.h"

#include "sdl_video.h"

#include <SDL.h>

#include <cstdio>

namespace zd::win32 {

int SdlBackend::messageBox(HWND, const char *text, const char *caption, UINT type) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!headlessDriver()) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        UINT icon = type & MB_ICONMASK;
        if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
        else if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
        SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
    }
    // One button is shown whatever the type asks; it counts as the affirmative answer.
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace zd::win32
