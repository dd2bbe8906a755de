// A renderer for the framework's tests that draws nothing and records the 2D drawing the overlay
// and widgets do: the ortho setup and every immediate draw with copies of its vertices. Resource
// creation hands out increasing handles so callers that make textures keep working.
#pragma once

#include "renderer/Renderer.h"

#include <string>
#include <vector>

// Turns the immediate 2D draws made through the Renderer interface into plain data that a test can
// inspect afterwards. Both drawing calls go through record, which appends one RecordedDraw per
// call in call order. The ortho bounds go to a list of their own, so the order between a
// projection change and a draw is not kept. To check text, a test calls addDecodingFont before the
// drawing and drawnText after it. Nothing here clears the lists, so a test that looks at a later
// part passes a start index or clears them itself.
struct RecordedDraw {
    bool textured = false;
    int primitive = 0;
    std::vector<float> vertices;  // 2 floats per vertex for colored draws, 4 for textured ones
    int vertexCount = 0;
    TextureID texture = HANDLE_NONE;
    SamplerStateID sampler = HANDLE_NONE;
    BlendStateID blend = HANDLE_NONE;
    DepthStateID depth = HANDLE_NONE;
    std::vector<float> color;  // empty for none (white)
};

class RecordingRenderer : public Renderer {
public:
    std::vector<RecordedDraw> draws;
    // One entry per setOrtho2D call, as left, right, top, bottom.
    std::vector<std::vector<float>> orthos;
    // One counter serves all resource kinds, so a texture and a shader never share a number. The
    // first handle given out is 0.
    int nextHandle = 0;

    // The text the frame counter and the widgets drew, decoded from the textured draws of a font
    // made by addDecodingFont: each glyph's left texture coordinate is its byte value / 256.
    std::string drawnText(size_t fromDraw = 0) const {
        std::string text;
        for (size_t i = fromDraw; i < draws.size(); i++) {
            const RecordedDraw &d = draws[i];
            // Coloured rectangles and textured draws with another primitive add no characters. A
            // textured triangle list that is no text would still be decoded.
            if (!d.textured || d.primitive != PRIMITIVE_TRIANGLE_LIST) continue;
            // A glyph is six vertices (two triangles) of four floats, and float 2 of the first
            // vertex is the left texture coordinate. For 'A' that is 65 / 256 = 0.25390625, which
            // times 256 gives 65 again; the added 0.5 rounds, so a small float error can't drop to
            // the character before. An incomplete group of six at the end is ignored.
            for (int v = 0; v + 5 < d.vertexCount; v += 6) text += char(int(d.vertices[v * 4 + 2] * 256.0f + 0.5f));
        }
        return text;
    }
    FontID addDecodingFont() {
        Font font = {};
        // Dividing by 256 is exact in a float, so each byte value gets its own strip of the
        // texture: 'A' runs from 65/256 to 66/256. Every glyph has the same size values, which
        // keeps text widths easy to predict.
        for (int c = 0; c < 256; c++) font.glyphs[c] = Glyph{c / 256.0f, 0, (c + 1) / 256.0f, 1, 1.0f};
        font.texture = nextHandle++;
        return fonts.add(font);
    }

    // The image is neither read nor released here; it stays as the caller passed it.
    TextureID createTexture(Image &, SamplerStateID, uint32_t) override { return nextHandle++; }
    TextureID createRenderTarget(int, int, int, int, Format, int, SamplerStateID, uint32_t) override {
        return nextHandle++;
    }
    TextureID createDepthTarget(int, int, int, Format, int, SamplerStateID, uint32_t) override { return nextHandle++; }
    // Reports success without a check, so a caller's resize path goes on as if the target had its
    // new size.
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
    // Coloured vertices are two floats each, so there is no texture or sampler to note and both
    // are recorded as HANDLE_NONE.
    void drawColored(int primitive, const void *vertices, int vertexCount, BlendStateID blend, DepthStateID depth,
                     const float *color) override {
        record(false, primitive, vertices, vertexCount, 2, HANDLE_NONE, HANDLE_NONE, blend, depth, color);
    }
    // Textured vertices are four floats each, with the texture coordinate in the last two, where
    // drawnText looks for it.
    void drawTexturedPrims(int primitive, const void *vertices, int vertexCount, TextureID texture,
                           SamplerStateID sampler, BlendStateID blend, DepthStateID depth,
                           const float *color) override {
        record(true, primitive, vertices, vertexCount, 4, texture, sampler, blend, depth, color);
    }
    void flushCommands() override {}
    void waitForGpu() override {}

private:
    // The caller's array must hold count * floatsPerVertex floats, as nothing here can check its
    // length.
    void record(bool textured, int primitive, const void *vertices, int count, int floatsPerVertex, TextureID texture,
                SamplerStateID sampler, BlendStateID blend, DepthStateID depth, const float *color) {
        RecordedDraw d;
        d.textured = textured;
        d.primitive = primitive;
        const float *v = static_cast<const float *>(vertices);
        // Copied at once, because the caller may reuse or free its array after the draw returns.
        // Six textured vertices give 24 floats.
        d.vertices.assign(v, v + count * floatsPerVertex);
        d.vertexCount = count;
        d.texture = texture;
        d.sampler = sampler;
        d.blend = blend;
        d.depth = depth;
        // A given colour must have four floats. A null one leaves the vector empty, so a test can
        // tell "no colour" from white passed explicitly.
        if (color) d.color.assign(color, color + 4);
        draws.push_back(d);
    }
};
