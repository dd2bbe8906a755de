// Shader resource, render target and depth-stencil views. A view that reads the resource as it is
// uses the resource's GL texture; one with another format, dimension or range gets a GL texture
// view (glTextureView) of its own.
#include "Device.h"
#include "Resources.h"

namespace zd::d3d10::gl {
namespace {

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

// Levels given as -1 (or a count past the end) mean every level from the first.
bool levelRange(const TextureData &t, UINT first, UINT count, Range &r) {
    if (first >= t.mipLevels) return false;
    r.firstLevel = first;
    r.levels = (count == UINT(-1) || count == 0) ? t.mipLevels - first : count;
    return r.levels <= t.mipLevels - first;
}

bool layerRange(const TextureData &t, UINT first, UINT count, Range &r) {
    if (count == 0 || first >= t.arraySize || count > t.arraySize - first) return false;
    r.firstLayer = first;
    r.layers = count;
    return true;
}

// The shader resource view's target and range, checked against the resource.
bool srvRange(const TextureData &t, const D3D10_SHADER_RESOURCE_VIEW_DESC1 &d, Range &r) {
    const bool ms = t.samples > 1;
    switch (d.ViewDimension) {
    case D3D10_SRV_DIMENSION_TEXTURE1D:
        r.target = GL_TEXTURE_1D;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D &&
               levelRange(t, d.Texture1D.MostDetailedMip, d.Texture1D.MipLevels, r);
    case D3D10_SRV_DIMENSION_TEXTURE1DARRAY:
        r.target = GL_TEXTURE_1D_ARRAY;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D &&
               levelRange(t, d.Texture1DArray.MostDetailedMip, d.Texture1DArray.MipLevels, r) &&
               layerRange(t, d.Texture1DArray.FirstArraySlice, d.Texture1DArray.ArraySize, r);
    case D3D10_SRV_DIMENSION_TEXTURE2D:
        r.target = GL_TEXTURE_2D;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
               levelRange(t, d.Texture2D.MostDetailedMip, d.Texture2D.MipLevels, r);
    case D3D10_SRV_DIMENSION_TEXTURE2DARRAY:
        r.target = GL_TEXTURE_2D_ARRAY;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
               levelRange(t, d.Texture2DArray.MostDetailedMip, d.Texture2DArray.MipLevels, r) &&
               layerRange(t, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize, r);
    case D3D10_SRV_DIMENSION_TEXTURE2DMS:
        r.target = GL_TEXTURE_2D_MULTISAMPLE;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && ms;
    case D3D10_SRV_DIMENSION_TEXTURE2DMSARRAY:
        r.target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && ms &&
               layerRange(t, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize, r);
    case D3D10_SRV_DIMENSION_TEXTURE3D:
        r.target = GL_TEXTURE_3D;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D &&
               levelRange(t, d.Texture3D.MostDetailedMip, d.Texture3D.MipLevels, r);
    case D3D10_SRV_DIMENSION_TEXTURECUBE:
        r.target = GL_TEXTURE_CUBE_MAP;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
               (t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) &&
               levelRange(t, d.TextureCube.MostDetailedMip, d.TextureCube.MipLevels, r) && layerRange(t, 0, 6, r);
    case D3D10_1_SRV_DIMENSION_TEXTURECUBEARRAY:
        r.target = GL_TEXTURE_CUBE_MAP_ARRAY;
        return t.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D && !ms &&
               (t.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) &&
               levelRange(t, d.TextureCubeArray.MostDetailedMip, d.TextureCubeArray.MipLevels, r) &&
               d.TextureCubeArray.NumCubes > 0 &&
               layerRange(t, d.TextureCubeArray.First2DArrayFace, d.TextureCubeArray.NumCubes * 6, r);
    default: return false;
    }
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
            d.Texture2DMSArray = {0, t.arraySize};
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

// Colour and depth attachments take one level and one slice or a run of slices of a 2D texture.
// The rule the level and slices break, or null.
const char *attachmentFor(Device *device, const TextureData &t, const FormatInfo &format, UINT level, UINT first,
                          UINT count, ViewTexture &texture, Attachment &a) {
    if (level >= t.mipLevels || count == 0 || first >= t.arraySize || count > t.arraySize - first)
        return "MipSlice or the slices lie outside the texture";
    const bool array = isArrayTarget(t.target);
    const bool sameFormat = format.internalFormat == t.format->internalFormat;
    const bool wholeArray = first == 0 && count == t.arraySize;
    if (sameFormat && (count == 1 || wholeArray)) {
        texture = {t.name, t.target, false};
        a.level = static_cast<GLint>(level);
        a.layer = array && count == 1 ? static_cast<GLint>(first) : -1;
        a.layered = array && count > 1;
    } else {
        // Another format, or a run of slices that is not the whole array: a view of just that.
        Range r;
        r.firstLevel = level, r.levels = 1, r.firstLayer = first, r.layers = count;
        r.target = t.samples > 1 ? (array ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE)
                                 : (array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D);
        texture = makeViewTexture(device, t, format, r, true);
        if (!texture.name) return "GL made no texture view of that format and range";
        a.level = 0;
        a.layer = array && count == 1 ? 0 : -1;
        a.layered = array && count > 1;
    }
    a.texture = texture.name;
    a.layers = a.layered ? static_cast<GLsizei>(count) : 1;
    a.width = t.levelWidth(level);
    a.height = t.levelHeight(level);
    a.format = &format;
    return nullptr;
}

// The 2D dimensions of a render-target or a depth-stencil view: the two kinds number them
// differently.
template <typename Dimension>
struct AttachmentDimensions {
    Dimension texture2D, texture2DArray, texture2DMS, texture2DMSArray;
};

// What render-target and depth-stencil views share: the description (given, or made from the
// texture), the level and slices it names, checked against the texture's sampling, and the
// attachment. `depth` says whether the view's format must be a depth format or must not be.
template <typename View, typename Desc, typename Dimension, typename Interface>
HRESULT createAttachmentView(const char *call, Device *device, ID3D10Resource *resource, const Desc *desc,
                             UINT bindFlag, bool depth, const AttachmentDimensions<Dimension> &dims, Interface **out) {
    if (out) *out = nullptr;
    TextureData *t = textureData(resource);
    if (!t || t->dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D)
        return refuse(call, "the resource is not a 2D texture");
    if (!t->name) return refuse(call, "the texture's device is gone");
    if (!(t->bindFlags & bindFlag))
        return refuse(call, "the texture was not made with %s",
                      depth ? "D3D10_BIND_DEPTH_STENCIL" : "D3D10_BIND_RENDER_TARGET");
    const bool ms = t->samples > 1;
    Desc d{};
    if (desc) {
        d = *desc;
    } else {
        d.Format = t->dxgiFormat;
        d.ViewDimension = ms ? (t->arraySize > 1 ? dims.texture2DMSArray : dims.texture2DMS)
                             : (t->arraySize > 1 ? dims.texture2DArray : dims.texture2D);
        d.Texture2DArray = {0, 0, t->arraySize};
        if (ms) d.Texture2DMSArray = {0, t->arraySize};
    }
    const FormatInfo *format = viewFormat(d.Format, *t->format);
    if (!format) return refuse(call, "Format %d cannot view the texture's format", int(d.Format));
    if (format->isDepth() != depth)
        return refuse(call, depth ? "Format %d is no depth format" : "Format %d is a depth format", int(d.Format));
    UINT level = 0, first = 0, slices = 1;
    const char *samplingRule = "ViewDimension does not match the texture's sample count";
    if (d.ViewDimension == dims.texture2D) {
        if (ms) return refuse(call, "%s", samplingRule);
        level = d.Texture2D.MipSlice;
    } else if (d.ViewDimension == dims.texture2DArray) {
        if (ms) return refuse(call, "%s", samplingRule);
        level = d.Texture2DArray.MipSlice, first = d.Texture2DArray.FirstArraySlice,
        slices = d.Texture2DArray.ArraySize;
    } else if (d.ViewDimension == dims.texture2DMS) {
        if (!ms) return refuse(call, "%s", samplingRule);
    } else if (d.ViewDimension == dims.texture2DMSArray) {
        if (!ms) return refuse(call, "%s", samplingRule);
        first = d.Texture2DMSArray.FirstArraySlice, slices = d.Texture2DMSArray.ArraySize;
    } else {
        return refuse(call, "ViewDimension %d is not a 2D kind", int(d.ViewDimension));
    }
    ViewTexture texture;
    Attachment a;
    if (const char *rule = attachmentFor(device, *t, *format, level, first, slices, texture, a))
        return refuse(call, "%s", rule);
    if (!out) {
        dropViewTexture(device, texture);
        return S_FALSE;
    }
    a.resource = t;
    auto *view = new View(device);
    view->resource.share(resource);
    view->desc = d;
    view->texture = texture;
    view->attachment = a;
    *out = view;
    return S_OK;
}

}  // namespace

HRESULT Device::CreateShaderResourceView1(ID3D10Resource *resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1 *desc,
                                          ID3D10ShaderResourceView1 **out) {
    countD3dCall();
    if (out) *out = nullptr;
    const char *call = "CreateShaderResourceView1";
    TextureData *t = textureData(resource);
    if (!t) return refuse(call, "the resource is not a texture");
    if (!t->name) return refuse(call, "the texture's device is gone");
    if (!(t->bindFlags & D3D10_BIND_SHADER_RESOURCE))
        return refuse(call, "the texture was not made with D3D10_BIND_SHADER_RESOURCE");
    D3D10_SHADER_RESOURCE_VIEW_DESC1 d = desc ? *desc : defaultSrv(*t);
    const FormatInfo *format = viewFormat(d.Format, *t->format);
    if (!format) return refuse(call, "Format %d cannot view the texture's format", int(d.Format));
    Range r;
    if (!srvRange(*t, d, r))
        return refuse(call, "ViewDimension %d, or its levels or slices, do not fit the texture", int(d.ViewDimension));
    if (!out) return S_FALSE;
    const bool stencil =
        d.Format == DXGI_FORMAT_X24_TYPELESS_G8_UINT || d.Format == DXGI_FORMAT_X32_TYPELESS_G8X24_UINT;
    ViewTexture texture = makeViewTexture(this, *t, *format, r, stencil);
    if (!texture.name) return refuse(call, "GL made no texture view of that format and range");
    if (stencil) ZGL(objects, glTextureParameteri)(texture.name, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_STENCIL_INDEX);
    auto *view = new ShaderResourceView(this);
    view->resource.share(resource);
    view->desc = d;
    view->texture = texture;
    *out = view;
    return S_OK;
}

HRESULT Device::CreateRenderTargetView(ID3D10Resource *resource, const D3D10_RENDER_TARGET_VIEW_DESC *desc,
                                       ID3D10RenderTargetView **out) {
    countD3dCall();
    const AttachmentDimensions<D3D10_RTV_DIMENSION> dims{
        D3D10_RTV_DIMENSION_TEXTURE2D, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, D3D10_RTV_DIMENSION_TEXTURE2DMS,
        D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY};
    return createAttachmentView<RenderTargetView>("CreateRenderTargetView", this, resource, desc,
                                                  D3D10_BIND_RENDER_TARGET, false, dims, out);
}

HRESULT Device::CreateDepthStencilView(ID3D10Resource *resource, const D3D10_DEPTH_STENCIL_VIEW_DESC *desc,
                                       ID3D10DepthStencilView **out) {
    countD3dCall();
    const AttachmentDimensions<D3D10_DSV_DIMENSION> dims{
        D3D10_DSV_DIMENSION_TEXTURE2D, D3D10_DSV_DIMENSION_TEXTURE2DARRAY, D3D10_DSV_DIMENSION_TEXTURE2DMS,
        D3D10_DSV_DIMENSION_TEXTURE2DMSARRAY};
    return createAttachmentView<DepthStencilView>("CreateDepthStencilView", this, resource, desc,
                                                  D3D10_BIND_DEPTH_STENCIL, true, dims, out);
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
