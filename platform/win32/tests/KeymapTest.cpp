// The SDL key code table, including the keys a framework binds by default.
#include "keymap.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(KeyMap, SdlKeysToVirtualKeys) {
    struct Case {
        SDL_Keycode sdl;
        unsigned vk;
    } cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, VK_F1},
        {SDLK_F5, VK_F5},
        {SDLK_F12, VK_F12},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_TAB, VK_TAB},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_UP, VK_UP},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, VK_CONTROL},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_LALT, VK_MENU},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_INSERT, VK_INSERT},
        {SDLK_HOME, VK_HOME},
        {SDLK_END, VK_END},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_KP_0, VK_NUMPAD0},
        {SDLK_KP_9, VK_NUMPAD9},
        {SDLK_KP_PLUS, VK_ADD},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_MINUS, VK_OEM_MINUS},
        {SDLK_COMMA, VK_OEM_COMMA},
        {SDLK_SLASH, VK_OEM_2},
        {SDLK_BACKQUOTE, VK_OEM_3},
        {SDLK_QUOTE, VK_OEM_7},
        {SDLK_UNKNOWN, 0},
        {SDLK_AUDIOPLAY, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(c.vk, zd::win32::virtualKeyFromSdl(c.sdl)) << c.sdl;
}
