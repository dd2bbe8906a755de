// The device operations of the recording double, one per entry of the layer's operation list.
// Binding calls copy the arrays they are given; creations remember the description.
#include <cstring>

#include "RecordingObjects.h"

namespace zd::test {

namespace {

// Interface arrays arrive with different element types, so this views them as plain arrays of
// addresses for CallBuilder::objects. No element is read or adjusted here, and a null array stays
// null, which objects accepts.
const void *const *asObjects(const void *array) { return static_cast<const void *const *>(array); }

// Stores a created object in *out, or reports the failure a test asked for.
template <typename Out, typename Make>
HRESULT create(RecordingDevice &device, CallBuilder &b, const char *method, Out **out, Make make) {
    // This test comes before takeFailure, so a call without an out pointer does not use up a
    // failure queued with failNext.
    if (!out) {
        b.done(E_INVALIDARG);
        return E_INVALIDARG;
    }
    *out = nullptr;
    // By now *out is null, so a requested failure leaves the caller with a null object. The make
    // step is skipped, so nothing is allocated that would need releasing.
    if (device.takeFailure(method)) {
        b.done(E_FAIL);
        return E_FAIL;
    }
    *out = make();
    // The object has to exist before the record is closed, because done looks up its name for the
    // end of the text.
    b.done(S_OK, *out);
    return S_OK;
}

// Copies the descriptors, not the contents they point to: pSysMem in the record is still the
// caller's pointer and is good only while the caller keeps that memory. The array must hold at
// least count entries.
void copyInitialData(CallBuilder &b, const D3D10_SUBRESOURCE_DATA *data, UINT count) {
    if (!data) return;
    b.call.initialData.assign(data, data + count);
    b.word("data " + std::to_string(count));
}

// A view of no resource is refused before anything is made; a view keeps its description, or a
// zeroed one when none was given.
template <typename View, typename Desc, typename Out>
HRESULT createView(RecordingDevice &device, CallBuilder &b, const char *method, const char *kind,
                   ID3D10Resource *resource, const Desc *d, Out **out) {
    // Returning here does not reach create, so a failure queued for this method stays pending for
    // the next call.
    if (!resource) {
        if (out) *out = nullptr;
        b.done(E_INVALIDARG);
        return E_INVALIDARG;
    }
    // The lambda below captures this local copy by reference, which works because create runs the
    // lambda before it returns.
    const Desc desc = d ? *d : Desc{};
    return create(device, b, method, out, [&] { return new View(&device, kind, resource, desc); });
}

// Render-target and depth-stencil views record the same fields of their description.
template <typename Desc>
void recordTargetDesc(CallBuilder &b, const Desc *d) {
    // A missing description adds nothing, so call.ints is five entries shorter than with one.
    if (!d) return;
    // The fields are read through Texture2DArray whatever the dimension is. For a plain Texture2D
    // view the mip slice sits in the same place and is meaningful, while the two slice values are
    // just what the caller's union holds.
    b.i(d->Format)
        .i(d->ViewDimension)
        .i(d->Texture2DArray.MipSlice)
        .i(d->Texture2DArray.FirstArraySlice)
        .i(d->Texture2DArray.ArraySize);
}

}  // namespace

// #Name turns the method's own name into the recorded one, so the two cannot drift apart. A
// missing array is written out slot by slot: VSSetSamplers(0, 2, nullptr) gives "VSSetSamplers(0,
// 2, [null, null])".
#define SET_ARRAY(Name, Type)                                                                \
    void RecordingDevice::Name(UINT StartSlot, UINT Num, Type *const *array) {               \
        CallBuilder(*this, #Name).i(StartSlot).i(Num).objects(asObjects(array), Num).done(); \
    }
SET_ARRAY(VSSetConstantBuffers, ID3D10Buffer)
SET_ARRAY(GSSetConstantBuffers, ID3D10Buffer)
SET_ARRAY(PSSetConstantBuffers, ID3D10Buffer)
SET_ARRAY(VSSetShaderResources, ID3D10ShaderResourceView)
SET_ARRAY(GSSetShaderResources, ID3D10ShaderResourceView)
SET_ARRAY(PSSetShaderResources, ID3D10ShaderResourceView)
SET_ARRAY(VSSetSamplers, ID3D10SamplerState)
SET_ARRAY(GSSetSamplers, ID3D10SamplerState)
SET_ARRAY(PSSetSamplers, ID3D10SamplerState)
#undef SET_ARRAY

void RecordingDevice::VSSetShader(ID3D10VertexShader *s) { CallBuilder(*this, "VSSetShader").o(s).done(); }
void RecordingDevice::GSSetShader(ID3D10GeometryShader *s) { CallBuilder(*this, "GSSetShader").o(s).done(); }
void RecordingDevice::PSSetShader(ID3D10PixelShader *s) { CallBuilder(*this, "PSSetShader").o(s).done(); }

// The integers are kept in parameter order, and tests that index call.ints depend on it.
// CallBuilder::i takes an int64_t, so a negative base and a large UINT both keep their value:
// DrawIndexed(6, 0, -4) is recorded as 6, 0, -4.
void RecordingDevice::DrawIndexed(UINT count, UINT start, INT base) {
    CallBuilder(*this, "DrawIndexed").i(count).i(start).i(base).done();
}
void RecordingDevice::Draw(UINT count, UINT start) { CallBuilder(*this, "Draw").i(count).i(start).done(); }
void RecordingDevice::DrawIndexedInstanced(UINT count, UINT instances, UINT start, INT base, UINT startInstance) {
    CallBuilder(*this, "DrawIndexedInstanced").i(count).i(instances).i(start).i(base).i(startInstance).done();
}
void RecordingDevice::DrawInstanced(UINT count, UINT instances, UINT start, UINT startInstance) {
    CallBuilder(*this, "DrawInstanced").i(count).i(instances).i(start).i(startInstance).done();
}

void RecordingDevice::IASetInputLayout(ID3D10InputLayout *layout) {
    CallBuilder(*this, "IASetInputLayout").o(layout).done();
}

void RecordingDevice::IASetVertexBuffers(UINT StartSlot, UINT Num, ID3D10Buffer *const *buffers, const UINT *strides,
                                         const UINT *offsets) {
    // Skips building the strings below when nothing is recorded. The CallBuilder constructor
    // normally counts the call, so this path has to raise totalCalls itself or the call would go
    // missing from the total.
    if (!recording) {
        ++totalCalls;
        return;
    }
    CallBuilder b(*this, "IASetVertexBuffers");
    b.i(StartSlot).i(Num).objects(asObjects(buffers), Num);
    std::string s = "strides {", o = "offsets {";
    // Missing strides or offsets are recorded as 0 for each slot, so both vectors end up with Num
    // entries. Two buffers with strides 16 and 8 and offsets 0 and 4 give "strides {16, 8},
    // offsets {0, 4}".
    for (UINT k = 0; k < Num; ++k) {
        b.call.strides.push_back(strides ? strides[k] : 0);
        b.call.offsets.push_back(offsets ? offsets[k] : 0);
        s += (k ? ", " : "") + std::to_string(b.call.strides.back());
        o += (k ? ", " : "") + std::to_string(b.call.offsets.back());
    }
    b.word(s + "}").word(o + "}").done();
}

void RecordingDevice::IASetIndexBuffer(ID3D10Buffer *buffer, DXGI_FORMAT format, UINT offset) {
    CallBuilder(*this, "IASetIndexBuffer").o(buffer).i(format).i(offset).done();
}

void RecordingDevice::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) {
    CallBuilder(*this, "IASetPrimitiveTopology").i(topology).done();
}

// The colour views come first in call.objects and the depth view last, so depth is found at index
// Num, which is index 0 when no colour view is bound.
void RecordingDevice::OMSetRenderTargets(UINT Num, ID3D10RenderTargetView *const *views,
                                         ID3D10DepthStencilView *depth) {
    CallBuilder(*this, "OMSetRenderTargets").i(Num).objects(asObjects(views), Num).o(depth).done();
}

// CallBuilder::floats records a null factor as four zeros, so the record looks the same as for an
// explicit factor of zero.
void RecordingDevice::OMSetBlendState(ID3D10BlendState *state, const FLOAT factor[4], UINT mask) {
    CallBuilder(*this, "OMSetBlendState").o(state).floats(factor, 4).hex(mask).done();
}

void RecordingDevice::OMSetDepthStencilState(ID3D10DepthStencilState *state, UINT ref) {
    CallBuilder(*this, "OMSetDepthStencilState").o(state).i(ref).done();
}

void RecordingDevice::SOSetTargets(UINT Num, ID3D10Buffer *const *buffers, const UINT *offsets) {
    CallBuilder b(*this, "SOSetTargets");
    b.i(Num).objects(asObjects(buffers), Num);
    std::string o = "offsets {";
    for (UINT k = 0; k < Num; ++k) {
        // The vector keeps the unsigned value as passed, and only the text below shows it as
        // signed.
        b.call.offsets.push_back(offsets ? offsets[k] : 0);
        // Going through int32_t makes the append offset readable: 0xFFFFFFFF is printed as -1
        // instead of 4294967295.
        o += (k ? ", " : "") + std::to_string(int64_t(int32_t(b.call.offsets.back())));
    }
    b.word(o + "}").done();
}

void RecordingDevice::DrawAuto() { CallBuilder(*this, "DrawAuto").done(); }

void RecordingDevice::RSSetState(ID3D10RasterizerState *state) { CallBuilder(*this, "RSSetState").o(state).done(); }

// The corner and size go to call.ints and the depth range to call.floats. With Num stored first,
// viewport k starts at ints[1 + 4k] and floats[2k].
void RecordingDevice::RSSetViewports(UINT Num, const D3D10_VIEWPORT *viewports) {
    CallBuilder b(*this, "RSSetViewports");
    b.i(Num);
    // With a null array only Num is recorded, and the loop does not run.
    for (UINT k = 0; viewports && k < Num; ++k) {
        const D3D10_VIEWPORT &v = viewports[k];
        b.i(v.TopLeftX).i(v.TopLeftY).i(v.Width).i(v.Height).f(v.MinDepth).f(v.MaxDepth);
    }
    b.done();
}

// Each rectangle adds left, top, right and bottom after Num, so rectangle k starts at ints[1 +
// 4k]. A null array leaves just Num.
void RecordingDevice::RSSetScissorRects(UINT Num, const D3D10_RECT *rects) {
    CallBuilder b(*this, "RSSetScissorRects");
    b.i(Num);
    for (UINT k = 0; rects && k < Num; ++k) b.i(rects[k].left).i(rects[k].top).i(rects[k].right).i(rects[k].bottom);
    b.done();
}

// The source box is not part of the record. No bytes move either, so a test cannot read the result
// of a copy from the destination's memory.
void RecordingDevice::CopySubresourceRegion(ID3D10Resource *dst, UINT dstSub, UINT x, UINT y, UINT z,
                                            ID3D10Resource *src, UINT srcSub, const D3D10_BOX *) {
    CallBuilder(*this, "CopySubresourceRegion").o(dst).i(dstSub).i(x).i(y).i(z).o(src).i(srcSub).done();
}

void RecordingDevice::CopyResource(ID3D10Resource *dst, ID3D10Resource *src) {
    CallBuilder(*this, "CopyResource").o(dst).o(src).done();
}

// Buffer updates keep their bytes, in the record and in the buffer's memory.
void RecordingDevice::UpdateSubresource(ID3D10Resource *dst, UINT sub, const D3D10_BOX *box, const void *data,
                                        UINT rowPitch, UINT depthPitch) {
    CallBuilder b(*this, "UpdateSubresource");
    b.o(dst).i(sub).word(box ? "box" : "null").i(rowPitch).i(depthPitch);
    // Starting from UNKNOWN lets a null dst fall through the buffer test below and still be
    // recorded.
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    if (dst) dst->GetType(&type);
    if (type == D3D10_RESOURCE_DIMENSION_BUFFER && data) {
        // The downcast goes through ID3D10Buffer because dst is only known as a resource. It
        // relies on the buffer being one of this double's own RecBuffer objects.
        auto *buffer = static_cast<RecBuffer *>(static_cast<ID3D10Buffer *>(dst));
        UINT begin = box ? box->left : 0;
        UINT end = box ? box->right : buffer->desc.ByteWidth;
        // Clamps the box to the buffer. With a ByteWidth of 64 and a box from 48 to 80, end
        // becomes 64 and 16 bytes are written at offset 48.
        if (end > buffer->desc.ByteWidth) end = buffer->desc.ByteWidth;
        // An empty or inverted range, or a box that starts past the end, writes nothing. The test
        // also keeps end - begin from wrapping around, as both are unsigned.
        if (begin < end) {
            const auto *bytes = static_cast<const uint8_t *>(data);
            // The source is read from its first byte, not from begin, because data points at the
            // contents of the box and not at an image of the whole buffer.
            if (recording) b.call.bytes.assign(bytes, bytes + (end - begin));
            b.call.byteOffset = begin;
            // Runs even when recording is off, so the buffer's memory stays current for later Map
            // calls and for the comparison made in Unmap.
            std::memcpy(buffer->memory.data() + begin, bytes, end - begin);
        }
        // The size is worked out again with a guard, so a range that was skipped above reads "0
        // bytes" instead of a wrapped number.
        if (recording) b.word(std::to_string(end > begin ? end - begin : 0) + " bytes");
    }
    b.done();
}

void RecordingDevice::ClearRenderTargetView(ID3D10RenderTargetView *view, const FLOAT color[4]) {
    CallBuilder(*this, "ClearRenderTargetView").o(view).floats(color, 4).done();
}

void RecordingDevice::ClearDepthStencilView(ID3D10DepthStencilView *view, UINT flags, FLOAT depth, UINT8 stencil) {
    CallBuilder(*this, "ClearDepthStencilView").o(view).i(flags).f(depth).i(stencil).done();
}

void RecordingDevice::ResolveSubresource(ID3D10Resource *dst, UINT dstSub, ID3D10Resource *src, UINT srcSub,
                                         DXGI_FORMAT format) {
    CallBuilder(*this, "ResolveSubresource").o(dst).i(dstSub).o(src).i(srcSub).i(format).done();
}

// The getters are recorded; the double keeps no bindings, so every slot reads back empty.
#define GET_ARRAY(Name, Type)                                            \
    void RecordingDevice::Name(UINT StartSlot, UINT Num, Type **array) { \
        CallBuilder(*this, #Name).i(StartSlot).i(Num).done();            \
        if (array)                                                       \
            for (UINT i = 0; i < Num; ++i) array[i] = nullptr;           \
    }
// The null results carry no reference, so a caller that saves and restores state has nothing to
// release from these calls.
GET_ARRAY(VSGetConstantBuffers, ID3D10Buffer)
GET_ARRAY(GSGetConstantBuffers, ID3D10Buffer)
GET_ARRAY(PSGetConstantBuffers, ID3D10Buffer)
GET_ARRAY(VSGetShaderResources, ID3D10ShaderResourceView)
GET_ARRAY(GSGetShaderResources, ID3D10ShaderResourceView)
GET_ARRAY(PSGetShaderResources, ID3D10ShaderResourceView)
GET_ARRAY(VSGetSamplers, ID3D10SamplerState)
GET_ARRAY(GSGetSamplers, ID3D10SamplerState)
GET_ARRAY(PSGetSamplers, ID3D10SamplerState)
#undef GET_ARRAY

#define GET_ONE(Name, Type)                  \
    void RecordingDevice::Name(Type **out) { \
        CallBuilder(*this, #Name).done();    \
        if (out) *out = nullptr;             \
    }
GET_ONE(VSGetShader, ID3D10VertexShader)
GET_ONE(GSGetShader, ID3D10GeometryShader)
GET_ONE(PSGetShader, ID3D10PixelShader)
GET_ONE(IAGetInputLayout, ID3D10InputLayout)
GET_ONE(RSGetState, ID3D10RasterizerState)
#undef GET_ONE

void RecordingDevice::IAGetVertexBuffers(UINT start, UINT n, ID3D10Buffer **buffers, UINT *strides, UINT *offsets) {
    // Only the start slot and count are recorded. Each output array is optional by itself, so a
    // caller may ask for the strides alone.
    CallBuilder(*this, "IAGetVertexBuffers").i(start).i(n).done();
    for (UINT i = 0; i < n; ++i) {
        if (buffers) buffers[i] = nullptr;
        if (strides) strides[i] = 0;
        if (offsets) offsets[i] = 0;
    }
}
void RecordingDevice::SOGetTargets(UINT n, ID3D10Buffer **buffers, UINT *offsets) {
    CallBuilder(*this, "SOGetTargets").i(n).done();
    for (UINT i = 0; i < n; ++i) {
        if (buffers) buffers[i] = nullptr;
        if (offsets) offsets[i] = 0;
    }
}
// With no buffer to report, the format reads back as UNKNOWN and the offset as 0, the values D3D10
// uses for an unbound index buffer.
void RecordingDevice::IAGetIndexBuffer(ID3D10Buffer **buffer, DXGI_FORMAT *format, UINT *offset) {
    CallBuilder(*this, "IAGetIndexBuffer").done();
    if (buffer) *buffer = nullptr;
    if (format) *format = DXGI_FORMAT_UNKNOWN;
    if (offset) *offset = 0;
}
void RecordingDevice::IAGetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY *topology) {
    CallBuilder(*this, "IAGetPrimitiveTopology").done();
    if (topology) *topology = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
}
void RecordingDevice::OMGetRenderTargets(UINT n, ID3D10RenderTargetView **views, ID3D10DepthStencilView **depth) {
    CallBuilder(*this, "OMGetRenderTargets").i(n).done();
    if (views)
        for (UINT i = 0; i < n; ++i) views[i] = nullptr;
    if (depth) *depth = nullptr;
}
// The results are D3D10's defaults and not plain zeros: a blend factor of 1 in each channel and a
// sample mask with all bits set. Code that writes them back later therefore does not mask out its
// samples.
void RecordingDevice::OMGetBlendState(ID3D10BlendState **state, FLOAT factor[4], UINT *mask) {
    CallBuilder(*this, "OMGetBlendState").done();
    if (state) *state = nullptr;
    if (factor)
        for (int i = 0; i < 4; ++i) factor[i] = 1.0f;
    if (mask) *mask = 0xffffffffu;
}
void RecordingDevice::OMGetDepthStencilState(ID3D10DepthStencilState **state, UINT *ref) {
    CallBuilder(*this, "OMGetDepthStencilState").done();
    if (state) *state = nullptr;
    if (ref) *ref = 0;
}
void RecordingDevice::RSGetViewports(UINT *count, D3D10_VIEWPORT *viewports) {
    CallBuilder(*this, "RSGetViewports").done();
    // Without an array the caller is asking how many viewports are bound, and the answer is 0.
    if (count && !viewports) *count = 0;
    // With an array, *count is read as its capacity and left unchanged, and that many entries are
    // zeroed. It must therefore hold a real size on entry.
    if (count && viewports)
        for (UINT i = 0; i < *count; ++i) viewports[i] = D3D10_VIEWPORT{};
}
void RecordingDevice::RSGetScissorRects(UINT *count, D3D10_RECT *rects) {
    CallBuilder(*this, "RSGetScissorRects").done();
    // Follows RSGetViewports: a query for the count alone answers 0, while a given array is zeroed
    // up to *count entries.
    if (count && !rects) *count = 0;
    if (count && rects)
        for (UINT i = 0; i < *count; ++i) rects[i] = D3D10_RECT{0, 0, 0, 0};
}

HRESULT RecordingDevice::GetDeviceRemovedReason() {
    CallBuilder(*this, "GetDeviceRemovedReason").done();
    return S_OK;
}
HRESULT RecordingDevice::SetExceptionMode(UINT flags) {
    CallBuilder(*this, "SetExceptionMode").hex(flags).done();
    // The driver-internal-error flag is the one bit accepted, alone or as a mode of 0. A refused
    // mode leaves the previous one in place, and the attempt has already been recorded by then.
    if (flags & ~UINT(D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR)) return E_INVALIDARG;
    exceptionMode = flags;
    return S_OK;
}
UINT RecordingDevice::GetExceptionMode() {
    CallBuilder(*this, "GetExceptionMode").done();
    return exceptionMode;
}
// Answered from the device's own privateData store, which SetPrivateData and
// SetPrivateDataInterface fill. The record holds the method name alone, without the GUID.
HRESULT RecordingDevice::GetPrivateData(REFGUID guid, UINT *size, void *data) {
    CallBuilder(*this, "GetPrivateData").done();
    return privateData.get(guid, size, data);
}
// Only the size is recorded; the GUID and the bytes go to the store.
HRESULT RecordingDevice::SetPrivateData(REFGUID guid, UINT size, const void *data) {
    CallBuilder(*this, "SetPrivateData").i(size).done();
    return privateData.set(guid, size, data);
}
HRESULT RecordingDevice::SetPrivateDataInterface(REFGUID guid, const IUnknown *object) {
    CallBuilder(*this, "SetPrivateDataInterface").o(object).done();
    return privateData.setInterface(guid, object);
}

void RecordingDevice::GenerateMips(ID3D10ShaderResourceView *view) {
    CallBuilder(*this, "GenerateMips").o(view).done();
}

// There are no bindings to reset. The exception mode and the text filter size are real state in
// this double, and this call leaves them as they are.
void RecordingDevice::ClearState() { CallBuilder(*this, "ClearState").done(); }
void RecordingDevice::Flush() { CallBuilder(*this, "Flush").done(); }

// ---- Creations ----

HRESULT RecordingDevice::CreateBuffer(const D3D10_BUFFER_DESC *d, const D3D10_SUBRESOURCE_DATA *data,
                                      ID3D10Buffer **out) {
    // The description is read before anything else, so d must not be null. The arguments are
    // recorded ahead of create, which closes the record on each of its paths.
    CallBuilder b(*this, "CreateBuffer");
    b.i(d->ByteWidth).i(d->Usage).hex(d->BindFlags).hex(d->CPUAccessFlags).hex(d->MiscFlags);
    // A buffer has a single subresource, so data is one descriptor and not an array.
    copyInitialData(b, data, 1);
    return create(*this, b, "CreateBuffer", out, [&] {
        auto *buffer = new RecBuffer(this, *d);
        // Copies a full ByteWidth, so pSysMem must point to at least that many bytes. This sits
        // inside the make step, so a requested failure copies nothing. Without data the memory
        // stays as RecBuffer set it up.
        if (data && data->pSysMem) std::memcpy(buffer->memory.data(), data->pSysMem, d->ByteWidth);
        return buffer;
    });
}

HRESULT RecordingDevice::CreateTexture1D(const D3D10_TEXTURE1D_DESC *d, const D3D10_SUBRESOURCE_DATA *data,
                                         ID3D10Texture1D **out) {
    CallBuilder b(*this, "CreateTexture1D");
    b.i(d->Width)
        .i(d->MipLevels)
        .i(d->ArraySize)
        .i(d->Format)
        .i(d->Usage)
        .hex(d->BindFlags)
        .hex(d->CPUAccessFlags)
        .hex(d->MiscFlags);
    // One descriptor per mip of each array slice: 3 mips and 2 slices give 6, shown as "data 6".
    // The texture object itself is given only the description, so the initial data is found in the
    // record alone.
    copyInitialData(b, data, d->MipLevels * d->ArraySize);
    return create(*this, b, "CreateTexture1D", out, [&] { return new RecTexture1D(this, *d); });
}

HRESULT RecordingDevice::CreateTexture2D(const D3D10_TEXTURE2D_DESC *d, const D3D10_SUBRESOURCE_DATA *data,
                                         ID3D10Texture2D **out) {
    CallBuilder b(*this, "CreateTexture2D");
    // Tests that index call.ints depend on this order: the format is at 4, the sample count at 5
    // and the bind flags at 8.
    b.i(d->Width)
        .i(d->Height)
        .i(d->MipLevels)
        .i(d->ArraySize)
        .i(d->Format)
        .i(d->SampleDesc.Count)
        .i(d->SampleDesc.Quality)
        .i(d->Usage)
        .hex(d->BindFlags)
        .hex(d->CPUAccessFlags)
        .hex(d->MiscFlags);
    // The count is taken from the description as given, so a MipLevels of 0 yields no descriptors
    // and the text "data 0".
    copyInitialData(b, data, d->MipLevels * d->ArraySize);
    return create(*this, b, "CreateTexture2D", out, [&] { return new RecTexture2D(this, *d); });
}

HRESULT RecordingDevice::CreateTexture3D(const D3D10_TEXTURE3D_DESC *d, const D3D10_SUBRESOURCE_DATA *data,
                                         ID3D10Texture3D **out) {
    CallBuilder b(*this, "CreateTexture3D");
    b.i(d->Width)
        .i(d->Height)
        .i(d->Depth)
        .i(d->MipLevels)
        .i(d->Format)
        .i(d->Usage)
        .hex(d->BindFlags)
        .hex(d->CPUAccessFlags)
        .hex(d->MiscFlags);
    // A volume texture has no array slices, so the mip count alone is the number of descriptors.
    copyInitialData(b, data, d->MipLevels);
    return create(*this, b, "CreateTexture3D", out, [&] { return new RecTexture3D(this, *d); });
}

HRESULT RecordingDevice::CreateShaderResourceView1(ID3D10Resource *resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1 *d,
                                                   ID3D10ShaderResourceView1 **out) {
    CallBuilder b(*this, "CreateShaderResourceView1");
    b.o(resource);
    // Without a description only the resource is recorded. With one, the last four values are read
    // through Texture2DArray whatever the dimension, so for other dimensions some of them have no
    // meaning of their own.
    if (d) {
        b.i(d->Format)
            .i(d->ViewDimension)
            .i(d->Texture2DArray.MostDetailedMip)
            .i(d->Texture2DArray.MipLevels)
            .i(d->Texture2DArray.FirstArraySlice)
            .i(d->Texture2DArray.ArraySize);
    }
    return createView<RecShaderResourceView>(*this, b, "CreateShaderResourceView1", "SRV", resource, d, out);
}

HRESULT RecordingDevice::CreateRenderTargetView(ID3D10Resource *resource, const D3D10_RENDER_TARGET_VIEW_DESC *d,
                                                ID3D10RenderTargetView **out) {
    CallBuilder b(*this, "CreateRenderTargetView");
    b.o(resource);
    // Must come before createView, since that closes the record and later arguments would be lost.
    recordTargetDesc(b, d);
    return createView<RecRenderTargetView>(*this, b, "CreateRenderTargetView", "RTV", resource, d, out);
}

HRESULT RecordingDevice::CreateDepthStencilView(ID3D10Resource *resource, const D3D10_DEPTH_STENCIL_VIEW_DESC *d,
                                                ID3D10DepthStencilView **out) {
    CallBuilder b(*this, "CreateDepthStencilView");
    b.o(resource);
    recordTargetDesc(b, d);
    return createView<RecDepthStencilView>(*this, b, "CreateDepthStencilView", "DSV", resource, d, out);
}

HRESULT RecordingDevice::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC *elements, UINT count, const void *, SIZE_T,
                                           ID3D10InputLayout **out) {
    CallBuilder b(*this, "CreateInputLayout");
    // Elements go into the text only, and call.ints stays empty. A position at the start of slot 0
    // with format 6 reads "POSITION0 fmt 6 slot 0 at 0", and an append-aligned offset is printed
    // as 4294967295.
    for (UINT k = 0; k < count; ++k) {
        const auto &e = elements[k];
        b.word(std::string(e.SemanticName ? e.SemanticName : "?") + std::to_string(e.SemanticIndex) + " fmt " +
               std::to_string(e.Format) + " slot " + std::to_string(e.InputSlot) + " at " +
               std::to_string(e.AlignedByteOffset));
    }
    return create(*this, b, "CreateInputLayout", out, [&] { return new RecInputLayout(this, elements, count); });
}

// The bytecode is neither read nor kept, so tests may pass placeholder bytes; its length is the
// only argument recorded. Kind is the label handed to the created object.
#define CREATE_SHADER(Name, Interface, Kind)                                                      \
    HRESULT RecordingDevice::Name(const void *, SIZE_T length, Interface **out) {                 \
        CallBuilder b(*this, #Name);                                                              \
        b.i(int64_t(length));                                                                     \
        return create(*this, b, #Name, out, [&] { return new RecPlain<Interface>(this, Kind); }); \
    }
CREATE_SHADER(CreateVertexShader, ID3D10VertexShader, "VertexShader")
CREATE_SHADER(CreateGeometryShader, ID3D10GeometryShader, "GeometryShader")
CREATE_SHADER(CreatePixelShader, ID3D10PixelShader, "PixelShader")
#undef CREATE_SHADER

// Each entry as "SEMANTICi.start+count>slot" ("gap+count>slot" for a gap), then the stride.
HRESULT RecordingDevice::CreateGeometryShaderWithStreamOutput(const void *, SIZE_T length,
                                                              const D3D10_SO_DECLARATION_ENTRY *entries, UINT count,
                                                              UINT stride, ID3D10GeometryShader **out) {
    CallBuilder b(*this, "CreateGeometryShaderWithStreamOutput");
    b.i(int64_t(length));
    // A null entries pointer records no entries, whatever count says.
    for (UINT k = 0; entries && k < count; ++k) {
        const auto &e = entries[k];
        // A null semantic name marks a gap in the output. Four components of SV_POSITION into slot
        // 0 read "SV_POSITION0.0+4>0", and a gap of two reads "gap+2>0".
        const std::string what =
            e.SemanticName ? e.SemanticName + std::to_string(e.SemanticIndex) + "." + std::to_string(e.StartComponent)
                           : std::string("gap");
        b.word(what + "+" + std::to_string(e.ComponentCount) + ">" + std::to_string(e.OutputSlot));
    }
    // Since entries are text only, call.ints holds just the length and then this stride.
    b.i(stride);
    return create(*this, b, "CreateGeometryShaderWithStreamOutput", out,
                  [&] { return new RecPlain<ID3D10GeometryShader>(this, "GeometryShader"); });
}

HRESULT RecordingDevice::CreateBlendState(const D3D10_BLEND_DESC *d, ID3D10BlendState **out) {
    CallBuilder b(*this, "CreateBlendState");
    // The record is a summary with the values of render target 0. The created state is given the
    // whole description.
    b.i(d->BlendEnable[0]).i(d->SrcBlend).i(d->DestBlend).i(d->BlendOp).hex(d->RenderTargetWriteMask[0]);
    using S = RecState<ID3D10BlendState, D3D10_BLEND_DESC>;
    return create(*this, b, "CreateBlendState", out, [&] { return new S(this, "BlendState", *d); });
}

HRESULT RecordingDevice::CreateBlendState1(const D3D10_BLEND_DESC1 *d, ID3D10BlendState1 **out) {
    CallBuilder b(*this, "CreateBlendState1");
    // A null description is refused before create, so a queued failure is not consumed and the
    // caller's pointer is still cleared.
    if (!d) {
        if (out) *out = nullptr;
        b.done(E_INVALIDARG);
        return E_INVALIDARG;
    }
    b.i(d->IndependentBlendEnable).i(d->RenderTarget[0].BlendEnable).i(d->RenderTarget[0].SrcBlend);
    return create(*this, b, "CreateBlendState1", out, [&] { return new RecBlendState1(this, *d); });
}

HRESULT RecordingDevice::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC *d, ID3D10DepthStencilState **out) {
    CallBuilder b(*this, "CreateDepthStencilState");
    // The stencil operations are left out of the text; the state object is given the full
    // description, including them.
    b.i(d->DepthEnable).i(d->DepthWriteMask).i(d->DepthFunc).i(d->StencilEnable);
    using S = RecState<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC>;
    return create(*this, b, "CreateDepthStencilState", out, [&] { return new S(this, "DepthState", *d); });
}

HRESULT RecordingDevice::CreateRasterizerState(const D3D10_RASTERIZER_DESC *d, ID3D10RasterizerState **out) {
    CallBuilder b(*this, "CreateRasterizerState");
    b.i(d->FillMode).i(d->CullMode).i(d->MultisampleEnable).i(d->ScissorEnable);
    using S = RecState<ID3D10RasterizerState, D3D10_RASTERIZER_DESC>;
    return create(*this, b, "CreateRasterizerState", out, [&] { return new S(this, "RasterizerState", *d); });
}

HRESULT RecordingDevice::CreateSamplerState(const D3D10_SAMPLER_DESC *d, ID3D10SamplerState **out) {
    CallBuilder b(*this, "CreateSamplerState");
    // MaxLOD lands in call.floats and the rest in call.ints. A linear clamp sampler with no LOD
    // limit reads "CreateSamplerState(0x15, 3, 3, 3, 3.40282e+38)".
    b.hex(d->Filter).i(d->AddressU).i(d->AddressV).i(d->AddressW).f(d->MaxLOD);
    using S = RecState<ID3D10SamplerState, D3D10_SAMPLER_DESC>;
    return create(*this, b, "CreateSamplerState", out, [&] { return new S(this, "SamplerState", *d); });
}

HRESULT RecordingDevice::CreateQuery(const D3D10_QUERY_DESC *d, ID3D10Query **out) {
    CallBuilder b(*this, "CreateQuery");
    b.i(d->Query).hex(d->MiscFlags);
    return create(*this, b, "CreateQuery", out, [&] { return new RecQuery(this, "Query", *d); });
}

HRESULT RecordingDevice::CreatePredicate(const D3D10_QUERY_DESC *d, ID3D10Predicate **out) {
    CallBuilder b(*this, "CreatePredicate");
    // The refusal has to come before the description is read below. It clears *out and closes the
    // record, as create would for a failure.
    if (!d) {
        if (out) *out = nullptr;
        b.done(E_INVALIDARG);
        return E_INVALIDARG;
    }
    b.i(d->Query).hex(d->MiscFlags);
    return create(*this, b, "CreatePredicate", out, [&] { return new RecPredicate(this, "Predicate", *d); });
}

void RecordingDevice::SetPredication(ID3D10Predicate *predicate, BOOL value) {
    CallBuilder(*this, "SetPredication").o(predicate).i(value).done();
}
// SetPredication stores nothing, so the answer is no predicate and FALSE even right after one was
// set.
void RecordingDevice::GetPredication(ID3D10Predicate **predicate, BOOL *value) {
    CallBuilder(*this, "GetPredication").done();
    if (predicate) *predicate = nullptr;
    if (value) *value = FALSE;
}

// The double offers every format for every use.
HRESULT RecordingDevice::CheckFormatSupport(DXGI_FORMAT format, UINT *support) {
    CallBuilder(*this, "CheckFormatSupport").i(format).done();
    // The call is already recorded here, so a query with a null result pointer still shows up.
    if (!support) return E_INVALIDARG;
    *support = 0x00ffffffu;
    return S_OK;
}

HRESULT RecordingDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT count, UINT *levels) {
    // Sample counts of 1, 2, 4 and 8 get one quality level and others get 0, so 3 or 16 reads as
    // unsupported while the call itself still succeeds. The levels pointer must not be null.
    CallBuilder(*this, "CheckMultisampleQualityLevels").i(format).i(count).done();
    *levels = (count == 1 || count == 2 || count == 4 || count == 8) ? 1 : 0;
    return S_OK;
}

// Answers without a CallBuilder, so it is neither recorded nor added to totalCalls.
D3D10_FEATURE_LEVEL1 RecordingDevice::GetFeatureLevel() { return D3D10_FEATURE_LEVEL_10_1; }

HRESULT RecordingDevice::CreateShaderResourceView(ID3D10Resource *resource, const D3D10_SHADER_RESOURCE_VIEW_DESC *d,
                                                  ID3D10ShaderResourceView **out) {
    D3D10_SHADER_RESOURCE_VIEW_DESC1 desc1{};
    // The 10.1 description begins with the layout of the older one, so a prefix copy is enough.
    // Clearing desc1 first gives the remaining bytes a defined value.
    if (d) std::memcpy(&desc1, d, sizeof(*d));
    ID3D10ShaderResourceView1 *view = nullptr;
    // The work is done and recorded under the name CreateShaderResourceView1, so tests must use
    // that name with count, named and failNext. A null out is passed on as null so that create
    // still refuses it.
    const HRESULT hr = CreateShaderResourceView1(resource, d ? &desc1 : nullptr, out ? &view : nullptr);
    if (out) *out = view;
    return hr;
}

// The double has no counters, as the real device has none.
HRESULT RecordingDevice::CreateCounter(const D3D10_COUNTER_DESC *d, ID3D10Counter **out) {
    CallBuilder(*this, "CreateCounter").i(d ? int64_t(d->Counter) : -1).done(E_INVALIDARG);
    if (out) *out = nullptr;
    // The condition covers both tests: a null description or a value past the last predefined
    // counter is invalid, while a known counter is merely unsupported. The unsigned cast sends
    // negative values to the invalid side.
    return d && unsigned(d->Counter) <= D3D10_COUNTER_TEXTURE_CACHE_HIT_RATE ? DXGI_ERROR_UNSUPPORTED : E_INVALIDARG;
}
void RecordingDevice::CheckCounterInfo(D3D10_COUNTER_INFO *info) {
    CallBuilder(*this, "CheckCounterInfo").done();
    if (!info) return;
    // Zero for the last device-dependent counter and for the simultaneous count tells the caller
    // that there is nothing to create.
    info->LastDeviceDependentCounter = D3D10_COUNTER(0);
    info->NumSimultaneousCounters = 0;
    info->NumDetectableParallelUnits = 1;
}
HRESULT RecordingDevice::CheckCounter(const D3D10_COUNTER_DESC *, D3D10_COUNTER_TYPE *, UINT *, LPSTR, UINT *, LPSTR,
                                      UINT *, LPSTR, UINT *) {
    // The output arguments are left untouched, so callers must look at the result before reading
    // them.
    CallBuilder(*this, "CheckCounter").done(E_INVALIDARG);
    return E_INVALIDARG;
}
UINT RecordingDevice::GetCreationFlags() {
    CallBuilder(*this, "GetCreationFlags").done();
    return 0;
}
HRESULT RecordingDevice::OpenSharedResource(HANDLE, REFIID, void **out) {
    CallBuilder(*this, "OpenSharedResource").done(E_INVALIDARG);
    if (out) *out = nullptr;
    return E_INVALIDARG;
}
// Unlike the bindings, this size is stored, and GetTextFilterSize returns it.
void RecordingDevice::SetTextFilterSize(UINT width, UINT height) {
    CallBuilder(*this, "SetTextFilterSize").i(width).i(height).done();
    textFilterWidth = width;
    textFilterHeight = height;
}
void RecordingDevice::GetTextFilterSize(UINT *width, UINT *height) {
    CallBuilder(*this, "GetTextFilterSize").done();
    if (width) *width = textFilterWidth;
    if (height) *height = textFilterHeight;
}

}  // namespace zd::test
