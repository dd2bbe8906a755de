// The clipboard over SDL's: CF_TEXT only. A block handed over with SetClipboardData belongs to
// the clipboard, which copies the text out and frees the block.
#include "../common/global_memory.h"
#include "sdl_video.h"

#include <SDL.h>

#include <cstring>

namespace {
bool clipboardOpen = false;
}

using namespace zd::win32;

BOOL WINAPI OpenClipboard(HWND) {
    if (clipboardOpen) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboardOpen = true;
    return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
    if (!clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    if (ensureVideo()) SDL_SetClipboardText("");
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
    std::string bytes;
    if (!clipboardOpen || !hMem || !globalBlockBytes(hMem, bytes)) {
        SetLastError(clipboardOpen ? ERROR_INVALID_HANDLE : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (uFormat == CF_TEXT) {
        bytes.resize(std::strlen(bytes.c_str())); // the text ends at its zero, or at the block's end
        if (!ensureVideo() || SDL_SetClipboardText(bytes.c_str()) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr; // the caller still owns the block
        }
    }
    globalBlockTake(hMem);
    return hMem;
}

BOOL WINAPI CloseClipboard(void) {
    if (!clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    clipboardOpen = false;
    return TRUE;
}
