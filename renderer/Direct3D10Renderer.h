// The renderer over a Direct3D 10.1 device: per-stage texture and sampler selections beside the
// base class's state, the device calls of every commit, and the views, state objects and streaming
// buffer it creates. Only calls that change what the device holds are issued.
//
// Its definitions are split by concern, each file named after the class: Direct3D10Renderer.cpp
// (life cycle and commits), Direct3D10RendererShaders.cpp, Direct3D10RendererTextures.cpp,
// Direct3D10RendererStates.cpp (state objects, vertex formats, buffers, draws),
// Direct3D10RendererImmediate.cpp (2D drawing, clears, flush) and Direct3D10RendererFormats.cpp.
#pragma once

#include <d3d10_1.h>
#include <d3d10shader.h>

#include "renderer/Renderer.h"

class Direct3D10Renderer : public Renderer {
public:
    explicit Direct3D10Renderer(ID3D10Device1 *device);
    ~Direct3D10Renderer() override;

    void resetStateCache() override;
    void resetSelection(uint32_t flags) override;

    TextureID createTexture(Image &image, SamplerStateID sampler, uint32_t flags) override;
    TextureID createRenderTarget(int width, int height, int depth, int arraySize, Format format, int msaaSamples,
                                 SamplerStateID sampler, uint32_t flags) override;
    TextureID createDepthTarget(int width, int height, int arraySize, Format format, int msaaSamples,
                                SamplerStateID sampler, uint32_t flags) override;
    bool resizeRenderTarget(TextureID id, int width, int height, int depth, int arraySize) override;
    void releaseTexture(TextureID id) override;
    ShaderID createShader(const char *vsText, const char *gsText, const char *fsText, int vsLine, int gsLine,
                          int fsLine, const char *header, const char *extra, const char *fileName) override;
    VertexFormatID createVertexFormat(const AttributeDesc *attributes, int count, ShaderID shader) override;
    VertexBufferID createVertexBuffer(int size, int access, const void *data) override;
    IndexBufferID createIndexBuffer(int indexCount, int indexSize, int access, const void *data) override;
    SamplerStateID createSamplerState(int filter, int addressS, int addressT, int addressR, float lodBias,
                                      int maxAnisotropy, int compareFunc) override;
    BlendStateID createBlendState(int srcFactor, int destFactor, int blendOp, uint8_t writeMask) override;
    DepthStateID createDepthState(bool depthTest, bool depthWrite, int depthFunc, bool stencilTest, uint8_t stencilMask,
                                  int stencilFunc, int stencilFail, int depthFail, int stencilPass) override;
    RasterizerStateID createRasterizerState(int cullMode, int fillMode, bool multisample, bool scissor) override;
    void bindTextureWithSampler(const char *name, TextureID texture, SamplerStateID sampler) override;
    void bindTexture(const char *name, TextureID texture) override;
    void bindTextureSlice(const char *name, TextureID texture, int slice) override;
    void commitTextures() override;
    void bindSamplerState(const char *name, SamplerStateID sampler) override;
    void commitSamplerStates() override;
    void setConstantBytes(const char *name, const void *data, int size) override;
    void commitConstants() override;
    void setRenderTargets(const TextureID *colorTargets, int colorCount, TextureID depthTarget, int depthSlice,
                          const int *colorSlices) override;
    void restoreBackBuffer() override;
    void commitShader(ShaderID shader) override;
    void commitVertexFormat(VertexFormatID format) override;
    void commitVertexBuffer(int stream, VertexBufferID buffer, int offset) override;
    void commitIndexBuffer(IndexBufferID buffer) override;
    void commitBlendState(BlendStateID state, uint32_t sampleMask) override;
    void commitDepthState(DepthStateID state, uint32_t stencilRef) override;
    void commitRasterizerState(RasterizerStateID state) override;
    void clearTargets(bool clearColor, bool clearDepth, bool clearStencil, const float *color, float depth,
                      uint32_t stencil) override;
    void drawVertices(int primitive, int firstVertex, int vertexCount) override;
    void drawIndexed(int primitive, int firstIndex, int indexCount, int firstVertex, int vertexCount) override;
    void setOrtho2D(float left, float right, float top, float bottom) override;
    void drawColored(int primitive, const void *vertices, int vertexCount, BlendStateID blendState,
                     DepthStateID depthState, const float *color) override;
    void drawTexturedPrims(int primitive, const void *vertices, int vertexCount, TextureID texture,
                           SamplerStateID sampler, BlendStateID blendState, DepthStateID depthState,
                           const float *color) override;
    void flushCommands() override;
    void waitForGpu() override;
    void drawHeldBatches() override;

    // Registers a texture the caller made on the device; the renderer takes over its reference.
    TextureID wrapTexture(ID3D10Resource *resource);

    ID3D10Device1 *device;
    // The device's own views, set by the device and released by it, never by the renderer.
    ID3D10RenderTargetView *backBufferView;
    ID3D10DepthStencilView *depthBufferView;

    TextureID currentTextures[STAGE_COUNT][TEXTURE_SLOT_COUNT], selectedTextures[STAGE_COUNT][TEXTURE_SLOT_COUNT];
    int32_t currentTextureSlices[STAGE_COUNT][TEXTURE_SLOT_COUNT],
        selectedTextureSlices[STAGE_COUNT][TEXTURE_SLOT_COUNT];
    SamplerStateID currentSamplers[STAGE_COUNT][SAMPLER_SLOT_COUNT], selectedSamplers[STAGE_COUNT][SAMPLER_SLOT_COUNT];

    VertexBufferID dynamicVertexBuffer;
    int32_t dynamicVertexOffset;
    // Every immediate draw goes through one shader that multiplies a texel by the vertex colour;
    // coloured ones sample a 2x2 white texture at its centre, exactly white whatever the filter.
    ShaderID texturedShader;
    VertexFormatID texturedVertexFormat;
    TextureID whiteTexture = HANDLE_NONE;
    // What coloured draws sample the white texture with when no draw before them set a sampler.
    SamplerStateID whiteSampler = HANDLE_NONE;
    float scaleBias[4];

    // An immediate draw held back: its vertices (x, y, u, v, which texture is sampled: 0 for
    // none, 1 for `texture`, 2 for `second`, then r, g, b, a) at `firstByte` of heldVertices. A
    // batch of coloured draws alone has no texture of its own yet (`coloredOnly`): the first
    // textured draw that joins it gives it one, and a draw of another texture may join as its
    // `second`. `opaqueColors`: every draw in it is coloured with alpha 1, so it blends alike with
    // or without source-alpha blending.
    struct HeldBatch {
        int32_t primitive, firstByte, vertexCount;
        TextureID texture;
        SamplerStateID sampler;
        BlendStateID blendState;
        DepthStateID depthState;
        float scaleBias[4];
        bool coloredOnly = false, opaqueColors = false, hasSecond = false;
        TextureID second = HANDLE_NONE;
        SamplerStateID secondSampler = HANDLE_NONE;
    };
    static constexpr int kHeldBatchCapacity = 512;
    // Both made on the first immediate draw, the size of the streaming buffer and of
    // kHeldBatchCapacity batches.
    uint8_t *heldVertices = nullptr;
    HeldBatch *heldBatches = nullptr;
    int32_t heldBytes = 0, heldBatchCount = 0;
    bool drawingHeld = false;
    zd::ComPtr<ID3D10Query> eventQuery;
    // Stride last bound per stream with the buffer: part of what commitVertexBuffer compares.
    int32_t currentVertexStrides[VERTEX_STREAM_COUNT] = {};

private:
    // The selected shader for a lookup by name, or null (with a line on stderr naming `call`)
    // when no valid shader is selected or the name is null.
    Shader *shaderForLookup(const char *call, const char *name);
    bool isTexture(const char *call, TextureID id) const;
    zd::ComPtr<ID3D10ShaderResourceView1> makeResourceView(ID3D10Resource *resource, DXGI_FORMAT format, int slice);
    zd::ComPtr<ID3D10RenderTargetView> makeTargetView(ID3D10Resource *resource, DXGI_FORMAT format, int slice);
    zd::ComPtr<ID3D10DepthStencilView> makeDepthView(ID3D10Resource *resource, DXGI_FORMAT format, int slice);
    TextureID addTexture(Texture &&texture);
    bool compileStage(int stage, const char *text, int line, const char *header, const char *extra,
                      const char *fileName, Shader &shader, zd::ComPtr<ID3D10ShaderReflection> &reflection);
    void reflectShader(Shader &shader, const zd::ComPtr<ID3D10ShaderReflection> (&reflections)[STAGE_COUNT]);
    void releaseShader(Shader &shader);
    int uploadDynamicVertices(const void *data, int size);
    bool makeImmediateResources();
    bool blendsAgreeForOpaque(BlendStateID a, BlendStateID b) const;
    bool holdBatch(int primitive, const void *client, int vertexCount, bool textured, TextureID texture,
                   SamplerStateID sampler, BlendStateID blendState, DepthStateID depthState, const float *color);
};

// The device format of each Format value (DXGI_FORMAT_UNKNOWN where there is none), and the sRGB
// variant of a device format (the format itself where there is none).
DXGI_FORMAT toDxgiFormat(Format format);
DXGI_FORMAT toSrgbFormat(DXGI_FORMAT format);
// The device topology of a PRIMITIVE_ value; UNDEFINED (nothing is drawn) for the unused values.
D3D10_PRIMITIVE_TOPOLOGY topologyOf(int primitive);
