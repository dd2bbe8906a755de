// CheckFormatSupport: what each DXGI format can be used for on this device, from the format
// table (what the format is) and GL's own answers (what the driver renders to, blends and
// multisamples). A format the device does not offer at all is E_FAIL, as Direct3D answers.
#include "Device.h"

namespace zd::d3d10::gl {
namespace {

using S = D3D10_FORMAT_SUPPORT;

bool isDepthTarget(DXGI_FORMAT f) {
    return f == DXGI_FORMAT_D16_UNORM || f == DXGI_FORMAT_D24_UNORM_S8_UINT || f == DXGI_FORMAT_D32_FLOAT ||
           f == DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
}

// The typed views that read a depth resource's depth, which comparison samplers can sample.
bool readsDepth(DXGI_FORMAT f) {
    return f == DXGI_FORMAT_R16_UNORM || f == DXGI_FORMAT_R24_UNORM_X8_TYPELESS || f == DXGI_FORMAT_R32_FLOAT ||
           f == DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
}

// What a swap chain's buffers can be.
bool isDisplayable(DXGI_FORMAT f) {
    return f == DXGI_FORMAT_R8G8B8A8_UNORM || f == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
           f == DXGI_FORMAT_R16G16B16A16_FLOAT || f == DXGI_FORMAT_R10G10B10A2_UNORM || f == DXGI_FORMAT_B8G8R8A8_UNORM;
}

bool glSays(GLenum internalFormat, GLenum what) {
    GLint answer = GL_NONE;
    ZGL(queries, glGetInternalformativ)(GL_TEXTURE_2D, internalFormat, what, 1, &answer);
    return answer == GL_FULL_SUPPORT;
}

// What a stream-output buffer can be read back as: stream output writes 32-bit components.
bool isStreamed(DXGI_FORMAT f) {
    return (f >= DXGI_FORMAT_R32G32B32A32_FLOAT && f <= DXGI_FORMAT_R32G32B32A32_SINT) ||
           (f >= DXGI_FORMAT_R32G32B32_FLOAT && f <= DXGI_FORMAT_R32G32B32_SINT) ||
           (f >= DXGI_FORMAT_R32G32_FLOAT && f <= DXGI_FORMAT_R32G32_SINT) ||
           (f >= DXGI_FORMAT_R32_FLOAT && f <= DXGI_FORMAT_R32_SINT);
}

}  // namespace

HRESULT Device::CheckFormatSupport(DXGI_FORMAT format, UINT *support) {
    countD3dCall();
    if (!support) return refuse("CheckFormatSupport", "no pointer for the answer");
    *support = 0;
    const bool depthTarget = isDepthTarget(format);
    const FormatInfo *f = resourceFormat(format, depthTarget);
    if (!f) return refuseWith(E_FAIL, "CheckFormatSupport", "format %d has no form on this device", int(format));

    UINT s = S::D3D10_FORMAT_SUPPORT_TEXTURE2D | S::D3D10_FORMAT_SUPPORT_TEXTURECUBE | S::D3D10_FORMAT_SUPPORT_MIP |
             S::D3D10_FORMAT_SUPPORT_CAST_WITHIN_BIT_LAYOUT;
    if (!f->compressed()) s |= S::D3D10_FORMAT_SUPPORT_TEXTURE1D;
    if (!depthTarget) s |= S::D3D10_FORMAT_SUPPORT_TEXTURE3D | S::D3D10_FORMAT_SUPPORT_CPU_LOCKABLE;
    if (!f->compressed() && !f->isDepth()) s |= S::D3D10_FORMAT_SUPPORT_BUFFER;
    if (vertexFormat(format).size) s |= S::D3D10_FORMAT_SUPPORT_IA_VERTEX_BUFFER;
    if (format == DXGI_FORMAT_R16_UINT || format == DXGI_FORMAT_R32_UINT) s |= S::D3D10_FORMAT_SUPPORT_IA_INDEX_BUFFER;
    if (isStreamed(format)) s |= S::D3D10_FORMAT_SUPPORT_SO_BUFFER;

    UINT samples4 = 0;
    CheckMultisampleQualityLevels(format, 4, &samples4);
    --glStats().d3dCalls;  // an inner use, not a call of the system
    if (depthTarget) {
        s |= S::D3D10_FORMAT_SUPPORT_DEPTH_STENCIL;
        if (samples4) s |= S::D3D10_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET;
    } else if (!isTypeless(format)) {
        const bool filtered = f->kind == FormatKind::Float || f->isDepth();
        s |= S::D3D10_FORMAT_SUPPORT_SHADER_LOAD;
        if (filtered) s |= S::D3D10_FORMAT_SUPPORT_SHADER_SAMPLE;
        if (readsDepth(format)) s |= S::D3D10_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON;
        // The device's own refusals first (no alpha-only and no shared-exponent targets), then GL's.
        const bool renderable = !f->compressed() && !f->isDepth() && format != DXGI_FORMAT_A8_UNORM &&
                                format != DXGI_FORMAT_R9G9B9E5_SHAREDEXP &&
                                glSays(f->internalFormat, GL_FRAMEBUFFER_RENDERABLE);
        if (renderable) {
            s |= S::D3D10_FORMAT_SUPPORT_RENDER_TARGET;
            if (filtered) s |= S::D3D10_FORMAT_SUPPORT_MIP_AUTOGEN;
            if (filtered && glSays(f->internalFormat, GL_FRAMEBUFFER_BLEND)) s |= S::D3D10_FORMAT_SUPPORT_BLENDABLE;
            if (samples4) {
                s |= S::D3D10_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET | S::D3D10_FORMAT_SUPPORT_MULTISAMPLE_LOAD;
                if (filtered) s |= S::D3D10_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE;
            }
        }
        if (isDisplayable(format)) s |= S::D3D10_FORMAT_SUPPORT_DISPLAY;
    }
    *support = s;
    return S_OK;
}

}  // namespace zd::d3d10::gl
