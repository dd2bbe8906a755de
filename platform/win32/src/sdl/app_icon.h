// The executable's icon resource 101 and the standard cursor, which this layer keeps in code:
// a 32 x 32 picture in 16 colours, set as the SDL window icon of windows whose class names it.
#pragma once

#include <windows.h>

#include <cstdint>

struct SDL_Window;

namespace zd::win32 {

constexpr int kIconSize = 32;
// Palette indices, row by row from the top, and the 16 colours they index (0xRRGGBB).
const uint8_t *applicationIconIndices();
const uint32_t *applicationIconPalette();
void setApplicationIcon(SDL_Window *window, HICON icon);

}  // namespace zd::win32
