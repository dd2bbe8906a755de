// How this layer packs the parameters of input messages, in the real layer and in the scripted
// double alike: the documented bit layouts in one place, so what a test feeds the window
// procedure is what the desktop would.
#pragma once

#include <windows.h>

namespace zd::win32 {

// A point as two signed 16-bit words: x low, y high.
inline LPARAM pointParam(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

// WM_MOUSEWHEEL's wParam: the key state low, the signed delta (WHEEL_DELTA a notch) high.
inline WPARAM wheelParam(WPARAM keyState, int delta) { return MAKEWPARAM(WORD(keyState), WORD(SHORT(delta))); }

// A key message's lParam: repeat count 1, the scan code in bits 16 to 23, bit 24 for an extended
// key, bit 29 while Alt is held, bit 30 when the key was already down (auto-repeat and every
// release), bit 31 on release.
inline LPARAM keyParam(bool down, bool repeat, bool alt, unsigned scanCode = 0, bool extended = false) {
    DWORD lParam = 1u | (DWORD(scanCode & 0xFF) << 16);
    if (extended) lParam |= 1u << 24;
    if (alt) lParam |= 1u << 29;
    if (!down || repeat) lParam |= 1u << 30;
    if (!down) lParam |= 1u << 31;
    return LPARAM(lParam);
}

// The message of a mouse button: 0 the left, 1 the middle, any other the right.
inline UINT mouseButtonMessage(int button, bool down) {
    if (button == 0) return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    if (button == 1) return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
}

// F10 and every key pressed with Alt held are system keys.
inline UINT keyMessage(UINT vk, bool down, bool alt) {
    const bool system = alt || vk == VK_F10;
    return down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
}

}  // namespace zd::win32
