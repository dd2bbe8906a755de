// SDL keys to Windows virtual-key codes: letters and digits as their ASCII capitals, the function,
// cursor, editing, modifier and numeric-pad keys by table, the other typing keys as the layout's
// VK_OEM_* codes (keymap.cpp says how).
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace zd::win32 {

// `key` is what the key types in the current layout (SDL's key code), `position` the physical key
// (SDL's scan code). 0 only for a key with no virtual-key code at all (media keys). Left and right
// modifiers both give the generic code (VK_SHIFT, VK_CONTROL, VK_MENU), as key messages carry.
unsigned int virtualKeyFromSdl(SDL_Keycode key, SDL_Scancode position);
// Keys whose messages carry the extended-key flag (lParam bit 24).
bool isExtendedKey(SDL_Keycode key);

}  // namespace zd::win32
