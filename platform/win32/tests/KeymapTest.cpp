// The key table: the keys a framework binds by default, and every typing key of the US, German and
// French layouts as the platform codes it. SDL reports a key by its physical position (scan code)
// and by what it types in the current layout (key code: the unshifted character, ö as 0xF6).
#include "keymap.h"

#include <windows.h>

#include <SDL_keyboard.h>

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
    for (const Case &c : cases)
        EXPECT_EQ(c.vk, zd::win32::virtualKeyFromSdl(c.sdl, SDL_GetScancodeFromKey(c.sdl))) << c.sdl;
}

TEST(KeyMap, EveryTypingKeyOfTheUsGermanAndFrenchLayouts) {
    struct Case {
        const char *layout;
        SDL_Scancode position;
        SDL_Keycode types;
        unsigned vk;
    } cases[] = {
        {"us", SDL_SCANCODE_GRAVE, '`', VK_OEM_3},
        {"us", SDL_SCANCODE_MINUS, '-', VK_OEM_MINUS},
        {"us", SDL_SCANCODE_EQUALS, '=', VK_OEM_PLUS},
        {"us", SDL_SCANCODE_LEFTBRACKET, '[', VK_OEM_4},
        {"us", SDL_SCANCODE_RIGHTBRACKET, ']', VK_OEM_6},
        {"us", SDL_SCANCODE_BACKSLASH, '\\', VK_OEM_5},
        {"us", SDL_SCANCODE_SEMICOLON, ';', VK_OEM_1},
        {"us", SDL_SCANCODE_APOSTROPHE, '\'', VK_OEM_7},
        {"us", SDL_SCANCODE_COMMA, ',', VK_OEM_COMMA},
        {"us", SDL_SCANCODE_PERIOD, '.', VK_OEM_PERIOD},
        {"us", SDL_SCANCODE_SLASH, '/', VK_OEM_2},
        {"us", SDL_SCANCODE_Y, 'y', 'Y'},
        {"us", SDL_SCANCODE_1, '1', '1'},
        // QWERTZ: Y and Z change places, the umlauts and ß have keys of their own.
        {"de", SDL_SCANCODE_Y, 'z', 'Z'},
        {"de", SDL_SCANCODE_Z, 'y', 'Y'},
        {"de", SDL_SCANCODE_GRAVE, '^', VK_OEM_5},
        {"de", SDL_SCANCODE_MINUS, 0xDF, VK_OEM_4},        // ß
        {"de", SDL_SCANCODE_EQUALS, 0xB4, VK_OEM_6},       // ´
        {"de", SDL_SCANCODE_LEFTBRACKET, 0xFC, VK_OEM_1},  // ü
        {"de", SDL_SCANCODE_RIGHTBRACKET, '+', VK_OEM_PLUS},
        {"de", SDL_SCANCODE_SEMICOLON, 0xF6, VK_OEM_3},   // ö
        {"de", SDL_SCANCODE_APOSTROPHE, 0xE4, VK_OEM_7},  // ä
        {"de", SDL_SCANCODE_BACKSLASH, '#', VK_OEM_2},
        {"de", SDL_SCANCODE_NONUSBACKSLASH, '<', VK_OEM_102},
        {"de", SDL_SCANCODE_COMMA, ',', VK_OEM_COMMA},
        {"de", SDL_SCANCODE_PERIOD, '.', VK_OEM_PERIOD},
        {"de", SDL_SCANCODE_SLASH, '-', VK_OEM_MINUS},
        // AZERTY: A and Q, Z and W change places, M is where QWERTY has ;, the top row types
        // symbols and still sends digits.
        {"fr", SDL_SCANCODE_Q, 'a', 'A'},
        {"fr", SDL_SCANCODE_A, 'q', 'Q'},
        {"fr", SDL_SCANCODE_W, 'z', 'Z'},
        {"fr", SDL_SCANCODE_SEMICOLON, 'm', 'M'},
        {"fr", SDL_SCANCODE_1, '&', '1'},
        {"fr", SDL_SCANCODE_2, 0xE9, '2'},           // é
        {"fr", SDL_SCANCODE_9, 0xE7, '9'},           // ç
        {"fr", SDL_SCANCODE_0, 0xE0, '0'},           // à
        {"fr", SDL_SCANCODE_GRAVE, 0xB2, VK_OEM_7},  // ²
        {"fr", SDL_SCANCODE_MINUS, ')', VK_OEM_4},
        {"fr", SDL_SCANCODE_EQUALS, '=', VK_OEM_PLUS},
        {"fr", SDL_SCANCODE_LEFTBRACKET, '^', VK_OEM_6},
        {"fr", SDL_SCANCODE_RIGHTBRACKET, '$', VK_OEM_1},
        {"fr", SDL_SCANCODE_APOSTROPHE, 0xF9, VK_OEM_3},  // ù
        {"fr", SDL_SCANCODE_BACKSLASH, '*', VK_OEM_5},
        {"fr", SDL_SCANCODE_NONUSBACKSLASH, '<', VK_OEM_102},
        {"fr", SDL_SCANCODE_M, ',', VK_OEM_COMMA},
        {"fr", SDL_SCANCODE_COMMA, ';', VK_OEM_PERIOD},
        {"fr", SDL_SCANCODE_PERIOD, ':', VK_OEM_2},
        {"fr", SDL_SCANCODE_SLASH, '!', VK_OEM_8},
        // A character no table knows (a layout's dead key SDL reports as nothing it types) keeps
        // the code of its position on the US layout: still a key that can be bound.
        {"any", SDL_SCANCODE_APOSTROPHE, SDLK_UNKNOWN, VK_OEM_7},
        {"any", SDL_SCANCODE_SEMICOLON, 0x111, VK_OEM_1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.vk, zd::win32::virtualKeyFromSdl(c.types, c.position))
            << c.layout << ": " << SDL_GetScancodeName(c.position) << " typing 0x" << std::hex << c.types;
}
