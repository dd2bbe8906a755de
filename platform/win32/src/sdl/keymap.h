// SDL key codes to Windows virtual-key codes: letters and digits as their ASCII capitals, the
// function, cursor, editing, modifier, numeric-pad and punctuation keys by table.
#pragma once

#include <SDL_keycode.h>

namespace zd::win32 {

// 0 for a key with no virtual-key code. Left and right modifiers both give the generic code
// (VK_SHIFT, VK_CONTROL, VK_MENU), as key messages carry.
unsigned int virtualKeyFromSdl(SDL_Keycode key);
// Keys whose messages carry the extended-key flag (lParam bit 24).
bool isExtendedKey(SDL_Keycode key);

}  // namespace zd::win32
