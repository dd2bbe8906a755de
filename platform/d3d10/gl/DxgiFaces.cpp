// The DXGI faces of Direct3D objects: the device answers IDXGIDevice, a 2D texture of one
// subresource IDXGISurface. Each face shares its object's reference count and private data, and
// its QueryInterface is the object's, so both ways round give the same object.
#include "Device.h"
#include "Dxgi.h"

namespace zd::d3d10::gl {
namespace {

// Matches the face's own id and IDXGIObject, which both faces derive from. IUnknown is not
// matched, so that query goes on to the Direct3D object's base class and the object's identity
// does not depend on the face.
bool isDxgiFace(REFIID riid, REFIID face) { return IsEqualIID(riid, face) || IsEqualIID(riid, IID_IDXGIObject); }

}  // namespace

HRESULT Device::QueryInterface(REFIID riid, void **out) {
    // A null out skips this branch and leaves the answer to RefCounted.
    if (out && isDxgiFace(riid, IID_IDXGIDevice)) {
        *out = static_cast<IDXGIDevice *>(&dxgiDevice_);
        AddRef();
        return S_OK;
    }
    return RefCounted::QueryInterface(riid, out);
}

HRESULT Device::DxgiDevice::GetAdapter(IDXGIAdapter **out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // A device made without an adapter gets the default one the first time it is asked, and keeps
    // it, so later calls answer with the same object. On failure the caller's pointer stays null.
    if (!owner_.adapter_) {
        HRESULT hr = defaultAdapter(owner_.adapter_.put());
        if (FAILED(hr)) return hr;
    }
    // The device keeps its own reference in adapter_; this one belongs to the caller.
    owner_.adapter_->AddRef();
    *out = owner_.adapter_.get();
    return S_OK;
}

// A device's parent is its adapter. The local pointer drops the reference GetAdapter gave, so the
// caller is left with only the one QueryInterface adds.
HRESULT Device::DxgiDevice::GetParent(REFIID riid, void **out) {
    if (!out) return E_INVALIDARG;
    zd::ComPtr<IDXGIAdapter> adapter;
    HRESULT hr = GetAdapter(adapter.put());
    if (FAILED(hr)) return hr;
    return adapter->QueryInterface(riid, out);
}

// Surfaces are 2D textures of one subresource with the binds their usage names.
HRESULT Device::DxgiDevice::CreateSurface(const DXGI_SURFACE_DESC *desc, UINT count, DXGI_USAGE usage,
                                          const DXGI_SHARED_RESOURCE *shared, IDXGISurface **out) {
    const char *call = "IDXGIDevice::CreateSurface";
    if (!out) return refuse(call, "no ppSurface");
    if (!desc || count == 0) return refuse(call, "no description, or NumSurfaces 0");
    if (shared) return refuse(call, "this device has no shared resources");
    D3D10_TEXTURE2D_DESC t{};
    t.Width = desc->Width, t.Height = desc->Height, t.MipLevels = 1, t.ArraySize = 1;
    t.Format = desc->Format, t.SampleDesc = desc->SampleDesc, t.Usage = D3D10_USAGE_DEFAULT;
    // These two usage bits are the ones turned into binds; with neither set, BindFlags stays 0.
    if (usage & DXGI_USAGE_SHADER_INPUT) t.BindFlags |= D3D10_BIND_SHADER_RESOURCE;
    if (usage & DXGI_USAGE_RENDER_TARGET_OUTPUT) t.BindFlags |= D3D10_BIND_RENDER_TARGET;
    for (UINT i = 0; i < count; ++i) {
        zd::ComPtr<ID3D10Texture2D> texture;
        HRESULT hr = owner_.CreateTexture2D(&t, nullptr, texture.put());
        // One mip and one slice are what Texture2D::QueryInterface demands of a surface. The face
        // counts on the texture, so this reference keeps the texture alive when the local pointer
        // goes.
        if (SUCCEEDED(hr)) hr = texture->QueryInterface(IID_PPV_ARGS(&out[i]));
        if (FAILED(hr)) {
            // Undoes the surfaces already made: if the third fails (i is 2), out[0] and out[1] are
            // released and nulled, and out[2] is nulled below.
            for (UINT j = 0; j < i; ++j) out[j]->Release(), out[j] = nullptr;
            out[i] = nullptr;
            return hr;
        }
    }
    return S_OK;
}

// The device's memory is the process's: every resource is resident.
HRESULT Device::DxgiDevice::QueryResourceResidency(IUnknown *const *resources, DXGI_RESIDENCY *status, UINT count) {
    // A count of 0 succeeds even with null arrays.
    if (count && (!resources || !status)) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) {
        if (!resources[i]) return E_INVALIDARG;
        status[i] = DXGI_RESIDENCY_FULLY_RESIDENT;
    }
    return S_OK;
}

// Kept and answered; GL has no scheduling priority to pass it to.
HRESULT Device::DxgiDevice::SetGPUThreadPriority(INT priority) {
    // DXGI's range is -7 to 7; a value outside it leaves the kept priority as it was.
    if (priority < -7 || priority > 7) return E_INVALIDARG;
    owner_.gpuThreadPriority_ = priority;
    return S_OK;
}

HRESULT Device::DxgiDevice::GetGPUThreadPriority(INT *priority) {
    if (!priority) return E_POINTER;
    *priority = owner_.gpuThreadPriority_;
    return S_OK;
}

// ---- The surface of a 2D texture ----

HRESULT Texture2D::QueryInterface(REFIID riid, void **out) {
    // IDXGIDeviceSubObject is answered too, as IDXGISurface derives from it. A texture with, say,
    // 4 mips or 2 slices has no surface face and falls through to TextureObject.
    if (out && data.mipLevels == 1 && data.arraySize == 1 &&
        (isDxgiFace(riid, IID_IDXGISurface) || IsEqualIID(riid, IID_IDXGIDeviceSubObject))) {
        *out = static_cast<IDXGISurface *>(&surface_);
        AddRef();
        return S_OK;
    }
    return TextureObject::QueryInterface(riid, out);
}

HRESULT Texture2D::Surface::GetDevice(REFIID riid, void **out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    zd::ComPtr<ID3D10Device> device = zd::ComPtr<ID3D10Device>::adopt(deviceInterface(owner_.device));
    if (!device) return DXGI_ERROR_DEVICE_REMOVED;
    return device->QueryInterface(riid, out);
}

// A surface's parent is the device that made it.
HRESULT Texture2D::Surface::GetParent(REFIID riid, void **out) { return GetDevice(riid, out); }

HRESULT Texture2D::Surface::GetDesc(DXGI_SURFACE_DESC *desc) {
    if (!desc) return E_INVALIDARG;
    // The sample quality is reported as 0.
    const TextureData &d = owner_.data;
    *desc = {d.width, d.height, d.dxgiFormat, {d.samples, 0}};
    return S_OK;
}

HRESULT Texture2D::Surface::Map(DXGI_MAPPED_RECT *rect, UINT flags) {
    const char *call = "IDXGISurface::Map";
    if (!rect) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no pLockedRect");
    const bool read = flags & DXGI_MAP_READ, write = flags & DXGI_MAP_WRITE, discard = flags & DXGI_MAP_DISCARD;
    D3D10_MAP type;
    // Discard is tested first, so WRITE with DISCARD becomes WRITE_DISCARD and not a plain WRITE.
    if (discard) type = D3D10_MAP_WRITE_DISCARD;
    else if (read && write) type = D3D10_MAP_READ_WRITE;
    else if (read) type = D3D10_MAP_READ;
    else if (write) type = D3D10_MAP_WRITE;
    else return refuseWith(DXGI_ERROR_INVALID_CALL, call, "MapFlags 0x%x asks for neither reading nor writing", flags);
    D3D10_MAPPED_TEXTURE2D mapped{};
    HRESULT hr = owner_.Map(0, type, 0, &mapped);
    if (FAILED(hr)) return hr == DXGI_ERROR_WAS_STILL_DRAWING ? hr : DXGI_ERROR_INVALID_CALL;
    rect->Pitch = INT(mapped.RowPitch);
    rect->pBits = static_cast<BYTE *>(mapped.pData);
    return S_OK;
}

HRESULT Texture2D::Surface::Unmap() {
    // A surface has only subresource 0, so any other value here means it is not mapped.
    if (owner_.data.mappedSubresource != 0)
        return refuseWith(DXGI_ERROR_INVALID_CALL, "IDXGISurface::Unmap", "not mapped");
    owner_.Unmap(0);
    return S_OK;
}

}  // namespace zd::d3d10::gl
