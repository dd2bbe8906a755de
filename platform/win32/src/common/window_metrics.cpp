// Frame metrics and the rectangle helpers. The sizes are this layer's own: a 30-pixel caption and
// an 8-pixel sizing border for overlapped windows, none for pop-ups.
#include "window_metrics.h"

#include <algorithm>

namespace zd::win32 {

namespace {
constexpr LONG kCaption = 30;
constexpr LONG kSizingBorder = 8;
constexpr LONG kThinBorder = 1;
constexpr LONG kMenuBar = 20;
}  // namespace

// With WS_OVERLAPPEDWINDOW and no menu this gives left 8, top 38, right 8 and bottom 8; a style
// with none of the tested bits gives all zeros.
RECT frameInsets(DWORD style, BOOL menu) {
    LONG border = 0;
    // Tested first because an overlapped window carries WS_BORDER as well, and the wide border has
    // to win.
    if (style & WS_THICKFRAME) border = kSizingBorder;
    else if (style & (WS_BORDER | WS_DLGFRAME)) border = kThinBorder;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a plain
    // bordered window would otherwise get a caption.
    LONG caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return RECT{border, border + caption + (menu ? kMenuBar : 0), border, border};
}

void clientSizeFromOuter(DWORD style, int outerWidth, int outerHeight, int &clientWidth, int &clientHeight) {
    RECT f = frameInsets(style, FALSE);
    // With WS_OVERLAPPEDWINDOW, 816 x 646 outside leaves 800 x 600; an outer size smaller than its
    // frame gives 0.
    clientWidth = std::max(0, outerWidth - int(f.left + f.right));
    clientHeight = std::max(0, outerHeight - int(f.top + f.bottom));
}

}  // namespace zd::win32

using namespace zd::win32;

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD) {
    if (!lpRect) return FALSE;
    RECT f = frameInsets(dwStyle, bMenu);
    lpRect->left -= f.left;
    lpRect->top -= f.top;
    lpRect->right += f.right;
    lpRect->bottom += f.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

// Right and bottom are exclusive, so equal edges already count as empty, as does a null pointer.
BOOL WINAPI IsRectEmpty(const RECT *lprc) { return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top; }

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}
