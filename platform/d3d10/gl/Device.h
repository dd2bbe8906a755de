// The Direct3D 10.1 device over one GL 4.5 context. Setters only record what the system binds
// (keeping it alive outside the counts the program sees, as Direct3D 10 does); draws and clears bring GL in line with
// it through the state cache of GlState, so a value GL already holds is never set again.
#pragma once

#include <d3d10_1.h>
#include <zd_dxgi_object.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Context.h"
#include "GlState.h"
#include "Objects.h"

namespace zd::d3d10::gl {

// Why a call was refused, as Direct3D's debug layer would say: one line on stderr naming the call
// and the rule that failed ("d3d10: CreateTexture2D: IMMUTABLE usage needs initial data"). refuse
// returns E_INVALIDARG, refuseWith the result it is given.
HRESULT refuse(const char *call, const char *format, ...) __attribute__((format(printf, 2, 3)));
HRESULT refuseWith(HRESULT result, const char *call, const char *format, ...) __attribute__((format(printf, 3, 4)));

class Device final : public zd::RefCounted<ID3D10Device1> {
public:
    // A device at `level` (10.0 or 10.1) made with the D3D10_CREATE_DEVICE_* `flags`.
    static HRESULT create(D3D10_FEATURE_LEVEL1 level, UINT flags, ID3D10Device1 **out);

    ZD_D3D10_DEVICE_METHODS(ZD_D3D10_DECLARE_OVERRIDE)
    ZD_D3D10_DEVICE1_METHODS(ZD_D3D10_DECLARE_OVERRIDE)
    // The device is also an IDXGIDevice (DxgiFaces.cpp).
    HRESULT QueryInterface(REFIID riid, void **out) override;

    // The adapter the device was made on (or one of its own, made when first asked for). Declared
    // before the context, so it is released after the context is gone.
    zd::ComPtr<IDXGIAdapter> adapter_;

    // ---- Used by the objects and the swap chain ----
    Context context;
    GlState gl;
    Child *children = nullptr;
    std::vector<uint8_t> scratch;       // staging for repacked uploads; grows, never shrinks
    std::vector<uint8_t> copyStaging_;  // a subresource copied through memory; grows, never shrinks

    // Every destroy path of a GL object calls the matching one, so the cache never claims a
    // deleted name is bound (names are reused by GL).
    void forgetTexture(GLuint name);
    void forgetSampler(GLuint name);
    void forgetProgram(GLuint name);
    void forgetUniformBuffer(GLuint name);
    // The GL program of a geometry or pixel stage whose inputs read what `upstream` (the previous
    // stage, or null) writes: the stages meet here, and a relinked variant is kept per layout.
    GLuint linkedProgram(Program &p, const Program *upstream);
    // `p` linked from `glsl` in place of its own code (a vertex stage that streams).
    GLuint linkStageProgram(const Program &p, const std::string &glsl, const char *call);
    // A uniform buffer binding point for a new block of a `stage` program. Each stage has its own
    // range (the stages of one draw never share a point), handed out in turn within it, so the
    // few programs a frame uses rarely share one and rarely need rebinding.
    GLuint allocateUniformBinding(ShaderStage stage);
    void forgetVertexArray(GLuint name);
    void forgetFramebuffersOf(uint64_t viewId);
    void forgetState(const void *state);

    // A counting query begins or ends: the group's segment is ended and, while any of its
    // queries is still begun, a new one begun for them (Queries.cpp).
    void beginCounting(QueryState *query);
    void endCounting(QueryState *query);
    // Whether the predicate set skips an operation now (waiting for its answer). Draws of
    // an occlusion predicate use GL's conditional rendering instead: beginPredicatedDraw and
    // endPredicatedDraw around the draw, no wait; false from begin when the draw is skipped.
    bool predicatedAway();
    bool beginPredicatedDraw();
    void endPredicatedDraw();
    bool pipelineStatisticsSupported() const { return pipelineStatistics_; }

    // Before a clear or blit through a framebuffer: a draw that only streamed left rasterisation
    // off, which GL's clears obey.
    void allowRasterizing();
    void bindDrawFramebuffer(GLuint fbo);
    void bindReadFramebuffer(GLuint fbo);
    void setScissorTest(bool on);
    // A framebuffer with exactly this attachment, for clears, copies and resolves.
    GLuint scratchFramebuffer(int which, const Attachment &attachment, bool depth);

    // What the swap chains present with (SwapChain.cpp), made and deleted with the context: the
    // framebuffer the back buffer is read through and the texture attached to it, and the
    // resolve target of a multisampled back buffer.
    struct PresentTargets {
        GLuint fbo = 0;
        GLuint source = 0;
        GLuint resolveTexture = 0;
        UINT resolveWidth = 0, resolveHeight = 0;
        // The draw that flips the back buffer onto the window (made on first use; none when GL
        // refused it, and the present blits instead), and its nearest and linear samplers.
        GLuint vertexProgram = 0, pixelProgram = 0;
        GLuint samplers[2] = {};
        bool drawRefused = false;
    } present;
    // Draws texture `source` (a 2D texture of one level, row 0 the top) over the whole w x h
    // window framebuffer, upside down as the window's rows run, filtered linearly or by nearest
    // texel; the draw state it changes goes through the cache like any draw's. False when the
    // programs could not be made: the caller blits instead.
    bool drawPresented(GLuint source, GLsizei w, GLsizei h, bool linear);

    // The fences behind dynamic buffers' renames (Buffers.cpp). A rename left now takes the
    // serial leaveRename returns; the serial's fence comes later, behind every command issued
    // until then. renameDone tells without waiting whether the GPU is past a serial's fence,
    // waitForRename waits for it (fencing now a serial that has no fence yet); Present and Flush
    // fence what renames are waiting.
    uint64_t leaveRename();
    bool renameDone(uint64_t serial);
    void waitForRename(uint64_t serial);
    void fenceLeftRenames();

    // Texture creation shared by the three dimensions (Textures.cpp); `call` names the Create*
    // call in refusals.
    HRESULT createTexture(const char *call, TextureData &t, const D3D10_SUBRESOURCE_DATA *initial);
    void uploadSubresource(TextureData &t, UINT sub, const D3D10_BOX *box, const void *data, UINT rowPitch,
                           UINT depthPitch);
    void readSubresource(TextureData &t, UINT sub, void *out);
    void initTextureParameters(GLuint name, const FormatInfo &format, UINT levels);
    // Copies.cpp.
    void copyBufferRange(Buffer &src, UINT srcOffset, Buffer &dst, UINT dstOffset, UINT size);
    void copyThroughMemory(TextureData &src, UINT srcSub, TextureData &dst, UINT dstSub);

private:
    Device() = default;
    ~Device() override;
    bool initialise();

    // Draw-time application (DrawState.cpp).
    bool applyDrawState(bool indexed);
    // A non-indexed draw with everything applied; DrawAuto's too.
    void drawArrays(UINT vertexCount, UINT start, UINT instanceCount, UINT startInstance);
    int64_t indexedDrawOffset(UINT indexCount, UINT startIndex);
    void applyPrograms();
    void applyConstants();
    void applyTextures();
    void applyInputAssembly(bool indexed);
    bool applyFramebuffer();
    size_t cachedFramebuffer(RenderTargetView *const *colors, DepthStencilView *depth, uint8_t written);
    bool clearThroughFramebuffer(RenderTargetView &view, const FLOAT rgba[4]);
    void applyBlend();
    void applyDepthStencil();
    const GlRasterizer &applyRasterizer();
    void applyViewportAndScissor(const GlRasterizer &raster);

    // Why Direct3D refuses the texture description in `t`, or null; settles its level count.
    const char *textureRefusal(TextureData &t, const D3D10_SUBRESOURCE_DATA *initial);

    template <class T, class D>
    HRESULT findOrCreateState(const char *call, std::vector<T *> &list, const D &desc, T **out);

    // What the system bound, per stage (vertex, geometry, pixel).
    struct StageBindings {
        Binding<IUnknown> shader;
        Program *program = nullptr;
        Binding<ID3D10Buffer> constantBuffers[D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT];
        Binding<ID3D10ShaderResourceView> views[D3D10_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT];
        Binding<ID3D10SamplerState> samplers[D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT];
    } stages_[3];
    // Gives `program`, the stage's GL program in use, the ranges of its bound views.
    void applyBufferRanges(StageBindings &stage, GLuint program);

    Binding<ID3D10InputLayout> layout_;
    struct VertexStream {
        Binding<ID3D10Buffer> buffer;
        UINT stride = 0, offset = 0;
    } streams_[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    Binding<ID3D10Buffer> indexBuffer_;
    GLenum indexType_ = 0;  // the index format decoded; 0 draws nothing
    UINT indexOffset_ = 0;
    GLenum drawMode_ = kNoDrawMode;  // the primitive topology decoded

    Binding<ID3D10RenderTargetView> targets_[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
    UINT targetCount_ = 0;
    Binding<ID3D10DepthStencilView> depthTarget_;
    Binding<ID3D10BlendState> blendState_;
    const GlBlend *blendGl_ = nullptr;  // what blendState_ decodes to, 10.0 or 10.1
    Colour blendFactor_ = {0, 0, 0, 0};
    UINT sampleMask_ = 0xffffffffu;
    Binding<ID3D10DepthStencilState> depthState_;
    UINT stencilRef_ = 0;
    Binding<ID3D10RasterizerState> rasterizerState_;
    D3D10_VIEWPORT viewports_[kViewports]{};
    UINT viewportCount_ = 0;
    D3D10_RECT scissors_[kViewports]{};
    UINT scissorCount_ = 0;
    // What the setters were given, as the getters answer it: the topology and index format as
    // set (the decoded values above draw).
    D3D10_PRIMITIVE_TOPOLOGY topology_ = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    DXGI_FORMAT indexFormat_ = DXGI_FORMAT_UNKNOWN;

    // Stream output (StreamOutput.cpp): the targets as set, the declaration the programs of the
    // draw being made stream (set by applyPrograms), and the primitive its feedback began with.
    struct StreamTarget {
        Binding<ID3D10Buffer> buffer;
        UINT offset = 0;
    } streamTargets_[D3D10_SO_BUFFER_SLOT_COUNT];
    StreamOutput *activeStream_ = nullptr;
    GLenum streamPrimitive_ = 0;
    GLuint streamCountQuery_ = 0;                  // primitives written, when no query counts them
    std::shared_ptr<QuerySegment> streamSegment_;  // or the SO statistics' segment of the draw
    bool streamTargetsBound() const;
    bool streamingInto(const ID3D10Buffer *buffer) const;  // `buffer` is a stream-output target
    // The bound vertex stage relinked to write a pass-through stage's declaration.
    GLuint streamVertexProgram(Program &vs, StreamOutput &so);
    // Around a draw: binds the targets at what each has filled and begins the feedback (false
    // when this draw streams nothing); then ends it and moves each target's fill level on by
    // what GL wrote.
    bool beginStreamOut();
    void endStreamOut();
    void beginStreamCount();
    uint64_t endStreamCount();

    // Predication (Queries.cpp): the predicate set and the answer that skips work.
    Binding<ID3D10Predicate> predicate_;
    BOOL predicateValue_ = FALSE;

    // How the device was made, and what the program keeps on it.
    D3D10_FEATURE_LEVEL1 featureLevel_ = D3D10_FEATURE_LEVEL_10_1;
    UINT creationFlags_ = 0;
    UINT exceptionMode_ = 0;
    UINT textFilterWidth_ = 0, textFilterHeight_ = 0;
    zd::PrivateData privateData_;
    INT gpuThreadPriority_ = 0;

    // The DXGI face: shares the device's reference count, private data and identity.
    class DxgiDevice final : public zd::FaceOf<IDXGIDevice, Device> {
    public:
        using FaceOf::FaceOf;
        HRESULT GetParent(REFIID riid, void **out) override;
        HRESULT GetAdapter(IDXGIAdapter **out) override;
        HRESULT CreateSurface(const DXGI_SURFACE_DESC *desc, UINT count, DXGI_USAGE usage,
                              const DXGI_SHARED_RESOURCE *shared, IDXGISurface **out) override;
        HRESULT QueryResourceResidency(IUnknown *const *resources, DXGI_RESIDENCY *status, UINT count) override;
        HRESULT SetGPUThreadPriority(INT priority) override;
        HRESULT GetGPUThreadPriority(INT *priority) override;
    };
    DxgiDevice dxgiDevice_{*this};

    // GL objects of the device itself.
    GLuint pipeline_ = 0;
    GLuint uniformBindingsPerStage_ = 1;
    GLuint nextUniformBinding_[3] = {0, 0, 0};
    GLuint emptyVertexArray_ = 0;
    // What a shader reads where no view is bound: one texture of zeros per GL target (a buffer
    // texture over a buffer of zeros among them), all bound to the unit, so any sampler type
    // reads 0 in every channel.
    GLuint zeroTextures_[10] = {};
    GLuint zeroBuffer_ = 0;
    void createZeroTextures();
    void bindZeroTextures(GLuint unit);
    // glPolygonOffsetClamp where the driver has it (GL 4.6 or an extension), else null.
    void (*polygonOffsetClamp_)(GLfloat, GLfloat, GLfloat) = nullptr;
    GLuint scratchFbo_[2] = {0, 0};
    // A framebuffer draws into the targets bound at the slots the pixel stage writes (`written`,
    // one bit per SV_Target register): Direct3D leaves a target the stage does not write as it
    // was, GL's draw buffer without a written output receives undefined values (llvmpipe copies
    // another output there at times).
    struct FramebufferEntry {
        uint64_t colors[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
        uint64_t depth = 0;
        uint8_t written = 0xff;
        GLuint fbo = 0;
        // Asked of GL at the first clear through it (draws never ask).
        enum : uint8_t { kUnchecked, kComplete, kIncomplete } complete = kUnchecked;
    };
    std::vector<FramebufferEntry> framebuffers_;
    // Rename fences by serial (serial % kRenameFences); serials up to renamesDoneThrough_ are
    // passed and have none. renameSerial_ is the serial renames left now take.
    static constexpr uint64_t kRenameFences = 16;
    GLsync renameFences_[kRenameFences] = {};
    uint64_t renameSerial_ = 1, renamesDoneThrough_ = 0, renamesUnfenced_ = 0;
    void retireRenames(uint64_t serial);
    size_t lastFramebuffer_ = SIZE_MAX;
    // The ranges last given to each GL program's units (the uniforms <unit>_range: a texel
    // buffer's elements, or 1 for a texture bound), per entry of its shader's textures; location
    // -1 for units without one.
    struct BufferRange {
        GLint location = -1, first = 0, count = 0;
    };
    std::unordered_map<GLuint, std::vector<BufferRange>> bufferRanges_;
    uint64_t emptyArrayIndexBuffer_ = 0;

    // Live state objects, so equal descriptions share one object.
    std::vector<BlendState *> blendStates_;
    std::vector<BlendState1 *> blendStates1_;
    std::vector<DepthStencilState *> depthStates_;
    std::vector<RasterizerState *> rasterizerStates_;
    std::vector<SamplerState *> samplerStates_;

    bool anisotropy_ = false;
    bool pipelineStatistics_ = false;  // GL_ARB_pipeline_statistics_query
    bool conditionalRenderOn_ = false;
    struct Counting {
        std::shared_ptr<QuerySegment> open;  // the segment running now
        std::vector<QueryState *> begun;     // the group's queries between Begin and End
    } counting_[kCounterGroups];
    void closeSegment(CounterGroup group);
    void openSegment(CounterGroup group);
};

}  // namespace zd::d3d10::gl
