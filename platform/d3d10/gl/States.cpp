// The four immutable state objects. Descriptions are validated as Direct3D does, normalised, and
// an existing object with the same description is handed out again, so a cache comparing state
// objects by pointer compares descriptions.
#include <cstring>

#include "Device.h"
#include "GlMapping.h"

namespace zd::d3d10::gl {
namespace {

void count() { ++glStats().d3dCalls; }

BOOL b(BOOL v) { return v ? TRUE : FALSE; }

bool isColourFactor(D3D10_BLEND f) {
    return f == D3D10_BLEND_SRC_COLOR || f == D3D10_BLEND_INV_SRC_COLOR || f == D3D10_BLEND_DEST_COLOR ||
           f == D3D10_BLEND_INV_DEST_COLOR || f == D3D10_BLEND_SRC1_COLOR || f == D3D10_BLEND_INV_SRC1_COLOR;
}

bool normalise(const D3D10_BLEND_DESC &in, D3D10_BLEND_DESC &out) {
    std::memset(&out, 0, sizeof out);
    out.AlphaToCoverageEnable = b(in.AlphaToCoverageEnable);
    for (int i = 0; i < 8; ++i) {
        out.BlendEnable[i] = b(in.BlendEnable[i]);
        out.RenderTargetWriteMask[i] = in.RenderTargetWriteMask[i] & 15;
    }
    out.SrcBlend = in.SrcBlend, out.DestBlend = in.DestBlend, out.BlendOp = in.BlendOp;
    out.SrcBlendAlpha = in.SrcBlendAlpha, out.DestBlendAlpha = in.DestBlendAlpha, out.BlendOpAlpha = in.BlendOpAlpha;
    return validBlend(in.SrcBlend) && validBlend(in.DestBlend) && validBlendOp(in.BlendOp) &&
           validBlend(in.SrcBlendAlpha) && validBlend(in.DestBlendAlpha) && validBlendOp(in.BlendOpAlpha) &&
           !isColourFactor(in.SrcBlendAlpha) && !isColourFactor(in.DestBlendAlpha);
}

bool normalise(const D3D10_DEPTH_STENCIL_DESC &in, D3D10_DEPTH_STENCIL_DESC &out) {
    std::memset(&out, 0, sizeof out);
    out.DepthEnable = b(in.DepthEnable);
    out.DepthWriteMask = in.DepthWriteMask;
    out.DepthFunc = in.DepthFunc;
    out.StencilEnable = b(in.StencilEnable);
    out.StencilReadMask = in.StencilReadMask;
    out.StencilWriteMask = in.StencilWriteMask;
    auto face = [](const D3D10_DEPTH_STENCILOP_DESC &f, D3D10_DEPTH_STENCILOP_DESC &o) {
        o.StencilFailOp = f.StencilFailOp, o.StencilDepthFailOp = f.StencilDepthFailOp;
        o.StencilPassOp = f.StencilPassOp, o.StencilFunc = f.StencilFunc;
        return validStencilOp(f.StencilFailOp) && validStencilOp(f.StencilDepthFailOp) &&
               validStencilOp(f.StencilPassOp) && validCompare(f.StencilFunc);
    };
    const bool faces = face(in.FrontFace, out.FrontFace) & face(in.BackFace, out.BackFace);
    return (in.DepthWriteMask == D3D10_DEPTH_WRITE_MASK_ZERO || in.DepthWriteMask == D3D10_DEPTH_WRITE_MASK_ALL) &&
           validCompare(in.DepthFunc) && faces;
}

bool normalise(const D3D10_RASTERIZER_DESC &in, D3D10_RASTERIZER_DESC &out) {
    std::memset(&out, 0, sizeof out);
    out.FillMode = in.FillMode, out.CullMode = in.CullMode;
    out.FrontCounterClockwise = b(in.FrontCounterClockwise);
    out.DepthBias = in.DepthBias, out.DepthBiasClamp = in.DepthBiasClamp;
    out.SlopeScaledDepthBias = in.SlopeScaledDepthBias;
    out.DepthClipEnable = b(in.DepthClipEnable), out.ScissorEnable = b(in.ScissorEnable);
    out.MultisampleEnable = b(in.MultisampleEnable), out.AntialiasedLineEnable = b(in.AntialiasedLineEnable);
    return (in.FillMode == D3D10_FILL_WIREFRAME || in.FillMode == D3D10_FILL_SOLID) &&
           in.CullMode >= D3D10_CULL_NONE && in.CullMode <= D3D10_CULL_BACK;
}

bool normalise(const D3D10_SAMPLER_DESC &in, D3D10_SAMPLER_DESC &out) {
    std::memset(&out, 0, sizeof out);
    out = in;
    const bool comparison = in.Filter & 0x80;
    if (!comparison) out.ComparisonFunc = D3D10_COMPARISON_NEVER;  // unused: do not split objects on it
    return validFilter(in.Filter) && validAddress(in.AddressU) && validAddress(in.AddressV) &&
           validAddress(in.AddressW) && in.MaxAnisotropy <= 16 && in.MipLODBias >= -16.0f &&
           in.MipLODBias <= 15.99f && (!comparison || validCompare(in.ComparisonFunc)) && !(in.MinLOD > in.MaxLOD);
}

}  // namespace

template <class Interface, class Desc>
void StateObject<Interface, Desc>::releaseGl() {
    if (sampler) {
        glDeleteSamplers(1, &sampler);
        this->device->forgetSampler(sampler);
    }
    sampler = 0;
    this->device->forgetState(this);
}

template <class T, class D>
HRESULT Device::findOrCreateState(std::vector<T *> &list, const D &desc, T **out) {
    D normal;
    if (!normalise(desc, normal)) return E_INVALIDARG;
    if (!out) return S_FALSE;
    for (T *existing : list) {
        if (std::memcmp(&existing->desc, &normal, sizeof normal) == 0) {
            existing->AddRef();
            *out = existing;
            return S_OK;
        }
    }
    T *state = new T(this, normal);
    list.push_back(state);
    *out = state;
    return S_OK;
}

HRESULT Device::CreateBlendState(const D3D10_BLEND_DESC *desc, ID3D10BlendState **out) {
    count();
    if (out) *out = nullptr;
    if (!desc) return E_INVALIDARG;
    BlendState *state = nullptr;
    HRESULT hr = findOrCreateState(blendStates_, *desc, out ? &state : nullptr);
    if (out) *out = state;
    return hr;
}

HRESULT Device::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC *desc, ID3D10DepthStencilState **out) {
    count();
    if (out) *out = nullptr;
    if (!desc) return E_INVALIDARG;
    DepthStencilState *state = nullptr;
    HRESULT hr = findOrCreateState(depthStates_, *desc, out ? &state : nullptr);
    if (out) *out = state;
    return hr;
}

HRESULT Device::CreateRasterizerState(const D3D10_RASTERIZER_DESC *desc, ID3D10RasterizerState **out) {
    count();
    if (out) *out = nullptr;
    if (!desc) return E_INVALIDARG;
    RasterizerState *state = nullptr;
    HRESULT hr = findOrCreateState(rasterizerStates_, *desc, out ? &state : nullptr);
    if (out) *out = state;
    return hr;
}

HRESULT Device::CreateSamplerState(const D3D10_SAMPLER_DESC *desc, ID3D10SamplerState **out) {
    count();
    if (out) *out = nullptr;
    if (!desc) return E_INVALIDARG;
    SamplerState *state = nullptr;
    const size_t before = samplerStates_.size();
    HRESULT hr = findOrCreateState(samplerStates_, *desc, out ? &state : nullptr);
    if (FAILED(hr) || !state) return hr;
    if (samplerStates_.size() != before) {
        // A new object: make its GL sampler.
        const D3D10_SAMPLER_DESC &d = state->desc;
        const unsigned f = d.Filter;
        const bool aniso = (f & 0x40) != 0, minLinear = f & 0x10, magLinear = f & 0x04, mipLinear = f & 0x01;
        GLuint s = 0;
        ZGL(glCreateSamplers)(1, &s);
        ZGL(glSamplerParameteri)(s, GL_TEXTURE_MIN_FILTER,
                                 minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                           : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
        ZGL(glSamplerParameteri)(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        ZGL(glSamplerParameteri)(s, GL_TEXTURE_WRAP_S, glAddress(d.AddressU));
        ZGL(glSamplerParameteri)(s, GL_TEXTURE_WRAP_T, glAddress(d.AddressV));
        ZGL(glSamplerParameteri)(s, GL_TEXTURE_WRAP_R, glAddress(d.AddressW));
        ZGL(glSamplerParameterf)(s, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
        ZGL(glSamplerParameterf)(s, GL_TEXTURE_MIN_LOD, d.MinLOD);
        ZGL(glSamplerParameterf)(s, GL_TEXTURE_MAX_LOD, d.MaxLOD);
        ZGL(glSamplerParameterfv)(s, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
        if (aniso && anisotropy_)
            ZGL(glSamplerParameterf)(s, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(d.MaxAnisotropy ? d.MaxAnisotropy : 1));
        if (f & 0x80) {
            ZGL(glSamplerParameteri)(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            ZGL(glSamplerParameteri)(s, GL_TEXTURE_COMPARE_FUNC, glCompare(d.ComparisonFunc));
        }
        state->sampler = s;
    }
    if (out) *out = state;
    return hr;
}

}  // namespace zd::d3d10::gl

namespace zd::d3d10::gl {
template class StateObject<ID3D10BlendState, D3D10_BLEND_DESC>;
template class StateObject<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC>;
template class StateObject<ID3D10RasterizerState, D3D10_RASTERIZER_DESC>;
template class StateObject<ID3D10SamplerState, D3D10_SAMPLER_DESC>;
}  // namespace zd::d3d10::gl
