// LoadIconA and LoadCursorA over the resources this layer keeps in code: icon 101 (which the
// system's standard icon shares) and the standard cursors, every one of them the arrow.
#include "resources.h"

using namespace zd::win32;

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (lpIconName == MAKEINTRESOURCE(kAppIconResource) || (!hInstance && lpIconName == IDI_APPLICATION))
        return kAppIcon;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (!hInstance && IS_INTRESOURCE(lpCursorName)) return kArrowCursor;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}
