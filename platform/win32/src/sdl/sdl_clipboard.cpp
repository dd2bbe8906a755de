// The clipboard's store over SDL's: CF_TEXT only (the shared code in clipboard.cpp keeps the
// open state and the global memory block).
#include "sdl_backend.h"

#include "sdl_video.h"

#include <SDL.h>

namespace zd::win32 {

void SdlBackend::emptyClipboard() {
    if (ensureVideo()) SDL_SetClipboardText("");
}

bool SdlBackend::setClipboardText(const std::string &text) {
    return ensureVideo() && SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace zd::win32
