// What the device answers about itself: the getters of every binding (each object returned with
// a reference for the caller, as Direct3D hands them out), the device's own state (removal,
// exception mode, private data, creation flags, text filter size), the counters it has (none,
// which Direct3D allows), shared resources it cannot open, and the 10.0 shader resource view
// calls, which are the 10.1 ones without the cube array.
#include <cstdio>
#include <cstring>

#include "Device.h"

namespace zd::d3d10::gl {

ID3D10Device *deviceInterface(Device *device) {
    if (!device) return nullptr;
    device->AddRef();
    return device;
}

namespace {

// Copies `count` slots from `start` into `out`, each with a reference; slots past the end of the
// range, and empty ones, come back null.
template <class T, size_t N, class Out>
void getRange(const Binding<T> (&slots)[N], UINT start, UINT count, Out **out) {
    if (!out) return;
    for (UINT i = 0; i < count; ++i) {
        T *object = start < N && i < N - start ? slots[start + i].get() : nullptr;
        if (object) object->AddRef();
        out[i] = static_cast<Out *>(object);
    }
}

template <class Out, class T>
void getOne(const Binding<T> &slot, Out **out) {
    if (!out) return;
    T *object = slot.get();
    if (object) object->AddRef();
    *out = static_cast<Out *>(object);
}

}  // namespace

// ---- Getters ----

void Device::VSGetConstantBuffers(UINT start, UINT n, ID3D10Buffer **out) {
    countD3dCall();
    getRange(stages_[0].constantBuffers, start, n, out);
}
void Device::GSGetConstantBuffers(UINT start, UINT n, ID3D10Buffer **out) {
    countD3dCall();
    getRange(stages_[1].constantBuffers, start, n, out);
}
void Device::PSGetConstantBuffers(UINT start, UINT n, ID3D10Buffer **out) {
    countD3dCall();
    getRange(stages_[2].constantBuffers, start, n, out);
}
void Device::VSGetShaderResources(UINT start, UINT n, ID3D10ShaderResourceView **out) {
    countD3dCall();
    getRange(stages_[0].views, start, n, out);
}
void Device::GSGetShaderResources(UINT start, UINT n, ID3D10ShaderResourceView **out) {
    countD3dCall();
    getRange(stages_[1].views, start, n, out);
}
void Device::PSGetShaderResources(UINT start, UINT n, ID3D10ShaderResourceView **out) {
    countD3dCall();
    getRange(stages_[2].views, start, n, out);
}
void Device::VSGetSamplers(UINT start, UINT n, ID3D10SamplerState **out) {
    countD3dCall();
    getRange(stages_[0].samplers, start, n, out);
}
void Device::GSGetSamplers(UINT start, UINT n, ID3D10SamplerState **out) {
    countD3dCall();
    getRange(stages_[1].samplers, start, n, out);
}
void Device::PSGetSamplers(UINT start, UINT n, ID3D10SamplerState **out) {
    countD3dCall();
    getRange(stages_[2].samplers, start, n, out);
}

void Device::VSGetShader(ID3D10VertexShader **out) {
    countD3dCall();
    getOne(stages_[0].shader, out);
}
void Device::GSGetShader(ID3D10GeometryShader **out) {
    countD3dCall();
    getOne(stages_[1].shader, out);
}
void Device::PSGetShader(ID3D10PixelShader **out) {
    countD3dCall();
    getOne(stages_[2].shader, out);
}

void Device::IAGetInputLayout(ID3D10InputLayout **out) {
    countD3dCall();
    getOne(layout_, out);
}

void Device::IAGetVertexBuffers(UINT start, UINT n, ID3D10Buffer **buffers, UINT *strides, UINT *offsets) {
    countD3dCall();
    for (UINT i = 0; i < n; ++i) {
        const bool inRange =
            start < D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT && i < D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT - start;
        const VertexStream *s = inRange ? &streams_[start + i] : nullptr;
        if (buffers) {
            buffers[i] = s ? s->buffer.get() : nullptr;
            if (buffers[i]) buffers[i]->AddRef();
        }
        if (strides) strides[i] = s ? s->stride : 0;
        if (offsets) offsets[i] = s ? s->offset : 0;
    }
}

void Device::IAGetIndexBuffer(ID3D10Buffer **buffer, DXGI_FORMAT *format, UINT *offset) {
    countD3dCall();
    getOne(indexBuffer_, buffer);
    if (format) *format = indexFormat_;
    if (offset) *offset = indexOffset_;
}

void Device::IAGetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY *topology) {
    countD3dCall();
    if (topology) *topology = topology_;
}

void Device::OMGetRenderTargets(UINT n, ID3D10RenderTargetView **views, ID3D10DepthStencilView **depth) {
    countD3dCall();
    if (views) getRange(targets_, 0, n, views);
    getOne(depthTarget_, depth);
}

void Device::OMGetBlendState(ID3D10BlendState **state, FLOAT factor[4], UINT *mask) {
    countD3dCall();
    getOne(blendState_, state);
    if (factor)
        for (int i = 0; i < 4; ++i) factor[i] = blendFactor_[i];
    if (mask) *mask = sampleMask_;
}

void Device::OMGetDepthStencilState(ID3D10DepthStencilState **state, UINT *ref) {
    countD3dCall();
    getOne(depthState_, state);
    if (ref) *ref = stencilRef_;
}

void Device::RSGetState(ID3D10RasterizerState **state) {
    countD3dCall();
    getOne(rasterizerState_, state);
}

// Without an array the count of bound viewports is answered; with one, the first *count are
// copied and entries past those bound are zeroed.
void Device::RSGetViewports(UINT *count, D3D10_VIEWPORT *viewports) {
    countD3dCall();
    if (!count) return;
    if (!viewports) {
        *count = viewportCount_;
        return;
    }
    for (UINT i = 0; i < *count; ++i) viewports[i] = i < viewportCount_ ? viewports_[i] : D3D10_VIEWPORT{};
}

void Device::RSGetScissorRects(UINT *count, D3D10_RECT *rects) {
    countD3dCall();
    if (!count) return;
    if (!rects) {
        *count = scissorCount_;
        return;
    }
    for (UINT i = 0; i < *count; ++i) rects[i] = i < scissorCount_ ? scissors_[i] : D3D10_RECT{0, 0, 0, 0};
}

// ---- The device's own state ----

// A device over GL is never removed: losing the context ends the process's GL altogether.
HRESULT Device::GetDeviceRemovedReason() {
    countD3dCall();
    return S_OK;
}

HRESULT Device::SetExceptionMode(UINT flags) {
    countD3dCall();
    if (flags & ~UINT(D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR))
        return refuse("SetExceptionMode", "flags 0x%x name more than D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR", flags);
    exceptionMode_ = flags;
    return S_OK;
}

UINT Device::GetExceptionMode() {
    countD3dCall();
    return exceptionMode_;
}

HRESULT Device::GetPrivateData(REFGUID guid, UINT *size, void *data) {
    countD3dCall();
    return privateData_.get(guid, size, data);
}
HRESULT Device::SetPrivateData(REFGUID guid, UINT size, const void *data) {
    countD3dCall();
    return privateData_.set(guid, size, data);
}
HRESULT Device::SetPrivateDataInterface(REFGUID guid, const IUnknown *object) {
    countD3dCall();
    return privateData_.setInterface(guid, object);
}

UINT Device::GetCreationFlags() {
    countD3dCall();
    return creationFlags_;
}

void Device::SetTextFilterSize(UINT width, UINT height) {
    countD3dCall();
    textFilterWidth_ = width;
    textFilterHeight_ = height;
}

void Device::GetTextFilterSize(UINT *width, UINT *height) {
    countD3dCall();
    if (width) *width = textFilterWidth_;
    if (height) *height = textFilterHeight_;
}

// No resource of another device or process can be opened here: the handles come from DXGI's
// shared resources, which one GL context cannot share.
HRESULT Device::OpenSharedResource(HANDLE, REFIID, void **out) {
    countD3dCall();
    if (out) *out = nullptr;
    return refuse("OpenSharedResource", "this device has no shared resources to open");
}

// ---- Counters: the device has none, and says so ----

void Device::CheckCounterInfo(D3D10_COUNTER_INFO *info) {
    countD3dCall();
    if (!info) return;
    info->LastDeviceDependentCounter = D3D10_COUNTER(0);
    info->NumSimultaneousCounters = 0;
    info->NumDetectableParallelUnits = 1;
}

HRESULT Device::CheckCounter(const D3D10_COUNTER_DESC *desc, D3D10_COUNTER_TYPE *, UINT *, LPSTR, UINT *, LPSTR, UINT *,
                             LPSTR, UINT *) {
    countD3dCall();
    if (!desc) return refuse("CheckCounter", "no description");
    return refuse("CheckCounter", "counter 0x%x is not one of this device's (it has none)", unsigned(desc->Counter));
}

HRESULT Device::CreateCounter(const D3D10_COUNTER_DESC *desc, ID3D10Counter **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateCounter", "no description");
    if (desc->MiscFlags != 0) return refuse("CreateCounter", "MiscFlags 0x%x is not 0", desc->MiscFlags);
    const unsigned counter = unsigned(desc->Counter);
    if (counter <= D3D10_COUNTER_TEXTURE_CACHE_HIT_RATE)
        return refuseWith(DXGI_ERROR_UNSUPPORTED, "CreateCounter", "counter %u is not supported by this device",
                          counter);
    return refuse("CreateCounter", "counter 0x%x is neither a known counter nor one of this device's", counter);
}

// ---- The 10.0 shader resource view ----

HRESULT Device::CreateShaderResourceView(ID3D10Resource *resource, const D3D10_SHADER_RESOURCE_VIEW_DESC *desc,
                                         ID3D10ShaderResourceView **out) {
    D3D10_SHADER_RESOURCE_VIEW_DESC1 desc1{};
    if (desc) {
        static_assert(sizeof(D3D10_SHADER_RESOURCE_VIEW_DESC) <= sizeof(D3D10_SHADER_RESOURCE_VIEW_DESC1));
        std::memcpy(&desc1, desc, sizeof(*desc));
    }
    ID3D10ShaderResourceView1 *view = nullptr;
    const HRESULT hr = CreateShaderResourceView1(resource, desc ? &desc1 : nullptr, out ? &view : nullptr);
    if (out) *out = view;
    return hr;
}

void ShaderResourceView::GetDesc(D3D10_SHADER_RESOURCE_VIEW_DESC *out) {
    if (!out) return;
    std::memcpy(out, &desc, sizeof(*out));
}

}  // namespace zd::d3d10::gl
