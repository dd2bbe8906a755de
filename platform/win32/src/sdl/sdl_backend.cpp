// The one backend of programs linked with zd_win32_sdl.
#include "sdl_backend.h"

namespace zd::win32 {

Backend &backend() {
    static SdlBackend sdl;
    return sdl;
}

}  // namespace zd::win32
