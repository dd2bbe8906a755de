// The Direct3D 10.1 device over one GL 4.5 context. Setters only record what the system binds
// (holding references, as Direct3D does); draws and clears bring GL in line with it through the
// state cache of GlState, so a value GL already holds is never set again.
#pragma once

#include <d3d10_1.h>

#include <cstdint>
#include <vector>

#include "Context.h"
#include "GlState.h"
#include "Objects.h"

namespace zd::d3d10::gl {

class Device final : public ID3D10Device1 {
public:
    static HRESULT create(ID3D10Device1 **out);

    HRESULT QueryInterface(REFIID riid, void **ppv) override { return zdQueryInterface<ID3D10Device1>(this, riid, ppv); }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    ZD_D3D10_DEVICE_METHODS(ZD_D3D10_DECLARE_OVERRIDE)
    ZD_D3D10_DEVICE1_METHODS(ZD_D3D10_DECLARE_OVERRIDE)

    // ---- Used by the objects and the swap chain ----
    Context context;
    GlState gl;
    Child *children = nullptr;
    std::vector<uint8_t> scratch;  // staging for repacked uploads; grows, never shrinks

    // Every destroy path of a GL object calls the matching one, so the cache never claims a
    // deleted name is bound (names are reused by GL).
    void forgetTexture(GLuint name);
    void forgetSampler(GLuint name);
    void forgetProgram(GLuint name);
    void forgetVertexArray(GLuint name);
    void forgetFramebuffersOf(uint64_t viewId);
    void forgetState(const void *state);

    void bindDrawFramebuffer(GLuint fbo);
    void bindReadFramebuffer(GLuint fbo);
    void setScissorTest(bool on);
    // A framebuffer with exactly this attachment, for clears, copies and resolves.
    GLuint scratchFramebuffer(int which, const Attachment &attachment, bool depth);

    // Present: the back buffer's colour, flipped onto the window surface's default framebuffer.
    void presentTexture(TextureData &backBuffer, SDL_Window *window);

    // Texture creation shared by the three dimensions (Resources.cpp).
    HRESULT createTexture(TextureData &t, const D3D10_SUBRESOURCE_DATA *initial);
    void uploadSubresource(TextureData &t, UINT sub, const D3D10_BOX *box, const void *data,
                           UINT rowPitch, UINT depthPitch);
    void readSubresource(TextureData &t, UINT sub, void *out);
    void initTextureParameters(GLuint name, const FormatInfo &format, UINT levels);

private:
    Device() = default;
    ~Device();
    bool initialise();

    // Draw-time application (DrawState.cpp).
    bool applyDrawState(bool indexed);
    void applyPrograms();
    void applyConstants();
    void applyTextures();
    void applyInputAssembly(bool indexed);
    bool applyFramebuffer();
    void applyViewportAndScissor(const D3D10_RASTERIZER_DESC &raster);
    void applyBlend();
    void applyDepthStencil();
    const D3D10_RASTERIZER_DESC &applyRasterizer();

    template <class T, class D>
    HRESULT findOrCreateState(std::vector<T *> &list, const D &desc, T **out);

    ULONG refs_ = 1;

    // What the system bound, per stage (vertex, geometry, pixel).
    struct StageBindings {
        Ref<IUnknown> shader;
        Program *program = nullptr;
        Ref<ID3D10Buffer> constantBuffers[D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT];
        Ref<ID3D10ShaderResourceView> views[D3D10_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT];
        Ref<ID3D10SamplerState> samplers[D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT];
    } stages_[3];

    Ref<ID3D10InputLayout> layout_;
    struct VertexStream {
        Ref<ID3D10Buffer> buffer;
        UINT stride = 0, offset = 0;
    } streams_[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    Ref<ID3D10Buffer> indexBuffer_;
    DXGI_FORMAT indexFormat_ = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset_ = 0;
    D3D10_PRIMITIVE_TOPOLOGY topology_ = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;

    Ref<ID3D10RenderTargetView> targets_[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
    UINT targetCount_ = 0;
    Ref<ID3D10DepthStencilView> depthTarget_;
    Ref<ID3D10BlendState> blendState_;
    float blendFactor_[4] = {0, 0, 0, 0};
    UINT sampleMask_ = 0xffffffffu;
    Ref<ID3D10DepthStencilState> depthState_;
    UINT stencilRef_ = 0;
    Ref<ID3D10RasterizerState> rasterizerState_;
    D3D10_VIEWPORT viewport_{};
    bool haveViewport_ = false;
    D3D10_RECT scissor_{};

    // GL objects of the device itself.
    GLuint pipeline_ = 0;
    GLuint emptyVertexArray_ = 0;
    GLuint scratchFbo_[2] = {0, 0};
    struct FramebufferEntry {
        uint64_t colors[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
        uint64_t depth = 0;
        GLuint fbo = 0;
    };
    std::vector<FramebufferEntry> framebuffers_;
    size_t lastFramebuffer_ = SIZE_MAX;
    uint64_t emptyArrayIndexBuffer_ = 0;
    GLuint presentFbo_ = 0;
    GLuint presentSource_ = 0;
    GLuint resolveTexture_ = 0;
    UINT resolveWidth_ = 0, resolveHeight_ = 0;

    // Live state objects, so equal descriptions share one object.
    std::vector<BlendState *> blendStates_;
    std::vector<DepthStencilState *> depthStates_;
    std::vector<RasterizerState *> rasterizerStates_;
    std::vector<SamplerState *> samplerStates_;

    bool anisotropy_ = false;
};

}  // namespace zd::d3d10::gl
