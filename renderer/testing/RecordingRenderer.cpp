// The recording renderer's bookkeeping: what a draw or a texture creation leaves in the record,
// and the decoding font that lets a test read drawn text back as characters.
#include "renderer/testing/RecordingRenderer.h"

#include <cstring>

// Inverts the decoding font: the first vertex of each quad carries the left u, so 'A' gives
// 65/256, and 65/256 * 256 + 0.5 truncates to 65. Strips and untextured draws are skipped, and the
// loop bound drops an incomplete last quad.
std::string RecordingRenderer::drawnText(size_t fromDraw) const {
    std::string text;
    for (size_t i = fromDraw; i < draws.size(); i++) {
        const RecordedDraw &d = draws[i];
        if (!d.textured || d.primitive != PRIMITIVE_TRIANGLE_LIST) continue;
        for (int v = 0; v + 5 < d.vertexCount; v += 6) text += char(int(d.vertices[v * 4 + 2] * 256.0f + 0.5f));
    }
    return text;
}

FontID RecordingRenderer::addDecodingFont() {
    Font font = {};
    for (int c = 0; c < 256; c++) font.glyphs[c] = Glyph{c / 256.0f, 0, (c + 1) / 256.0f, 1, 1.0f};
    font.texture = nextHandle++;
    return fonts.add(font);
}

// A forced failure returns before a handle is used up, so later handles do not shift. An image
// without pixels is still recorded, with an empty pixel list.
TextureID RecordingRenderer::createTexture(Image &image, SamplerStateID sampler, uint32_t) {
    if (failTextures) return HANDLE_NONE;
    RecordedTexture t{image.width, image.height, image.format, sampler, {}};
    size_t bytes = size_t(image.width) * size_t(image.height) * size_t(Image::getBytesPerPixel(image.format));
    if (image.pixels) t.pixels.assign(image.pixels, image.pixels + bytes);
    createdTextures.push_back(std::move(t));
    return nextHandle++;
}

void RecordingRenderer::record(bool textured, int primitive, const void *vertices, int count, TextureID texture,
                               SamplerStateID sampler, BlendStateID blend, DepthStateID depth, const float *color) {
    RecordedDraw d{textured, primitive, {}, count, texture, sampler, blend, depth, color != nullptr, {1, 1, 1, 1}};
    const float *v = static_cast<const float *>(vertices);
    // The vertices are copied because callers may reuse their array for the next draw. Without a
    // colour, the white set above stays.
    d.vertices.assign(v, v + size_t(count) * (textured ? 4 : 2));
    if (color) std::memcpy(d.color, color, sizeof(d.color));
    draws.push_back(std::move(d));
}
