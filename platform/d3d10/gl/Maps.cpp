// Map and Unmap of buffers and textures: which map types each usage allows, a dynamic buffer's
// rename on discard, and the shadow copy a texture's map reads and writes.
#include "Device.h"
#include "Resources.h"

namespace zd::d3d10::gl {
namespace {

// What a staging resource's CPU access allows: reads, writes, or both.
bool stagingMapAllowed(UINT cpuAccess, D3D10_MAP type) {
    return (type == D3D10_MAP_READ && (cpuAccess & D3D10_CPU_ACCESS_READ)) ||
           (type == D3D10_MAP_WRITE && (cpuAccess & D3D10_CPU_ACCESS_WRITE)) ||
           (type == D3D10_MAP_READ_WRITE && cpuAccess == (D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE));
}

}  // namespace

HRESULT Buffer::Map(D3D10_MAP type, UINT, void **data) {
    if (!data) return E_INVALIDARG;
    *data = nullptr;
    if (!device || mapped) return E_FAIL;
    bool ok = false;
    if (desc.Usage == D3D10_USAGE_DYNAMIC) ok = type == D3D10_MAP_WRITE_DISCARD || type == D3D10_MAP_WRITE_NO_OVERWRITE;
    else if (desc.Usage == D3D10_USAGE_STAGING) ok = stagingMapAllowed(desc.CPUAccessFlags, type);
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
    else if (t.usage == D3D10_USAGE_STAGING) ok = stagingMapAllowed(t.cpuAccess, type);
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

}  // namespace zd::d3d10::gl
