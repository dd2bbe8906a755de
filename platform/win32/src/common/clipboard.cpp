// The clipboard: CF_TEXT only. A block handed over with SetClipboardData belongs to the
// clipboard, which copies the text out (up to its zero, or the block's end) and frees the block.
#include "clipboard.h"

#include "backend.h"
#include "global_memory.h"

#include <cstring>

namespace zd::win32 {
namespace {
bool clipboardOpen = false;
}

bool clipboardIsOpen() { return clipboardOpen; }
void resetClipboardForTests() { clipboardOpen = false; }

}  // namespace zd::win32

using namespace zd::win32;

BOOL WINAPI OpenClipboard(HWND) {
    if (clipboardOpen || !backend().openClipboard()) {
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
    backend().emptyClipboard();
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
    std::string bytes;
    if (!clipboardOpen || !hMem || !globalBlockBytes(hMem, bytes)) {
        SetLastError(clipboardOpen ? ERROR_INVALID_HANDLE : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (uFormat == CF_TEXT) {
        bytes.resize(std::strlen(bytes.c_str()));
        if (!backend().setClipboardText(bytes)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;  // the caller still owns the block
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
