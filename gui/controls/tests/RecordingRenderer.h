// A renderer that draws nothing and records what the widgets ask of it: every immediate draw with
// its vertices, states and colour, and every texture created with a copy of its pixels. The font
// operations are the base class's own, over a font record the test may add.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "image/Image.h"
#include "renderer/Renderer.h"

// A copy of everything passed to one draw call, so a test can look at it after the widget and its
// vertex arrays are gone.
struct RecordedDraw {
    bool textured;
    int primitive;
    std::vector<float> vertices;  // x, y per coloured vertex; x, y, u, v per textured one
    // Counts vertices, not floats: the vector above holds 2 or 4 times as many entries.
    int vertexCount;
    // Both this and the sampler are -1 for a coloured draw, which has neither.
    TextureID texture;
    SamplerStateID sampler;
    BlendStateID blend;
    DepthStateID depth;
    // Tells a draw without a colour from one with white, since color reads 1, 1, 1, 1 in both
    // cases.
    bool hasColor;
    float color[4];

    // Steps over the texture coordinates where there are any: vertex 3 begins at float 12 in a
    // textured draw and at float 6 in a coloured one. The index must be below vertexCount, as
    // nothing checks it.
    float x(int i) const { return vertices[size_t(i) * (textured ? 4 : 2)]; }
    float y(int i) const { return vertices[size_t(i) * (textured ? 4 : 2) + 1]; }
};

// Holds its own copy of the pixels, so the image can be freed right after the texture is made and
// two textures can still be compared.
struct RecordedTexture {
    int width, height;
    Format format;
    SamplerStateID sampler;
    std::vector<uint8_t> pixels;
};

class RecordingRenderer : public Renderer {
public:
    // In the order of the calls, so an index is also the position in the drawing order.
    std::vector<RecordedDraw> draws;
    std::vector<RecordedTexture> createdTextures;
    // Set by a test to make createTexture fail; it can be cleared again to try the same renderer a
    // second time.
    bool failTextures = false;

    // Keeps the textures, because the handles given out are indexes into createdTextures and would
    // otherwise go stale.
    void clear() { draws.clear(); }

    TextureID createTexture(Image &image, SamplerStateID sampler, uint32_t) override {
        // A failure records nothing, so the next texture that succeeds still gets the next free
        // number, starting with 0.
        if (failTextures) return -1;
        RecordedTexture t{image.width, image.height, image.format, sampler, {}};
        // Rows are taken as packed, without padding: 32 x 32 at 4 bytes is 4096. Widening each
        // factor first keeps the product from overflowing an int.
        size_t bytes = size_t(image.width) * size_t(image.height) * size_t(Image::getBytesPerPixel(image.format));
        t.pixels.assign(image.pixels, image.pixels + bytes);
        createdTextures.push_back(std::move(t));
        // The handle is the index of the entry just added. The first one is 0, so 0 is a valid
        // texture and not a sign for "none".
        return TextureID(createdTextures.size() - 1);
    }
    void drawColored(int primitive, const void *vertices, int count, BlendStateID blend,
                     DepthStateID depth, const float *color) override {
        // Fills in -1 for the texture and the sampler, so both kinds of draw share one record.
        record(false, primitive, vertices, count, -1, -1, blend, depth, color);
    }
    void drawTexturedPrims(int primitive, const void *vertices, int count, TextureID texture,
                           SamplerStateID sampler, BlendStateID blend, DepthStateID depth,
                           const float *color) override {
        record(true, primitive, vertices, count, texture, sampler, blend, depth, color);
    }

    // Everything else does nothing.
    TextureID createRenderTarget(int, int, int, int, Format, int, SamplerStateID, uint32_t) override { return -1; }
    // The other create calls answer -1, the value createTexture gives on failure, so no code can
    // mistake the result for a usable object.
    TextureID createDepthTarget(int, int, int, Format, int, SamplerStateID, uint32_t) override { return -1; }
    bool resizeRenderTarget(TextureID, int, int, int, int) override { return false; }
    void releaseTexture(TextureID) override {}
    ShaderID createShader(const char *, const char *, const char *, int, int, int, const char *, const char *,
                          const char *) override { return -1; }
    VertexFormatID createVertexFormat(const AttributeDesc *, int, ShaderID) override { return -1; }
    VertexBufferID createVertexBuffer(int, int, const void *) override { return -1; }
    IndexBufferID createIndexBuffer(int, int, int, const void *) override { return -1; }
    SamplerStateID createSamplerState(int, int, int, int, float, int, int) override { return -1; }
    BlendStateID createBlendState(int, int, int, uint8_t) override { return -1; }
    DepthStateID createDepthState(bool, bool, int, bool, uint8_t, int, int, int, int) override { return -1; }
    RasterizerStateID createRasterizerState(int, int, bool, bool) override { return -1; }
    void bindTextureWithSampler(const char *, TextureID, SamplerStateID) override {}
    void bindTexture(const char *, TextureID) override {}
    void bindTextureSlice(const char *, TextureID, int) override {}
    void commitTextures() override {}
    void bindSamplerState(const char *, SamplerStateID) override {}
    void commitSamplerStates() override {}
    void setConstantBytes(const char *, const void *, int) override {}
    void commitConstants() override {}
    void setRenderTargets(const TextureID *, int, TextureID, int, const int *) override {}
    void restoreBackBuffer() override {}
    void commitShader(ShaderID) override {}
    void commitVertexFormat(VertexFormatID) override {}
    void commitVertexBuffer(int, VertexBufferID, int) override {}
    void commitIndexBuffer(IndexBufferID) override {}
    void commitBlendState(BlendStateID, uint32_t) override {}
    void commitDepthState(DepthStateID, uint32_t) override {}
    void commitRasterizerState(RasterizerStateID) override {}
    void clearTargets(bool, bool, bool, const float *, float, uint32_t) override {}
    void drawVertices(int, int, int) override {}
    void drawIndexed(int, int, int, int, int) override {}
    void setOrtho2D(float, float, float, float) override {}
    void flushCommands() override {}
    void waitForGpu() override {}

private:
    // The one place where draws are stored, so coloured and textured ones end up in a single list
    // in call order.
    void record(bool textured, int primitive, const void *vertices, int count, TextureID texture,
                SamplerStateID sampler, BlendStateID blend, DepthStateID depth, const float *color) {
        // The values follow the order of RecordedDraw's fields, so a field added there must be
        // added here at the same place. The colour starts as white and is replaced below if one
        // was passed.
        RecordedDraw d{textured, primitive, {}, count, texture, sampler, blend, depth, color != nullptr, {1, 1, 1, 1}};
        const float *v = static_cast<const float *>(vertices);
        // Reads packed floats, 2 per coloured vertex and 4 per textured one; a ring of 24 textured
        // vertices gives 96. The caller's array must hold at least that many.
        d.vertices.assign(v, v + size_t(count) * (textured ? 4 : 2));
        // The size is that of the whole array, four floats, so a colour passed in needs all four
        // components.
        if (color) std::memcpy(d.color, color, sizeof(d.color));
        draws.push_back(std::move(d));
    }
};
