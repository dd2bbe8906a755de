// Shader resource, render target and depth-stencil views. A view that reads the resource as it is
// uses the resource's GL texture; one with another format, dimension or range gets a GL texture
// view (glTextureView) of its own; a buffer's shader resource view is a GL buffer texture.
// GetDesc returns the description with UNKNOWN and "all remaining" (-1) resolved.
#include <algorithm>

#include "Device.h"
#include "Resources.h"

namespace zd::d3d10::gl {
namespace {

constexpr UINT kAll = UINT(-1);

// The part of a resource a view covers, in GL terms.
struct Range {
    GLenum target = 0;
    UINT firstLevel = 0, levels = 1, firstLayer = 0, layers = 1;
};

// Makes the GL texture for a view: the resource's own when it matches, else a texture view.
ViewTexture makeViewTexture(Device *device, const TextureData &t, const FormatInfo &format, const Range &r,
                            bool forceView) {
    const UINT resourceLayers = isArrayTarget(t.target) ? t.arraySize : 1;
    if (!forceView && r.target == t.target && format.internalFormat == t.format->internalFormat && r.firstLevel == 0 &&
        r.levels == t.mipLevels && r.firstLayer == 0 && r.layers == resourceLayers)
        return {t.name, t.target, false};
    ViewTexture v{0, r.target, true};
    drainGlErrors();
    ZGL(objects, glGenTextures)(1, &v.name);
    ZGL(objects, glTextureView)
    (v.name, r.target, t.name, format.internalFormat, r.firstLevel, r.levels, r.firstLayer, r.layers);
    if (ZGL(queries, glGetError)() != GL_NO_ERROR) {
        ZGL(objects, glDeleteTextures)(1, &v.name);
        return {};
    }
    if (t.samples == 1) device->initTextureParameters(v.name, format, r.levels);
    return v;
}

void dropViewTexture(Device *device, ViewTexture &v) {
    if (v.owned && v.name) {
        ZGL(objects, glDeleteTextures)(1, &v.name);
        device->forgetTexture(v.name);
    }
    v = {};
}

// The view's format over the resource's: UNKNOWN means the resource's own (a typeless resource has
// none to offer); a typed resource is viewed in its format, a typeless one in a typed member of its
// family. Resolves `format` and returns the rule broken, or null.
const char *formatRule(DXGI_FORMAT &format, const TextureData &t) {
    if (format == DXGI_FORMAT_UNKNOWN) {
        if (isTypeless(t.dxgiFormat)) return "Format UNKNOWN over a typeless resource";
        format = t.dxgiFormat;
        return nullptr;
    }
    if (isTypeless(format)) return "a view's Format cannot be typeless";
    if (isTypeless(t.dxgiFormat) ? formatFamily(format) != t.dxgiFormat : format != t.dxgiFormat)
        return "Format is not the resource's format nor a member of its typeless family";
    return nullptr;
}

// MostDetailedMip and MipLevels: -1 for every level from the first; 0 is no level at all.
bool levelRange(const TextureData &t, UINT first, UINT &count, Range &r) {
    if (first >= t.mipLevels || count == 0) return false;
    if (count == kAll) count = t.mipLevels - first;
    r.firstLevel = first;
    r.levels = count;
    return count <= t.mipLevels - first;
}

// FirstArraySlice and ArraySize, ArraySize -1 for every slice from the first.
bool layerRange(const TextureData &t, UINT first, UINT &count, Range &r) {
    if (first >= t.arraySize || count == 0) return false;
    if (count == kAll) count = t.arraySize - first;
    r.firstLayer = first;
    r.layers = count;
    return count <= t.arraySize - first;
}

// The shader resource view's target and range, checked against the resource; the description's
// counts are resolved in place.
const char *srvRange(const TextureData &t, D3D10_SHADER_RESOURCE_VIEW_DESC1 &d, Range &r) {
    const bool ms = t.samples > 1;
    const char *fit = "ViewDimension, or its levels or slices, do not fit the resource";
    bool ok = false;
    switch (d.ViewDimension) {
    case D3D10_SRV_DIMENSION_TEXTURE1D:
        r.target = GL_TEXTURE_1D;
        ok = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D &&
             levelRange(t, d.Texture1D.MostDetailedMip, d.Texture1D.MipLevels, r);
        break;
    case D3D10_SRV_DIMENSION_TEXTURE1DARRAY:
        r.target = GL_TEXTURE_1D_ARRAY;
        ok = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D &&
             levelRange(t, d.Texture1DArray.MostDetailedMip, d.Texture1DArray.MipLevels, r) &&
             layerRange(t, d.Texture1DArray.FirstArraySlice, d.Texture1DArray.ArraySize, r);
        break;
    case D3D10_SRV_DIMENSION_TEXTURE2D:
        r.target = GL_TEXTURE_2D;
        ok = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
             levelRange(t, d.Texture2D.MostDetailedMip, d.Texture2D.MipLevels, r);
        break;
    case D3D10_SRV_DIMENSION_TEXTURE2DARRAY:
        r.target = GL_TEXTURE_2D_ARRAY;
        ok = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
             levelRange(t, d.Texture2DArray.MostDetailedMip, d.Texture2DArray.MipLevels, r) &&
             layerRange(t, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize, r);
        break;
    case D3D10_SRV_DIMENSION_TEXTURE2DMS:
    case D3D10_SRV_DIMENSION_TEXTURE2DMSARRAY: {
        if (t.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return fit;
        // A one-sample texture is stored as an ordinary GL texture, which no GL multisample
        // sampler can read.
        if (!ms) return "a multisampled view of a one-sample texture cannot be read on this device (GL has none)";
        r.target = d.ViewDimension == D3D10_SRV_DIMENSION_TEXTURE2DMS ? GL_TEXTURE_2D_MULTISAMPLE
                                                                      : GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        UINT one = 1;
        ok = d.ViewDimension == D3D10_SRV_DIMENSION_TEXTURE2DMS
                 ? layerRange(t, 0, one, r)
                 : layerRange(t, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize, r);
        break;
    }
    case D3D10_SRV_DIMENSION_TEXTURE3D:
        r.target = GL_TEXTURE_3D;
        ok = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D &&
             levelRange(t, d.Texture3D.MostDetailedMip, d.Texture3D.MipLevels, r);
        break;
    case D3D10_SRV_DIMENSION_TEXTURECUBE: {
        r.target = GL_TEXTURE_CUBE_MAP;
        UINT six = 6;
        ok = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
             (t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) &&
             levelRange(t, d.TextureCube.MostDetailedMip, d.TextureCube.MipLevels, r) && layerRange(t, 0, six, r);
        break;
    }
    case D3D10_1_SRV_DIMENSION_TEXTURECUBEARRAY: {
        r.target = GL_TEXTURE_CUBE_MAP_ARRAY;
        UINT faces = d.TextureCubeArray.NumCubes == kAll
                         ? (t.arraySize - std::min(t.arraySize, d.TextureCubeArray.First2DArrayFace)) / 6 * 6
                         : d.TextureCubeArray.NumCubes * 6;
        ok = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
             (t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) &&
             levelRange(t, d.TextureCubeArray.MostDetailedMip, d.TextureCubeArray.MipLevels, r) &&
             d.TextureCubeArray.NumCubes > 0 && faces > 0 &&
             layerRange(t, d.TextureCubeArray.First2DArrayFace, faces, r);
        if (ok) d.TextureCubeArray.NumCubes = faces / 6;
        break;
    }
    default: return fit;
    }
    return ok ? nullptr : fit;
}

D3D10_SHADER_RESOURCE_VIEW_DESC1 defaultSrv(const TextureData &t) {
    D3D10_SHADER_RESOURCE_VIEW_DESC1 d{};
    d.Format = t.dxgiFormat;
    switch (t.dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        d.ViewDimension = t.arraySize > 1 ? D3D10_SRV_DIMENSION_TEXTURE1DARRAY : D3D10_SRV_DIMENSION_TEXTURE1D;
        d.Texture1DArray = {0, t.mipLevels, 0, t.arraySize};
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D:
        d.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE3D;
        d.Texture3D = {0, t.mipLevels};
        break;
    default:
        if (t.samples > 1) {
            d.ViewDimension = t.arraySize > 1 ? D3D10_SRV_DIMENSION_TEXTURE2DMSARRAY : D3D10_SRV_DIMENSION_TEXTURE2DMS;
            if (t.arraySize > 1) d.Texture2DMSArray = {0, t.arraySize};
        } else if ((t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) && t.arraySize == 6) {
            d.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
            d.TextureCube = {0, t.mipLevels};
        } else {
            d.ViewDimension = t.arraySize > 1 ? D3D10_SRV_DIMENSION_TEXTURE2DARRAY : D3D10_SRV_DIMENSION_TEXTURE2D;
            d.Texture2DArray = {0, t.mipLevels, 0, t.arraySize};
        }
    }
    return d;
}

// What a render-target or depth-stencil view names, whatever its kind: the dimension it reads the
// texture as, one level, and a run of slices (array slices, or depth slices of a 3D texture).
enum class AttachKind { Tex1D, Tex1DArray, Tex2D, Tex2DArray, Tex2DMS, Tex2DMSArray, Tex3D, Buffer, Unknown };
struct AttachRequest {
    AttachKind kind = AttachKind::Unknown;
    UINT level = 0, first = 0, count = 1;
    UINT *resolvedCount = nullptr;  // where the description keeps the count, resolved from -1
};

AttachRequest request(D3D10_RENDER_TARGET_VIEW_DESC &d) {
    switch (d.ViewDimension) {
    case D3D10_RTV_DIMENSION_BUFFER: return {AttachKind::Buffer};
    case D3D10_RTV_DIMENSION_TEXTURE1D: return {AttachKind::Tex1D, d.Texture1D.MipSlice};
    case D3D10_RTV_DIMENSION_TEXTURE1DARRAY:
        return {AttachKind::Tex1DArray, d.Texture1DArray.MipSlice, d.Texture1DArray.FirstArraySlice,
                d.Texture1DArray.ArraySize, &d.Texture1DArray.ArraySize};
    case D3D10_RTV_DIMENSION_TEXTURE2D: return {AttachKind::Tex2D, d.Texture2D.MipSlice};
    case D3D10_RTV_DIMENSION_TEXTURE2DARRAY:
        return {AttachKind::Tex2DArray, d.Texture2DArray.MipSlice, d.Texture2DArray.FirstArraySlice,
                d.Texture2DArray.ArraySize, &d.Texture2DArray.ArraySize};
    case D3D10_RTV_DIMENSION_TEXTURE2DMS: return {AttachKind::Tex2DMS};
    case D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY:
        return {AttachKind::Tex2DMSArray, 0, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize,
                &d.Texture2DMSArray.ArraySize};
    case D3D10_RTV_DIMENSION_TEXTURE3D:
        return {AttachKind::Tex3D, d.Texture3D.MipSlice, d.Texture3D.FirstWSlice, d.Texture3D.WSize,
                &d.Texture3D.WSize};
    default: return {};
    }
}

AttachRequest request(D3D10_DEPTH_STENCIL_VIEW_DESC &d) {
    switch (d.ViewDimension) {
    case D3D10_DSV_DIMENSION_TEXTURE1D: return {AttachKind::Tex1D, d.Texture1D.MipSlice};
    case D3D10_DSV_DIMENSION_TEXTURE1DARRAY:
        return {AttachKind::Tex1DArray, d.Texture1DArray.MipSlice, d.Texture1DArray.FirstArraySlice,
                d.Texture1DArray.ArraySize, &d.Texture1DArray.ArraySize};
    case D3D10_DSV_DIMENSION_TEXTURE2D: return {AttachKind::Tex2D, d.Texture2D.MipSlice};
    case D3D10_DSV_DIMENSION_TEXTURE2DARRAY:
        return {AttachKind::Tex2DArray, d.Texture2DArray.MipSlice, d.Texture2DArray.FirstArraySlice,
                d.Texture2DArray.ArraySize, &d.Texture2DArray.ArraySize};
    case D3D10_DSV_DIMENSION_TEXTURE2DMS: return {AttachKind::Tex2DMS};
    case D3D10_DSV_DIMENSION_TEXTURE2DMSARRAY:
        return {AttachKind::Tex2DMSArray, 0, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize,
                &d.Texture2DMSArray.ArraySize};
    default: return {};
    }
}

// The description a view made without one has: the whole resource, in its own format.
template <class Desc>
Desc defaultAttachmentDesc(const TextureData &t, bool depth) {
    Desc d{};
    d.Format = t.dxgiFormat;
    const bool array = t.arraySize > 1;
    // The two enumerations number the same kinds differently; the RTV one has BUFFER first.
    auto dim = [&](AttachKind k) {
        int v = int(k) + 2;
        if (depth) --v;
        return static_cast<decltype(d.ViewDimension)>(v);
    };
    switch (t.dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        d.ViewDimension = dim(array ? AttachKind::Tex1DArray : AttachKind::Tex1D);
        d.Texture1DArray = {0, 0, t.arraySize};
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D:
        d.ViewDimension = dim(AttachKind::Tex3D);
        if constexpr (requires { d.Texture3D; }) d.Texture3D = {0, 0, t.depth};
        break;
    default:
        if (t.samples > 1) {
            d.ViewDimension = dim(array ? AttachKind::Tex2DMSArray : AttachKind::Tex2DMS);
            if (array) d.Texture2DMSArray = {0, t.arraySize};
        } else {
            d.ViewDimension = dim(array ? AttachKind::Tex2DArray : AttachKind::Tex2D);
            d.Texture2DArray = {0, 0, t.arraySize};
        }
    }
    return d;
}

// Colour and depth attachments take one level and one slice, every slice, or (arrays) a run of
// slices. The rule the request breaks, or null.
const char *attachmentFor(Device *device, const TextureData &t, const FormatInfo &format, AttachRequest &q,
                          ViewTexture &texture, Attachment &a) {
    const bool ms = t.samples > 1;
    switch (q.kind) {
    case AttachKind::Tex1D:
    case AttachKind::Tex1DArray:
        if (t.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE1D) return "a 1D view needs a 1D texture";
        break;
    case AttachKind::Tex2D:
    case AttachKind::Tex2DArray:
        if (t.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return "a 2D view needs a 2D texture";
        if (ms) return "ViewDimension does not match the texture's sample count";
        break;
    case AttachKind::Tex2DMS:
    case AttachKind::Tex2DMSArray:
        // A one-sample texture may be viewed as multisampled: its one sample is the texel.
        if (t.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return "a 2D view needs a 2D texture";
        break;
    case AttachKind::Tex3D:
        if (t.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE3D) return "a 3D view needs a 3D texture";
        break;
    case AttachKind::Buffer: return "a buffer cannot be a render target on this device (GL renders into none)";
    case AttachKind::Unknown: return "ViewDimension is not a view dimension";
    }
    if (q.level >= t.mipLevels) return "MipSlice lies outside the texture";
    const bool volume = q.kind == AttachKind::Tex3D;
    const UINT total = volume ? t.levelDepth(q.level) : t.arraySize;
    if (q.count == kAll && q.first < total) q.count = total - q.first;
    if (q.resolvedCount) *q.resolvedCount = q.count;
    if (q.count == 0 || q.first >= total || q.count > total - q.first) return "the slices lie outside the texture";
    const bool layers = volume || isArrayTarget(t.target);
    const bool sameFormat = format.internalFormat == t.format->internalFormat;
    const bool whole = q.first == 0 && q.count == total;
    if (volume && q.count > 1 && !whole)
        return "a run of depth slices short of the whole cannot be attached on this device (GL attaches one or all)";
    if ((sameFormat || volume) && (q.count == 1 || whole)) {
        if (sameFormat) {
            texture = {t.name, t.target, false};
        } else {
            // Another format over a 3D texture: a view of every slice, attached as before.
            Range r;
            r.target = GL_TEXTURE_3D, r.firstLevel = q.level, r.levels = 1, r.layers = 1;
            texture = makeViewTexture(device, t, format, r, true);
            if (!texture.name) return "GL made no texture view of that format";
        }
        a.level = sameFormat ? static_cast<GLint>(q.level) : 0;
        a.layer = layers && q.count == 1 ? static_cast<GLint>(q.first) : -1;
        a.layered = layers && q.count > 1;
    } else {
        // Another format, or a run of slices that is not the whole array: a view of just that.
        const bool array = isArrayTarget(t.target);
        Range r;
        r.firstLevel = q.level, r.levels = 1, r.firstLayer = q.first, r.layers = q.count;
        if (t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D) r.target = array ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
        else if (ms) r.target = array ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
        else r.target = array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
        texture = makeViewTexture(device, t, format, r, true);
        if (!texture.name) return "GL made no texture view of that format and range";
        a.level = 0;
        a.layer = array && q.count == 1 ? 0 : -1;
        a.layered = array && q.count > 1;
    }
    a.texture = texture.name;
    a.target = texture.target;
    a.layers = a.layered ? static_cast<GLsizei>(q.count) : 1;
    a.width = t.levelWidth(q.level);
    a.height = t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D ? 1 : t.levelHeight(q.level);
    a.format = &format;
    return nullptr;
}

// What render-target and depth-stencil views share: the description (given, or made from the
// texture), resolved; the level and slices it names; the attachment. `depth` says whether the
// view's format must be a depth format or must not be.
template <typename View, typename Desc, typename Interface>
HRESULT createAttachmentView(const char *call, Device *device, ID3D10Resource *resource, const Desc *desc,
                             UINT bindFlag, bool depth, Interface **out) {
    if (out) *out = nullptr;
    if (Buffer *b = bufferOf(resource)) {
        if (depth || !(b->desc.BindFlags & bindFlag)) return refuse(call, "the buffer cannot be bound so");
        return refuse(call, "a buffer cannot be a render target on this device (GL renders into none)");
    }
    TextureData *t = textureData(resource);
    if (!t) return refuse(call, "the resource is not a texture");
    if (!t->name) return refuse(call, "the texture's device is gone");
    if (!(t->bindFlags & bindFlag))
        return refuse(call, "the texture was not made with %s",
                      depth ? "D3D10_BIND_DEPTH_STENCIL" : "D3D10_BIND_RENDER_TARGET");
    Desc d = desc ? *desc : defaultAttachmentDesc<Desc>(*t, depth);
    if (const char *rule = formatRule(d.Format, *t)) return refuse(call, "%s", rule);
    const FormatInfo *format = viewFormat(d.Format, *t->format);
    if (!format) return refuse(call, "Format %d cannot view the texture's format", int(d.Format));
    if (format->isDepth() != depth)
        return refuse(call, depth ? "Format %d is no depth format" : "Format %d is a depth format", int(d.Format));
    AttachRequest q = request(d);
    ViewTexture texture;
    Attachment a;
    if (const char *rule = attachmentFor(device, *t, *format, q, texture, a)) return refuse(call, "%s", rule);
    if (!out) {
        dropViewTexture(device, texture);
        return S_FALSE;
    }
    a.resource = t;
    auto *view = new View(device);
    view->resource.hold(resource, childOf(resource));
    view->desc = d;
    view->texture = texture;
    view->attachment = a;
    *out = view;
    return S_OK;
}

// A buffer read as typed elements through a GL buffer texture. Its rule, or null.
const char *bufferSrv(Device *device, Buffer &b, D3D10_SHADER_RESOURCE_VIEW_DESC1 &d, ShaderResourceView &view) {
    if (!(b.desc.BindFlags & D3D10_BIND_SHADER_RESOURCE))
        return "the buffer was not made with D3D10_BIND_SHADER_RESOURCE";
    if (d.ViewDimension != D3D10_SRV_DIMENSION_BUFFER) return "a buffer's view has ViewDimension BUFFER";
    if (d.Format == DXGI_FORMAT_UNKNOWN || isTypeless(d.Format)) return "a buffer's view needs a typed Format";
    const FormatInfo *f = resourceFormat(d.Format, false);
    if (!f || f->compressed() || f->isDepth()) return "Format cannot be read from a buffer";
    const uint64_t offset = uint64_t(d.Buffer.FirstElement) * f->blockBytes;
    const uint64_t size = uint64_t(d.Buffer.NumElements) * f->blockBytes;
    if (d.Buffer.NumElements == 0 || offset + size > b.desc.ByteWidth) return "the elements lie outside the buffer";
    // GL starts a buffer texture only at a multiple of its alignment (16 bytes on llvmpipe);
    // Direct3D at any element. The texture starts at the multiple below, and the shader skips
    // the elements before the view's first. An element size that does not divide the distance
    // (12-byte formats) cannot be skipped so.
    GLint alignment = 1;
    ZGL(queries, glGetIntegerv)(GL_TEXTURE_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const uint64_t skipped = alignment > 1 ? offset % uint64_t(alignment) : 0;
    if (skipped % f->blockBytes != 0)
        return "FirstElement is not at an offset GL can start a buffer texture at, nor a whole number of elements "
               "after one";
    view.texture = {0, GL_TEXTURE_BUFFER, true};
    drainGlErrors();
    ZGL(objects, glCreateTextures)(GL_TEXTURE_BUFFER, 1, &view.texture.name);
    view.bufferFormat = f->internalFormat;
    view.bufferOffset = GLintptr(offset - skipped), view.bufferSize = GLsizeiptr(size + skipped);
    view.bufferFirst = GLint(skipped / f->blockBytes), view.bufferCount = GLint(d.Buffer.NumElements);
    view.bufferName = b.name;
    ZGL(objects, glTextureBufferRange)
    (view.texture.name, f->internalFormat, b.name, view.bufferOffset, view.bufferSize);
    if (ZGL(queries, glGetError)() != GL_NO_ERROR) {
        dropViewTexture(device, view.texture);
        return "Format cannot be read from a buffer on this device (GL has no buffer texture of it)";
    }
    return nullptr;
}

}  // namespace

HRESULT Device::CreateShaderResourceView1(ID3D10Resource *resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1 *desc,
                                          ID3D10ShaderResourceView1 **out) {
    countD3dCall();
    if (out) *out = nullptr;
    const char *call = "CreateShaderResourceView1";
    if (Buffer *b = bufferOf(resource)) {
        if (!desc) return refuse(call, "a buffer's view needs a description");
        D3D10_SHADER_RESOURCE_VIEW_DESC1 d = *desc;
        auto *view = new ShaderResourceView(this);
        if (const char *rule = bufferSrv(this, *b, d, *view)) {
            view->Release();
            return refuse(call, "%s", rule);
        }
        if (!out) {
            view->Release();
            return S_FALSE;
        }
        view->resource.hold(resource, b);
        view->desc = d;
        *out = view;
        return S_OK;
    }
    TextureData *t = textureData(resource);
    if (!t) return refuse(call, "the resource is not a texture");
    if (!t->name) return refuse(call, "the texture's device is gone");
    if (!(t->bindFlags & D3D10_BIND_SHADER_RESOURCE))
        return refuse(call, "the texture was not made with D3D10_BIND_SHADER_RESOURCE");
    D3D10_SHADER_RESOURCE_VIEW_DESC1 d = desc ? *desc : defaultSrv(*t);
    if (const char *rule = formatRule(d.Format, *t)) return refuse(call, "%s", rule);
    const FormatInfo *format = viewFormat(d.Format, *t->format);
    if (!format) return refuse(call, "Format %d cannot view the texture's format", int(d.Format));
    Range r;
    if (const char *rule = srvRange(*t, d, r)) return refuse(call, "%s (ViewDimension %d)", rule, int(d.ViewDimension));
    if (!out) return S_FALSE;
    // The stencil of a depth-stencil texture reads as the second channel (G), the rest as 0.
    const bool stencil =
        d.Format == DXGI_FORMAT_X24_TYPELESS_G8_UINT || d.Format == DXGI_FORMAT_X32_TYPELESS_G8X24_UINT;
    ViewTexture texture = makeViewTexture(this, *t, *format, r, stencil);
    if (!texture.name) return refuse(call, "GL made no texture view of that format and range");
    if (stencil) {
        ZGL(objects, glTextureParameteri)(texture.name, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_STENCIL_INDEX);
        // Stencil indices are integers: GL calls a filtering stencil texture incomplete.
        ZGL(objects, glTextureParameteri)(texture.name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        ZGL(objects, glTextureParameteri)(texture.name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLint swizzle[4] = {GL_ZERO, GL_RED, GL_ZERO, GL_ONE};
        ZGL(objects, glTextureParameteriv)(texture.name, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    auto *view = new ShaderResourceView(this);
    view->resource.hold(resource, childOf(resource));
    view->desc = d;
    view->texture = texture;
    *out = view;
    return S_OK;
}

HRESULT Device::CreateRenderTargetView(ID3D10Resource *resource, const D3D10_RENDER_TARGET_VIEW_DESC *desc,
                                       ID3D10RenderTargetView **out) {
    countD3dCall();
    return createAttachmentView<RenderTargetView>("CreateRenderTargetView", this, resource, desc,
                                                  D3D10_BIND_RENDER_TARGET, false, out);
}

HRESULT Device::CreateDepthStencilView(ID3D10Resource *resource, const D3D10_DEPTH_STENCIL_VIEW_DESC *desc,
                                       ID3D10DepthStencilView **out) {
    countD3dCall();
    return createAttachmentView<DepthStencilView>("CreateDepthStencilView", this, resource, desc,
                                                  D3D10_BIND_DEPTH_STENCIL, true, out);
}

// A buffer view follows its buffer's renames: a discarding map moves a dynamic buffer's storage.
void ShaderResourceView::followBuffer() {
    Buffer *b = bufferOf(resource.get());
    if (!b || b->name == bufferName || !texture.name) return;
    bufferName = b->name;
    ZGL(binds, glTextureBufferRange)(texture.name, bufferFormat, bufferName, bufferOffset, bufferSize);
}

// ---- View lifetime ----

// A view's framebuffers go with it (shader resource views have none: their id names no entry).
template <class Interface, class Desc>
void View<Interface, Desc>::releaseGl() {
    this->device->forgetFramebuffersOf(id);
    dropViewTexture(this->device, texture);
}

template class View<ID3D10ShaderResourceView1, D3D10_SHADER_RESOURCE_VIEW_DESC1>;
template class View<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC>;
template class View<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC>;

}  // namespace zd::d3d10::gl
