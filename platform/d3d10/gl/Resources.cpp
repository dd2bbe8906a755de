// Buffers and textures: creation with validation, initial data, UpdateSubresource, Map/Unmap, and
// the copies (CopyResource bit for bit between formats of equal block size, resolves by blit).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Device.h"

namespace zd::d3d10::gl {
namespace {

UINT fullMipCount(UINT w, UINT h, UINT d) {
    UINT largest = std::max(w, std::max(h, d)), levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool isArrayTarget(GLenum target) {
    return target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

// Usage, CPU access and bind flags must agree as Direct3D requires: the rule they break, or null.
const char *usageRefusal(D3D10_USAGE usage, UINT cpu, UINT bind) {
    switch (usage) {
    case D3D10_USAGE_DEFAULT:
    case D3D10_USAGE_IMMUTABLE: return cpu == 0 ? nullptr : "DEFAULT and IMMUTABLE usage take no CPUAccessFlags";
    case D3D10_USAGE_DYNAMIC:
        return cpu == D3D10_CPU_ACCESS_WRITE ? nullptr
                                             : "DYNAMIC usage takes CPUAccessFlags D3D10_CPU_ACCESS_WRITE alone";
    case D3D10_USAGE_STAGING:
        if (bind != 0) return "STAGING usage takes no BindFlags";
        return cpu != 0 && (cpu & ~(D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE)) == 0
                   ? nullptr
                   : "STAGING usage takes CPUAccessFlags of READ, WRITE or both";
    default: return "Usage is not a D3D10_USAGE value";
    }
}

// The rule a buffer description breaks, or null.
const char *bufferRefusal(const D3D10_BUFFER_DESC &desc, const D3D10_SUBRESOURCE_DATA *initial) {
    if (desc.ByteWidth == 0) return "ByteWidth is 0";
    if (const char *rule = usageRefusal(desc.Usage, desc.CPUAccessFlags, desc.BindFlags)) return rule;
    if (desc.Usage == D3D10_USAGE_IMMUTABLE && (!initial || !initial->pSysMem))
        return "IMMUTABLE usage needs initial data";
    // A constant buffer binds as nothing else, holds whole vec4s and at most 4096 of them.
    if (!(desc.BindFlags & D3D10_BIND_CONSTANT_BUFFER)) return nullptr;
    if (desc.BindFlags != D3D10_BIND_CONSTANT_BUFFER) return "a constant buffer binds as nothing else";
    if (desc.ByteWidth % 16 != 0) return "a constant buffer's ByteWidth is not a multiple of 16";
    if (desc.ByteWidth > 4096 * 16) return "a constant buffer's ByteWidth is above 65536 (4096 vectors)";
    return nullptr;
}

// A dynamic buffer keeps at most this many renames; a discard that finds every one still in use
// by the GPU waits for the oldest.
constexpr size_t kMaxRenames = 8;

// One more rename for a dynamic buffer, at `at` in its list: storage that stays mapped while it
// lives, coherent, so what the CPU writes is what the next command reads, without a flush.
bool addRename(Buffer &buffer, size_t at) {
    Buffer::Rename r;
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    ZGL(objects, glCreateBuffers)(1, &r.name);
    // Dynamic storage too: a copy from a constant buffer writes into it with glNamedBufferSubData.
    ZGL(objects, glNamedBufferStorage)(r.name, buffer.desc.ByteWidth, nullptr, access | GL_DYNAMIC_STORAGE_BIT);
    r.memory = static_cast<uint8_t *>(ZGL(objects, glMapNamedBufferRange)(r.name, 0, buffer.desc.ByteWidth, access));
    if (!r.memory) {
        ZGL(objects, glDeleteBuffers)(1, &r.name);
        return false;
    }
    r.glCallsAtStart = glStats().glCalls();
    buffer.renames.insert(buffer.renames.begin() + static_cast<std::ptrdiff_t>(at), r);
    return true;
}

}  // namespace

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

Buffer *bufferOf(ID3D10Resource *resource) {
    if (!resource) return nullptr;
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    return type == D3D10_RESOURCE_DIMENSION_BUFFER ? static_cast<Buffer *>(resource) : nullptr;
}

// ---- Buffers ----

HRESULT Device::CreateBuffer(const D3D10_BUFFER_DESC *desc, const D3D10_SUBRESOURCE_DATA *initial, ID3D10Buffer **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateBuffer", "no description");
    if (const char *rule = bufferRefusal(*desc, initial)) return refuse("CreateBuffer", "%s", rule);
    const bool constant = desc->BindFlags & D3D10_BIND_CONSTANT_BUFFER;
    if (!out) return S_FALSE;
    const void *bytes = initial ? initial->pSysMem : nullptr;
    auto *buffer = new Buffer(this, *desc);
    if (constant) {
        buffer->cpu.assign(desc->ByteWidth, 0);
        if (bytes) std::memcpy(buffer->cpu.data(), bytes, desc->ByteWidth);
    } else if (desc->Usage == D3D10_USAGE_DYNAMIC) {
        buffer->renames.reserve(kMaxRenames);
        if (!addRename(*buffer, 0)) {
            buffer->Release();
            return E_OUTOFMEMORY;
        }
        buffer->name = buffer->renames[0].name;
        if (bytes) std::memcpy(buffer->renames[0].memory, bytes, desc->ByteWidth);
    } else {
        ZGL(objects, glCreateBuffers)(1, &buffer->name);
        ZGL(objects, glNamedBufferData)(buffer->name, desc->ByteWidth, bytes, decodeBufferUsage(desc->Usage));
    }
    *out = buffer;
    return S_OK;
}

void Buffer::releaseGl() {
    if (renames.empty() && name) ZGL(objects, glDeleteBuffers)(1, &name);
    for (Rename &r : renames) {
        if (r.fence) ZGL(objects, glDeleteSync)(r.fence);
        ZGL(objects, glDeleteBuffers)(1, &r.name);  // unmaps it too
    }
    renames.clear();
    name = 0;
}

// The discarding map's rename. The rename being left gets a fence behind every command issued so
// far, the last that can read it; the next one (the oldest) is taken once its own fence has
// passed. While it has not, a new rename is made instead, up to kMaxRenames, then the oldest is
// waited for. A rename with no GL call made since it became current is read by nothing pending
// (maps of it make none), so a discard keeps it.
void Buffer::discard() {
    Rename &left = renames[current];
    if (left.glCallsAtStart == glStats().glCalls()) return;
    left.fence = ZGL(queries, glFenceSync)(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    size_t next = (current + 1) % renames.size();
    if (GLsync fence = renames[next].fence) {
        const bool passed = ZGL(queries, glClientWaitSync)(fence, 0, 0) != GL_TIMEOUT_EXPIRED;
        if (!passed && renames.size() < kMaxRenames && addRename(*this, current + 1)) {
            next = current + 1;
        } else {
            if (!passed) ZGL(queries, glClientWaitSync)(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            ZGL(objects, glDeleteSync)(fence);
            renames[next].fence = nullptr;
        }
    }
    current = next;
    renames[current].glCallsAtStart = glStats().glCalls();
    name = renames[current].name;
    id = nextObjectId();
}

HRESULT Buffer::Map(D3D10_MAP type, UINT, void **data) {
    if (!data) return E_INVALIDARG;
    *data = nullptr;
    if (!device || mapped) return E_FAIL;
    bool ok = false;
    if (desc.Usage == D3D10_USAGE_DYNAMIC) ok = type == D3D10_MAP_WRITE_DISCARD || type == D3D10_MAP_WRITE_NO_OVERWRITE;
    else if (desc.Usage == D3D10_USAGE_STAGING)
        ok = (type == D3D10_MAP_READ && (desc.CPUAccessFlags & D3D10_CPU_ACCESS_READ)) ||
             (type == D3D10_MAP_WRITE && (desc.CPUAccessFlags & D3D10_CPU_ACCESS_WRITE)) ||
             (type == D3D10_MAP_READ_WRITE && desc.CPUAccessFlags == (D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE));
    if (!ok) return E_INVALIDARG;
    if (!name) {
        *data = cpu.data();
    } else if (!renames.empty()) {
        if (type == D3D10_MAP_WRITE_DISCARD) discard();
        *data = renames[current].memory;
    } else {
        *data = ZGL(uploads, glMapNamedBufferRange)(name, 0, desc.ByteWidth, decodeMapAccess(type));
        if (!*data) return E_OUTOFMEMORY;
    }
    mapped = true;
    mapType = type;
    return S_OK;
}

void Buffer::Unmap() {
    if (!mapped) return;
    mapped = false;
    if (!device) return;
    if (!name) touch();
    else if (renames.empty()) ZGL(uploads, glUnmapNamedBuffer)(name);  // a dynamic buffer's stays mapped
}

// ---- Textures ----

void Device::initTextureParameters(GLuint name, const FormatInfo &format, UINT levels) {
    // Direct3D's default sampler for unbound sampler slots; integer formats must not filter or
    // GL calls them incomplete and Load would read zeros.
    bool integer = format.kind == FormatKind::Uint || format.kind == FormatKind::Sint;
    ZGL(objects, glTextureParameteri)(name, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
    ZGL(objects, glTextureParameteri)(name, GL_TEXTURE_MIN_FILTER, integer ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    ZGL(objects, glTextureParameteri)(name, GL_TEXTURE_MAG_FILTER, integer ? GL_NEAREST : GL_LINEAR);
}

const char *Device::textureRefusal(TextureData &t, const D3D10_SUBRESOURCE_DATA *initial) {
    const bool depthBind = t.bindFlags & D3D10_BIND_DEPTH_STENCIL;
    t.format = resourceFormat(t.dxgiFormat, depthBind);
    if (!t.format) return "Format has no form on this device";
    if (const char *rule = usageRefusal(t.usage, t.cpuAccess, t.bindFlags)) return rule;
    if (t.usage == D3D10_USAGE_IMMUTABLE && (!initial || !initial->pSysMem))
        return "IMMUTABLE usage needs initial data";
    if (t.usage == D3D10_USAGE_DYNAMIC && t.mipLevels != 1 && t.mipLevels != 0)
        return "a DYNAMIC texture has one mip level";
    if (depthBind && !t.format->isDepth()) return "D3D10_BIND_DEPTH_STENCIL needs a depth format";
    // Direct3D 10 samples depth only through a typeless resource (R24G8_TYPELESS, R16_TYPELESS,
    // R32_TYPELESS) read with a typed view; a typed depth format cannot be a shader resource.
    const bool typedDepth = t.dxgiFormat == DXGI_FORMAT_D16_UNORM || t.dxgiFormat == DXGI_FORMAT_D24_UNORM_S8_UINT ||
                            t.dxgiFormat == DXGI_FORMAT_D32_FLOAT || t.dxgiFormat == DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    if ((t.bindFlags & D3D10_BIND_SHADER_RESOURCE) && typedDepth)
        return "a depth format with D3D10_BIND_SHADER_RESOURCE must be typeless";
    if ((t.bindFlags & D3D10_BIND_RENDER_TARGET) && (t.format->isDepth() || t.format->compressed()))
        return "a depth or block-compressed format cannot be a render target";
    if (t.bindFlags & (D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER | D3D10_BIND_CONSTANT_BUFFER))
        return "a texture cannot bind as a vertex, index or constant buffer";
    const UINT maxSize = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D ? 2048 : 8192;
    if (t.width == 0 || t.height == 0 || t.depth == 0 || t.width > maxSize || t.height > maxSize || t.depth > maxSize)
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D ? "a size is 0 or above 2048"
                                                                 : "a size is 0 or above 8192";
    if (t.arraySize == 0 || t.arraySize > 512) return "ArraySize is 0 or above 512";
    if (t.samples == 0 || t.samples > 32) return "SampleDesc.Count is 0 or above 32";
    if (t.samples > 1) {
        UINT levels = 0;
        CheckMultisampleQualityLevels(t.dxgiFormat, t.samples, &levels);
        --glStats().d3dCalls;  // an inner use, not a call of the system
        if (levels == 0) return "the format cannot be multisampled that many times";
        if ((t.mipLevels != 1 && t.mipLevels != 0) || initial)
            return "a multisampled texture has one level and no initial data";
        t.mipLevels = 1;
    }
    if ((t.miscFlags & D3D10_RESOURCE_MISC_GENERATE_MIPS) &&
        (t.bindFlags & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE)) !=
            (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE))
        return "D3D10_RESOURCE_MISC_GENERATE_MIPS needs D3D10_BIND_RENDER_TARGET and D3D10_BIND_SHADER_RESOURCE";
    const bool cube = t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE;
    if (cube && (t.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D || t.arraySize % 6 != 0 || t.width != t.height))
        return "D3D10_RESOURCE_MISC_TEXTURECUBE needs square 2D slices, six per cube";
    const UINT fullLevels = fullMipCount(t.width, t.height, t.depth);
    if (t.mipLevels == 0) t.mipLevels = fullLevels;
    if (t.mipLevels > fullLevels) return "MipLevels is more than the texture's size has";
    return nullptr;
}

HRESULT Device::createTexture(const char *call, TextureData &t, const D3D10_SUBRESOURCE_DATA *initial) {
    if (const char *rule = textureRefusal(t, initial)) return refuse(call, "%s", rule);
    const bool cube = t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE;
    const GLenum internal = t.format->internalFormat;
    const GLsizei levels = static_cast<GLsizei>(t.mipLevels);
    drainGlErrors();
    switch (t.dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        t.target = t.arraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
        ZGL(objects, glCreateTextures)(t.target, 1, &t.name);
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
        ZGL(objects, glTextureStorage3D)(t.name, levels, internal, t.width, t.height, t.depth);
        break;
    default: return refuse(call, "the resource has no texture dimension");
    }
    if (const GLenum error = ZGL(queries, glGetError)(); error != GL_NO_ERROR) {
        ZGL(objects, glDeleteTextures)(1, &t.name);
        t.name = 0;
        return refuseWith(E_OUTOFMEMORY, call, "GL could not make the texture (error 0x%04x)", unsigned(error));
    }
    if (t.samples == 1) initTextureParameters(t.name, *t.format, t.mipLevels);
    if (initial) {
        for (UINT sub = 0; sub < t.subresourceCount(); ++sub) {
            if (!initial[sub].pSysMem) return refuse(call, "the initial data of subresource %u has no pSysMem", sub);
            uploadSubresource(t, sub, nullptr, initial[sub].pSysMem, initial[sub].SysMemPitch,
                              initial[sub].SysMemSlicePitch);
        }
    }
    return S_OK;
}

void Device::uploadSubresource(TextureData &t, UINT sub, const D3D10_BOX *box, const void *data, UINT pitch,
                               UINT depthPitch) {
    if (t.samples > 1 || sub >= t.subresourceCount()) return;
    const FormatInfo &f = *t.format;
    const UINT level = sub % t.mipLevels, layer = sub / t.mipLevels;
    UINT x = 0, y = 0, z = 0, w = t.levelWidth(level), h = t.levelHeight(level), d = t.levelDepth(level);
    if (box) {
        if (box->right <= box->left || box->bottom <= box->top || box->back <= box->front || box->right > w ||
            box->bottom > h || box->back > d)
            return;
        x = box->left, y = box->top, z = box->front;
        w = box->right - box->left, h = box->bottom - box->top, d = box->back - box->front;
    }
    const UINT tightRow = rowPitch(f, w), rows = blockRows(f, h);
    if (pitch == 0) pitch = tightRow;
    if (depthPitch == 0) depthPitch = pitch * rows;
    if (pitch < tightRow || depthPitch < pitch * (rows - 1) + tightRow) return;
    const auto *src = static_cast<const uint8_t *>(data);
    const size_t size = size_t(tightRow) * rows * d;
    if (pitch != tightRow || (d > 1 && depthPitch != tightRow * rows)) {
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
            if (scratch.size() < size) scratch.resize(size);
            std::memcpy(scratch.data(), src, size);
            src = scratch.data();
        }
        for (size_t i = 0; i + 4 <= size; i += 4) {
            uint32_t v;
            std::memcpy(&v, scratch.data() + i, 4);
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

void Device::readSubresource(TextureData &t, UINT sub, void *out) {
    const FormatInfo &f = *t.format;
    const UINT level = sub % t.mipLevels, layer = sub / t.mipLevels;
    const UINT w = t.levelWidth(level), h = t.levelHeight(level), d = t.levelDepth(level);
    const GLsizei size = static_cast<GLsizei>(size_t(rowPitch(f, w)) * blockRows(f, h) * d);
    if (t.samples > 1) {
        std::memset(out, 0, size);
        return;
    }
    GLint yOff = 0, zOff = 0;
    GLsizei height = h, depth = d;
    if (t.target == GL_TEXTURE_1D_ARRAY) yOff = layer, height = 1;
    if (t.target == GL_TEXTURE_2D_ARRAY) zOff = layer, depth = 1;
    const GLint lvl = static_cast<GLint>(level);
    if (f.compressed())
        ZGL(copies, glGetCompressedTextureSubImage)(t.name, lvl, 0, yOff, zOff, w, height, depth, size, out);
    else ZGL(copies, glGetTextureSubImage)(t.name, lvl, 0, yOff, zOff, w, height, depth, f.format, f.type, size, out);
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
        this->device->forgetTexture(data.name);
    }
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
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateTexture1D", "no description");
    auto *tex = new Texture1D(this);
    TextureData &t = tex->data;
    t.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE1D;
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
    t.width = desc->Width, t.height = desc->Height, t.depth = desc->Depth, t.mipLevels = desc->MipLevels;
    takeCommonDesc(t, *desc);
    return handOutTexture(tex, createTexture("CreateTexture3D", t, initial), out);
}

void Texture1D::GetDesc(D3D10_TEXTURE1D_DESC *d) {
    *d = {data.width, data.mipLevels, data.arraySize, data.dxgiFormat,
          data.usage, data.bindFlags, data.cpuAccess, data.miscFlags};
}

void Texture2D::GetDesc(D3D10_TEXTURE2D_DESC *d) {
    *d = {data.width,        data.height, data.mipLevels, data.arraySize, data.dxgiFormat,
          {data.samples, 0}, data.usage,  data.bindFlags, data.cpuAccess, data.miscFlags};
}

void Texture3D::GetDesc(D3D10_TEXTURE3D_DESC *d) {
    *d = {data.width, data.height,    data.depth,     data.mipLevels, data.dxgiFormat,
          data.usage, data.bindFlags, data.cpuAccess, data.miscFlags};
}

// ---- Mapping textures ----

namespace {

// Opens a map of one subresource into the texture's shadow copy; reads it back when the map type
// reads. Returns the shadow's row and depth pitch.
HRESULT mapTexture(Device *device, TextureData &t, UINT sub, D3D10_MAP type, UINT &pitch, UINT &depthPitch,
                   void **data) {
    *data = nullptr;
    if (!device || !t.name) return E_FAIL;
    if (sub >= t.subresourceCount() || t.mappedSubresource >= 0) return E_INVALIDARG;
    bool ok = false;
    if (t.usage == D3D10_USAGE_DYNAMIC) ok = type == D3D10_MAP_WRITE_DISCARD;
    else if (t.usage == D3D10_USAGE_STAGING)
        ok = (type == D3D10_MAP_READ && (t.cpuAccess & D3D10_CPU_ACCESS_READ)) ||
             (type == D3D10_MAP_WRITE && (t.cpuAccess & D3D10_CPU_ACCESS_WRITE)) ||
             (type == D3D10_MAP_READ_WRITE && t.cpuAccess == (D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE));
    if (!ok) return E_INVALIDARG;
    const UINT level = sub % t.mipLevels;
    pitch = rowPitch(*t.format, t.levelWidth(level));
    depthPitch = pitch * blockRows(*t.format, t.levelHeight(level));
    t.shadow.resize(size_t(depthPitch) * t.levelDepth(level));
    if (type == D3D10_MAP_READ || type == D3D10_MAP_READ_WRITE) device->readSubresource(t, sub, t.shadow.data());
    t.mappedSubresource = static_cast<int>(sub);
    t.mapType = type;
    *data = t.shadow.data();
    return S_OK;
}

void unmapTexture(Device *device, TextureData &t, UINT sub) {
    if (t.mappedSubresource != static_cast<int>(sub)) return;
    t.mappedSubresource = -1;
    if (device && t.mapType != D3D10_MAP_READ) device->uploadSubresource(t, sub, nullptr, t.shadow.data(), 0, 0);
}

}  // namespace

HRESULT Texture1D::Map(UINT sub, D3D10_MAP type, UINT, void **out) {
    if (!out) return E_INVALIDARG;
    UINT pitch = 0, depthPitch = 0;
    return mapTexture(device, data, sub, type, pitch, depthPitch, out);
}
void Texture1D::Unmap(UINT sub) { unmapTexture(device, data, sub); }

HRESULT Texture2D::Map(UINT sub, D3D10_MAP type, UINT, D3D10_MAPPED_TEXTURE2D *out) {
    if (!out) return E_INVALIDARG;
    UINT depthPitch = 0;
    *out = {};
    return mapTexture(device, data, sub, type, out->RowPitch, depthPitch, &out->pData);
}
void Texture2D::Unmap(UINT sub) { unmapTexture(device, data, sub); }

HRESULT Texture3D::Map(UINT sub, D3D10_MAP type, UINT, D3D10_MAPPED_TEXTURE3D *out) {
    if (!out) return E_INVALIDARG;
    *out = {};
    return mapTexture(device, data, sub, type, out->RowPitch, out->DepthPitch, &out->pData);
}
void Texture3D::Unmap(UINT sub) { unmapTexture(device, data, sub); }

// ---- Updates and copies ----

void Device::UpdateSubresource(ID3D10Resource *dst, UINT sub, const D3D10_BOX *box, const void *data, UINT pitch,
                               UINT depthPitch) {
    countD3dCall();
    if (!data || predicatedAway()) return;
    if (Buffer *b = bufferOf(dst)) {
        if (sub != 0 || b->desc.Usage != D3D10_USAGE_DEFAULT) return;
        UINT begin = 0, end = b->desc.ByteWidth;
        if (box) {
            if (b->name == 0 || box->left >= box->right || box->right > end) return;  // constant buffers: whole only
            begin = box->left, end = box->right;
        }
        if (b->name) {
            ZGL(uploads, glNamedBufferSubData)(b->name, begin, end - begin, data);
        } else if (std::memcmp(b->cpu.data(), data, end) != 0) {
            std::memcpy(b->cpu.data(), data, end);
            b->touch();
        }
        return;
    }
    TextureData *t = textureData(dst);
    if (!t || !t->name || t->usage != D3D10_USAGE_DEFAULT) return;
    uploadSubresource(*t, sub, box, data, pitch, depthPitch);
}

namespace {

// Equal block grids and bytes per block: the condition for copying bits unchanged.
bool sameBlocks(const TextureData &a, UINT levelA, const TextureData &b, UINT levelB) {
    const FormatInfo &fa = *a.format, &fb = *b.format;
    return fa.blockBytes == fb.blockBytes &&
           (a.levelWidth(levelA) + fa.blockDim - 1) / fa.blockDim ==
               (b.levelWidth(levelB) + fb.blockDim - 1) / fb.blockDim &&
           (a.levelHeight(levelA) + fa.blockDim - 1) / fa.blockDim ==
               (b.levelHeight(levelB) + fb.blockDim - 1) / fb.blockDim &&
           a.levelDepth(levelA) == b.levelDepth(levelB);
}

void copyLevel(const TextureData &src, UINT srcSub, const TextureData &dst, UINT dstSub, UINT x, UINT y, UINT z,
               UINT sx, UINT sy, UINT sz, UINT w, UINT h, UINT d) {
    const GLint srcLevel = static_cast<GLint>(srcSub % src.mipLevels),
                dstLevel = static_cast<GLint>(dstSub % dst.mipLevels);
    const GLint srcLayer = static_cast<GLint>(srcSub / src.mipLevels),
                dstLayer = static_cast<GLint>(dstSub / dst.mipLevels);
    GLint srcY = sy, srcZ = sz, dstY = y, dstZ = z;
    if (src.target == GL_TEXTURE_1D_ARRAY) srcY = srcLayer;
    else if (isArrayTarget(src.target)) srcZ = srcLayer;
    if (dst.target == GL_TEXTURE_1D_ARRAY) dstY = dstLayer;
    else if (isArrayTarget(dst.target)) dstZ = dstLayer;
    ZGL(copies, glCopyImageSubData)
    (src.name, src.target, srcLevel, sx, srcY, srcZ, dst.name, dst.target, dstLevel, x, dstY, dstZ, w, h, d);
}

}  // namespace

void Device::CopyResource(ID3D10Resource *dst, ID3D10Resource *src) {
    countD3dCall();
    if (!dst || !src || dst == src || predicatedAway()) return;
    Buffer *bd = bufferOf(dst), *bs = bufferOf(src);
    if (bd || bs) {
        if (!bd || !bs || bd->desc.ByteWidth != bs->desc.ByteWidth || bd->desc.Usage == D3D10_USAGE_IMMUTABLE) return;
        const GLsizeiptr size = bd->desc.ByteWidth;
        if (bd->name && bs->name) ZGL(copies, glCopyNamedBufferSubData)(bs->name, bd->name, 0, 0, size);
        else if (bd->name) ZGL(uploads, glNamedBufferSubData)(bd->name, 0, size, bs->cpu.data());
        else if (bs->name) ZGL(copies, glGetNamedBufferSubData)(bs->name, 0, size, bd->cpu.data()), bd->touch();
        else std::memcpy(bd->cpu.data(), bs->cpu.data(), size), bd->touch();
        return;
    }
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || td->dimension != ts->dimension || td->usage == D3D10_USAGE_IMMUTABLE ||
        td->mipLevels != ts->mipLevels || td->arraySize != ts->arraySize || td->samples != ts->samples)
        return;
    for (UINT level = 0; level < ts->mipLevels; ++level)
        if (!sameBlocks(*ts, level, *td, level)) return;
    // One copy per level covers every slice of an array.
    for (UINT level = 0; level < ts->mipLevels; ++level) {
        UINT layers = isArrayTarget(ts->target) ? ts->arraySize : 1;
        UINT w = ts->levelWidth(level), h = ts->levelHeight(level), d = ts->levelDepth(level);
        if (ts->target == GL_TEXTURE_1D_ARRAY) h = layers;
        else if (isArrayTarget(ts->target)) d = layers;
        ZGL(copies, glCopyImageSubData)
        (ts->name, ts->target, level, 0, 0, 0, td->name, td->target, level, 0, 0, 0, w, h, d);
    }
}

void Device::CopySubresourceRegion(ID3D10Resource *dst, UINT dstSub, UINT x, UINT y, UINT z, ID3D10Resource *src,
                                   UINT srcSub, const D3D10_BOX *box) {
    countD3dCall();
    if (!dst || !src || predicatedAway()) return;
    Buffer *bd = bufferOf(dst), *bs = bufferOf(src);
    if (bd || bs) {
        if (!bd || !bs || !bd->name || !bs->name || dstSub || srcSub) return;
        UINT begin = box ? box->left : 0, end = box ? box->right : bs->desc.ByteWidth;
        if (begin >= end || end > bs->desc.ByteWidth || x > bd->desc.ByteWidth || end - begin > bd->desc.ByteWidth - x)
            return;
        ZGL(copies, glCopyNamedBufferSubData)(bs->name, bd->name, begin, x, end - begin);
        return;
    }
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || srcSub >= ts->subresourceCount() || dstSub >= td->subresourceCount() ||
        ts->format->blockBytes != td->format->blockBytes || ts->samples != td->samples)
        return;
    const UINT sl = srcSub % ts->mipLevels, dl = dstSub % td->mipLevels;
    UINT sx = 0, sy = 0, sz = 0, w = ts->levelWidth(sl), h = ts->levelHeight(sl), d = ts->levelDepth(sl);
    if (box) {
        if (box->right <= box->left || box->bottom <= box->top || box->back <= box->front || box->right > w ||
            box->bottom > h || box->back > d)
            return;
        sx = box->left, sy = box->top, sz = box->front;
        w = box->right - box->left, h = box->bottom - box->top, d = box->back - box->front;
    }
    // The destination region, in destination texels, must lie inside the destination level.
    const UINT scaleW = td->format->blockDim, srcDim = ts->format->blockDim;
    const UINT dw = w / srcDim * scaleW, dh = h / srcDim * scaleW;
    if (x + std::max(dw, 1u) > td->levelWidth(dl) + scaleW - 1 ||
        y + std::max(dh, 1u) > td->levelHeight(dl) + scaleW - 1 || z + d > td->levelDepth(dl))
        return;
    copyLevel(*ts, srcSub, *td, dstSub, x, y, z, sx, sy, sz, w, h, d);
}

// The levels below the view's most detailed one are made from it, for the view's slices only; a
// texture without D3D10_RESOURCE_MISC_GENERATE_MIPS is left as it is.
void Device::GenerateMips(ID3D10ShaderResourceView *view) {
    countD3dCall();
    if (!view || predicatedAway()) return;
    auto *srv = static_cast<ShaderResourceView *>(view);
    const TextureData *t = textureData(srv->resource.get());
    if (!t || !(t->miscFlags & D3D10_RESOURCE_MISC_GENERATE_MIPS)) {
        std::fprintf(stderr,
                     "d3d10: GenerateMips: the view's resource was not made with "
                     "D3D10_RESOURCE_MISC_GENERATE_MIPS\n");
        return;
    }
    if (srv->texture.name) ZGL(copies, glGenerateTextureMipmap)(srv->texture.name);
}

void Device::ResolveSubresource(ID3D10Resource *dst, UINT dstSub, ID3D10Resource *src, UINT srcSub, DXGI_FORMAT) {
    countD3dCall();
    if (predicatedAway()) return;
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || ts->samples <= 1 || td->samples != 1 ||
        td->dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D || srcSub >= ts->subresourceCount() ||
        dstSub >= td->subresourceCount() || ts->format->isDepth() || td->format->isDepth())
        return;
    const UINT level = dstSub % td->mipLevels;
    const UINT w = ts->width, h = ts->height;
    if (td->levelWidth(level) != w || td->levelHeight(level) != h) return;
    Attachment from{ts->name, false, 0,          isArrayTarget(ts->target) ? static_cast<GLint>(srcSub) : -1,
                    w,        h,     ts->format, ts};
    Attachment to{td->name,
                  false,
                  static_cast<GLint>(level),
                  isArrayTarget(td->target) ? static_cast<GLint>(dstSub / td->mipLevels) : -1,
                  w,
                  h,
                  td->format,
                  td};
    GLuint read = scratchFramebuffer(0, from, false), draw = scratchFramebuffer(1, to, false);
    setScissorTest(false);  // blits are scissored; a resolve is not
    ZGL(copies, glBlitNamedFramebuffer)(read, draw, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace zd::d3d10::gl

namespace zd::d3d10::gl {
template class TextureObject<ID3D10Texture1D>;
template class TextureObject<ID3D10Texture2D>;
template class TextureObject<ID3D10Texture3D>;
}  // namespace zd::d3d10::gl
