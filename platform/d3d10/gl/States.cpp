// The four immutable state objects. Descriptions are validated as Direct3D does, normalised, and
// an existing object with the same description is handed out again, so a cache comparing state
// objects by pointer compares descriptions.
#include <cstring>

#include "Device.h"

namespace zd::d3d10::gl {
namespace {

// Windows takes any non-zero BOOL as true, while findOrCreateState compares descriptions byte by
// byte. Mapping 2 or -1 to TRUE lets such a description match one that says 1.
BOOL b(BOOL v) { return v ? TRUE : FALSE; }

// These factors stand for a value per colour channel, whereas an alpha blend needs a single
// number. Both blend overloads of normalise refuse them in the alpha slots, and SrcBlend and
// DestBlend may still use them.
bool isColourFactor(D3D10_BLEND f) {
    return f == D3D10_BLEND_SRC_COLOR || f == D3D10_BLEND_INV_SRC_COLOR || f == D3D10_BLEND_DEST_COLOR ||
           f == D3D10_BLEND_INV_DEST_COLOR || f == D3D10_BLEND_SRC1_COLOR || f == D3D10_BLEND_INV_SRC1_COLOR;
}

// Each normalise fills `out` with the description in its one form and returns the rule `in`
// breaks, or null.
const char *normalise(const D3D10_BLEND_DESC &in, D3D10_BLEND_DESC &out) {
    std::memset(&out, 0, sizeof out);
    out.AlphaToCoverageEnable = b(in.AlphaToCoverageEnable);
    for (int i = 0; i < 8; ++i) {
        out.BlendEnable[i] = b(in.BlendEnable[i]);
        // Four bits cover red, green, blue and alpha. Dropping the rest makes a mask of 0xff equal
        // to one of 0x0f, so both find the same object.
        out.RenderTargetWriteMask[i] = in.RenderTargetWriteMask[i] & 15;
    }
    // The factors are copied even when no target blends, so two descriptions with blending off but
    // different SrcBlend values stay two objects, and each reads back the values it was given.
    out.SrcBlend = in.SrcBlend, out.DestBlend = in.DestBlend, out.BlendOp = in.BlendOp;
    out.SrcBlendAlpha = in.SrcBlendAlpha, out.DestBlendAlpha = in.DestBlendAlpha, out.BlendOpAlpha = in.BlendOpAlpha;
    // The factors and operations are read only where blending is on; otherwise any value stands.
    bool blending = false;
    // One blending target is enough to have the factors checked, because this form has a single
    // set for all eight.
    for (BOOL on : in.BlendEnable) blending = blending || on;
    if (!blending) return nullptr;
    if (!validBlend(in.SrcBlend)) return "SrcBlend is not a D3D10_BLEND value";
    if (!validBlend(in.DestBlend)) return "DestBlend is not a D3D10_BLEND value";
    if (!validBlendOp(in.BlendOp)) return "BlendOp is not a D3D10_BLEND_OP value";
    if (!validBlend(in.SrcBlendAlpha)) return "SrcBlendAlpha is not a D3D10_BLEND value";
    if (!validBlend(in.DestBlendAlpha)) return "DestBlendAlpha is not a D3D10_BLEND value";
    if (!validBlendOp(in.BlendOpAlpha)) return "BlendOpAlpha is not a D3D10_BLEND_OP value";
    if (isColourFactor(in.SrcBlendAlpha)) return "SrcBlendAlpha is a colour factor";
    if (isColourFactor(in.DestBlendAlpha)) return "DestBlendAlpha is a colour factor";
    return nullptr;
}

// Each target's part is checked as the 10.0 description is, and only where it blends; without
// IndependentBlendEnable only RenderTarget[0]'s factors count, so the others are made the same
// (equal states share one).
const char *normalise(const D3D10_BLEND_DESC1 &in, D3D10_BLEND_DESC1 &out) {
    // Each target ends in a one-byte write mask, which leaves padding before the next target. The
    // memcmp in findOrCreateState reads that padding too, so it must start as zero for equal
    // descriptions to compare equal.
    std::memset(&out, 0, sizeof out);
    out.AlphaToCoverageEnable = b(in.AlphaToCoverageEnable);
    out.IndependentBlendEnable = b(in.IndependentBlendEnable);
    bool anyBlends = false;
    for (const auto &t : in.RenderTarget) anyBlends = anyBlends || t.BlendEnable;
    for (int i = 0; i < 8; ++i) {
        // Only the factors and operations come from `t`; the enable flag and write mask stay the
        // target's own. With IndependentBlendEnable off and only RenderTarget[3] blending,
        // out.RenderTarget[3] is enabled with its own mask but holds target 0's factors.
        const D3D10_RENDER_TARGET_BLEND_DESC1 &t = in.RenderTarget[in.IndependentBlendEnable ? i : 0];
        D3D10_RENDER_TARGET_BLEND_DESC1 &o = out.RenderTarget[i];
        o.BlendEnable = b(in.RenderTarget[i].BlendEnable);
        o.RenderTargetWriteMask = in.RenderTarget[i].RenderTargetWriteMask & 15;
        o.SrcBlend = t.SrcBlend, o.DestBlend = t.DestBlend, o.BlendOp = t.BlendOp;
        o.SrcBlendAlpha = t.SrcBlendAlpha, o.DestBlendAlpha = t.DestBlendAlpha, o.BlendOpAlpha = t.BlendOpAlpha;
        // With independent blending, a target that does not blend keeps its factors unchecked.
        // Without it, target 0's factors are checked as soon as any target blends, even if target
        // 0 itself does not.
        if (!(in.IndependentBlendEnable ? in.RenderTarget[i].BlendEnable : anyBlends)) continue;
        if (!validBlend(t.SrcBlend) || !validBlend(t.DestBlend) || !validBlend(t.SrcBlendAlpha) ||
            !validBlend(t.DestBlendAlpha))
            return "a target's blend factor is not a D3D10_BLEND value";
        if (!validBlendOp(t.BlendOp) || !validBlendOp(t.BlendOpAlpha))
            return "a target's blend operation is not a D3D10_BLEND_OP value";
        if (isColourFactor(t.SrcBlendAlpha) || isColourFactor(t.DestBlendAlpha))
            return "a target's alpha factor is a colour factor";
    }
    return nullptr;
}

// A disabled part is not checked, and reads back as Direct3D's default (depth: write all, LESS;
// stencil: masks 0xff, KEEP, KEEP, KEEP, ALWAYS on both faces).
const char *normalise(const D3D10_DEPTH_STENCIL_DESC &in, D3D10_DEPTH_STENCIL_DESC &out) {
    // The two one-byte stencil masks are followed by padding, which has to be zero for the byte
    // comparison in findOrCreateState.
    std::memset(&out, 0, sizeof out);
    out.DepthEnable = b(in.DepthEnable);
    // Replacing the ignored values also merges objects: with DepthEnable off, a DepthFunc of 0 and
    // one of GREATER both become LESS and give the same state.
    out.DepthWriteMask = in.DepthEnable ? in.DepthWriteMask : D3D10_DEPTH_WRITE_MASK_ALL;
    out.DepthFunc = in.DepthEnable ? in.DepthFunc : D3D10_COMPARISON_LESS;
    out.StencilEnable = b(in.StencilEnable);
    const D3D10_DEPTH_STENCILOP_DESC keep{D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP,
                                          D3D10_COMPARISON_ALWAYS};
    out.StencilReadMask = in.StencilEnable ? in.StencilReadMask : 0xff;
    out.StencilWriteMask = in.StencilEnable ? in.StencilWriteMask : 0xff;
    out.FrontFace = in.StencilEnable ? in.FrontFace : keep;
    out.BackFace = in.StencilEnable ? in.BackFace : keep;
    // A face passes only if all three operations and the function are valid. Both faces are
    // checked whenever stencil is on, whatever the cull mode of the rasterizer state.
    auto valid = [](const D3D10_DEPTH_STENCILOP_DESC &f) {
        return validStencilOp(f.StencilFailOp) && validStencilOp(f.StencilDepthFailOp) &&
               validStencilOp(f.StencilPassOp) && validCompare(f.StencilFunc);
    };
    if (in.DepthEnable) {
        if (in.DepthWriteMask != D3D10_DEPTH_WRITE_MASK_ZERO && in.DepthWriteMask != D3D10_DEPTH_WRITE_MASK_ALL)
            return "DepthWriteMask is neither ZERO nor ALL";
        if (!validCompare(in.DepthFunc)) return "DepthFunc is not a D3D10_COMPARISON_FUNC value";
    }
    if (in.StencilEnable) {
        if (!valid(in.FrontFace)) return "FrontFace has a stencil operation or function out of range";
        if (!valid(in.BackFace)) return "BackFace has a stencil operation or function out of range";
    }
    return nullptr;
}

// No switch turns part of this description off, so every field is kept and the two modes are
// checked each time. A zeroed description is refused, since neither enumeration has a value 0.
const char *normalise(const D3D10_RASTERIZER_DESC &in, D3D10_RASTERIZER_DESC &out) {
    std::memset(&out, 0, sizeof out);
    out.FillMode = in.FillMode, out.CullMode = in.CullMode;
    out.FrontCounterClockwise = b(in.FrontCounterClockwise);
    out.DepthBias = in.DepthBias, out.DepthBiasClamp = in.DepthBiasClamp;
    out.SlopeScaledDepthBias = in.SlopeScaledDepthBias;
    out.DepthClipEnable = b(in.DepthClipEnable), out.ScissorEnable = b(in.ScissorEnable);
    out.MultisampleEnable = b(in.MultisampleEnable), out.AntialiasedLineEnable = b(in.AntialiasedLineEnable);
    if (in.FillMode != D3D10_FILL_WIREFRAME && in.FillMode != D3D10_FILL_SOLID)
        return "FillMode is neither WIREFRAME nor SOLID";
    // The range test works because NONE, FRONT and BACK are the consecutive values 1, 2 and 3.
    if (in.CullMode < D3D10_CULL_NONE || in.CullMode > D3D10_CULL_BACK) return "CullMode is not NONE, FRONT or BACK";
    return nullptr;
}

const char *normalise(const D3D10_SAMPLER_DESC &in, D3D10_SAMPLER_DESC &out) {
    std::memset(&out, 0, sizeof out);
    out = in;
    // Direct3D marks its comparison filters with this bit: MIN_MAG_MIP_LINEAR is 0x15 and its
    // comparison form is 0x95.
    const bool comparison = in.Filter & 0x80;
    if (!comparison) out.ComparisonFunc = D3D10_COMPARISON_NEVER;  // unused: do not split objects on it
    // The border colour is kept only where an address mode reads it.
    const bool border = in.AddressU == D3D10_TEXTURE_ADDRESS_BORDER || in.AddressV == D3D10_TEXTURE_ADDRESS_BORDER ||
                        in.AddressW == D3D10_TEXTURE_ADDRESS_BORDER;
    // One BORDER axis is enough to keep the colour. Otherwise it is cleared, so two clamping
    // samplers that differ only in border colour share an object.
    if (!border)
        for (FLOAT &c : out.BorderColor) c = 0.0f;
    if (!validFilter(in.Filter)) return "Filter is not a D3D10_FILTER value";
    if (!validAddress(in.AddressU)) return "AddressU is not a D3D10_TEXTURE_ADDRESS_MODE value";
    if (!validAddress(in.AddressV)) return "AddressV is not a D3D10_TEXTURE_ADDRESS_MODE value";
    if (!validAddress(in.AddressW)) return "AddressW is not a D3D10_TEXTURE_ADDRESS_MODE value";
    if (in.MaxAnisotropy > 16) return "MaxAnisotropy is above 16";
    // The test is written as a negated range so that NaN, which fails both comparisons, is refused
    // as well.
    if (!(in.MipLODBias >= -16.0f && in.MipLODBias <= 15.99f)) return "MipLODBias is outside -16 to 15.99";
    if (comparison && !validCompare(in.ComparisonFunc)) return "ComparisonFunc is not a D3D10_COMPARISON_FUNC value";
    return nullptr;
}

}  // namespace

template <class Interface, class Desc>
void StateObject<Interface, Desc>::releaseGl() {
    // glDeleteSamplers leaves the variable unchanged, so forgetSampler still receives the name; it
    // is zeroed only afterwards. GL may give a deleted name to a new sampler, so the device must
    // not go on treating it as this one.
    if (sampler) {
        ZGL(objects, glDeleteSamplers)(1, &sampler);
        this->device->forgetSampler(sampler);
    }
    sampler = 0;
    // The device's lists hold plain pointers without a reference of their own. An entry that
    // outlived its object would be found, and given a new reference, by the next
    // findOrCreateState.
    this->device->forgetState(this);
}

// The type of `desc` picks the normalise overload. The result is either an existing object with
// one more reference or a new one, so the caller owes one Release in both cases.
template <class T, class D>
HRESULT Device::findOrCreateState(const char *call, std::vector<T *> &list, const D &desc, T **out) {
    D normal;
    if (const char *rule = normalise(desc, normal)) return refuse(call, "%s", rule);
    // A null `out` asks only for validation: a bad description has already been refused above, and
    // a good one gives S_FALSE without creating anything.
    if (!out) return S_FALSE;
    for (T *existing : list) {
        // The comparison is by bits, also for floats: a DepthBias of 0 matches 0, but a
        // DepthBiasClamp of 0.0 and one of -0.0 give two objects.
        if (std::memcmp(&existing->desc, &normal, sizeof normal) == 0) {
            existing->AddRef();
            *out = existing;
            return S_OK;
        }
    }
    T *state = new T(this, normal);
    // No AddRef here: the list must not keep the state alive, or it would never reach releaseGl
    // when the application lets go of it.
    list.push_back(state);
    *out = state;
    return S_OK;
}

HRESULT Device::CreateBlendState(const D3D10_BLEND_DESC *desc, ID3D10BlendState **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateBlendState", "no description");
    BlendState *state = nullptr;
    // `state` stays null on a refusal, so the caller's pointer is null then too. The other Create
    // functions for states follow the same pattern.
    HRESULT hr = findOrCreateState("CreateBlendState", blendStates_, *desc, out ? &state : nullptr);
    if (out) *out = state;
    return hr;
}

// These states have their own list, so a 10.0 and a 10.1 description that mean the same still give
// two objects.
HRESULT Device::CreateBlendState1(const D3D10_BLEND_DESC1 *desc, ID3D10BlendState1 **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateBlendState1", "no description");
    BlendState1 *state = nullptr;
    HRESULT hr = findOrCreateState("CreateBlendState1", blendStates1_, *desc, out ? &state : nullptr);
    if (out) *out = state;
    return hr;
}

// The 10.0 form has room for one set of factors, so target 0's are reported, while enables and
// masks are given per target. With IndependentBlendEnable on, differing factors of targets 1 to 7
// do not appear.
void BlendState1::GetDesc(D3D10_BLEND_DESC *out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    out->AlphaToCoverageEnable = desc.AlphaToCoverageEnable;
    const D3D10_RENDER_TARGET_BLEND_DESC1 &first = desc.RenderTarget[0];
    out->SrcBlend = first.SrcBlend, out->DestBlend = first.DestBlend, out->BlendOp = first.BlendOp;
    out->SrcBlendAlpha = first.SrcBlendAlpha, out->DestBlendAlpha = first.DestBlendAlpha;
    out->BlendOpAlpha = first.BlendOpAlpha;
    for (int i = 0; i < 8; ++i) {
        out->BlendEnable[i] = desc.RenderTarget[i].BlendEnable;
        out->RenderTargetWriteMask[i] = desc.RenderTarget[i].RenderTargetWriteMask;
    }
}

void BlendState1::releaseGl() { device->forgetState(this); }

// With depth and stencil both off, every description has the same normal form, so all such
// requests share one live object.
HRESULT Device::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC *desc, ID3D10DepthStencilState **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateDepthStencilState", "no description");
    DepthStencilState *state = nullptr;
    HRESULT hr = findOrCreateState("CreateDepthStencilState", depthStates_, *desc, out ? &state : nullptr);
    if (out) *out = state;
    return hr;
}

HRESULT Device::CreateRasterizerState(const D3D10_RASTERIZER_DESC *desc, ID3D10RasterizerState **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateRasterizerState", "no description");
    RasterizerState *state = nullptr;
    HRESULT hr = findOrCreateState("CreateRasterizerState", rasterizerStates_, *desc, out ? &state : nullptr);
    if (out) *out = state;
    return hr;
}

HRESULT Device::CreateSamplerState(const D3D10_SAMPLER_DESC *desc, ID3D10SamplerState **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateSamplerState", "no description");
    SamplerState *state = nullptr;
    // The list grows only when findOrCreateState makes a new object, so its size tells a new state
    // from a reused one, whose GL sampler was made on its first creation.
    const size_t before = samplerStates_.size();
    HRESULT hr = findOrCreateState("CreateSamplerState", samplerStates_, *desc, out ? &state : nullptr);
    if (FAILED(hr) || !state) return hr;
    if (samplerStates_.size() != before) {
        // A new object: make its GL sampler from the decoded parameters.
        const GlSampler &g = state->gl;
        GLuint s = 0;
        ZGL(objects, glCreateSamplers)(1, &s);
        ZGL(objects, glSamplerParameteri)(s, GL_TEXTURE_MIN_FILTER, g.minFilter);
        ZGL(objects, glSamplerParameteri)(s, GL_TEXTURE_MAG_FILTER, g.magFilter);
        ZGL(objects, glSamplerParameteri)(s, GL_TEXTURE_WRAP_S, g.wrap[0]);
        ZGL(objects, glSamplerParameteri)(s, GL_TEXTURE_WRAP_T, g.wrap[1]);
        ZGL(objects, glSamplerParameteri)(s, GL_TEXTURE_WRAP_R, g.wrap[2]);
        ZGL(objects, glSamplerParameterf)(s, GL_TEXTURE_LOD_BIAS, g.lodBias);
        ZGL(objects, glSamplerParameterf)(s, GL_TEXTURE_MIN_LOD, g.minLod);
        ZGL(objects, glSamplerParameterf)(s, GL_TEXTURE_MAX_LOD, g.maxLod);
        ZGL(objects, glSamplerParameterfv)(s, GL_TEXTURE_BORDER_COLOR, g.borderColour);
        // If this is skipped, the sampler keeps GL's default of 1, which means no anisotropic
        // filtering.
        if (g.maxAnisotropy > 0.0f && anisotropy_)
            ZGL(objects, glSamplerParameterf)(s, GL_TEXTURE_MAX_ANISOTROPY, g.maxAnisotropy);
        // Zero means no comparison, and GL's default compare mode then returns plain texels.
        // GL_NEVER is not zero, so a comparison sampler using NEVER still gets its compare mode.
        if (g.compareFunc) {
            ZGL(objects, glSamplerParameteri)(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            ZGL(objects, glSamplerParameteri)(s, GL_TEXTURE_COMPARE_FUNC, g.compareFunc);
        }
        state->sampler = s;
    }
    if (out) *out = state;
    return hr;
}

}  // namespace zd::d3d10::gl

namespace zd::d3d10::gl {
// The body of releaseGl is visible only in this source file, so these instantiations provide it
// for the rest of the program. BlendState1 has its own releaseGl and needs none.
template class StateObject<ID3D10BlendState, D3D10_BLEND_DESC>;
template class StateObject<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC>;
template class StateObject<ID3D10RasterizerState, D3D10_RASTERIZER_DESC>;
template class StateObject<ID3D10SamplerState, D3D10_SAMPLER_DESC>;
}  // namespace zd::d3d10::gl
