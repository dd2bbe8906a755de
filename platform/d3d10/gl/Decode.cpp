// Direct3D values to GL's (see Decode.h).
#include "Decode.h"

#include "Quirks.h"

namespace zd::d3d10::gl {

// Each decoder here answers an unknown value with a usable default, GL_ONE in this one, so its
// result never shows that the input was bad. The valid... predicates below are the way to find
// that out, and they have to be asked about the Direct3D value itself. A value added to a switch
// must also fall inside its predicate's range.
GLenum decodeBlendFactor(D3D10_BLEND b) {
    switch (b) {
    case D3D10_BLEND_ZERO: return GL_ZERO;
    case D3D10_BLEND_ONE: return GL_ONE;
    case D3D10_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case D3D10_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3D10_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case D3D10_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3D10_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case D3D10_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3D10_BLEND_DEST_COLOR: return GL_DST_COLOR;
    case D3D10_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3D10_BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    // Direct3D has one blend factor for colour and alpha alike. GL_CONSTANT_COLOR serves both,
    // since in an alpha function it yields the constant's alpha.
    case D3D10_BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case D3D10_BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    case D3D10_BLEND_SRC1_COLOR: return GL_SRC1_COLOR;
    case D3D10_BLEND_INV_SRC1_COLOR: return GL_ONE_MINUS_SRC1_COLOR;
    case D3D10_BLEND_SRC1_ALPHA: return GL_SRC1_ALPHA;
    case D3D10_BLEND_INV_SRC1_ALPHA: return GL_ONE_MINUS_SRC1_ALPHA;
    }
    return GL_ONE;
}

// Two ranges, because the enumeration has a gap: SRC_ALPHA_SAT is 11 and BLEND_FACTOR is 14, so 12
// and 13 are refused. Zero is refused too, as ZERO itself is 1; a description that was merely
// cleared does not pass.
bool validBlend(D3D10_BLEND b) {
    return (b >= D3D10_BLEND_ZERO && b <= D3D10_BLEND_SRC_ALPHA_SAT) ||
           (b >= D3D10_BLEND_BLEND_FACTOR && b <= D3D10_BLEND_INV_SRC1_ALPHA);
}

// Both APIs subtract the same way round: SUBTRACT is source minus destination, REV_SUBTRACT
// destination minus source.
GLenum decodeBlendOp(D3D10_BLEND_OP op) {
    switch (op) {
    case D3D10_BLEND_OP_ADD: return GL_FUNC_ADD;
    case D3D10_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3D10_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3D10_BLEND_OP_MIN: return GL_MIN;
    case D3D10_BLEND_OP_MAX: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

bool validBlendOp(D3D10_BLEND_OP op) { return op >= D3D10_BLEND_OP_ADD && op <= D3D10_BLEND_OP_MAX; }

GLenum decodeCompare(D3D10_COMPARISON_FUNC f) {
    switch (f) {
    case D3D10_COMPARISON_NEVER: return GL_NEVER;
    case D3D10_COMPARISON_LESS: return GL_LESS;
    case D3D10_COMPARISON_EQUAL: return GL_EQUAL;
    case D3D10_COMPARISON_LESS_EQUAL: return GL_LEQUAL;
    case D3D10_COMPARISON_GREATER: return GL_GREATER;
    case D3D10_COMPARISON_NOT_EQUAL: return GL_NOTEQUAL;
    case D3D10_COMPARISON_GREATER_EQUAL: return GL_GEQUAL;
    case D3D10_COMPARISON_ALWAYS: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

bool validCompare(D3D10_COMPARISON_FUNC f) { return f >= D3D10_COMPARISON_NEVER && f <= D3D10_COMPARISON_ALWAYS; }

// The names cross over: Direct3D's plain INCR and DECR wrap, while GL's plain ones saturate. At
// 255 in an 8-bit stencil, INCR_SAT stays at 255 and INCR goes to 0.
GLenum decodeStencilOp(D3D10_STENCIL_OP op) {
    switch (op) {
    case D3D10_STENCIL_OP_KEEP: return GL_KEEP;
    case D3D10_STENCIL_OP_ZERO: return GL_ZERO;
    case D3D10_STENCIL_OP_REPLACE: return GL_REPLACE;
    case D3D10_STENCIL_OP_INCR_SAT: return GL_INCR;
    case D3D10_STENCIL_OP_DECR_SAT: return GL_DECR;
    case D3D10_STENCIL_OP_INVERT: return GL_INVERT;
    case D3D10_STENCIL_OP_INCR: return GL_INCR_WRAP;
    case D3D10_STENCIL_OP_DECR: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

bool validStencilOp(D3D10_STENCIL_OP op) { return op >= D3D10_STENCIL_OP_KEEP && op <= D3D10_STENCIL_OP_DECR; }

GLenum decodeAddress(D3D10_TEXTURE_ADDRESS_MODE m) {
    switch (m) {
    case D3D10_TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case D3D10_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3D10_TEXTURE_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3D10_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // Mirrors once about 0 and then clamps: coordinate -0.3 reads at 0.3, and -1.5 reads the edge
    // at 1.
    case D3D10_TEXTURE_ADDRESS_MIRROR_ONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return GL_CLAMP_TO_EDGE;
}

bool validAddress(D3D10_TEXTURE_ADDRESS_MODE m) {
    return m >= D3D10_TEXTURE_ADDRESS_WRAP && m <= D3D10_TEXTURE_ADDRESS_MIRROR_ONCE;
}

// Accepts the eight mixes of point and linear, plus anisotropic only with all three linear bits
// set (0x55). So 0x95 passes, being 0x15 with comparison, while 0x54 fails for want of linear
// mips. A bit outside these reaches the default and is refused.
bool validFilter(D3D10_FILTER f) {
    const unsigned v = f & ~0x80u;  // the comparison bit may go with any filter
    switch (v) {
    case 0x00:
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x10:
    case 0x11:
    case 0x14:
    case 0x15:
    case 0x55: return (static_cast<unsigned>(f) & ~0xd5u) == 0;
    default: return false;
    }
}

// GL_POINTS is 0, so zero cannot stand for "nothing to draw"; kNoDrawMode does, for an undefined
// topology as well as an unknown one.
GLenum decodeTopology(D3D10_PRIMITIVE_TOPOLOGY t) {
    switch (t) {
    case D3D10_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case D3D10_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ: return GL_LINES_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ: return GL_LINE_STRIP_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ: return GL_TRIANGLES_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ: return GL_TRIANGLE_STRIP_ADJACENCY;
    default: return kNoDrawMode;
    }
}

GLenum decodeIndexFormat(DXGI_FORMAT format) {
    switch (format) {
    case DXGI_FORMAT_R16_UINT: return GL_UNSIGNED_SHORT;
    case DXGI_FORMAT_R32_UINT: return GL_UNSIGNED_INT;
    // Zero is no GL index type, so here it can mark a format that cannot hold indices.
    default: return 0;
    }
}

// With the upper-left clip origin GL decides facing as the window shows it, as Direct3D does
// (Quirks.h: kUpperLeftOriginFacesAsSeen).
GLenum decodeFrontFace(BOOL frontCounterClockwise) {
    const bool ccw = frontCounterClockwise != FALSE;
    if (quirks::kUpperLeftOriginFacesAsSeen) return ccw ? GL_CCW : GL_CW;
    return ccw ? GL_CW : GL_CCW;  // facing decided before the origin's flip
}

// Types other than plain read and plain write, the discard and no-overwrite writes among them, ask
// for both kinds of access.
GLbitfield decodeMapAccess(D3D10_MAP type) {
    switch (type) {
    case D3D10_MAP_READ: return GL_MAP_READ_BIT;
    case D3D10_MAP_WRITE: return GL_MAP_WRITE_BIT;
    default: return GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
    }
}

// The hint of a buffer with mutable storage: how its bytes will change. Dynamic buffers have
// persistent storage instead (Buffers.cpp).
GLenum decodeBufferUsage(D3D10_USAGE usage) {
    switch (usage) {
    case D3D10_USAGE_STAGING: return GL_STREAM_READ;
    default: return GL_STATIC_DRAW;
    }
}

// ---- State objects ----

namespace {

// Exactly representable as a float. LOD 0.5 becomes 0.50390625, which is nearest to level 1.
constexpr float kPointMipHalfUp = 1.0f / 256.0f;

// The SRC1 factors are left out: they come from the pixel shader's second output, not from the
// constant colour.
bool readsBlendFactor(D3D10_BLEND f) { return f == D3D10_BLEND_BLEND_FACTOR || f == D3D10_BLEND_INV_BLEND_FACTOR; }

}  // namespace

// The 10.0 description has one set of factors and operations for all eight targets; only the
// enables and write masks differ, so the set is copied into each slot.
GlBlend decodeState(const D3D10_BLEND_DESC &d) {
    GlBlend b;
    for (int i = 0; i < 8; ++i) {
        b.enable[i] = d.BlendEnable[i];
        b.writeMask[i] = d.RenderTargetWriteMask[i];
        b.anyEnabled = b.anyEnabled || b.enable[i];
    }
    for (int i = 0; i < 8; ++i) {
        b.func[i] = {decodeBlendFactor(d.SrcBlend), decodeBlendFactor(d.DestBlend), decodeBlendFactor(d.SrcBlendAlpha),
                     decodeBlendFactor(d.DestBlendAlpha)};
        b.equation[i] = {decodeBlendOp(d.BlendOp), decodeBlendOp(d.BlendOpAlpha)};
    }
    // Judged from the factors alone, whether or not a target blends; the 10.1 overload counts
    // enabled targets only.
    b.usesFactor = readsBlendFactor(d.SrcBlend) || readsBlendFactor(d.DestBlend) || readsBlendFactor(d.SrcBlendAlpha) ||
                   readsBlendFactor(d.DestBlendAlpha);
    b.alphaToCoverage = d.AlphaToCoverageEnable;
    return b;
}

GlBlend decodeState(const D3D10_BLEND_DESC1 &d) {
    GlBlend b;
    b.independent = d.IndependentBlendEnable;
    for (int i = 0; i < 8; ++i) {
        // Without independent blending, the factors and operations of entry 0 go to all eight
        // slots.
        const D3D10_RENDER_TARGET_BLEND_DESC1 &t = d.RenderTarget[d.IndependentBlendEnable ? i : 0];
        b.enable[i] = d.RenderTarget[i].BlendEnable;
        b.writeMask[i] = d.RenderTarget[i].RenderTargetWriteMask;
        b.anyEnabled = b.anyEnabled || b.enable[i];
        b.func[i] = {decodeBlendFactor(t.SrcBlend), decodeBlendFactor(t.DestBlend), decodeBlendFactor(t.SrcBlendAlpha),
                     decodeBlendFactor(t.DestBlendAlpha)};
        b.equation[i] = {decodeBlendOp(t.BlendOp), decodeBlendOp(t.BlendOpAlpha)};
        // A constant factor on a target that does not blend has no effect, so it does not set
        // usesFactor.
        if (b.enable[i])
            b.usesFactor = b.usesFactor || readsBlendFactor(t.SrcBlend) || readsBlendFactor(t.DestBlend) ||
                           readsBlendFactor(t.SrcBlendAlpha) || readsBlendFactor(t.DestBlendAlpha);
    }
    b.alphaToCoverage = d.AlphaToCoverageEnable;
    return b;
}

GlDepthStencil decodeState(const D3D10_DEPTH_STENCIL_DESC &d) {
    GlDepthStencil s;
    s.depthTest = d.DepthEnable;
    // Kept apart from depthTest: with the test off neither API writes depth, whatever this flag
    // says.
    s.depthWrite = d.DepthWriteMask == D3D10_DEPTH_WRITE_MASK_ALL;
    s.depthFunc = decodeCompare(d.DepthFunc);
    s.stencilTest = d.StencilEnable;
    s.readMask = d.StencilReadMask;
    s.writeMask = d.StencilWriteMask;
    // The operations go in glStencilOpSeparate's order: stencil fail, depth fail, pass. The
    // reference value is absent because Direct3D gives it when the state is bound, not in the
    // description.
    auto face = [](const D3D10_DEPTH_STENCILOP_DESC &f) {
        return GlDepthStencil::Face{decodeCompare(f.StencilFunc),
                                    {decodeStencilOp(f.StencilFailOp), decodeStencilOp(f.StencilDepthFailOp),
                                     decodeStencilOp(f.StencilPassOp)}};
    };
    s.front = face(d.FrontFace);
    s.back = face(d.BackFace);
    return s;
}

GlRasterizer decodeState(const D3D10_RASTERIZER_DESC &d) {
    GlRasterizer r;
    r.polygonMode = d.FillMode == D3D10_FILL_WIREFRAME ? GL_LINE : GL_FILL;
    r.cull = d.CullMode != D3D10_CULL_NONE;
    // With CullMode NONE this comes out as GL_BACK, which means nothing while cull is false.
    r.cullFace = d.CullMode == D3D10_CULL_FRONT ? GL_FRONT : GL_BACK;
    r.frontFace = decodeFrontFace(d.FrontCounterClockwise);
    // Inverted: GL's depth clamp is what switches off clipping against the near and far planes.
    r.depthClamp = !d.DepthClipEnable;
    r.multisample = d.MultisampleEnable;
    // The clamp is not asked about, since it only limits an offset and makes none by itself.
    r.polygonOffset = d.DepthBias != 0 || d.SlopeScaledDepthBias != 0.0f;
    // Slope factor first, then constant units, as glPolygonOffset takes them: DepthBias 100 with
    // slope 1.5 gives {1.5, 100}.
    r.offset = {d.SlopeScaledDepthBias, float(d.DepthBias)};
    r.offsetClamp = d.DepthBiasClamp;
    r.scissor = d.ScissorEnable;
    return r;
}

// D3D10_FILTER's bits: 0x01 linear mips, 0x04 linear magnification, 0x10 linear minification,
// 0x40 anisotropic, 0x80 comparison.
GlSampler decodeState(const D3D10_SAMPLER_DESC &d) {
    // Example: 0x14 has linear minification and magnification but point mips, giving
    // GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR and the half-up bias below. Anisotropic, 0x55, carries
    // all three linear bits and so becomes trilinear without a case of its own.
    const unsigned f = d.Filter;
    const bool minLinear = f & 0x10, magLinear = f & 0x04, mipLinear = f & 0x01;
    GlSampler s;
    // Always a mipmapping filter, as Direct3D has no filter that ignores mips; staying on one
    // level is left to minLod and maxLod.
    s.minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                            : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    s.magFilter = magLinear ? GL_LINEAR : GL_NEAREST;
    s.wrap[0] = decodeAddress(d.AddressU), s.wrap[1] = decodeAddress(d.AddressV), s.wrap[2] = decodeAddress(d.AddressW);
    s.lodBias = d.MipLODBias, s.minLod = d.MinLOD, s.maxLod = d.MaxLOD;
    // A point mip filter takes the nearest level, Direct3D rounding a half up (LOD 0.5 is level
    // 1), GL down: a bias of one step of GL's LOD precision tips the half over. Where the
    // minifying and magnifying filters differ it would also move the switch between them off 0,
    // so it is left out there.
    if (!mipLinear && minLinear == magLinear) s.lodBias += kPointMipHalfUp;
    for (int i = 0; i < 4; ++i) s.borderColour[i] = d.BorderColor[i];
    // GL refuses an anisotropy below 1, so a description with 0 is raised to 1.
    if (f & 0x40) s.maxAnisotropy = static_cast<float>(d.MaxAnisotropy ? d.MaxAnisotropy : 1);
    // Without the comparison bit ComparisonFunc is not read, and compareFunc keeps its initial
    // value.
    if (f & 0x80) s.compareFunc = decodeCompare(d.ComparisonFunc);
    return s;
}

}  // namespace zd::d3d10::gl
