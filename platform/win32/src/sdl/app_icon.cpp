// Icon resource 101: a tile of 4 x 4 blocks in two blues, as a compressed texture is laid out,
// crossed by a yellow Z with a white edge. Built in code so no resource compiler is needed.
#include "app_icon.h"

#include "resources.h"

#include <SDL.h>

#include <array>

namespace zd::win32 {
namespace {

// The sixteen colours of the classic 4-bit palette.
constexpr uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                   0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
enum : uint8_t { Black = 0, Navy = 4, Grey = 8, Yellow = 11, Blue = 12, White = 15 };

std::array<uint8_t, kIconSize * kIconSize> buildIcon() {
    std::array<uint8_t, kIconSize * kIconSize> px{};
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            uint8_t c = ((x / 4 + y / 4) % 2) ? Navy : Blue;
            if (x == 0 || y == 0 || x == kIconSize - 1 || y == kIconSize - 1) c = Black;
            bool top = y >= 5 && y <= 8 && x >= 5 && x <= 26;
            bool bottom = y >= 23 && y <= 26 && x >= 5 && x <= 26;
            int diagonal = 26 - (y - 8) * 17 / 15;  // right edge of the stroke, top right to bottom left
            bool stroke = y > 8 && y < 23 && x <= diagonal && x >= diagonal - 4;
            if (top || bottom || stroke) c = Yellow;
            if ((top && y == 5) || (bottom && y == 23)) c = White;
            if (stroke && x == diagonal - 4) c = Grey;
            px[size_t(y * kIconSize + x)] = c;
        }
    }
    return px;
}

}  // namespace

const uint8_t *applicationIconIndices() {
    static const auto pixels = buildIcon();
    return pixels.data();
}

const uint32_t *applicationIconPalette() { return kPalette; }

void setApplicationIcon(SDL_Window *window, HICON icon) {
    if (!window || icon != kAppIcon) return;
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    const uint8_t *indices = applicationIconIndices();
    for (int y = 0; y < kIconSize; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kIconSize; ++x) row[x] = 0xFF000000u | kPalette[indices[y * kIconSize + x]];
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace zd::win32
