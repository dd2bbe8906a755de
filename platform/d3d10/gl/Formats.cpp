// The DXGI-to-GL format table. Memory layouts match bit for bit (row 0 is the top row in both), so
// uploads, copies and read-backs move bytes unchanged; packed formats pick the GL type whose bit
// order is Direct3D's (first component in the low bits).
#include "Formats.h"

namespace zd::d3d10::gl {
namespace {

using K = FormatKind;

// An uncompressed format: bytes is the size of one texel, and the block dimension is 1, so the
// same size arithmetic serves these and the block-compressed formats.
constexpr FormatInfo plain(GLenum internal, GLenum format, GLenum type, uint8_t bytes, K kind, bool srgb = false) {
    return FormatInfo{internal, format, type, bytes, 1, kind, srgb};
}
// A block-compressed format: bytes is the size of a 4x4 block. GL's compressed uploads take no
// pixel format or type, so both stay 0. For example, a 256x256 BC1 level is 64x64 blocks of 8
// bytes, 32768 bytes.
constexpr FormatInfo block(GLenum internal, uint8_t bytes, bool srgb = false) {
    return FormatInfo{internal, 0, 0, bytes, 4, K::Float, srgb};
}

// Indexed by the DXGI value; entries left empty have no GL form.
struct Table {
    // Sized by the highest value accepted, so that the DXGI number is the index. A zero
    // internalFormat marks an entry with no form, which lookup turns into null; B8G8R8X8_UNORM
    // itself is such an entry.
    FormatInfo entries[DXGI_FORMAT_B8G8R8X8_UNORM + 1] = {};
    // Order matters here: the lines that copy another entry must come after the one they copy, or
    // they would copy an empty entry and the format would seem to have no form.
    constexpr Table() {
        auto &e = entries;
        e[DXGI_FORMAT_R32G32B32A32_FLOAT] = plain(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, K::Float);
        // Integer formats need GL's _INTEGER pixel formats; GL rejects a transfer that pairs an
        // integer texture with plain GL_RGBA.
        e[DXGI_FORMAT_R32G32B32A32_UINT] = plain(GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16, K::Uint);
        e[DXGI_FORMAT_R32G32B32A32_SINT] = plain(GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 16, K::Sint);
        e[DXGI_FORMAT_R32G32B32_FLOAT] = plain(GL_RGB32F, GL_RGB, GL_FLOAT, 12, K::Float);
        e[DXGI_FORMAT_R32G32B32_UINT] = plain(GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, 12, K::Uint);
        e[DXGI_FORMAT_R32G32B32_SINT] = plain(GL_RGB32I, GL_RGB_INTEGER, GL_INT, 12, K::Sint);
        e[DXGI_FORMAT_R16G16B16A16_FLOAT] = plain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, K::Float);
        // The kind says what a shader reads, not how the texel is stored: UNORM and SNORM are
        // stored as integers but read as floats, so they are K::Float.
        e[DXGI_FORMAT_R16G16B16A16_UNORM] = plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, K::Float);
        e[DXGI_FORMAT_R16G16B16A16_UINT] = plain(GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 8, K::Uint);
        e[DXGI_FORMAT_R16G16B16A16_SNORM] = plain(GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, 8, K::Float);
        e[DXGI_FORMAT_R16G16B16A16_SINT] = plain(GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 8, K::Sint);
        e[DXGI_FORMAT_R32G32_FLOAT] = plain(GL_RG32F, GL_RG, GL_FLOAT, 8, K::Float);
        e[DXGI_FORMAT_R32G32_UINT] = plain(GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 8, K::Uint);
        e[DXGI_FORMAT_R32G32_SINT] = plain(GL_RG32I, GL_RG_INTEGER, GL_INT, 8, K::Sint);
        // Two 32-bit words per texel: the float depth, then a word with the stencil in its low 8
        // bits and 24 unused bits.
        e[DXGI_FORMAT_D32_FLOAT_S8X24_UINT] =
            plain(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8, K::DepthStencil);
        // This name reads the depth of a D32_FLOAT_S8X24 resource, so it shares that resource's
        // form.
        e[DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS] = e[DXGI_FORMAT_D32_FLOAT_S8X24_UINT];
        // With the _REV type red is in bits 0 to 9, green in 10 to 19, blue in 20 to 29 and alpha
        // in 30 and 31.
        e[DXGI_FORMAT_R10G10B10A2_UNORM] = plain(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, K::Float);
        e[DXGI_FORMAT_R10G10B10A2_UINT] =
            plain(GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV, 4, K::Uint);
        // Red is in bits 0 to 10, green in 11 to 21 and blue in 22 to 31.
        e[DXGI_FORMAT_R11G11B10_FLOAT] = plain(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4, K::Float);
        e[DXGI_FORMAT_R8G8B8A8_UNORM] = plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, K::Float);
        // The bytes are those of R8G8B8A8_UNORM; only the internal format differs, which makes GL
        // decode sRGB to linear when sampling.
        e[DXGI_FORMAT_R8G8B8A8_UNORM_SRGB] = plain(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, K::Float, true);
        e[DXGI_FORMAT_R8G8B8A8_UINT] = plain(GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, K::Uint);
        e[DXGI_FORMAT_R8G8B8A8_SNORM] = plain(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, K::Float);
        e[DXGI_FORMAT_R8G8B8A8_SINT] = plain(GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4, K::Sint);
        e[DXGI_FORMAT_R16G16_FLOAT] = plain(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, K::Float);
        e[DXGI_FORMAT_R16G16_UNORM] = plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, K::Float);
        e[DXGI_FORMAT_R16G16_UINT] = plain(GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 4, K::Uint);
        e[DXGI_FORMAT_R16G16_SNORM] = plain(GL_RG16_SNORM, GL_RG, GL_SHORT, 4, K::Float);
        e[DXGI_FORMAT_R16G16_SINT] = plain(GL_RG16I, GL_RG_INTEGER, GL_SHORT, 4, K::Sint);
        e[DXGI_FORMAT_D32_FLOAT] = plain(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, K::Depth);
        e[DXGI_FORMAT_R32_FLOAT] = plain(GL_R32F, GL_RED, GL_FLOAT, 4, K::Float);
        e[DXGI_FORMAT_R32_UINT] = plain(GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4, K::Uint);
        e[DXGI_FORMAT_R32_SINT] = plain(GL_R32I, GL_RED_INTEGER, GL_INT, 4, K::Sint);
        e[DXGI_FORMAT_D24_UNORM_S8_UINT] =
            plain(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, K::DepthStencil);
        e[DXGI_FORMAT_R24_UNORM_X8_TYPELESS] = e[DXGI_FORMAT_D24_UNORM_S8_UINT];
        // This typeless format has the depth-stencil form whatever its binding, so resourceFormat
        // needs no special case for it as it does for R16 and R32.
        e[DXGI_FORMAT_R24G8_TYPELESS] = e[DXGI_FORMAT_D24_UNORM_S8_UINT];
        e[DXGI_FORMAT_R8G8_UNORM] = plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, K::Float);
        e[DXGI_FORMAT_R8G8_UINT] = plain(GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, K::Uint);
        e[DXGI_FORMAT_R8G8_SNORM] = plain(GL_RG8_SNORM, GL_RG, GL_BYTE, 2, K::Float);
        e[DXGI_FORMAT_R8G8_SINT] = plain(GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2, K::Sint);
        e[DXGI_FORMAT_R16_FLOAT] = plain(GL_R16F, GL_RED, GL_HALF_FLOAT, 2, K::Float);
        e[DXGI_FORMAT_D16_UNORM] = plain(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, K::Depth);
        e[DXGI_FORMAT_R16_UNORM] = plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, K::Float);
        e[DXGI_FORMAT_R16_UINT] = plain(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2, K::Uint);
        e[DXGI_FORMAT_R16_SNORM] = plain(GL_R16_SNORM, GL_RED, GL_SHORT, 2, K::Float);
        e[DXGI_FORMAT_R16_SINT] = plain(GL_R16I, GL_RED_INTEGER, GL_SHORT, 2, K::Sint);
        e[DXGI_FORMAT_R8_UNORM] = plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, K::Float);
        e[DXGI_FORMAT_R8_UINT] = plain(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, K::Uint);
        e[DXGI_FORMAT_R8_SNORM] = plain(GL_R8_SNORM, GL_RED, GL_BYTE, 1, K::Float);
        e[DXGI_FORMAT_R8_SINT] = plain(GL_R8I, GL_RED_INTEGER, GL_BYTE, 1, K::Sint);
        e[DXGI_FORMAT_A8_UNORM] = plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, K::Float);
        // The byte is kept in the red channel, since core GL has no alpha-only format. Without
        // this mark the entry would be the same as R8_UNORM's.
        e[DXGI_FORMAT_A8_UNORM].alphaOnly = true;
        // Red takes the lowest 9 bits, then green and blue; the shared exponent takes the top 5.
        e[DXGI_FORMAT_R9G9B9E5_SHAREDEXP] = plain(GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, 4, K::Float);
        // The RGBA variant of DXT1 keeps BC1's one-bit alpha; the RGB variant would read
        // transparent texels as opaque.
        e[DXGI_FORMAT_BC1_UNORM] = block(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8);
        e[DXGI_FORMAT_BC1_UNORM_SRGB] = block(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 8, true);
        e[DXGI_FORMAT_BC2_UNORM] = block(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16);
        e[DXGI_FORMAT_BC2_UNORM_SRGB] = block(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 16, true);
        e[DXGI_FORMAT_BC3_UNORM] = block(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16);
        e[DXGI_FORMAT_BC3_UNORM_SRGB] = block(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 16, true);
        e[DXGI_FORMAT_BC4_UNORM] = block(GL_COMPRESSED_RED_RGTC1, 8);
        e[DXGI_FORMAT_BC4_SNORM] = block(GL_COMPRESSED_SIGNED_RED_RGTC1, 8);
        e[DXGI_FORMAT_BC5_UNORM] = block(GL_COMPRESSED_RG_RGTC2, 16);
        e[DXGI_FORMAT_BC5_SNORM] = block(GL_COMPRESSED_SIGNED_RG_RGTC2, 16);
        // 5:6:5 with red in the high bits is GL's UNSIGNED_SHORT_5_6_5 read as RGB.
        e[DXGI_FORMAT_B5G6R5_UNORM] = plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, K::Float);
        // GL_BGRA with the _REV type puts blue in bits 0 to 4, green in 5 to 9, red in 10 to 14
        // and alpha in bit 15.
        e[DXGI_FORMAT_B5G5R5A1_UNORM] = plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, K::Float);
        // The storage is the same GL_RGBA8 as R8G8B8A8_UNORM; only the order of the bytes in a
        // transfer differs. A comparison of internal formats alone cannot tell the two apart.
        e[DXGI_FORMAT_B8G8R8A8_UNORM] = plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, K::Float);
        // Typeless colour families take one member's form; views pick the member they need.
        e[DXGI_FORMAT_R32G32B32A32_TYPELESS] = e[DXGI_FORMAT_R32G32B32A32_UINT];
        e[DXGI_FORMAT_R32G32B32_TYPELESS] = e[DXGI_FORMAT_R32G32B32_UINT];
        e[DXGI_FORMAT_R16G16B16A16_TYPELESS] = e[DXGI_FORMAT_R16G16B16A16_UINT];
        e[DXGI_FORMAT_R32G32_TYPELESS] = e[DXGI_FORMAT_R32G32_UINT];
        e[DXGI_FORMAT_R10G10B10A2_TYPELESS] = e[DXGI_FORMAT_R10G10B10A2_UINT];
        // Takes the UNORM member where most typeless colour entries above take UINT, so its kind
        // is Float.
        e[DXGI_FORMAT_R8G8B8A8_TYPELESS] = e[DXGI_FORMAT_R8G8B8A8_UNORM];
        e[DXGI_FORMAT_R16G16_TYPELESS] = e[DXGI_FORMAT_R16G16_UINT];
        e[DXGI_FORMAT_R8G8_TYPELESS] = e[DXGI_FORMAT_R8G8_UINT];
        e[DXGI_FORMAT_R8_TYPELESS] = e[DXGI_FORMAT_R8_UINT];
        e[DXGI_FORMAT_BC1_TYPELESS] = e[DXGI_FORMAT_BC1_UNORM];
        e[DXGI_FORMAT_BC2_TYPELESS] = e[DXGI_FORMAT_BC2_UNORM];
        e[DXGI_FORMAT_BC3_TYPELESS] = e[DXGI_FORMAT_BC3_UNORM];
        e[DXGI_FORMAT_BC4_TYPELESS] = e[DXGI_FORMAT_BC4_UNORM];
        e[DXGI_FORMAT_BC5_TYPELESS] = e[DXGI_FORMAT_BC5_UNORM];
        // The depth families seen as colour (a typeless resource that is never a depth target).
        e[DXGI_FORMAT_R16_TYPELESS] = e[DXGI_FORMAT_R16_UNORM];
        e[DXGI_FORMAT_R32_TYPELESS] = e[DXGI_FORMAT_R32_FLOAT];
        // Unlike the two above, this one keeps its depth-stencil form even without a depth
        // binding.
        e[DXGI_FORMAT_R32G8X24_TYPELESS] = e[DXGI_FORMAT_D32_FLOAT_S8X24_UINT];
    }
};
// Built at compile time and never changed, so pointers into it stay valid for the life of the
// program and nobody has to free them.
constexpr Table kTable;

// The one way into the table: gives null both for a number outside it and for an entry left empty,
// so callers have a single failure to check.
const FormatInfo *lookup(DXGI_FORMAT format) {
    // The number may come straight from an application, so it is bounded on both sides before it
    // is used as an index.
    if (format <= DXGI_FORMAT_UNKNOWN || format > DXGI_FORMAT_B8G8R8X8_UNORM) return nullptr;
    const FormatInfo &f = kTable.entries[format];
    return f.internalFormat ? &f : nullptr;
}

}  // namespace

// The form a resource is stored in, or null if it has none. The depth binding changes the answer
// only for the two typeless formats below: R16_TYPELESS is GL_DEPTH_COMPONENT16 with it and GL_R16
// without.
const FormatInfo *resourceFormat(DXGI_FORMAT format, bool depthBinding) {
    if (depthBinding) {
        if (format == DXGI_FORMAT_R16_TYPELESS) return lookup(DXGI_FORMAT_D16_UNORM);
        if (format == DXGI_FORMAT_R32_TYPELESS) return lookup(DXGI_FORMAT_D32_FLOAT);
    }
    const FormatInfo *f = lookup(format);
    // A depth format that is not a depth target is still stored as one: GL samples it the same.
    return f;
}

// The form a view of a resource takes, or null if the resource cannot be seen that way.
// DXGI_FORMAT_UNKNOWN asks for the resource's own form. The result may point at the caller's
// resource argument, so it must not outlive that.
const FormatInfo *viewFormat(DXGI_FORMAT format, const FormatInfo &resource) {
    if (format == DXGI_FORMAT_UNKNOWN) return &resource;
    const FormatInfo *f = nullptr;
    if (resource.isDepth()) {
        // Depth resources are read through their colour names; GL reads the depth (or stencil).
        switch (format) {
        // The resource's form is returned and not the colour name's: the texture's storage is a GL
        // depth format, and the entry for R32_FLOAT, say, would name GL_R32F instead.
        case DXGI_FORMAT_R16_UNORM:
        case DXGI_FORMAT_R32_FLOAT:
        case DXGI_FORMAT_R24_UNORM_X8_TYPELESS:
        case DXGI_FORMAT_X24_TYPELESS_G8_UINT:
        case DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS:
        case DXGI_FORMAT_X32_TYPELESS_G8X24_UINT: return &resource;
        // Other names must resolve to the same GL storage. On a D24_UNORM_S8_UINT resource
        // R24G8_TYPELESS passes, while D16_UNORM gives GL_DEPTH_COMPONENT16 and is refused.
        default: f = lookup(format); return f && f->internalFormat == resource.internalFormat ? &resource : nullptr;
        }
    }
    f = lookup(format);
    // A colour resource cannot be viewed as depth.
    if (!f || f->isDepth()) return nullptr;
    // Size is the test, not family: R8G8B8A8_UNORM_SRGB fits R8G8B8A8_TYPELESS, as both are 4
    // bytes with dimension 1. BC1 and R16G16B16A16 are both 8 bytes, but their block dimensions, 4
    // and 1, keep them apart.
    if (f->blockBytes != resource.blockBytes || f->blockDim != resource.blockDim) return nullptr;
    return f;
}

namespace {

// The families, as runs of the DXGI numbering, each starting at its typeless member.
struct FamilyRun {
    // Both ends belong to the run.
    DXGI_FORMAT first, last;
};
// The runs do not overlap, so a format is in one at most and the order of the rows does not
// matter. Depth members lie inside their colour family's run: D32_FLOAT in R32's and D16_UNORM in
// R16's.
constexpr FamilyRun kFamilies[] = {
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_SINT},
    {DXGI_FORMAT_R32G32B32_TYPELESS, DXGI_FORMAT_R32G32B32_SINT},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_SINT},
    {DXGI_FORMAT_R32G32_TYPELESS, DXGI_FORMAT_R32G32_SINT},
    {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_X32_TYPELESS_G8X24_UINT},
    {DXGI_FORMAT_R10G10B10A2_TYPELESS, DXGI_FORMAT_R10G10B10A2_UINT},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_SINT},
    {DXGI_FORMAT_R16G16_TYPELESS, DXGI_FORMAT_R16G16_SINT},
    {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_R32_SINT},
    {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_X24_TYPELESS_G8_UINT},
    {DXGI_FORMAT_R8G8_TYPELESS, DXGI_FORMAT_R8G8_SINT},
    {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_SINT},
    {DXGI_FORMAT_R8_TYPELESS, DXGI_FORMAT_R8_SINT},
    {DXGI_FORMAT_BC1_TYPELESS, DXGI_FORMAT_BC1_UNORM_SRGB},
    {DXGI_FORMAT_BC2_TYPELESS, DXGI_FORMAT_BC2_UNORM_SRGB},
    {DXGI_FORMAT_BC3_TYPELESS, DXGI_FORMAT_BC3_UNORM_SRGB},
    {DXGI_FORMAT_BC4_TYPELESS, DXGI_FORMAT_BC4_SNORM},
    {DXGI_FORMAT_BC5_TYPELESS, DXGI_FORMAT_BC5_SNORM},
};

}  // namespace

// Only the head of a family counts. Names such as R24_UNORM_X8_TYPELESS, which give one part of
// the texel a type, lie inside a run and answer false.
bool isTypeless(DXGI_FORMAT format) {
    for (const FamilyRun &f : kFamilies)
        if (f.first == format) return true;
    return false;
}

// Two formats are of one family when this gives the same value for both: R8G8B8A8_UNORM_SRGB and
// R8G8B8A8_UINT both give R8G8B8A8_TYPELESS. A format outside the runs, such as A8_UNORM or
// B8G8R8A8_UNORM, is its own family.
DXGI_FORMAT formatFamily(DXGI_FORMAT format) {
    for (const FamilyRun &f : kFamilies)
        if (format >= f.first && format <= f.last) return f.first;
    return format;
}

// How GL reads a vertex element: component count, component type, whether it is normalised,
// whether the shader gets integers, and the size in bytes. The two flags are never both true.
// CheckFormatSupport reads a size of 0 as no vertex support, so a new row needs its size filled
// in.
VertexFormatInfo vertexFormat(DXGI_FORMAT format) {
    switch (format) {
    case DXGI_FORMAT_R32_FLOAT: return {1, GL_FLOAT, false, false, 4};
    case DXGI_FORMAT_R32G32_FLOAT: return {2, GL_FLOAT, false, false, 8};
    case DXGI_FORMAT_R32G32B32_FLOAT: return {3, GL_FLOAT, false, false, 12};
    case DXGI_FORMAT_R32G32B32A32_FLOAT: return {4, GL_FLOAT, false, false, 16};
    case DXGI_FORMAT_R16_FLOAT: return {1, GL_HALF_FLOAT, false, false, 2};
    case DXGI_FORMAT_R16G16_FLOAT: return {2, GL_HALF_FLOAT, false, false, 4};
    case DXGI_FORMAT_R16G16B16A16_FLOAT: return {4, GL_HALF_FLOAT, false, false, 8};
    // UNORM and SNORM are normalised: a byte of 255 reaches the shader as 1.0.
    case DXGI_FORMAT_R8_UNORM: return {1, GL_UNSIGNED_BYTE, true, false, 1};
    case DXGI_FORMAT_R8G8_UNORM: return {2, GL_UNSIGNED_BYTE, true, false, 2};
    case DXGI_FORMAT_R8G8B8A8_UNORM: return {4, GL_UNSIGNED_BYTE, true, false, 4};
    case DXGI_FORMAT_R8G8B8A8_SNORM: return {4, GL_BYTE, true, false, 4};
    // UINT and SINT stay integers: a byte of 255 reaches the shader as 255. Read as a float
    // attribute, it would not match an integer shader input.
    case DXGI_FORMAT_R8G8B8A8_UINT: return {4, GL_UNSIGNED_BYTE, false, true, 4};
    case DXGI_FORMAT_R16G16_UNORM: return {2, GL_UNSIGNED_SHORT, true, false, 4};
    case DXGI_FORMAT_R16G16_SNORM: return {2, GL_SHORT, true, false, 4};
    case DXGI_FORMAT_R16G16B16A16_UNORM: return {4, GL_UNSIGNED_SHORT, true, false, 8};
    case DXGI_FORMAT_R16G16B16A16_SNORM: return {4, GL_SHORT, true, false, 8};
    case DXGI_FORMAT_R32_UINT: return {1, GL_UNSIGNED_INT, false, true, 4};
    case DXGI_FORMAT_R32G32_UINT: return {2, GL_UNSIGNED_INT, false, true, 8};
    case DXGI_FORMAT_R32G32B32_UINT: return {3, GL_UNSIGNED_INT, false, true, 12};
    case DXGI_FORMAT_R32G32B32A32_UINT: return {4, GL_UNSIGNED_INT, false, true, 16};
    case DXGI_FORMAT_R32_SINT: return {1, GL_INT, false, true, 4};
    case DXGI_FORMAT_R32G32_SINT: return {2, GL_INT, false, true, 8};
    case DXGI_FORMAT_R32G32B32_SINT: return {3, GL_INT, false, true, 12};
    case DXGI_FORMAT_R32G32B32A32_SINT: return {4, GL_INT, false, true, 16};
    // GL takes GL_BGRA in place of the count 4 and swaps red and blue as it reads; it allows this
    // only for normalised attributes. The first value is then no number of components, so strides
    // and offsets must come from the size.
    case DXGI_FORMAT_B8G8R8A8_UNORM: return {GL_BGRA, GL_UNSIGNED_BYTE, true, false, 4};
    case DXGI_FORMAT_R8_UINT: return {1, GL_UNSIGNED_BYTE, false, true, 1};
    case DXGI_FORMAT_R8_SINT: return {1, GL_BYTE, false, true, 1};
    case DXGI_FORMAT_R8_SNORM: return {1, GL_BYTE, true, false, 1};
    case DXGI_FORMAT_R8G8_UINT: return {2, GL_UNSIGNED_BYTE, false, true, 2};
    case DXGI_FORMAT_R8G8_SINT: return {2, GL_BYTE, false, true, 2};
    case DXGI_FORMAT_R8G8_SNORM: return {2, GL_BYTE, true, false, 2};
    case DXGI_FORMAT_R8G8B8A8_SINT: return {4, GL_BYTE, false, true, 4};
    case DXGI_FORMAT_R16_UINT: return {1, GL_UNSIGNED_SHORT, false, true, 2};
    case DXGI_FORMAT_R16_SINT: return {1, GL_SHORT, false, true, 2};
    case DXGI_FORMAT_R16_UNORM: return {1, GL_UNSIGNED_SHORT, true, false, 2};
    case DXGI_FORMAT_R16_SNORM: return {1, GL_SHORT, true, false, 2};
    case DXGI_FORMAT_R16G16_UINT: return {2, GL_UNSIGNED_SHORT, false, true, 4};
    case DXGI_FORMAT_R16G16_SINT: return {2, GL_SHORT, false, true, 4};
    case DXGI_FORMAT_R16G16B16A16_UINT: return {4, GL_UNSIGNED_SHORT, false, true, 8};
    case DXGI_FORMAT_R16G16B16A16_SINT: return {4, GL_SHORT, false, true, 8};
    // Packed formats: GL's reversed packed types keep the first component in the low bits.
    case DXGI_FORMAT_R10G10B10A2_UNORM: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, true, false, 4};
    // R10G10B10A2_UINT has no form: GL reads packed attributes as floats only.
    case DXGI_FORMAT_R11G11B10_FLOAT: return {3, GL_UNSIGNED_INT_10F_11F_11F_REV, false, false, 4};
    // The empty value has size 0, which marks a format with no vertex form. Formats with a texture
    // form can end here too, such as the sRGB, depth and block-compressed ones.
    default: return {};
    }
}

}  // namespace zd::d3d10::gl
