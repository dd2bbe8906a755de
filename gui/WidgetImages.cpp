// The generated widget textures (check mark, soft corner falloff) and the dialog panel drawn
// with the falloff. Both images are built on the first draw that needs them, on every renderer.
#include "gui/WidgetImages.h"

#include <cmath>
#include <cstring>

#include "image/Image.h"
#include "renderer/Renderer.h"

TextureID checkTexture = HANDLE_NONE;
TextureID cornerTexture = HANDLE_NONE;

void resetWidgetTextures() {
    checkTexture = HANDLE_NONE;
    cornerTexture = HANDLE_NONE;
}

namespace {

// A dark anti-aliased check mark on white, row 0 at the top.
const uint8_t checkPattern[16][16] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF5, 0x9D, 0x61, 0x44, 0x97},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xD8, 0x25, 0x00, 0x00, 0x1A, 0xCE},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDE, 0x1A, 0x00, 0x00, 0x1A, 0xD8, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x2A, 0x00, 0x00, 0x1A, 0xD8, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0x4A, 0x00, 0x00, 0x10, 0xD5, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7C, 0x00, 0x00, 0x09, 0xC9, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xB3, 0x01, 0x00, 0x04, 0xB3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xF5, 0xD6, 0xF6, 0xFF, 0xDE, 0x11, 0x00, 0x00, 0x93, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xA8, 0x0F, 0x00, 0x6B, 0xF6, 0x35, 0x00, 0x00, 0x67, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x4B, 0x00, 0x00, 0x0C, 0x55, 0x00, 0x00, 0x39, 0xF9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x75, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xC9, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0x34, 0x00, 0x00, 0x00, 0x5C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xDA, 0x5B, 0x4B, 0x75, 0xF5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

// The single-precision value nearest to 255/31, slightly below it: with it the texel 31 away
// from the corner keeps the value 1 instead of dropping to 0.
const float falloffScale = 8.2258062f;

}  // namespace

bool buildCheckImage(Image &image) {
    uint8_t *dest = image.createEmpty(FORMAT_R8, 16, 16);
    if (!dest) return false;
    std::memcpy(dest, checkPattern, sizeof(checkPattern));
    return image.convert(FORMAT_RGBA8);
}

bool buildCornerImage(Image &image) {
    uint8_t *dest = image.createEmpty(FORMAT_RGBA8, 32, 32);
    if (!dest) return false;
    for (int i = 0; i < 32; i++) {
        for (int j = 0; j < 32; j++) {
            double d = std::sqrt(double(i * i + j * j));
            int value = 255 - int(d * double(falloffScale));
            if (value < 0) value = 0;
            std::memset(dest + (i * 32 + j) * 4, value, 4);
        }
    }
    return true;
}

void createCheckTexture(Renderer *renderer, SamplerStateID sampler) {
    if (checkTexture != HANDLE_NONE) return;
    Image image;
    if (buildCheckImage(image)) checkTexture = renderer->createTexture(image, sampler, 0);
}

void createCornerTexture(Renderer *renderer, SamplerStateID sampler) {
    if (cornerTexture != HANDLE_NONE) return;
    Image image;
    if (buildCornerImage(image)) cornerTexture = renderer->createTexture(image, sampler, 0);
}

void drawDialogBackground(Renderer *renderer, const float *color, SamplerStateID sampler,
                          BlendStateID blend, DepthStateID depth, float x0, float y0, float x1,
                          float y1, float border) {
    createCornerTexture(renderer, sampler);

    const float b = border;
    // The ring around the panel in one strip, clockwise from the top-left corner. Every piece
    // maps the border's inner edge to 0 (full value) and its outer edge to 1; the repeated
    // vertices are degenerate triangles that join the pieces.
    const float ring[24][4] = {
        {x0, y0 + b, 1, 0},     {x0, y0, 1, 1},         {x0 + b, y0 + b, 0, 0}, {x0 + b, y0, 0, 1},
        {x1 - b, y0 + b, 0, 0}, {x1 - b, y0, 0, 1},     {x1 - b, y0, 0, 1},     {x1, y0, 1, 1},
        {x1 - b, y0 + b, 0, 0}, {x1, y0 + b, 1, 0},     {x1 - b, y1 - b, 0, 0}, {x1, y1 - b, 1, 0},
        {x1, y1 - b, 1, 0},     {x1, y1, 1, 1},         {x1 - b, y1 - b, 0, 0}, {x1 - b, y1, 0, 1},
        {x0 + b, y1 - b, 0, 0}, {x0 + b, y1, 0, 1},     {x0 + b, y1, 0, 1},     {x0, y1, 1, 1},
        {x0 + b, y1 - b, 0, 0}, {x0, y1 - b, 1, 0},     {x0 + b, y0 + b, 0, 0}, {x0, y0 + b, 1, 0},
    };
    renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, ring, 24, cornerTexture, sampler, blend,
                                depth, color);

    const float inside[4][2] = {{x0 + b, y0 + b}, {x1 - b, y0 + b}, {x0 + b, y1 - b}, {x1 - b, y1 - b}};
    renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, inside, 4, blend, depth, color);
}
