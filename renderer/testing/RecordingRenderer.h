// A renderer for tests that draws nothing and records the 2D drawing widgets and the overlay ask
// of it: the ortho setups, every immediate draw with a copy of its vertices, states and colour,
// and every texture created with a copy of its pixels. Every creation hands out the next handle,
// so callers that make resources keep working; the font operations are the base class's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/Image.h"
#include "renderer/Renderer.h"

struct RecordedDraw {
    bool textured;
    int primitive;
    std::vector<float> vertices;  // x, y per coloured vertex; x, y, u, v per textured one
    int vertexCount;
    TextureID texture;
    SamplerStateID sampler;
    BlendStateID blend;
    DepthStateID depth;
    bool hasColor;
    float color[4];  // white when the draw gave none

    float x(int i) const { return vertices[size_t(i) * (textured ? 4 : 2)]; }
    float y(int i) const { return vertices[size_t(i) * (textured ? 4 : 2) + 1]; }
};

struct RecordedTexture {
    int width, height;
    Format format;
    SamplerStateID sampler;
    std::vector<uint8_t> pixels;
};

class RecordingRenderer : public Renderer {
public:
    std::vector<RecordedDraw> draws;
    std::vector<std::vector<float>> orthos;  // left, right, top, bottom per setOrtho2D
    std::vector<RecordedTexture> createdTextures;
    bool failTextures = false;  // createTexture returns -1 and records nothing while set
    int nextHandle = 0;

    void clear() { draws.clear(); }

    // The text drawn with a font made by addDecodingFont, decoded from the textured draws from
    // the given one on: each glyph's left texture coordinate is its byte value / 256.
    std::string drawnText(size_t fromDraw = 0) const;
    FontID addDecodingFont();

    TextureID createTexture(Image &image, SamplerStateID sampler, uint32_t) override;
    TextureID createRenderTarget(int, int, int, int, Format, int, SamplerStateID, uint32_t) override {
        return nextHandle++;
    }
    TextureID createDepthTarget(int, int, int, Format, int, SamplerStateID, uint32_t) override { return nextHandle++; }
    bool resizeRenderTarget(TextureID, int, int, int, int) override { return true; }
    void releaseTexture(TextureID) override {}
    ShaderID createShader(const char *, const char *, const char *, int, int, int, const char *, const char *,
                          const char *) override {
        return nextHandle++;
    }
    VertexFormatID createVertexFormat(const AttributeDesc *, int, ShaderID) override { return nextHandle++; }
    VertexBufferID createVertexBuffer(int, int, const void *) override { return nextHandle++; }
    IndexBufferID createIndexBuffer(int, int, int, const void *) override { return nextHandle++; }
    SamplerStateID createSamplerState(int, int, int, int, float, int, int) override { return nextHandle++; }
    BlendStateID createBlendState(int, int, int, uint8_t) override { return nextHandle++; }
    DepthStateID createDepthState(bool, bool, int, bool, uint8_t, int, int, int, int) override { return nextHandle++; }
    RasterizerStateID createRasterizerState(int, int, bool, bool) override { return nextHandle++; }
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
    void setOrtho2D(float left, float right, float top, float bottom) override {
        orthos.push_back({left, right, top, bottom});
    }
    void drawColored(int primitive, const void *vertices, int count, BlendStateID blend, DepthStateID depth,
                     const float *color) override {
        record(false, primitive, vertices, count, HANDLE_NONE, HANDLE_NONE, blend, depth, color);
    }
    void drawTexturedPrims(int primitive, const void *vertices, int count, TextureID texture, SamplerStateID sampler,
                           BlendStateID blend, DepthStateID depth, const float *color) override {
        record(true, primitive, vertices, count, texture, sampler, blend, depth, color);
    }
    void flushCommands() override {}
    void waitForGpu() override {}

private:
    void record(bool textured, int primitive, const void *vertices, int count, TextureID texture,
                SamplerStateID sampler, BlendStateID blend, DepthStateID depth, const float *color);
};
