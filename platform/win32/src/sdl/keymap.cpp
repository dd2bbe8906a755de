// The key table. Every physical key gets a virtual-key code, as the platform gives one: letters
// by the layout (the key that types Z is 'Z' on QWERTY and QWERTZ alike), digits by the top row's
// position (AZERTY types & é " there and still sends '1' to '0'), and the other typing keys the
// layout's VK_OEM_* code, found from the character SDL reports for the key (ö, ü, ù, *, ...), with
// the few layouts' keys whose code differs from the one the same character has elsewhere looked
// up by position first. A key none of that names keeps its US position's code.
#include "keymap.h"

#include <windows.h>

namespace zd::win32 {
namespace {

struct KeyPair {
    SDL_Keycode sdl;
    unsigned int vk;
};

constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_SELECT, VK_SELECT},
    {SDLK_EXECUTE, VK_EXECUTE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HELP, VK_HELP},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD1},
    {SDLK_KP_2, VK_NUMPAD2},
    {SDLK_KP_3, VK_NUMPAD3},
    {SDLK_KP_4, VK_NUMPAD4},
    {SDLK_KP_5, VK_NUMPAD5},
    {SDLK_KP_6, VK_NUMPAD6},
    {SDLK_KP_7, VK_NUMPAD7},
    {SDLK_KP_8, VK_NUMPAD8},
    {SDLK_KP_9, VK_NUMPAD9},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_KP_COMMA, VK_SEPARATOR},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
};

// The character a typing key reports, to its OEM code: the US layout's keys, then those of other
// layouts (German ö ä ü ß ´ # +, French ù ² $ * ) ! :), and < of the key beside the left Shift.
constexpr KeyPair kCharacters[] = {
    {';', VK_OEM_1},  {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD},
    {'/', VK_OEM_2},  {'`', VK_OEM_3},    {'[', VK_OEM_4},     {'\\', VK_OEM_5},    {']', VK_OEM_6},
    {'\'', VK_OEM_7}, {'<', VK_OEM_102},  {'+', VK_OEM_PLUS},  {'#', VK_OEM_2},     {0xF6, VK_OEM_3},  // ö
    {0xE4, VK_OEM_7}, {0xFC, VK_OEM_1},   {0xDF, VK_OEM_4},    {0xB4, VK_OEM_6},    {'^', VK_OEM_5},
    {0xF9, VK_OEM_3}, {0xB2, VK_OEM_7},   {'$', VK_OEM_1},     {'*', VK_OEM_5},     {')', VK_OEM_4},
    {'!', VK_OEM_8},  {':', VK_OEM_2},
};

// Keys whose layout gives their character another code than kCharacters does: AZERTY's ; at the
// US comma's place, and its ^ at the US [ (QWERTZ's ^ is at the US ` and takes kCharacters').
struct PlacedCharacter {
    SDL_Keycode sdl;
    SDL_Scancode position;
    unsigned int vk;
};
constexpr PlacedCharacter kPlacedCharacters[] = {
    {';', SDL_SCANCODE_COMMA, VK_OEM_PERIOD},
    {'^', SDL_SCANCODE_LEFTBRACKET, VK_OEM_6},
};

// The US layout's code of each typing key's position: what a key no table names gets.
constexpr struct {
    SDL_Scancode position;
    unsigned int vk;
} kUsPositions[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

unsigned int byPosition(SDL_Scancode position) {
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z) return unsigned(position - SDL_SCANCODE_A) + 'A';
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_9) return unsigned(position - SDL_SCANCODE_1) + '1';
    if (position == SDL_SCANCODE_0) return '0';
    for (const auto &k : kUsPositions)
        if (k.position == position) return k.vk;
    return 0;
}

}  // namespace

unsigned int virtualKeyFromSdl(SDL_Keycode key, SDL_Scancode position) {
    if (key >= SDLK_a && key <= SDLK_z) return unsigned(key - SDLK_a) + 'A';
    if (key >= SDLK_0 && key <= SDLK_9) return unsigned(key - SDLK_0) + '0';
    if (key >= SDLK_F1 && key <= SDLK_F12) return unsigned(key - SDLK_F1) + VK_F1;
    if (key >= SDLK_F13 && key <= SDLK_F24) return unsigned(key - SDLK_F13) + VK_F13;
    for (const KeyPair &k : kKeys)
        if (k.sdl == key) return k.vk;
    // The top row sends digits whatever it types.
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_0) return byPosition(position);
    for (const PlacedCharacter &k : kPlacedCharacters)
        if (k.sdl == key && k.position == position) return k.vk;
    for (const KeyPair &k : kCharacters)
        if (k.sdl == key) return k.vk;
    return byPosition(position);
}

bool isExtendedKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_PRINTSCREEN:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_APPLICATION: return true;
    default: return false;
    }
}

}  // namespace zd::win32
