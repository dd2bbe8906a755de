// Textures: creation of the three dimensions with validation, initial data, and the uploads and
// read-backs of one subresource that maps, updates and creation share.
#include <algorithm>
#include <cstring>

#include "Device.h"
#include "Resources.h"

namespace zd::d3d10::gl {
namespace {

// Counts levels by halving the largest side, rounding down, until it reaches 1. A 300x200 texture
// goes 300, 150, 75, 37, 18, 9, 4, 2, 1, which is 9 levels. The smaller sides do not matter,
// because they stay at 1 once they get there.
UINT fullMipCount(UINT w, UINT h, UINT d) {
    UINT largest = std::max(w, std::max(h, d)), levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

}  // namespace

// Asks the resource for its dimension before casting, because the static_cast is only valid to the
// concrete class. Null and resources that are not textures give null, which the view creation code
// turns into a refusal.
TextureData *textureData(ID3D10Resource *resource) {
    if (!resource) return nullptr;
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    switch (type) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D: return &static_cast<Texture1D *>(resource)->data;
    case D3D10_RESOURCE_DIMENSION_TEXTURE2D: return &static_cast<Texture2D *>(resource)->data;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D: return &static_cast<Texture3D *>(resource)->data;
    default: return nullptr;
    }
}

// The interface type is unrelated to Child, so the pointer has to pass through the concrete class
// to reach that base. Views pass the result to hold() beside the resource itself.
Child *childOf(ID3D10Resource *resource) {
    if (Buffer *b = bufferOf(resource)) return b;
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    if (resource) resource->GetType(&type);
    switch (type) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D: return static_cast<Texture1D *>(resource);
    case D3D10_RESOURCE_DIMENSION_TEXTURE2D: return static_cast<Texture2D *>(resource);
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D: return static_cast<Texture3D *>(resource);
    default: return nullptr;
    }
}

// Serves both new textures and the GL texture views made by makeViewTexture. For a view, levels
// counts the view's own levels and not those of the texture beneath it. It must be at least 1.
void Device::initTextureParameters(GLuint name, const FormatInfo &format, UINT levels) {
    // Direct3D's default sampler for unbound sampler slots; integer formats must not filter or
    // GL calls them incomplete and Load would read zeros.
    bool integer = format.kind == FormatKind::Uint || format.kind == FormatKind::Sint;
    // GL wants the index of the last level, not a count: 9 levels give 8.
    ZGL(objects, glTextureParameteri)(name, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
    ZGL(objects, glTextureParameteri)(name, GL_TEXTURE_MIN_FILTER, integer ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    ZGL(objects, glTextureParameteri)(name, GL_TEXTURE_MAG_FILTER, integer ? GL_NEAREST : GL_LINEAR);
    // The single channel is stored as red, so the swizzle makes a shader read (0, 0, 0, red). A
    // swizzle affects only reads, not what is rendered into the texture.
    if (format.alphaOnly) {
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        ZGL(objects, glTextureParameteriv)(name, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
}

// Returns the first rule broken, or null when the texture can be made. It also fills in t: the
// format is looked up first because later rules dereference it, and mipLevels leaves here as a
// real count. createTexture relies on both.
const char *Device::textureRefusal(TextureData &t, const D3D10_SUBRESOURCE_DATA *initial) {
    const bool depthBind = t.bindFlags & D3D10_BIND_DEPTH_STENCIL;
    t.format = resourceFormat(t.dxgiFormat, depthBind);
    if (!t.format) return "Format has no form on this device";
    if (const char *rule = usageRefusal(t.usage, t.cpuAccess, t.bindFlags)) return rule;
    if (t.usage == D3D10_USAGE_IMMUTABLE && (!initial || !initial->pSysMem))
        return "IMMUTABLE usage needs initial data";
    if (t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D && t.format->compressed())
        return "a block-compressed 3D texture cannot be made on this device (GL compresses no 3D texture)";
    if (t.usage == D3D10_USAGE_DYNAMIC && t.mipLevels != 1 && t.mipLevels != 0)
        return "a DYNAMIC texture has one mip level";
    if (depthBind && !t.format->isDepth()) return "D3D10_BIND_DEPTH_STENCIL needs a depth format";
    // Direct3D 10 samples depth only through a typeless resource (R24G8_TYPELESS, R16_TYPELESS,
    // R32_TYPELESS) read with a typed view; a typed depth format cannot be a shader resource.
    const bool typedDepth = t.dxgiFormat == DXGI_FORMAT_D16_UNORM || t.dxgiFormat == DXGI_FORMAT_D24_UNORM_S8_UINT ||
                            t.dxgiFormat == DXGI_FORMAT_D32_FLOAT || t.dxgiFormat == DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    if ((t.bindFlags & D3D10_BIND_SHADER_RESOURCE) && typedDepth)
        return "a depth format with D3D10_BIND_SHADER_RESOURCE must be typeless";
    if ((t.bindFlags & D3D10_BIND_RENDER_TARGET) &&
        (t.format->isDepth() || t.format->compressed() || t.dxgiFormat == DXGI_FORMAT_R9G9B9E5_SHAREDEXP))
        return "a depth, block-compressed or shared-exponent format cannot be a render target";
    if ((t.bindFlags & D3D10_BIND_RENDER_TARGET) && t.format->alphaOnly)
        return "A8_UNORM cannot be a render target on this device (GL has no alpha-only colour target)";
    if (t.bindFlags &
        (D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER | D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_STREAM_OUTPUT))
        return "a texture cannot bind as a vertex, index, constant or stream-output buffer";
    // The limits apply to all three sizes whatever the dimension. The sizes a 1D or 2D description
    // lacks must therefore already be nonzero in TextureData, or the texture would be refused
    // here.
    const UINT maxSize = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D ? 2048 : 8192;
    if (t.width == 0 || t.height == 0 || t.depth == 0 || t.width > maxSize || t.height > maxSize || t.depth > maxSize)
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D ? "a size is 0 or above 2048"
                                                                 : "a size is 0 or above 8192";
    if (t.arraySize == 0 || t.arraySize > 512) return "ArraySize is 0 or above 512";
    if (t.samples == 0 || t.samples > 32) return "SampleDesc.Count is 0 or above 32";
    // Runs before the full mip chain is worked out, so a MipLevels of 0 means 1 for a multisampled
    // texture instead of the whole chain.
    if (t.samples > 1) {
        UINT levels = 0;
        CheckMultisampleQualityLevels(t.dxgiFormat, t.samples, &levels);
        --glStats().d3dCalls;  // an inner use, not a call of the system
        if (levels == 0) return "the format cannot be multisampled that many times";
        if ((t.mipLevels != 1 && t.mipLevels != 0) || initial)
            return "a multisampled texture has one level and no initial data";
        t.mipLevels = 1;
    }
    // The masked flags are compared with both bits, so having just one of the two bind flags is
    // still refused.
    if ((t.miscFlags & D3D10_RESOURCE_MISC_GENERATE_MIPS) &&
        (t.bindFlags & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE)) !=
            (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE))
        return "D3D10_RESOURCE_MISC_GENERATE_MIPS needs D3D10_BIND_RENDER_TARGET and D3D10_BIND_SHADER_RESOURCE";
    const bool cube = t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE;
    // An array size of 0 was refused above, so a multiple of 6 means at least one whole cube; 12
    // slices make two.
    if (cube && (t.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D || t.arraySize % 6 != 0 || t.width != t.height))
        return "D3D10_RESOURCE_MISC_TEXTURECUBE needs square 2D slices, six per cube";
    const UINT fullLevels = fullMipCount(t.width, t.height, t.depth);
    // 0 asks for the full chain. It has to be resolved here because storage allocation, the
    // subresource arithmetic and GetDesc all use the stored count, and a 0 would make sub %
    // mipLevels divide by zero.
    if (t.mipLevels == 0) t.mipLevels = fullLevels;
    if (t.mipLevels > fullLevels) return "MipLevels is more than the texture's size has";
    return nullptr;
}

// Validates, allocates immutable GL storage, sets sampling defaults and then uploads the initial
// data. The call argument is only the name used in refusal messages. On failure the texture object
// still exists; the caller passes the result to handOutTexture, which releases it.
HRESULT Device::createTexture(const char *call, TextureData &t, const D3D10_SUBRESOURCE_DATA *initial) {
    if (const char *rule = textureRefusal(t, initial)) return refuse(call, "%s", rule);
    const bool cube = t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE;
    const GLenum internal = t.format->internalFormat;
    const GLsizei levels = static_cast<GLsizei>(t.mipLevels);
    // Clears errors left by earlier GL calls, so that the check after the switch reports only what
    // this creation caused.
    drainGlErrors();
    switch (t.dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        t.target = t.arraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
        ZGL(objects, glCreateTextures)(t.target, 1, &t.name);
        // GL treats the layers of a 1D array as its height, so a 1D array takes two-dimensional
        // storage with arraySize as the second size.
        if (t.arraySize > 1) ZGL(objects, glTextureStorage2D)(t.name, levels, internal, t.width, t.arraySize);
        else ZGL(objects, glTextureStorage1D)(t.name, levels, internal, t.width);
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE2D:
        if (t.samples > 1) {
            t.target = t.arraySize > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
            ZGL(objects, glCreateTextures)(t.target, 1, &t.name);
            if (t.arraySize > 1) ZGL(objects, glTextureStorage3DMultisample)
            (t.name, t.samples, internal, t.width, t.height, t.arraySize, GL_TRUE);
            else ZGL(objects, glTextureStorage2DMultisample)(t.name, t.samples, internal, t.width, t.height, GL_TRUE);
        } else {
            // Cube maps are stored as arrays of faces; shader views present them as cubes.
            t.target = t.arraySize > 1 || cube ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
            ZGL(objects, glCreateTextures)(t.target, 1, &t.name);
            if (t.target == GL_TEXTURE_2D_ARRAY)
                ZGL(objects, glTextureStorage3D)(t.name, levels, internal, t.width, t.height, t.arraySize);
            else ZGL(objects, glTextureStorage2D)(t.name, levels, internal, t.width, t.height);
        }
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D:
        t.target = GL_TEXTURE_3D;
        ZGL(objects, glCreateTextures)(t.target, 1, &t.name);
        // The third size here is a true depth that halves with each level, unlike the layer count
        // given for arrays, which is the same at every level.
        ZGL(objects, glTextureStorage3D)(t.name, levels, internal, t.width, t.height, t.depth);
        break;
    default: return refuse(call, "the resource has no texture dimension");
    }
    if (const GLenum error = ZGL(queries, glGetError)(); error != GL_NO_ERROR) {
        ZGL(objects, glDeleteTextures)(1, &t.name);
        t.name = 0;
        return refuseWith(E_OUTOFMEMORY, call, "GL could not make the texture (error 0x%04x)", unsigned(error));
    }
    // Multisampled textures are skipped because GL has no sampler state for them and would raise
    // an error on the filter settings.
    if (t.samples == 1) initTextureParameters(t.name, *t.format, t.mipLevels);
    if (initial) {
        // The caller's array must hold one entry per subresource, with all levels of slice 0
        // first, then those of slice 1, and so on. A null pointer found part way fails the whole
        // creation, even if earlier entries were already uploaded.
        for (UINT sub = 0; sub < t.subresourceCount(); ++sub) {
            if (!initial[sub].pSysMem) return refuse(call, "the initial data of subresource %u has no pSysMem", sub);
            uploadSubresource(t, sub, nullptr, initial[sub].pSysMem, initial[sub].SysMemPitch,
                              initial[sub].SysMemSlicePitch);
        }
    }
    return S_OK;
}

// Copies caller memory into one subresource, or into the box within it; a null box means the whole
// level. A pitch of 0 means tightly packed. Input that fails the checks returns without touching
// the texture, and no error is reported.
void Device::uploadSubresource(TextureData &t, UINT sub, const D3D10_BOX *box, const void *data, UINT pitch,
                               UINT depthPitch) {
    if (t.samples > 1 || sub >= t.subresourceCount()) return;
    const FormatInfo &f = *t.format;
    // Levels vary fastest: with 3 levels, subresource 4 is level 1 of layer 1.
    const UINT level = sub % t.mipLevels, layer = sub / t.mipLevels;
    UINT x, y, z, w = t.levelWidth(level), h = t.levelHeight(level), d = t.levelDepth(level);
    // The sizes go in as those of the level, and x, y and z have no value before this call.
    // Everything below is computed from the region, so it must stay after it.
    if (!boxRegion(box, x, y, z, w, h, d)) return;
    // For block-compressed formats a row is a row of 4x4 blocks: a 16x16 BC1 region has 4 rows of
    // 32 bytes.
    const UINT tightRow = rowPitch(f, w), rows = blockRows(f, h);
    if (pitch == 0) pitch = tightRow;
    if (depthPitch == 0) depthPitch = pitch * rows;
    // The last row of a slice needs no padding. With 100-byte rows, a pitch of 128 and 4 rows, a
    // slice needs 3 * 128 + 100 = 484 bytes, not 512.
    if (pitch < tightRow || depthPitch < pitch * (rows - 1) + tightRow) return;
    const auto *src = static_cast<const uint8_t *>(data);
    const size_t size = size_t(tightRow) * rows * d;
    // Padded rows or slices are packed together so GL can read one contiguous block. With a single
    // slice the depth pitch is never used to step, so a differing value there does not force a
    // copy.
    if (pitch != tightRow || (d > 1 && depthPitch != tightRow * rows)) {
        // The scratch buffer only grows and is reused between uploads, so its contents hold only
        // until the next upload that needs it.
        if (scratch.size() < size) scratch.resize(size);
        for (UINT slice = 0; slice < d; ++slice)
            for (UINT r = 0; r < rows; ++r)
                std::memcpy(scratch.data() + (size_t(slice) * rows + r) * tightRow,
                            src + size_t(slice) * depthPitch + size_t(r) * pitch, tightRow);
        src = scratch.data();
    }
    if (f.type == GL_UNSIGNED_INT_24_8) {
        // Direct3D keeps depth in the low 24 bits and stencil in the high 8; GL the other way.
        if (src != scratch.data()) {
            // The swap below works in place and the caller's data is const, so it needs a copy
            // unless the repacking above already made one.
            if (scratch.size() < size) scratch.resize(size);
            std::memcpy(scratch.data(), src, size);
            src = scratch.data();
        }
        for (size_t i = 0; i + 4 <= size; i += 4) {
            uint32_t v;
            std::memcpy(&v, scratch.data() + i, 4);
            // A rotation by 8 bits: stencil 0x7F over depth 0x123456 arrives as 0x7F123456 and
            // becomes 0x1234567F.
            v = (v << 8) | (v >> 24);
            std::memcpy(scratch.data() + i, &v, 4);
        }
    }
    const GLint lvl = static_cast<GLint>(level);
    if (f.compressed()) {
        if (t.target == GL_TEXTURE_2D)
            ZGL(uploads, glCompressedTextureSubImage2D)(t.name, lvl, x, y, w, h, f.internalFormat, size, src);
        else if (t.target == GL_TEXTURE_2D_ARRAY)
            ZGL(uploads, glCompressedTextureSubImage3D)(t.name, lvl, x, y, layer, w, h, 1, f.internalFormat, size, src);
        else if (t.target == GL_TEXTURE_3D)
            ZGL(uploads, glCompressedTextureSubImage3D)(t.name, lvl, x, y, z, w, h, d, f.internalFormat, size, src);
        return;
    }
    // The layer takes the place of the first coordinate the texture kind does not use: y for a 1D
    // array, z for a 2D array, each with an extent of 1. Only a 3D texture uses z and d from the
    // box.
    switch (t.target) {
    case GL_TEXTURE_1D: ZGL(uploads, glTextureSubImage1D)(t.name, lvl, x, w, f.format, f.type, src); break;
    case GL_TEXTURE_1D_ARRAY:
        ZGL(uploads, glTextureSubImage2D)(t.name, lvl, x, layer, w, 1, f.format, f.type, src);
        break;
    case GL_TEXTURE_2D: ZGL(uploads, glTextureSubImage2D)(t.name, lvl, x, y, w, h, f.format, f.type, src); break;
    case GL_TEXTURE_2D_ARRAY:
        ZGL(uploads, glTextureSubImage3D)(t.name, lvl, x, y, layer, w, h, 1, f.format, f.type, src);
        break;
    case GL_TEXTURE_3D: ZGL(uploads, glTextureSubImage3D)(t.name, lvl, x, y, z, w, h, d, f.format, f.type, src); break;
    default: break;
    }
}

// Reads a whole subresource tightly packed, with no row or slice padding. Unlike uploadSubresource
// it does not check sub, so the caller must pass a valid index and a buffer large enough for the
// level.
void Device::readSubresource(TextureData &t, UINT sub, void *out) {
    const FormatInfo &f = *t.format;
    const UINT level = sub % t.mipLevels, layer = sub / t.mipLevels;
    const UINT w = t.levelWidth(level), h = t.levelHeight(level), d = t.levelDepth(level);
    const GLsizei size = static_cast<GLsizei>(size_t(rowPitch(f, w)) * blockRows(f, h) * d);
    // GL cannot read back multisampled texels directly, so the caller gets zeros rather than
    // uninitialised memory.
    if (t.samples > 1) {
        std::memset(out, 0, size);
        return;
    }
    GLint yOff = 0, zOff = 0;
    GLsizei height = h, depth = d;
    // Mirrors the upload: the layer becomes the y offset of a 1D array or the z offset of a 2D
    // array, and the extent in that direction drops to 1 so only that layer is read.
    if (t.target == GL_TEXTURE_1D_ARRAY) yOff = layer, height = 1;
    if (t.target == GL_TEXTURE_2D_ARRAY) zOff = layer, depth = 1;
    const GLint lvl = static_cast<GLint>(level);
    if (f.compressed())
        ZGL(copies, glGetCompressedTextureSubImage)(t.name, lvl, 0, yOff, zOff, w, height, depth, size, out);
    else ZGL(copies, glGetTextureSubImage)(t.name, lvl, 0, yOff, zOff, w, height, depth, f.format, f.type, size, out);
    // Undoes the upload's rotation directly in the caller's buffer: 0x1234567F becomes 0x7F123456
    // again.
    if (f.type == GL_UNSIGNED_INT_24_8) {
        auto *bytes = static_cast<uint8_t *>(out);
        for (GLsizei i = 0; i + 4 <= size; i += 4) {
            uint32_t v;
            std::memcpy(&v, bytes + i, 4);
            v = (v >> 8) | (v << 24);  // back to depth low, stencil high
            std::memcpy(bytes + i, &v, 4);
        }
    }
}

template <class Interface>
void TextureObject<Interface>::releaseGl() {
    if (data.name) {
        ZGL(objects, glDeleteTextures)(1, &data.name);
        // GL may give a deleted name to the next texture it creates, so the device must not go on
        // associating the old name with this one.
        this->device->forgetTexture(data.name);
    }
    // A zero name makes a second call harmless, and it is what view creation tests to refuse a
    // texture whose GL object is gone.
    data.name = 0;
}

namespace {

// The fields the three texture descriptions share.
template <class Desc>
void takeCommonDesc(TextureData &t, const Desc &desc) {
    t.dxgiFormat = desc.Format, t.usage = desc.Usage, t.bindFlags = desc.BindFlags;
    t.cpuAccess = desc.CPUAccessFlags, t.miscFlags = desc.MiscFlags;
}

// Hands a new texture to the caller, or releases it when its creation failed or when the caller
// passed no out-pointer (a check only: S_FALSE).
template <class Texture, class Interface>
HRESULT handOutTexture(Texture *tex, HRESULT hr, Interface **out) {
    // A failure code takes precedence over S_FALSE. A check without an out-pointer still goes
    // through the full creation, so it also catches GL errors, and the texture is then dropped.
    if (FAILED(hr) || !out) {
        tex->Release();
        return FAILED(hr) ? hr : S_FALSE;
    }
    *out = tex;
    return S_OK;
}

}  // namespace

HRESULT Device::CreateTexture1D(const D3D10_TEXTURE1D_DESC *desc, const D3D10_SUBRESOURCE_DATA *initial,
                                ID3D10Texture1D **out) {
    countD3dCall();
    // Cleared before anything can fail, so the caller never keeps a stale pointer after a refusal.
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateTexture1D", "no description");
    auto *tex = new Texture1D(this);
    TextureData &t = tex->data;
    t.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE1D;
    // Height, depth and sample count have no counterpart in a 1D description and keep their
    // TextureData defaults.
    t.width = desc->Width, t.mipLevels = desc->MipLevels, t.arraySize = desc->ArraySize;
    takeCommonDesc(t, *desc);
    return handOutTexture(tex, createTexture("CreateTexture1D", t, initial), out);
}

HRESULT Device::CreateTexture2D(const D3D10_TEXTURE2D_DESC *desc, const D3D10_SUBRESOURCE_DATA *initial,
                                ID3D10Texture2D **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateTexture2D", "no description");
    auto *tex = new Texture2D(this);
    TextureData &t = tex->data;
    t.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE2D;
    t.width = desc->Width, t.height = desc->Height, t.mipLevels = desc->MipLevels;
    t.arraySize = desc->ArraySize, t.samples = desc->SampleDesc.Count;
    takeCommonDesc(t, *desc);
    // Quality is checked here because TextureData does not store it. A refusal skips
    // createTexture, and handOutTexture then releases an object for which no GL texture was
    // created.
    const HRESULT hr = desc->SampleDesc.Quality == 0 ? createTexture("CreateTexture2D", t, initial)
                                                     : refuse("CreateTexture2D", "SampleDesc.Quality is not 0");
    return handOutTexture(tex, hr, out);
}

HRESULT Device::CreateTexture3D(const D3D10_TEXTURE3D_DESC *desc, const D3D10_SUBRESOURCE_DATA *initial,
                                ID3D10Texture3D **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateTexture3D", "no description");
    auto *tex = new Texture3D(this);
    TextureData &t = tex->data;
    t.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE3D;
    // A 3D description has no ArraySize or SampleDesc, so those fields keep their defaults, which
    // textureRefusal still checks.
    t.width = desc->Width, t.height = desc->Height, t.depth = desc->Depth, t.mipLevels = desc->MipLevels;
    takeCommonDesc(t, *desc);
    return handOutTexture(tex, createTexture("CreateTexture3D", t, initial), out);
}

// Reports the resolved values: a texture created with MipLevels 0 and a width of 256 returns 9.
void Texture1D::GetDesc(D3D10_TEXTURE1D_DESC *d) {
    *d = {data.width, data.mipLevels, data.arraySize, data.dxgiFormat,
          data.usage, data.bindFlags, data.cpuAccess, data.miscFlags};
}

// The quality is written as a constant 0 because CreateTexture2D refuses any other value.
void Texture2D::GetDesc(D3D10_TEXTURE2D_DESC *d) {
    *d = {data.width,        data.height, data.mipLevels, data.arraySize, data.dxgiFormat,
          {data.samples, 0}, data.usage,  data.bindFlags, data.cpuAccess, data.miscFlags};
}

void Texture3D::GetDesc(D3D10_TEXTURE3D_DESC *d) {
    *d = {data.width, data.height,    data.depth,     data.mipLevels, data.dxgiFormat,
          data.usage, data.bindFlags, data.cpuAccess, data.miscFlags};
}

}  // namespace zd::d3d10::gl

namespace zd::d3d10::gl {
// releaseGl is a template member defined in this source file, so these instantiations provide it
// to the rest of the program. A new texture interface would need its own line here.
template class TextureObject<ID3D10Texture1D>;
template class TextureObject<ID3D10Texture2D>;
template class TextureObject<ID3D10Texture3D>;
}  // namespace zd::d3d10::gl
