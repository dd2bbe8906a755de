// Textures from images, colour and depth targets with their whole-resource and per-slice views,
// resizing and release, and the switch between render targets and the back buffer.
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "image/Image.h"
#include "error/ShowError.h"
#include "renderer/Direct3D10Renderer.h"

namespace {

// Creates the renderer's textures and targets on the Direct3D 10 device and files each under a
// handle through addTexture. Images become immutable resources filled at creation, while targets
// start empty with default usage. The view makers call describe to read a resource's real
// dimension and choose the view kind from it, so creating, wrapping and resizing share them. Each
// table entry keeps its view formats and sizes, which resizing and target switching read later.
// Resizing, releasing and switching call drawHeldBatches before they change anything, and the two
// switching methods also record what is bound in the current target fields.
constexpr int kMaxInitialData = 128;

// One flat record for the three texture kinds. describe fills it by position, so the order of the
// fields must match its initialiser lists.
struct ResourceInfo {
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT width = 0, height = 0, mipLevels = 1, arraySize = 1, samples = 1, miscFlags = 0;
};

// A null resource returns the defaults, whose UNKNOWN type the view makers refuse. Values a
// dimension lacks are filled in as 1, so tests such as arraySize > 1 or samples > 1 work without
// asking for the dimension first.
ResourceInfo describe(ID3D10Resource *resource) {
    ResourceInfo info;
    if (!resource) return info;
    // The type must be read first, because each cast below is valid only for the dimension the
    // resource reports.
    resource->GetType(&info.type);
    if (info.type == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
        D3D10_TEXTURE1D_DESC d;
        static_cast<ID3D10Texture1D *>(resource)->GetDesc(&d);
        info = {info.type, d.Format, d.Width, 1, d.MipLevels, d.ArraySize, 1, d.MiscFlags};
    } else if (info.type == D3D10_RESOURCE_DIMENSION_TEXTURE2D) {
        D3D10_TEXTURE2D_DESC d;
        static_cast<ID3D10Texture2D *>(resource)->GetDesc(&d);
        info = {info.type, d.Format, d.Width, d.Height, d.MipLevels, d.ArraySize, d.SampleDesc.Count, d.MiscFlags};
    } else if (info.type == D3D10_RESOURCE_DIMENSION_TEXTURE3D) {
        D3D10_TEXTURE3D_DESC d;
        static_cast<ID3D10Texture3D *>(resource)->GetDesc(&d);
        // A volume's depth is not an array size: arraySize stays 1, so no slice handling applies
        // to it.
        info = {info.type, d.Format, d.Width, d.Height, d.MipLevels, 1, 1, d.MiscFlags};
    }
    return info;
}

// The views of slices 0 to count - 1, each made by make(slice); null when the holders cannot be
// allocated.
template <typename View, typename Make>
SliceViews<View> makeSliceViews(int count, Make make) {
    // At least one holder is allocated even for a count of 0 or less. This keeps a negative count
    // from turning into a huge size_t, and leaves the result non-null so that a null result means
    // only a failed allocation.
    SliceViews<View> views(new (std::nothrow) zd::ComPtr<View>[size_t(count > 0 ? count : 1)]);
    // A failed allocation skips the loop. A make that fails leaves a null view in its own element,
    // and the remaining slices are still made.
    for (int i = 0; views && i < count; ++i) views[i] = make(i);
    return views;
}

// Colour and depth targets are viewed the same way: every slice of an array (or the one asked
// for), else the multisampled or the plain 2D texture. The two kinds of view differ only in
// their types, their dimension values and the device call that makes them.
template <typename View, typename Desc, typename Dimension>
zd::ComPtr<View> makeAttachmentView(ID3D10Device1 *device,
                                    HRESULT (ID3D10Device::*create)(ID3D10Resource *, const Desc *, View **),
                                    ID3D10Resource *resource, DXGI_FORMAT format, int slice, Dimension array,
                                    Dimension multisampled, Dimension plain, const char *failure) {
    ResourceInfo info = describe(resource);
    // A null resource also stops here, since describe reports it as UNKNOWN.
    if (info.type != D3D10_RESOURCE_DIMENSION_TEXTURE2D) {
        showError("Unsupported type");
        return nullptr;
    }
    Desc desc;
    // Zeroing covers the whole union, so the plain 2D case below needs no further fields: its mip
    // slice is already 0.
    std::memset(&desc, 0, sizeof(desc));
    // DXGI_FORMAT_UNKNOWN is 0 and means the resource's own format. A typeless resource needs a
    // typed format from the caller, because targets cannot be viewed as typeless.
    desc.Format = format ? format : info.format;
    if (info.arraySize > 1) {
        desc.ViewDimension = array;
        // The fields are mip slice, first slice and slice count. With 4 slices, slice -1 gives {0,
        // 0, 4} and slice 2 gives {0, 2, 1}. Cube targets come this way too, as arrays of 6.
        desc.Texture2DArray = {0, slice < 0 ? 0u : UINT(slice), slice < 0 ? info.arraySize : 1u};
    } else if (info.samples > 1) {
        desc.ViewDimension = multisampled;
    } else {
        desc.ViewDimension = plain;
    }
    zd::ComPtr<View> view;
    if (FAILED((device->*create)(resource, &desc, view.put()))) {
        showError(failure);
        return nullptr;
    }
    return view;
}

}  // namespace

// Makes a shader view over all mip levels. A slice of -1 means the whole resource, and a slice
// number matters only for 2D arrays that are not cubes. Failure shows a message and returns null;
// the creating methods do not test for that and still add their entry.
zd::ComPtr<ID3D10ShaderResourceView1> Direct3D10Renderer::makeResourceView(ID3D10Resource *resource, DXGI_FORMAT format,
                                                                           int slice) {
    ResourceInfo info = describe(resource);
    D3D10_SHADER_RESOURCE_VIEW_DESC1 desc;
    std::memset(&desc, 0, sizeof(desc));
    // As with targets, UNKNOWN falls back to the resource's format, so wrapTexture can pass it
    // without knowing what it was given.
    desc.Format = format ? format : info.format;
    switch (info.type) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        if (info.arraySize > 1) {
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE1DARRAY;
            // The fields are first mip, mip count, first slice and slice count, so this covers the
            // whole array.
            desc.Texture1DArray = {0, info.mipLevels, 0, info.arraySize};
        } else {
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE1D;
            desc.Texture1D = {0, info.mipLevels};
        }
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE2D:
        if (info.arraySize > 1) {
            // A cube is a 2D array of 6 with a flag, so it must be told apart inside the array
            // branch. It is viewed as a whole cube whatever slice was asked for.
            if (info.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) {
                desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
                desc.TextureCube = {0, info.mipLevels};
            } else {
                desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2DARRAY;
                // For an array of 4 with one level, slice -1 gives {0, 1, 0, 4} and slice 3 gives
                // {0, 1, 3, 1}.
                desc.Texture2DArray = {0, info.mipLevels, slice < 0 ? 0u : UINT(slice),
                                       slice < 0 ? info.arraySize : 1u};
            }
        } else if (info.samples > 1) {
            // A multisampled texture has a single mip level, so this dimension has no range to
            // fill in.
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2DMS;
        } else {
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
            desc.Texture2D = {0, info.mipLevels};
        }
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D:
        desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE3D;
        desc.Texture3D = {0, info.mipLevels};
        break;
    // Buffers and null resources end here, before the device is called.
    default: showError("Unsupported type"); return nullptr;
    }
    zd::ComPtr<ID3D10ShaderResourceView1> view;
    if (FAILED(device->CreateShaderResourceView1(resource, &desc, view.put()))) {
        showError("CreateShaderResourceView failed");
        return nullptr;
    }
    return view;
}

// The view and description types are deduced from the device method passed in, so only the
// dimension values and the message have to match it.
zd::ComPtr<ID3D10RenderTargetView> Direct3D10Renderer::makeTargetView(ID3D10Resource *resource, DXGI_FORMAT format,
                                                                      int slice) {
    return makeAttachmentView(device, &ID3D10Device::CreateRenderTargetView, resource, format, slice,
                              D3D10_RTV_DIMENSION_TEXTURE2DARRAY, D3D10_RTV_DIMENSION_TEXTURE2DMS,
                              D3D10_RTV_DIMENSION_TEXTURE2D, "CreateRenderTargetView failed");
}

zd::ComPtr<ID3D10DepthStencilView> Direct3D10Renderer::makeDepthView(ID3D10Resource *resource, DXGI_FORMAT format,
                                                                     int slice) {
    return makeAttachmentView(device, &ID3D10Device::CreateDepthStencilView, resource, format, slice,
                              D3D10_DSV_DIMENSION_TEXTURE2DARRAY, D3D10_DSV_DIMENSION_TEXTURE2DMS,
                              D3D10_DSV_DIMENSION_TEXTURE2D, "CreateDepthStencilView failed");
}

// The creating and wrapping methods finish here and return the id unchanged, so a table that
// cannot grow reaches their caller as a negative handle.
TextureID Direct3D10Renderer::addTexture(Texture &&texture) {
    int id = textures.add(std::move(texture));
    // The table could not grow: give the objects back now rather than with the caller's record.
    if (id < 0) texture = Texture{};
    return id;
}

// Uploads an image with its levels and faces as an immutable texture and returns its handle, or
// HANDLE_NONE after a message. The image is taken by reference and may be converted in place, so
// the caller can find it in another format afterwards. The sampler argument is not used.
TextureID Direct3D10Renderer::createTexture(Image &image, SamplerStateID, uint32_t flags) {
    // DXGI has no 24-bit or 48-bit three-channel formats, so RGB images gain an alpha channel.
    // This must happen before the format is read below, because the pitches depend on it.
    switch (image.format) {
    case FORMAT_RGB8: image.convert(FORMAT_RGBA8); break;
    case FORMAT_RGB16: image.convert(FORMAT_RGBA16); break;
    case FORMAT_RGB16F: image.convert(FORMAT_RGBA16F); break;
    case FORMAT_RGB32F: image.convert(FORMAT_RGBA32F); break;
    default: break;
    }
    const Format format = image.format;
    // A depth of 0 marks a cube map with six faces. A volume counts as one face, its depth slices
    // being reached through the slice pitch.
    const int faces = image.depth == 0 ? 6 : 1;
    const int levels = image.mipMapCount;
    // An empty image, or more faces and levels than the upload list holds, cannot be created.
    if (!image.pixels || levels < 1 || faces * levels > kMaxInitialData || image.width < 1 || image.height < 1) {
        showError("Couldn't create texture");
        return HANDLE_NONE;
    }

    // The list holds one entry per face and level. The check above keeps the indices inside it: a
    // cube may have up to 21 levels (6 * 21 = 126), a single-face image up to 128.
    D3D10_SUBRESOURCE_DATA data[kMaxInitialData];
    const bool compressed = Image::isCompressedFormat(format);
    // Bytes per 4x4 block; the value is used only when the format is compressed.
    const int blockBytes = (format == FORMAT_DXT1 || format == FORMAT_ATI1N) ? 8 : 16;
    for (int face = 0; face < faces; ++face) {
        for (int level = 0; level < levels; ++level) {
            // Each level halves the size, and the clamps below keep a side from reaching 0: an 8x2
            // image has 2x0 at level 2, which becomes 2x1.
            int w = image.width >> level, h = image.height >> level;
            if (w < 1) w = 1;
            if (h < 1) h = 1;
            int rowPitch, rows;
            if (compressed) {
                // Sizes round up to whole 4x4 blocks. A DXT1 level 10 pixels wide has (10 + 3) >>
                // 2 = 3 blocks, so its row pitch is 24 bytes.
                rowPitch = ((w + 3) >> 2) * blockBytes;
                rows = (h + 3) >> 2;
            } else {
                rowPitch = w * Image::getBytesPerPixel(format);
                rows = h;
            }
            // For a volume this is the distance between depth slices; for a cube it is also the
            // size of one face at this level.
            int slicePitch = rowPitch * rows;
            // Direct3D numbers subresources face by face, with the levels of a face together. With
            // 4 levels, face 2 level 1 is entry 9.
            D3D10_SUBRESOURCE_DATA &entry = data[face * levels + level];
            // The image stores the faces of a level one after another, so the offset counts faces
            // within the level. For a 4x4 RGBA8 level, face 2 starts 2 * 64 = 128 bytes in.
            entry.pSysMem = image.getPixels(level) + size_t(slicePitch) * size_t(face);
            entry.SysMemPitch = UINT(rowPitch);
            entry.SysMemSlicePitch = UINT(slicePitch);
        }
    }

    DXGI_FORMAT dxgi = toDxgiFormat(format);
    if (flags & TEXTURE_SRGB) dxgi = toSrgbFormat(dxgi);

    using ResourceHolder = zd::ComPtr<ID3D10Resource>;
    ResourceHolder resource;
    // Starting from failure sends a format without a DXGI match to the same error exit, without a
    // call to the device.
    HRESULT hr = E_FAIL;
    if (dxgi != DXGI_FORMAT_UNKNOWN) {
        // An image one pixel high, such as 256x1, becomes a 1D texture. A cube has depth 0 and so
        // never takes this branch, even with 1x1 faces.
        if (image.depth == 1 && image.height == 1) {
            D3D10_TEXTURE1D_DESC desc = {
                UINT(image.width), UINT(levels), 1, dxgi, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
            ID3D10Texture1D *texture = nullptr;
            hr = device->CreateTexture1D(&desc, data, &texture);
            // The pointer is not released here: the holder takes over the reference that creation
            // returned.
            resource = ResourceHolder::adopt(texture);
        } else if (image.depth > 1) {
            D3D10_TEXTURE3D_DESC desc = {UINT(image.width),
                                         UINT(image.height),
                                         UINT(image.depth),
                                         UINT(levels),
                                         dxgi,
                                         D3D10_USAGE_IMMUTABLE,
                                         D3D10_BIND_SHADER_RESOURCE,
                                         0,
                                         0};
            ID3D10Texture3D *texture = nullptr;
            hr = device->CreateTexture3D(&desc, data, &texture);
            resource = ResourceHolder::adopt(texture);
        } else {
            // Plain images and cubes share this path and differ only in the array size and the
            // cube flag. An immutable texture cannot be written later, so the data must be
            // complete at this call.
            D3D10_TEXTURE2D_DESC desc = {UINT(image.width),
                                         UINT(image.height),
                                         UINT(levels),
                                         UINT(faces),
                                         dxgi,
                                         {1, 0},
                                         D3D10_USAGE_IMMUTABLE,
                                         D3D10_BIND_SHADER_RESOURCE,
                                         0,
                                         faces == 6 ? UINT(D3D10_RESOURCE_MISC_TEXTURECUBE) : 0u};
            ID3D10Texture2D *texture = nullptr;
            hr = device->CreateTexture2D(&desc, data, &texture);
            resource = ResourceHolder::adopt(texture);
        }
    }
    if (FAILED(hr) || !resource) {
        showError("Couldn't create texture");
        return HANDLE_NONE;
    }
    Texture texture;
    texture.resource = std::move(resource);
    // The local holder was emptied by the move, so the pointer has to come from the entry.
    texture.shaderResourceView = makeResourceView(texture.resource.get(), dxgi, -1);
    // Image textures are never typeless here, so the storage and view formats are the same,
    // including the sRGB choice.
    texture.textureFormat = texture.resourceViewFormat = dxgi;
    return addTexture(std::move(texture));
}

// Makes an entry for a resource created elsewhere. The reference passed in goes to the entry, so
// the caller must not release it as well.
TextureID Direct3D10Renderer::wrapTexture(ID3D10Resource *resource) {
    Texture texture;
    texture.resource = zd::ComPtr<ID3D10Resource>::adopt(resource);
    texture.shaderResourceView = makeResourceView(resource, DXGI_FORMAT_UNKNOWN, -1);
    ResourceInfo info = describe(resource);
    if (info.type == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
        // setRenderTargets takes its viewport from these fields, so they are filled from the
        // resource itself.
        texture.width = int32_t(info.width);
        texture.height = 1;
    } else if (info.type == D3D10_RESOURCE_DIMENSION_TEXTURE2D || info.type == D3D10_RESOURCE_DIMENSION_TEXTURE3D) {
        texture.width = int32_t(info.width);
        texture.height = int32_t(info.height);
    }
    return addTexture(std::move(texture));
}

// Creates a single-level 2D colour target that can also be sampled. A depth above 1 returns
// HANDLE_NONE without a message. TEXTURE_SLICE_TARGETS adds one target view per slice beside the
// whole view, for setRenderTargets to pick from.
TextureID Direct3D10Renderer::createRenderTarget(int width, int height, int depth, int arraySize, Format format,
                                                 int msaaSamples, SamplerStateID, uint32_t flags) {
    if (depth > 1) return HANDLE_NONE;
    const DXGI_FORMAT dxgi = toDxgiFormat(format);
    // A cube's resource has 6 slices whatever arraySize says, but the slice views and the stored
    // count follow arraySize. A caller who wants a view of each face passes 6.
    const bool cube = flags & TEXTURE_CUBE;
    D3D10_TEXTURE2D_DESC desc = {UINT(width),
                                 UINT(height),
                                 1,
                                 cube ? 6u : UINT(arraySize),
                                 dxgi,
                                 {UINT(msaaSamples), 0},
                                 D3D10_USAGE_DEFAULT,
                                 D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET,
                                 0,
                                 cube ? UINT(D3D10_RESOURCE_MISC_TEXTURECUBE) : 0u};
    ID3D10Texture2D *resource = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &resource)) || !resource) {
        showError("Couldn't create render target");
        return HANDLE_NONE;
    }
    Texture texture;
    texture.resource = zd::ComPtr<ID3D10Resource>::adopt(resource);
    // The formats are stored because resizeRenderTarget needs them to make the same views again.
    texture.textureFormat = texture.resourceViewFormat = texture.targetViewFormat = dxgi;
    texture.shaderResourceView = makeResourceView(resource, dxgi, -1);
    texture.renderTargetView = makeTargetView(resource, dxgi, -1);
    if ((flags & TEXTURE_SLICE_TARGETS) && arraySize > 0) {
        texture.sliceTargetViews = makeSliceViews<ID3D10RenderTargetView>(
            arraySize, [&](int slice) { return makeTargetView(resource, dxgi, slice); });
    }
    texture.width = width;
    texture.height = height;
    texture.arraySize = arraySize;
    texture.flags = flags;
    return addTexture(std::move(texture));
}

// Works with up to three formats: the depth format for the depth views, the storage format of the
// texture and the format shaders read it through. They differ only when TEXTURE_DEPTH_SAMPLED is
// set.
TextureID Direct3D10Renderer::createDepthTarget(int width, int height, int arraySize, Format format, int msaaSamples,
                                                SamplerStateID, uint32_t flags) {
    DXGI_FORMAT depthFormat = toDxgiFormat(format), textureFormat = depthFormat;
    DXGI_FORMAT viewFormat = DXGI_FORMAT_UNKNOWN;
    UINT bind = D3D10_BIND_DEPTH_STENCIL;
    const bool sampled = flags & TEXTURE_DEPTH_SAMPLED;
    if (sampled) {
        // Direct3D 10 does not allow a depth format to be bound as a shader input. Typeless
        // storage has the same bits and lets the depth view and the shader view each apply its own
        // format. Here shaders read the 24-bit depth in the red channel and the stencil bits are
        // left out.
        if (depthFormat == DXGI_FORMAT_D24_UNORM_S8_UINT) {
            textureFormat = DXGI_FORMAT_R24G8_TYPELESS;
            viewFormat = DXGI_FORMAT_R24_UNORM_X8_TYPELESS;
        } else if (depthFormat == DXGI_FORMAT_D16_UNORM) {
            textureFormat = DXGI_FORMAT_R16_TYPELESS;
            viewFormat = DXGI_FORMAT_R16_UNORM;
        }
        bind |= D3D10_BIND_SHADER_RESOURCE;
    }
    const bool cube = flags & TEXTURE_CUBE;
    D3D10_TEXTURE2D_DESC desc = {UINT(width),
                                 UINT(height),
                                 1,
                                 cube ? 6u : UINT(arraySize),
                                 textureFormat,
                                 {UINT(msaaSamples), 0},
                                 D3D10_USAGE_DEFAULT,
                                 bind,
                                 0,
                                 cube ? UINT(D3D10_RESOURCE_MISC_TEXTURECUBE) : 0u};
    ID3D10Texture2D *resource = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &resource)) || !resource) {
        showError("Couldn't create depth target");
        return HANDLE_NONE;
    }
    Texture texture;
    texture.resource = zd::ComPtr<ID3D10Resource>::adopt(resource);
    // The depth format is passed explicitly because the storage may be typeless.
    texture.depthStencilView = makeDepthView(resource, depthFormat, -1);
    if ((flags & TEXTURE_SLICE_TARGETS) && arraySize > 0) {
        texture.sliceDepthViews = makeSliceViews<ID3D10DepthStencilView>(
            arraySize, [&](int slice) { return makeDepthView(resource, depthFormat, slice); });
    }
    // Shader views need the bind flag added above, so TEXTURE_SLICE_VIEWS has no effect on a
    // target that is not sampled.
    if (sampled) {
        texture.shaderResourceView = makeResourceView(resource, viewFormat, -1);
        if ((flags & TEXTURE_SLICE_VIEWS) && arraySize > 0) {
            texture.sliceResourceViews = makeSliceViews<ID3D10ShaderResourceView1>(
                arraySize, [&](int slice) { return makeResourceView(resource, viewFormat, slice); });
        }
    }
    texture.textureFormat = textureFormat;
    texture.resourceViewFormat = viewFormat;
    texture.depthViewFormat = depthFormat;
    texture.width = width;
    texture.height = height;
    texture.arraySize = arraySize;
    texture.flags = flags;
    return addTexture(std::move(texture));
}

// A texture entry, not -1 or -2: what releasing or resizing needs.
bool Direct3D10Renderer::isTexture(const char *call, TextureID id) const {
    // Only the range is tested: a released entry still passes, so callers must cope with empty
    // holders.
    if (id >= 0 && id < textures.count) return true;
    std::fprintf(stderr, "renderer: %s: texture %d does not exist\n", call, int(id));
    return false;
}

// Replaces the resource behind a handle, which stays valid, and makes again the kinds of view the
// entry had. The old contents are not copied. Nothing is bound here: if the texture was a current
// target, setRenderTargets must be called again to bind the new views. A cube needs an arraySize
// of 6.
bool Direct3D10Renderer::resizeRenderTarget(TextureID id, int width, int height, int, int arraySize) {
    drawHeldBatches();
    if (!isTexture("resizeRenderTarget", id)) return false;
    Texture &texture = textures[id];
    ResourceInfo info = describe(texture.resource.get());
    // A released entry has no resource, is described as UNKNOWN and is refused here.
    if (info.type != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return false;
    D3D10_TEXTURE2D_DESC desc;
    // Format, mip levels, sample count, bind flags and cube flag carry over from the old resource,
    // so this must be read before it is dropped below.
    static_cast<ID3D10Texture2D *>(texture.resource.get())->GetDesc(&desc);
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.ArraySize = UINT(arraySize);
    texture.resource.reset();
    ID3D10Texture2D *resource = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &resource)) || !resource) {
        showError("Couldn't create render target");
        return false;
    }
    // From here each old view serves as the record of which kinds to make again, and the formats
    // stored at creation say how.
    texture.resource = zd::ComPtr<ID3D10Resource>::adopt(resource);
    // Each old view goes before its replacement is made.
    if (texture.renderTargetView) {
        texture.renderTargetView.reset();
        texture.renderTargetView = makeTargetView(resource, texture.targetViewFormat, -1);
    }
    if (texture.depthStencilView) {
        texture.depthStencilView.reset();
        texture.depthStencilView = makeDepthView(resource, texture.depthViewFormat, -1);
    }
    if (texture.shaderResourceView) {
        texture.shaderResourceView.reset();
        texture.shaderResourceView = makeResourceView(resource, texture.resourceViewFormat, -1);
    }
    if (texture.sliceTargetViews) {
        texture.sliceTargetViews.reset();
        texture.sliceTargetViews = makeSliceViews<ID3D10RenderTargetView>(
            arraySize, [&](int slice) { return makeTargetView(resource, texture.targetViewFormat, slice); });
    }
    if (texture.sliceDepthViews) {
        texture.sliceDepthViews.reset();
        texture.sliceDepthViews = makeSliceViews<ID3D10DepthStencilView>(
            arraySize, [&](int slice) { return makeDepthView(resource, texture.depthViewFormat, slice); });
    }
    if (texture.sliceResourceViews) {
        texture.sliceResourceViews.reset();
        texture.sliceResourceViews = makeSliceViews<ID3D10ShaderResourceView1>(
            arraySize, [&](int slice) { return makeResourceView(resource, texture.resourceViewFormat, slice); });
    }
    // Updated together with the views: setRenderTargets checks slices against arraySize and sizes
    // the viewport from the other two.
    texture.width = width;
    texture.height = height;
    texture.arraySize = arraySize;
    return true;
}

void Direct3D10Renderer::releaseTexture(TextureID id) {
    drawHeldBatches();
    // The entry stays, with its sizes and formats: handles are never reused.
    if (!isTexture("releaseTexture", id)) return;
    Texture &texture = textures[id];
    // Views hold their own references to the resource, so its memory is freed only when the last
    // of them is gone, including those still bound on the device.
    texture.resource.reset();
    texture.shaderResourceView.reset();
    texture.renderTargetView.reset();
    texture.depthStencilView.reset();
    texture.sliceResourceViews.reset();
    texture.sliceTargetViews.reset();
    texture.sliceDepthViews.reset();
}

// Binds colour and depth targets and a viewport to match. A slice of -1, or a null colorSlices,
// means the whole resource, and a colorCount of 0 gives a depth-only pass. All ids are checked
// before any binding changes, so a refused call leaves the previous targets in place. Textures
// selected as shader inputs are cleared and must be selected again afterwards.
void Direct3D10Renderer::setRenderTargets(const TextureID *colorTargets, int colorCount, TextureID depthTarget,
                                          int depthSlice, const int *colorSlices) {
    // Held draws were meant for the targets bound until now, so they must go out before the
    // switch.
    drawHeldBatches();
    if (colorCount > 0 && !colorTargets) {
        std::fprintf(stderr, "renderer: setRenderTargets: %d colour targets but no array\n", colorCount);
        return;
    }
    // Colour targets are texture entries (the back buffer comes back through restoreBackBuffer).
    for (int i = 0; i < colorCount && i < COLOR_TARGET_COUNT; ++i) {
        // Both special values, -1 and -2, are refused here, so a colour list cannot have gaps.
        if (colorTargets[i] < 0 || colorTargets[i] >= textures.count) {
            std::fprintf(stderr, "renderer: setRenderTargets: colour target %d is not a texture\n",
                         int(colorTargets[i]));
            return;
        }
    }
    if (depthTarget != TARGET_DEPTH_BUFFER && depthTarget != HANDLE_NONE &&
        (depthTarget < 0 || depthTarget >= textures.count)) {
        std::fprintf(stderr, "renderer: setRenderTargets: depth target %d is not a texture\n", int(depthTarget));
        return;
    }
    // No texture may stay bound as a shader input while it may be a target.
    for (auto &stage : selectedTextures)
        for (TextureID &slot : stage) slot = HANDLE_NONE;
    // This has to reach the device before OMSetRenderTargets, since a resource cannot be bound for
    // reading and writing at the same time.
    commitTextures();

    if (colorCount < 0) colorCount = 0;
    // The check loop above stopped at the same limit, so the entries used from here on are exactly
    // those it checked.
    if (colorCount > COLOR_TARGET_COUNT) colorCount = COLOR_TARGET_COUNT;
    ID3D10DepthStencilView *depthView = nullptr;
    if (depthTarget == TARGET_DEPTH_BUFFER) {
        depthView = depthBufferView;
    } else if (depthTarget >= 0) {
        const Texture &t = textures[depthTarget];
        // If slice views are missing or the slice is past the end, the pointer stays null and the
        // pass runs without a depth buffer.
        if (depthSlice < 0) depthView = t.depthStencilView.get();
        else if (t.sliceDepthViews && depthSlice < t.arraySize) depthView = t.sliceDepthViews[depthSlice].get();
    }
    currentDepthTarget = depthTarget;
    currentDepthSlice = depthSlice;

    // Starts as all null, so a target whose requested view does not exist is bound as an empty
    // slot.
    ID3D10RenderTargetView *views[COLOR_TARGET_COUNT] = {};
    for (int i = 0; i < colorCount; ++i) {
        int slice = colorSlices ? colorSlices[i] : -1;
        const Texture &t = textures[colorTargets[i]];
        if (slice < 0) views[i] = t.renderTargetView.get();
        else if (t.sliceTargetViews && slice < t.arraySize) views[i] = t.sliceTargetViews[slice].get();
        currentColorTargets[i] = colorTargets[i];
        currentColorSlices[i] = slice;
    }
    // Slots past the count are recorded as empty to match the device, where OMSetRenderTargets
    // unbinds the slots beyond those it is given.
    for (int i = colorCount; i < COLOR_TARGET_COUNT; ++i) {
        currentColorTargets[i] = HANDLE_NONE;
        currentColorSlices[i] = -1;
    }
    device->OMSetRenderTargets(UINT(colorCount), views, depthView);

    D3D10_VIEWPORT viewport = {0, 0, 0, 0, 0.0f, 1.0f};
    // The first colour target decides the size, then the depth target. Sizes of further targets
    // are not compared, so the caller must keep them equal.
    const Texture *sized = colorCount > 0     ? &textures[colorTargets[0]]
                           : depthTarget >= 0 ? &textures[depthTarget]
                                              : nullptr;
    if (sized) {
        viewport.Width = UINT(sized->width);
        viewport.Height = UINT(sized->height);
    } else {
        // Only the main depth buffer (or nothing): it has the back buffer's size.
        viewport.Width = UINT(viewportWidth);
        viewport.Height = UINT(viewportHeight);
    }
    // Binding targets does not change the viewport in Direct3D 10, so it has to be set after every
    // switch.
    device->RSSetViewports(1, &viewport);
}

// Goes back to the main colour and depth buffers with a full-size viewport, and leaves the current
// target fields as resetStateCache sets them. Unlike setRenderTargets, it does not clear the
// selected textures.
void Direct3D10Renderer::restoreBackBuffer() {
    drawHeldBatches();
    // Binding one view also unbinds the other colour slots, as the loop below records.
    device->OMSetRenderTargets(1, &backBufferView, depthBufferView);
    D3D10_VIEWPORT viewport = {0, 0, UINT(viewportWidth), UINT(viewportHeight), 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
    // This value is -2, the same number as HANDLE_UNCHANGED and TARGET_DEPTH_BUFFER; only the
    // field it is stored in gives it its meaning.
    currentColorTargets[0] = TARGET_BACK_BUFFER;
    for (int i = 1; i < COLOR_TARGET_COUNT; ++i) currentColorTargets[i] = HANDLE_NONE;
    for (int32_t &slice : currentColorSlices) slice = -1;
    currentDepthTarget = TARGET_DEPTH_BUFFER;
    currentDepthSlice = -1;
}
