// The rendering interface: resource tables addressed by handles, the selection for the next draw,
// the cache of what the device holds, and the commit that reconciles the two. Direct3D10Renderer
// (Direct3D10Renderer.h) is the implementation; the font operations work over any of them.
#pragma once

#include <d3d10_1.h>

#include <cstdint>
#include <memory>

#include "renderer/Array.h"
#include "renderer/Handles.h"
#include "zd_com.h"

class Image;
enum Format : int32_t;

// Shader stages, in the order every per-stage array of the renderer keeps them.
enum : int32_t {
    STAGE_VERTEX = 0,
    STAGE_GEOMETRY = 1,
    STAGE_PIXEL = 2,
    STAGE_COUNT = 3,
};

// The sizes of the renderer's binding arrays: texture and sampler slots per stage (a shader's
// slots past these cannot be selected), vertex input streams, and colour targets (the device's
// simultaneous outputs).
enum : int32_t {
    TEXTURE_SLOT_COUNT = 16,
    SAMPLER_SLOT_COUNT = D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT,
    VERTEX_STREAM_COUNT = 8,
    COLOR_TARGET_COUNT = D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT,
};

// resetSelection bits.
enum : uint32_t {
    SEL_SHADER = 0x1,
    SEL_VERTEX_FORMAT = 0x2,
    SEL_VERTEX_BUFFERS = 0x4,
    SEL_INDEX_BUFFER = 0x8,
    SEL_DEPTH_STATE = 0x10,
    SEL_BLEND_STATE = 0x20,
    SEL_RASTERIZER_STATE = 0x40,
    SEL_SAMPLERS = 0x80,
    SEL_TEXTURES = 0x100,
    SEL_ALL = 0xFFFF,
};

// Texture creation flags.
enum : uint32_t {
    TEXTURE_CUBE = 0x1,
    TEXTURE_SRGB = 0x4,
    TEXTURE_DEPTH_SAMPLED = 0x8,
    TEXTURE_SLICE_VIEWS = 0x10,
    TEXTURE_SLICE_TARGETS = 0x20,
};

enum : int32_t {
    PRIMITIVE_TRIANGLE_LIST = 0,
    PRIMITIVE_TRIANGLE_STRIP = 2,
    PRIMITIVE_LINE_LIST = 4,
    PRIMITIVE_LINE_STRIP = 5,
    PRIMITIVE_POINT_LIST = 7,
};

enum : int32_t {
    ATTRIBUTE_POSITION = 1,
    ATTRIBUTE_TEXCOORD = 2,
    ATTRIBUTE_NORMAL = 3,
    ATTRIBUTE_TANGENT = 4,
    ATTRIBUTE_BINORMAL = 5,
};

enum : int32_t {
    COMPONENT_FLOAT = 0,
    COMPONENT_HALF = 1,
    COMPONENT_UNORM8 = 2,
};

enum : int32_t {
    BUFFER_IMMUTABLE = 0,
    BUFFER_DEFAULT = 1,
    BUFFER_DYNAMIC = 2,
};

enum : int32_t {
    FILTER_POINT = 0,
    FILTER_LINEAR = 1,
    FILTER_LINEAR_MIP_POINT = 2,
    FILTER_LINEAR_MIP_LINEAR = 3,
    FILTER_ANISO_MIP_POINT = 4,
    FILTER_ANISO_MIP_LINEAR = 5,
};

enum : int32_t {
    ADDRESS_WRAP = 0,
    ADDRESS_CLAMP = 1,
};

struct AttributeDesc {
    int32_t stream;
    int32_t type;
    int32_t component;
    int32_t size;
};

// The records own the device objects they name through holders, which release them when the
// renderer releases the record (releaseTexture, releaseShader, its destructor).

// A texture's views of single array slices, one per slice; null when it has none.
template <class View>
using SliceViews = std::unique_ptr<zd::ComPtr<View>[]>;

struct Texture {
    zd::ComPtr<ID3D10Resource> resource;
    zd::ComPtr<ID3D10ShaderResourceView1> shaderResourceView;
    zd::ComPtr<ID3D10RenderTargetView> renderTargetView;
    zd::ComPtr<ID3D10DepthStencilView> depthStencilView;
    SliceViews<ID3D10ShaderResourceView1> sliceResourceViews;
    SliceViews<ID3D10RenderTargetView> sliceTargetViews;
    SliceViews<ID3D10DepthStencilView> sliceDepthViews;
    DXGI_FORMAT textureFormat = DXGI_FORMAT_UNKNOWN;
    DXGI_FORMAT resourceViewFormat = DXGI_FORMAT_UNKNOWN;
    DXGI_FORMAT targetViewFormat = DXGI_FORMAT_UNKNOWN;
    DXGI_FORMAT depthViewFormat = DXGI_FORMAT_UNKNOWN;
    int32_t width = 0, height = 0;
    int32_t arraySize = 0;
    uint32_t flags = 0;
};

struct ShaderConstant {
    char *name;
    // storage[s] points into constantStorage[s][bufferIndex[s]].
    uint8_t *storage[STAGE_COUNT];  // null in a stage without the variable
    int32_t bufferIndex[STAGE_COUNT];
};

struct ShaderBinding {
    char *name;
    int32_t bindPoint[STAGE_COUNT];
};

// Zero-initialised when made (Shader shader{}); releaseShader frees what it points to.
struct Shader {
    zd::ComPtr<ID3D10VertexShader> vertexShader;
    zd::ComPtr<ID3D10PixelShader> pixelShader;
    zd::ComPtr<ID3D10GeometryShader> geometryShader;
    zd::ComPtr<ID3D10Blob> inputSignature;
    // Plain pointers the record owns: the device takes a stage's buffers as one array of them.
    ID3D10Buffer **constantBuffers[STAGE_COUNT];
    int32_t constantBufferCounts[STAGE_COUNT];
    // The same buffers by the register each declares (cbuffer B : register(b5) sits at 5; an
    // undeclared one where the compiler put it), null where none is, up to the highest one used:
    // what commitShader binds from slot 0. Not owning; constantBuffers owns.
    ID3D10Buffer **constantBufferSlots[STAGE_COUNT];
    int32_t constantSlotCounts[STAGE_COUNT];
    ShaderConstant *constants;
    ShaderBinding *textureBindings;
    ShaderBinding *samplerBindings;
    int32_t constantCount, textureBindingCount, samplerBindingCount;
    uint8_t **constantStorage[STAGE_COUNT];
    uint8_t *dirtyFlags[STAGE_COUNT];
    // Bytes of each CPU copy, so that a write never runs past the end of its buffer.
    int32_t *constantBufferSizes[STAGE_COUNT];
};

struct VertexFormat {
    zd::ComPtr<ID3D10InputLayout> inputLayout;
    int32_t vertexSize[VERTEX_STREAM_COUNT];
};

struct VertexBuffer {
    zd::ComPtr<ID3D10Buffer> buffer;
    int32_t size;
};

struct IndexBuffer {
    zd::ComPtr<ID3D10Buffer> buffer;
    int32_t indexCount;
    int32_t indexSize;
};

struct Glyph {
    float uLeft, vTop, uRight, vBottom, widthRatio;
};

struct Font {
    Glyph glyphs[256];
    TextureID texture;
};

class Renderer {
public:
    Renderer();
    // Slots 0 to 2: the only ones the base class implements.
    virtual ~Renderer();
    virtual void resetStateCache();
    virtual void resetSelection(uint32_t flags);

    virtual TextureID createTexture(Image &image, SamplerStateID sampler, uint32_t flags) = 0;
    virtual TextureID createRenderTarget(int width, int height, int depth, int arraySize, Format format,
                                         int msaaSamples, SamplerStateID sampler, uint32_t flags) = 0;
    virtual TextureID createDepthTarget(int width, int height, int arraySize, Format format, int msaaSamples,
                                        SamplerStateID sampler, uint32_t flags) = 0;
    virtual bool resizeRenderTarget(TextureID id, int width, int height, int depth, int arraySize) = 0;
    virtual void releaseTexture(TextureID id) = 0;
    virtual ShaderID createShader(const char *vsText, const char *gsText, const char *fsText, int vsLine, int gsLine,
                                  int fsLine, const char *header, const char *extra, const char *fileName) = 0;
    virtual VertexFormatID createVertexFormat(const AttributeDesc *attributes, int count, ShaderID shader) = 0;
    virtual VertexBufferID createVertexBuffer(int size, int access, const void *data) = 0;
    virtual IndexBufferID createIndexBuffer(int indexCount, int indexSize, int access, const void *data) = 0;
    virtual SamplerStateID createSamplerState(int filter, int addressS, int addressT, int addressR, float lodBias,
                                              int maxAnisotropy, int compareFunc) = 0;
    virtual BlendStateID createBlendState(int srcFactor, int destFactor, int blendOp, uint8_t writeMask) = 0;
    virtual DepthStateID createDepthState(bool depthTest, bool depthWrite, int depthFunc, bool stencilTest,
                                          uint8_t stencilMask, int stencilFunc, int stencilFail, int depthFail,
                                          int stencilPass) = 0;
    virtual RasterizerStateID createRasterizerState(int cullMode, int fillMode, bool multisample, bool scissor) = 0;
    virtual void bindTextureWithSampler(const char *name, TextureID texture, SamplerStateID sampler) = 0;
    virtual void bindTexture(const char *name, TextureID texture) = 0;
    virtual void bindTextureSlice(const char *name, TextureID texture, int slice) = 0;
    virtual void commitTextures() = 0;
    virtual void bindSamplerState(const char *name, SamplerStateID sampler) = 0;
    virtual void commitSamplerStates() = 0;
    virtual void setConstantBytes(const char *name, const void *data, int size) = 0;
    virtual void commitConstants() = 0;
    virtual void setRenderTargets(const TextureID *colorTargets, int colorCount, TextureID depthTarget, int depthSlice,
                                  const int *colorSlices) = 0;
    virtual void restoreBackBuffer() = 0;
    virtual void commitShader(ShaderID shader) = 0;
    virtual void commitVertexFormat(VertexFormatID format) = 0;
    virtual void commitVertexBuffer(int stream, VertexBufferID buffer, int offset) = 0;
    virtual void commitIndexBuffer(IndexBufferID buffer) = 0;
    virtual void commitBlendState(BlendStateID state, uint32_t sampleMask) = 0;
    virtual void commitDepthState(DepthStateID state, uint32_t stencilRef) = 0;
    virtual void commitRasterizerState(RasterizerStateID state) = 0;
    virtual void clearTargets(bool clearColor, bool clearDepth, bool clearStencil, const float *color, float depth,
                              uint32_t stencil) = 0;
    virtual void drawVertices(int primitive, int firstVertex, int vertexCount) = 0;
    virtual void drawIndexed(int primitive, int firstIndex, int indexCount, int firstVertex, int vertexCount) = 0;
    virtual void setOrtho2D(float left, float right, float top, float bottom) = 0;
    virtual void drawColored(int primitive, const void *vertices, int vertexCount, BlendStateID blendState,
                             DepthStateID depthState, const float *color) = 0;
    virtual void drawTexturedPrims(int primitive, const void *vertices, int vertexCount, TextureID texture,
                                   SamplerStateID sampler, BlendStateID blendState, DepthStateID depthState,
                                   const float *color) = 0;
    virtual void flushCommands() = 0;
    virtual void waitForGpu() = 0;
    // Immediate draws may be held back so that consecutive ones with the same state become one
    // device draw; this submits those held. commitState and the operations that change targets,
    // clear, release or show what was drawn call it first, so held draws always land before
    // anything that follows them. Nothing is held by default.
    virtual void drawHeldBatches() {}

    void commitState();
    // A handle from a caller is -1, -2 or an index into its table; anything else is a caller
    // error that is ignored with one line on stderr naming the call ("renderer: commitState:
    // shader 999 does not exist"), never an out-of-bounds read. False for a bad handle.
    static bool checkHandle(const char *call, const char *kind, int32_t id, int count);

    void setShader(ShaderID shader) { selectedShader = shader; }
    void setVertexFormat(VertexFormatID format) { selectedVertexFormat = format; }
    void setVertexBuffer(int stream, VertexBufferID buffer, int offset) {
        selectedVertexBuffers[stream] = buffer;
        selectedVertexOffsets[stream] = offset;
    }
    void setIndexBuffer(IndexBufferID buffer) { selectedIndexBuffer = buffer; }
    void setBlendState(BlendStateID state, uint32_t sampleMask = 0xFFFFFFFF) {
        selectedBlendState = state;
        selectedSampleMask = sampleMask;
    }
    void setDepthState(DepthStateID state, uint32_t stencilRef = 0) {
        selectedDepthState = state;
        selectedStencilRef = stencilRef;
    }
    void setRasterizerState(RasterizerStateID state) { selectedRasterizerState = state; }

    TextureID loadTexture(const char *fileName, SamplerStateID sampler);
    ShaderID loadShader(const char *fileName);
    // The same with `extra` compiled before the header (defines, for tools); null for none.
    ShaderID loadShader(const char *fileName, const char *extra);

    // The bitmap font: a glyph table file and its texture. Text is drawn as two textured
    // triangles per byte (a newline starts the next line), in whatever 2D space the caller set.
    FontID loadFont(const char *fontFile, const char *textureFile, SamplerStateID sampler);
    // In units of the character width; every byte counts, newlines included.
    float getTextWidth(FontID font, const char *text) const;
    bool drawText(FontID font, const char *text, float x, float y, float charWidth, float charHeight,
                  SamplerStateID sampler, BlendStateID blend, DepthStateID depth);
    // Six vertices (x, y, u, v) per byte other than a newline.
    void fillTextQuads(const char *text, float *vertices, float x, float y, float charWidth, float charHeight,
                       FontID font) const;

    Array<Texture> textures;
    Array<Shader> shaders;
    Array<VertexBuffer> vertexBuffers;
    Array<IndexBuffer> indexBuffers;
    Array<Font> fonts;
    Array<VertexFormat> vertexFormats;
    Array<zd::ComPtr<ID3D10SamplerState>> samplerStates;
    Array<zd::ComPtr<ID3D10BlendState>> blendStates;
    Array<zd::ComPtr<ID3D10DepthStencilState>> depthStates;
    Array<zd::ComPtr<ID3D10RasterizerState>> rasterizerStates;

    int32_t textureSlotCount, renderTargetCount, samplerSlotCount;

    ShaderID currentShader, selectedShader;
    VertexFormatID currentVertexFormat, selectedVertexFormat;
    VertexBufferID currentVertexBuffers[VERTEX_STREAM_COUNT], selectedVertexBuffers[VERTEX_STREAM_COUNT];
    int32_t selectedVertexOffsets[VERTEX_STREAM_COUNT], currentVertexOffsets[VERTEX_STREAM_COUNT];
    IndexBufferID currentIndexBuffer, selectedIndexBuffer;
    DepthStateID currentDepthState, selectedDepthState;
    uint32_t currentStencilRef, selectedStencilRef;
    BlendStateID currentBlendState, selectedBlendState;
    uint32_t currentSampleMask, selectedSampleMask;
    RasterizerStateID currentRasterizerState, selectedRasterizerState;

    TextureID currentColorTargets[COLOR_TARGET_COUNT];
    TextureID currentDepthTarget;
    int32_t currentColorSlices[COLOR_TARGET_COUNT], currentDepthSlice;

    int32_t viewportWidth, viewportHeight;

    // Scratch vertices of the text drawing (x, y, u, v per vertex); grows only.
    float *textVertices;
    int32_t textVertexCapacity;
};
