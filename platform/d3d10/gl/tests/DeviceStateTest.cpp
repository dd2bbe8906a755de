// What the device answers about itself: every getter returns what was set, each object with a
// reference for the caller, and ClearState empties them all; private data on the device and its
// children under the documented size and reference rules; GetDevice; the device's own settings
// and counters; and instanced draws with per-instance elements, step rates and SV_InstanceID.
#include "GlTestSupport.h"

namespace zd::test {
namespace {

// The count an object has now (AddRef then Release leaves it unchanged).
ULONG refs(IUnknown *object) {
    // Release returns the count left after its own decrement, so undoing the AddRef reports the
    // count the object had on entry. The tests compare these numbers as differences, such as
    // before + 1, so they need not know how many references the test or the device already holds.
    object->AddRef();
    return object->Release();
}

// Makes a buffer for one bind use. Creation is checked with EXPECT because gtest's ASSERT macros
// return without a value and cannot stand in a function that returns one; a failed call is
// recorded, the test goes on and the caller gets whatever pointer CreateBuffer left.
ComPtr<ID3D10Buffer> buffer(ID3D10Device *device, UINT bind, UINT size = 64, const void *data = nullptr) {
    // The usage follows the data: an immutable buffer cannot be written after creation, so
    // Direct3D wants its contents now, while a default one may start without any.
    D3D10_BUFFER_DESC d{size, data ? D3D10_USAGE_IMMUTABLE : D3D10_USAGE_DEFAULT, bind, 0, 0};
    // Filled in even when data is null, but passed on only when there is data, since a null
    // descriptor is how CreateBuffer is told that there are no initial contents.
    D3D10_SUBRESOURCE_DATA init{data, 0, 0};
    ComPtr<ID3D10Buffer> b;
    EXPECT_EQ(device->CreateBuffer(&d, data ? &init : nullptr, b.put()), S_OK);
    return b;
}

// The two keys differ only in their last eight bytes (1 to 8 against 8 to 1), so a lookup that
// compared just the leading fields would find one entry under the other's key.
const GUID kDataGuid = {0x1234abcd, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kOtherGuid = {0x1234abcd, 0x1111, 0x2222, {8, 7, 6, 5, 4, 3, 2, 1}};

}  // namespace

using DeviceStateTest = GlDeviceTest;

// Each stage's slots read back what was bound, with a reference for the caller; empty and
// out-of-range slots read null.
TEST_F(DeviceStateTest, StageSlotsReadBackWithAReferenceEach) {
    // The default size of 64 bytes matters here: Direct3D wants a constant buffer's size to be a
    // multiple of 16.
    ComPtr<ID3D10Buffer> cb = buffer(device.get(), D3D10_BIND_CONSTANT_BUFFER);
    ComPtr<ID3D10SamplerState> s = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> tex = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    ComPtr<ID3D10ShaderResourceView1> srv;
    ASSERT_EQ(device->CreateShaderResourceView1(tex.get(), nullptr, srv.put()), S_OK);

    using SetCb = void (ID3D10Device::*)(UINT, UINT, ID3D10Buffer *const *);
    using GetCb = void (ID3D10Device::*)(UINT, UINT, ID3D10Buffer **);
    using SetSrv = void (ID3D10Device::*)(UINT, UINT, ID3D10ShaderResourceView *const *);
    using GetSrv = void (ID3D10Device::*)(UINT, UINT, ID3D10ShaderResourceView **);
    using SetSampler = void (ID3D10Device::*)(UINT, UINT, ID3D10SamplerState *const *);
    using GetSampler = void (ID3D10Device::*)(UINT, UINT, ID3D10SamplerState **);
    // One row per shader stage. The setters and getters have the same signatures in every stage,
    // so pointers to members let a single loop body check all three; a row that named another
    // stage's method would test the wrong slots without a compile error.
    struct Stage {
        const char *name;
        SetCb setCb;
        GetCb getCb;
        SetSrv setSrv;
        GetSrv getSrv;
        SetSampler setSampler;
        GetSampler getSampler;
    } stages[] = {
        {"VS", &ID3D10Device::VSSetConstantBuffers, &ID3D10Device::VSGetConstantBuffers,
         &ID3D10Device::VSSetShaderResources, &ID3D10Device::VSGetShaderResources, &ID3D10Device::VSSetSamplers,
         &ID3D10Device::VSGetSamplers},
        {"GS", &ID3D10Device::GSSetConstantBuffers, &ID3D10Device::GSGetConstantBuffers,
         &ID3D10Device::GSSetShaderResources, &ID3D10Device::GSGetShaderResources, &ID3D10Device::GSSetSamplers,
         &ID3D10Device::GSGetSamplers},
        {"PS", &ID3D10Device::PSSetConstantBuffers, &ID3D10Device::PSGetConstantBuffers,
         &ID3D10Device::PSSetShaderResources, &ID3D10Device::PSGetShaderResources, &ID3D10Device::PSSetSamplers,
         &ID3D10Device::PSGetSamplers},
    };
    // The table's member pointers belong to ID3D10Device, so they are applied with ->* to a plain
    // pointer of that base interface.
    ID3D10Device *d = device.get();
    for (const Stage &stage : stages) {
        SCOPED_TRACE(stage.name);
        // Each kind of object goes into a slot of its own (3, 5 and 15), so a getter that ignored
        // its start slot would return the wrong entry. Slot 15 is the last of the sixteen sampler
        // slots, which lets the read below run past the end.
        ID3D10Buffer *cbs[] = {cb.get()};
        ID3D10ShaderResourceView *views[] = {srv.get()};
        ID3D10SamplerState *samplers[] = {s.get()};
        (d->*stage.setCb)(3, 1, cbs);
        (d->*stage.setSrv)(5, 1, views);
        (d->*stage.setSampler)(15, 1, samplers);

        // Taken after binding, so whatever a binding does to the counts is already in the baseline
        // and the + 1 checks below measure the getter alone.
        const ULONG cbRefs = refs(cb.get()), srvRefs = refs(srv.get()), samplerRefs = refs(s.get());
        // Both entries start as a non-null pointer, so a null in the first proves that the getter
        // wrote it. These starting values own no reference; only what the getter hands back is
        // released.
        ID3D10Buffer *gotCb[2] = {cb.get(), cb.get()};
        (d->*stage.getCb)(2, 2, gotCb);  // slot 2 is empty, slot 3 holds the buffer
        EXPECT_EQ(gotCb[0], nullptr);
        EXPECT_EQ(gotCb[1], cb.get());
        EXPECT_EQ(refs(cb.get()), cbRefs + 1);
        // The results are raw pointers, so each reference has to be given back by hand. One left
        // over would keep the object alive after its ComPtr has gone.
        gotCb[1]->Release();

        ID3D10ShaderResourceView *gotSrv = nullptr;
        (d->*stage.getSrv)(5, 1, &gotSrv);
        EXPECT_EQ(gotSrv, srv.get());
        EXPECT_EQ(refs(srv.get()), srvRefs + 1);
        gotSrv->Release();

        // Two samplers are asked for from slot 15, so the second entry stands for slot 16. The
        // getter must still write null there and not leave the pointer it was given.
        ID3D10SamplerState *gotSamplers[2] = {s.get(), s.get()};
        (d->*stage.getSampler)(15, 2, gotSamplers);  // slot 16 is past the last
        EXPECT_EQ(gotSamplers[0], s.get());
        EXPECT_EQ(gotSamplers[1], nullptr);
        EXPECT_EQ(refs(s.get()), samplerRefs + 1);
        gotSamplers[0]->Release();
    }

    // All three stages are still bound at this point, so this one call has to empty every one of
    // them. The loop that follows again starts each result as non-null, so that a getter which
    // wrote nothing would fail.
    device->ClearState();
    for (const Stage &stage : stages) {
        ID3D10Buffer *gotCb = cb.get();
        ID3D10ShaderResourceView *gotSrv = srv.get();
        ID3D10SamplerState *gotSampler = s.get();
        (d->*stage.getCb)(3, 1, &gotCb);
        (d->*stage.getSrv)(5, 1, &gotSrv);
        (d->*stage.getSampler)(15, 1, &gotSampler);
        EXPECT_EQ(gotCb, nullptr) << stage.name;
        EXPECT_EQ(gotSrv, nullptr) << stage.name;
        EXPECT_EQ(gotSampler, nullptr) << stage.name;
    }
}

// The input assembler, output merger and rasterizer read back as set, and as ClearState leaves
// them (Direct3D's defaults: nothing bound, blend factor 1, sample mask all ones).
TEST_F(DeviceStateTest, PipelineStateReadsBackAsSetAndAsClearStateLeavesIt) {
    // The compiled shader is kept because CreateInputLayout checks the element's semantic name
    // against the input signature inside that bytecode.
    std::vector<uint8_t> vsCode;
    ComPtr<ID3D10VertexShader> vs =
        vertexShader("float4 main(float2 p : POSITION) : SV_Position { return float4(p, 0, 1); }", &vsCode);
    ComPtr<ID3D10PixelShader> ps = pixelShader("float4 main() : SV_Target { return 1; }");
    D3D10_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
    ComPtr<ID3D10InputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout(&element, 1, vsCode.data(), vsCode.size(), layout.put()), S_OK);
    ComPtr<ID3D10Buffer> vb = buffer(device.get(), D3D10_BIND_VERTEX_BUFFER);
    ComPtr<ID3D10Buffer> ib = buffer(device.get(), D3D10_BIND_INDEX_BUFFER);
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> tex = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    // Blending stays off in this state, but the factors and operations are set anyway: zero is not
    // a valid value of either enum, so a descriptor left all zero would not be a valid one.
    D3D10_BLEND_DESC bd{};
    bd.SrcBlend = bd.SrcBlendAlpha = D3D10_BLEND_ONE;
    bd.DestBlend = bd.DestBlendAlpha = D3D10_BLEND_ZERO;
    bd.BlendOp = bd.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    bd.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_ALL;
    ComPtr<ID3D10BlendState> blend;
    ASSERT_EQ(device->CreateBlendState(&bd, blend.put()), S_OK);
    D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_FRONT, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    ComPtr<ID3D10RasterizerState> raster;
    ASSERT_EQ(device->CreateRasterizerState(&rd, raster.put()), S_OK);

    device->VSSetShader(vs.get());
    device->PSSetShader(ps.get());
    device->IASetInputLayout(layout.get());
    ID3D10Buffer *vbs[] = {vb.get()};
    // Slot 2, stride 8 and offset 16 are all different, so a getter that mixed any two of them up
    // would show. The stride of 8 is one R32G32_FLOAT position.
    const UINT strides[] = {8}, offsets[] = {16};
    device->IASetVertexBuffers(2, 1, vbs, strides, offsets);
    device->IASetIndexBuffer(ib.get(), DXGI_FORMAT_R16_UINT, 6);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP);
    // Slot 0 is left empty on purpose with the view in slot 1, so the getter has to keep the gap
    // and not pack the bound views together.
    ID3D10RenderTargetView *rtvs[] = {nullptr, rtv.get()};
    device->OMSetRenderTargets(2, rtvs, nullptr);
    // The first three factors differ from each other and from the default of 1, so both the order
    // of the channels and the later reset by ClearState can be seen.
    const FLOAT factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->OMSetBlendState(blend.get(), factor, 0x0000000f);
    // A null state selects the default depth-stencil behaviour, yet the reference value 7 passed
    // with it must be kept and read back.
    device->OMSetDepthStencilState(nullptr, 7);
    device->RSSetState(raster.get());
    const D3D10_VIEWPORT viewports[2] = {{0, 0, 4, 4, 0, 1}, {1, 2, 3, 3, 0.25f, 0.75f}};
    device->RSSetViewports(2, viewports);
    const D3D10_RECT rects[3] = {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}};
    device->RSSetScissorRects(3, rects);

    // Counted while everything is bound, and used twice: plus one right after each getter, and
    // unchanged at the end of the test, when ClearState has removed the bindings.
    const ULONG vsRefs = refs(vs.get()), vbRefs = refs(vb.get()), rtvRefs = refs(rtv.get());
    ID3D10VertexShader *gotVs = nullptr;
    device->VSGetShader(&gotVs);
    EXPECT_EQ(gotVs, vs.get());
    EXPECT_EQ(refs(vs.get()), vsRefs + 1);
    gotVs->Release();
    ID3D10PixelShader *gotPs = nullptr;
    device->PSGetShader(&gotPs);
    EXPECT_EQ(gotPs, ps.get());
    gotPs->Release();
    // No geometry shader was set. The pointer starts as the made-up address 1, which is never
    // dereferenced, so it can become null only if the getter writes it.
    ID3D10GeometryShader *gotGs = reinterpret_cast<ID3D10GeometryShader *>(1);
    device->GSGetShader(&gotGs);
    EXPECT_EQ(gotGs, nullptr);
    ID3D10InputLayout *gotLayout = nullptr;
    device->IAGetInputLayout(&gotLayout);
    EXPECT_EQ(gotLayout, layout.get());
    gotLayout->Release();

    ID3D10Buffer *gotVbs[2] = {};
    // Filled with 9 so that the stride of 0 expected for the empty slot 3 has to come from the
    // getter and not from the array's initial value.
    UINT gotStrides[2] = {9, 9}, gotOffsets[2] = {9, 9};
    device->IAGetVertexBuffers(2, 2, gotVbs, gotStrides, gotOffsets);
    EXPECT_EQ(gotVbs[0], vb.get());
    EXPECT_EQ(gotVbs[1], nullptr);
    EXPECT_EQ(gotStrides[0], 8u);
    EXPECT_EQ(gotOffsets[0], 16u);
    EXPECT_EQ(gotStrides[1], 0u);
    EXPECT_EQ(refs(vb.get()), vbRefs + 1);
    gotVbs[0]->Release();

    ID3D10Buffer *gotIb = nullptr;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset = 0;
    device->IAGetIndexBuffer(&gotIb, &indexFormat, &indexOffset);
    EXPECT_EQ(gotIb, ib.get());
    EXPECT_EQ(indexFormat, DXGI_FORMAT_R16_UINT);
    EXPECT_EQ(indexOffset, 6u);
    gotIb->Release();
    D3D10_PRIMITIVE_TOPOLOGY topology = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    device->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP);

    // Three slots are read although two were set: slot 0 was set to null, slot 1 holds the view
    // and slot 2 was not part of the call. The depth view starts as address 1 so that its null
    // must be written.
    ID3D10RenderTargetView *gotRtvs[3] = {};
    ID3D10DepthStencilView *gotDsv = reinterpret_cast<ID3D10DepthStencilView *>(1);
    device->OMGetRenderTargets(3, gotRtvs, &gotDsv);
    EXPECT_EQ(gotRtvs[0], nullptr);
    EXPECT_EQ(gotRtvs[1], rtv.get());
    EXPECT_EQ(gotRtvs[2], nullptr);
    EXPECT_EQ(gotDsv, nullptr);
    EXPECT_EQ(refs(rtv.get()), rtvRefs + 1);
    gotRtvs[1]->Release();

    ID3D10BlendState *gotBlend = nullptr;
    FLOAT gotFactor[4] = {};
    UINT mask = 0;
    device->OMGetBlendState(&gotBlend, gotFactor, &mask);
    EXPECT_EQ(gotBlend, blend.get());
    EXPECT_EQ(gotFactor[1], 0.5f);
    EXPECT_EQ(gotFactor[2], 0.75f);
    EXPECT_EQ(mask, 0x0000000fu);
    gotBlend->Release();
    ID3D10DepthStencilState *gotDepth = reinterpret_cast<ID3D10DepthStencilState *>(1);
    UINT ref = 0;
    device->OMGetDepthStencilState(&gotDepth, &ref);
    EXPECT_EQ(gotDepth, nullptr);
    EXPECT_EQ(ref, 7u);
    ID3D10RasterizerState *gotRaster = nullptr;
    device->RSGetState(&gotRaster);
    EXPECT_EQ(gotRaster, raster.get());
    gotRaster->Release();

    // Without an array the counts; with one, the bound entries and zeros past them.
    UINT count = 0;
    // The call with a null array writes the number bound and ignores the count passed in, which is
    // 0 here.
    device->RSGetViewports(&count, nullptr);
    EXPECT_EQ(count, 2u);
    D3D10_VIEWPORT gotViewports[3];
    // Every byte is set to 0xff first, so the zero width expected in the third viewport, which was
    // never set, can only come from the getter.
    std::memset(gotViewports, 0xff, sizeof gotViewports);
    // With an array, the count is the room in it. Three entries for two bound viewports leaves one
    // to be zeroed.
    count = 3;
    device->RSGetViewports(&count, gotViewports);
    EXPECT_EQ(gotViewports[1].TopLeftY, 2);
    EXPECT_EQ(gotViewports[1].MaxDepth, 0.75f);
    EXPECT_EQ(gotViewports[2].Width, 0u);
    device->RSGetScissorRects(&count, nullptr);
    EXPECT_EQ(count, 3u);
    D3D10_RECT gotRects[3] = {};
    device->RSGetScissorRects(&count, gotRects);
    EXPECT_EQ(gotRects[2].right, 3);

    device->ClearState();
    // gotVs and the other results still hold the addresses read earlier, whose references were
    // already released. They are only compared here, and a getter that wrote nothing would leave
    // them non-null and fail.
    device->VSGetShader(&gotVs);
    EXPECT_EQ(gotVs, nullptr);
    device->IAGetIndexBuffer(&gotIb, &indexFormat, &indexOffset);
    EXPECT_EQ(gotIb, nullptr);
    EXPECT_EQ(indexFormat, DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(indexOffset, 0u);
    device->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED);
    // The depth view is not asked for this time; a null out pointer must be accepted and the
    // colour slots still written.
    device->OMGetRenderTargets(3, gotRtvs, nullptr);
    EXPECT_EQ(gotRtvs[1], nullptr);
    device->OMGetBlendState(&gotBlend, gotFactor, &mask);
    EXPECT_EQ(gotBlend, nullptr);
    EXPECT_EQ(gotFactor[0], 1.0f);
    EXPECT_EQ(mask, 0xffffffffu);
    device->OMGetDepthStencilState(&gotDepth, &ref);
    EXPECT_EQ(ref, 0u);
    device->RSGetViewports(&count, nullptr);
    EXPECT_EQ(count, 0u);
    device->RSGetScissorRects(&count, nullptr);
    EXPECT_EQ(count, 0u);
    // Everything the getters handed out was given back, and the bindings counted none: only the
    // test's own references remain, bound or not.
    EXPECT_EQ(refs(vs.get()), vsRefs);
    EXPECT_EQ(refs(vb.get()), vbRefs);
}

// Private data follows one set of rules on the device and on every child.
TEST_F(DeviceStateTest, PrivateDataKeepsBytesAndInterfacesByGuid) {
    // The two buffers have different parts: child carries private data and is destroyed at the
    // end, while held is the object whose reference count shows who is holding it.
    ComPtr<ID3D10Buffer> child = buffer(device.get(), D3D10_BIND_VERTEX_BUFFER);
    ComPtr<ID3D10Buffer> held = buffer(device.get(), D3D10_BIND_VERTEX_BUFFER);
    // The device and its children each declare the private data methods on their own interface and
    // share only IUnknown as a base. Each row therefore wraps the calls in captureless lambdas,
    // which convert to function pointers and cast the object back down. The cast is valid only
    // because each row's object was stored from the very interface its lambdas name.
    struct Holder {
        const char *name;
        HRESULT (*get)(IUnknown *, REFGUID, UINT *, void *);
        HRESULT (*set)(IUnknown *, REFGUID, UINT, const void *);
        HRESULT (*setInterface)(IUnknown *, REFGUID, const IUnknown *);
        IUnknown *object;
    } holders[] = {
        {"device",
         [](IUnknown *o, REFGUID g, UINT *n, void *p) {
             return static_cast<ID3D10Device *>(o)->GetPrivateData(g, n, p);
         },
         [](IUnknown *o, REFGUID g, UINT n, const void *p) {
             return static_cast<ID3D10Device *>(o)->SetPrivateData(g, n, p);
         },
         [](IUnknown *o, REFGUID g, const IUnknown *i) {
             return static_cast<ID3D10Device *>(o)->SetPrivateDataInterface(g, i);
         },
         static_cast<ID3D10Device *>(device.get())},
        {"buffer",
         [](IUnknown *o, REFGUID g, UINT *n, void *p) {
             return static_cast<ID3D10Buffer *>(o)->GetPrivateData(g, n, p);
         },
         [](IUnknown *o, REFGUID g, UINT n, const void *p) {
             return static_cast<ID3D10Buffer *>(o)->SetPrivateData(g, n, p);
         },
         [](IUnknown *o, REFGUID g, const IUnknown *i) {
             return static_cast<ID3D10Buffer *>(o)->SetPrivateDataInterface(g, i);
         },
         static_cast<ID3D10Buffer *>(child.get())},
    };
    for (const Holder &h : holders) {
        SCOPED_TRACE(h.name);
        // Starts at 99 so that the 0 expected with a missing entry has to be written by the call.
        UINT size = 99;
        EXPECT_EQ(h.get(h.object, kDataGuid, &size, nullptr), DXGI_ERROR_NOT_FOUND);
        EXPECT_EQ(size, 0u);
        // Nothing is stored under this key yet, so E_INVALIDARG in place of NOT_FOUND shows that
        // the missing size pointer is refused before the lookup.
        EXPECT_EQ(h.get(h.object, kDataGuid, nullptr, nullptr), E_INVALIDARG);

        const char text[] = "zandoria";
        // sizeof counts the terminator: eight letters make 9 bytes. That is too many for the
        // 4-byte array below and fits in the 16-byte one, where the stored terminator lets the
        // result be compared as a string.
        ASSERT_EQ(h.set(h.object, kDataGuid, sizeof text, text), S_OK);
        size = 0;
        // With no destination the call succeeds and reports the stored size, which is how a caller
        // learns how much room to provide.
        EXPECT_EQ(h.get(h.object, kDataGuid, &size, nullptr), S_OK);
        EXPECT_EQ(size, sizeof text);
        // A short destination must be left untouched, not partly filled: the size comes back as
        // the 9 bytes needed and the first byte is still 'x'.
        char small[4] = {'x', 'x', 'x', 'x'};
        size = sizeof small;
        EXPECT_EQ(h.get(h.object, kDataGuid, &size, small), DXGI_ERROR_MORE_DATA);
        EXPECT_EQ(size, sizeof text);
        EXPECT_EQ(small[0], 'x');
        char got[16] = {};
        size = sizeof got;
        EXPECT_EQ(h.get(h.object, kDataGuid, &size, got), S_OK);
        EXPECT_STREQ(got, text);
        EXPECT_EQ(h.get(h.object, kOtherGuid, &size, got), DXGI_ERROR_NOT_FOUND);

        // An interface is held with a reference until it is replaced; reading it adds one more.
        const ULONG before = refs(held.get());
        ASSERT_EQ(h.setInterface(h.object, kDataGuid, held.get()), S_OK);
        EXPECT_EQ(refs(held.get()), before + 1);
        IUnknown *gotObject = nullptr;
        // An interface is stored as a pointer, so the destination is the pointer variable itself
        // and the size is that of one pointer.
        size = sizeof gotObject;
        EXPECT_EQ(h.get(h.object, kDataGuid, &size, &gotObject), S_OK);
        EXPECT_EQ(gotObject, static_cast<IUnknown *>(held.get()));
        // One reference belongs to the holder and one to the pointer just read. Releasing the
        // latter leaves the holder's own until the entry is replaced.
        EXPECT_EQ(refs(held.get()), before + 2);
        gotObject->Release();
        ASSERT_EQ(h.set(h.object, kDataGuid, 4, "abc"), S_OK);  // replacing releases the interface
        EXPECT_EQ(refs(held.get()), before);
        ASSERT_EQ(h.setInterface(h.object, kOtherGuid, held.get()), S_OK);
        ASSERT_EQ(h.setInterface(h.object, kOtherGuid, nullptr), S_OK);  // null removes
        EXPECT_EQ(refs(held.get()), before);
        EXPECT_EQ(h.get(h.object, kOtherGuid, &size, nullptr), DXGI_ERROR_NOT_FOUND);
        // A size of zero with null data removes the entry, as a null interface does. Both keys are
        // empty again when the loop moves on.
        ASSERT_EQ(h.set(h.object, kDataGuid, 0, nullptr), S_OK);
        EXPECT_EQ(h.get(h.object, kDataGuid, &size, nullptr), DXGI_ERROR_NOT_FOUND);
    }
    // An object that goes releases the interfaces it held.
    const ULONG before = refs(held.get());
    // The child was never bound and the test has its only ComPtr, so the reset below is expected
    // to destroy it. If its private data were not released then, held would stay one reference too
    // high.
    ASSERT_EQ(child->SetPrivateDataInterface(kDataGuid, held.get()), S_OK);
    child.reset();
    EXPECT_EQ(refs(held.get()), before);
}

// Every child answers its device with a reference; resources keep their eviction priority.
TEST_F(DeviceStateTest, ChildrenAnswerTheirDeviceAndResourcesTheirPriority) {
    ComPtr<ID3D10Buffer> b = buffer(device.get(), D3D10_BIND_VERTEX_BUFFER);
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> tex = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    ComPtr<ID3D10SamplerState> s = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
    // A buffer, a texture, a view and a sampler: four kinds of object seen through their common
    // base, so that one loop can ask each for its device.
    ID3D10DeviceChild *children[] = {b.get(), tex.get(), rtv.get(), s.get()};
    for (ID3D10DeviceChild *child : children) {
        const ULONG before = refs(device.get());
        ID3D10Device *got = nullptr;
        child->GetDevice(&got);
        EXPECT_EQ(got, static_cast<ID3D10Device *>(device.get()));
        EXPECT_EQ(refs(device.get()), before + 1);
        // The check above does not stop the test, so a null answer is skipped here to let it
        // report a failure without crashing.
        if (got) got->Release();
    }
    // The buffer has had no priority set, so this is the value it starts with. The texture is then
    // given a different one, which has to come back exactly.
    EXPECT_EQ(b->GetEvictionPriority(), 0x78000000u);
    tex->SetEvictionPriority(0xc8000000u);
    EXPECT_EQ(tex->GetEvictionPriority(), 0xc8000000u);

    // The 10.0 view call and GetDesc describe the same view as the 10.1 ones.
    ComPtr<ID3D10ShaderResourceView> view;
    // With no descriptor the view takes the texture's own format and covers its mip levels, which
    // is what the three checks below expect.
    ASSERT_EQ(device->CreateShaderResourceView(tex.get(), nullptr, view.put()), S_OK);
    D3D10_SHADER_RESOURCE_VIEW_DESC desc{};
    view->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(desc.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2D);
    EXPECT_EQ(desc.Texture2D.MipLevels, 1u);
}

// The device's own settings and what it says of counters and shared resources.
TEST_F(DeviceStateTest, DeviceSettingsCountersAndSharedResources) {
    EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);
    EXPECT_EQ(device->GetExceptionMode(), 0u);
    EXPECT_EQ(device->SetExceptionMode(D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR), S_OK);
    EXPECT_EQ(device->GetExceptionMode(), UINT(D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR));
    // A refused mode must not disturb the one in force, so the mode is read again and has to be
    // the flag accepted just before.
    EXPECT_EQ(device->SetExceptionMode(0x2), E_INVALIDARG);
    EXPECT_EQ(device->GetExceptionMode(), UINT(D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR));

    UINT w = 9, h = 9;
    device->GetTextFilterSize(&w, &h);
    EXPECT_EQ(w, 0u);
    device->SetTextFilterSize(640, 480);
    device->GetTextFilterSize(&w, &h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);

    // All three fields start at 7, so the zeros must be written by the device. A last
    // device-dependent counter of 0 means there are none, which agrees with DEVICE_DEPENDENT_0
    // being refused below.
    D3D10_COUNTER_INFO info{D3D10_COUNTER(7), 7, 7};
    device->CheckCounterInfo(&info);
    EXPECT_EQ(info.LastDeviceDependentCounter, D3D10_COUNTER(0));
    EXPECT_EQ(info.NumSimultaneousCounters, 0u);
    // The rows separate two kinds of refusal. A well-formed request for a standard counter is
    // unsupported, while a malformed one is an invalid argument: 18 is one past the last standard
    // counter, and the last row differs from the first only in its misc value of 1.
    struct {
        D3D10_COUNTER counter;
        UINT misc;
        HRESULT expected;
    } counters[] = {
        {D3D10_COUNTER_GPU_IDLE, 0, DXGI_ERROR_UNSUPPORTED},
        {D3D10_COUNTER_TEXTURE_CACHE_HIT_RATE, 0, DXGI_ERROR_UNSUPPORTED},
        {D3D10_COUNTER(18), 0, E_INVALIDARG},
        {D3D10_COUNTER_DEVICE_DEPENDENT_0, 0, E_INVALIDARG},
        {D3D10_COUNTER_GPU_IDLE, 1, E_INVALIDARG},
    };
    for (const auto &c : counters) {
        D3D10_COUNTER_DESC desc{c.counter, c.misc};
        // The out pointer starts as address 1 and must be null after either kind of refusal, so a
        // caller that ignores the result does not use a stray pointer.
        ID3D10Counter *counter = reinterpret_cast<ID3D10Counter *>(1);
        EXPECT_EQ(device->CreateCounter(&desc, &counter), c.expected) << unsigned(c.counter);
        EXPECT_EQ(counter, nullptr);
    }
    D3D10_COUNTER_DESC idle{D3D10_COUNTER_GPU_IDLE, 0};
    // CreateCounter answers this same descriptor with UNSUPPORTED; here, where every out pointer
    // is null, the answer is E_INVALIDARG.
    EXPECT_EQ(device->CheckCounter(&idle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);

    void *opened = reinterpret_cast<void *>(1);
    // The handle is an arbitrary number that was not obtained from any shared resource, so opening
    // it must fail and still clear the out pointer.
    EXPECT_EQ(device->OpenSharedResource(reinterpret_cast<HANDLE>(0x40), IID_ID3D10Texture2D, &opened), E_INVALIDARG);
    EXPECT_EQ(opened, nullptr);
}

// A device made at 10.0 with flags says so.
TEST_F(DeviceStateTest, ADeviceAnswersTheLevelAndFlagsItWasMadeWith) {
    // The fixture's device is a 10.1 one, so the 10.0 answer below can come only from what the
    // second device was asked for, not from a fixed value.
    EXPECT_EQ(device->GetFeatureLevel(), D3D10_FEATURE_LEVEL_10_1);
    ComPtr<ID3D10Device1> made;
    ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                 D3D10_FEATURE_LEVEL_10_0, D3D10_1_SDK_VERSION, made.put()),
              S_OK);
    EXPECT_EQ(made->GetFeatureLevel(), D3D10_FEATURE_LEVEL_10_0);
    EXPECT_EQ(made->GetCreationFlags(), UINT(D3D10_CREATE_DEVICE_SINGLETHREADED));
}

}  // namespace zd::test

namespace zd::test {

// What CheckFormatSupport says of a format holds when the format is used that way.
TEST_F(DeviceStateTest, FormatSupportNamesTheUsesThatWork) {
    // Each row gives uses that must be reported and uses that must not. BC4_UNORM, for instance,
    // can be sampled but not rendered to, and R32G32_UINT is the reverse: a render target that
    // shaders may load but not sample.
    struct {
        DXGI_FORMAT format;
        UINT has, hasNot;
    } cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM,
         D3D10_FORMAT_SUPPORT_RENDER_TARGET | D3D10_FORMAT_SUPPORT_BLENDABLE | D3D10_FORMAT_SUPPORT_SHADER_SAMPLE |
             D3D10_FORMAT_SUPPORT_DISPLAY | D3D10_FORMAT_SUPPORT_MIP_AUTOGEN | D3D10_FORMAT_SUPPORT_TEXTURE3D |
             D3D10_FORMAT_SUPPORT_IA_VERTEX_BUFFER,
         D3D10_FORMAT_SUPPORT_DEPTH_STENCIL | D3D10_FORMAT_SUPPORT_IA_INDEX_BUFFER},
        {DXGI_FORMAT_R32G32_UINT, D3D10_FORMAT_SUPPORT_RENDER_TARGET | D3D10_FORMAT_SUPPORT_SHADER_LOAD,
         D3D10_FORMAT_SUPPORT_SHADER_SAMPLE | D3D10_FORMAT_SUPPORT_BLENDABLE | D3D10_FORMAT_SUPPORT_DISPLAY},
        {DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_FORMAT_SUPPORT_DEPTH_STENCIL | D3D10_FORMAT_SUPPORT_TEXTURE2D,
         D3D10_FORMAT_SUPPORT_RENDER_TARGET | D3D10_FORMAT_SUPPORT_TEXTURE3D | D3D10_FORMAT_SUPPORT_SHADER_SAMPLE},
        {DXGI_FORMAT_BC4_UNORM, D3D10_FORMAT_SUPPORT_TEXTURE2D | D3D10_FORMAT_SUPPORT_SHADER_SAMPLE,
         D3D10_FORMAT_SUPPORT_RENDER_TARGET | D3D10_FORMAT_SUPPORT_TEXTURE1D | D3D10_FORMAT_SUPPORT_BUFFER},
        {DXGI_FORMAT_R16_UINT, D3D10_FORMAT_SUPPORT_IA_INDEX_BUFFER, D3D10_FORMAT_SUPPORT_SHADER_SAMPLE},
        {DXGI_FORMAT_R32_FLOAT, D3D10_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON, D3D10_FORMAT_SUPPORT_IA_INDEX_BUFFER},
        {DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D10_FORMAT_SUPPORT_TEXTURE2D | D3D10_FORMAT_SUPPORT_CAST_WITHIN_BIT_LAYOUT,
         D3D10_FORMAT_SUPPORT_SHADER_SAMPLE | D3D10_FORMAT_SUPPORT_RENDER_TARGET},
    };
    for (const auto &c : cases) {
        UINT support = 0;
        ASSERT_EQ(device->CheckFormatSupport(c.format, &support), S_OK) << c.format;
        // Compared with the whole mask and not with zero: if one of several wanted bits is missing
        // the result is still non-zero, but it no longer equals the mask.
        EXPECT_EQ(support & c.has, c.has) << c.format << std::hex << " has 0x" << support;
        EXPECT_EQ(support & c.hasNot, 0u) << c.format << std::hex << " has 0x" << support;
    }
    // Set to 7 so that the zero expected after the failed call has to be written by the device.
    UINT support = 7;
    EXPECT_EQ(device->CheckFormatSupport(DXGI_FORMAT_UNKNOWN, &support), E_FAIL);
    EXPECT_EQ(support, 0u);
    EXPECT_EQ(device->CheckFormatSupport(DXGI_FORMAT_R8G8B8A8_UNORM, nullptr), E_INVALIDARG);

    // Over every format: a render target or depth-stencil use that is claimed can be created.
    for (int value = 1; value <= DXGI_FORMAT_B8G8R8X8_UNORM; ++value) {
        // The loop starts at 1 because 0 is DXGI_FORMAT_UNKNOWN, which was shown to fail just
        // above.
        const auto format = DXGI_FORMAT(value);
        // A format the device refuses makes no claims, so there is nothing to hold it to. The
        // checks run in one direction: what is claimed must work, but something that works without
        // being claimed goes unnoticed.
        if (FAILED(device->CheckFormatSupport(format, &support))) continue;
        if (support & D3D10_FORMAT_SUPPORT_RENDER_TARGET) {
            ComPtr<ID3D10RenderTargetView> rtv;
            ComPtr<ID3D10Texture2D> t = target(4, 4, format, rtv.put());
            EXPECT_TRUE(rtv) << "render target " << value;
        }
        if (support & D3D10_FORMAT_SUPPORT_DEPTH_STENCIL) {
            D3D10_TEXTURE2D_DESC d{4, 4, 1, 1, format, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
            ComPtr<ID3D10Texture2D> t;
            EXPECT_EQ(device->CreateTexture2D(&d, nullptr, t.put()), S_OK) << "depth " << value;
        }
        if (support & D3D10_FORMAT_SUPPORT_TEXTURE2D) {
            // A size of 4x4 is exactly one block, so the same descriptor also fits
            // block-compressed formats, whose top level must be a multiple of 4 each way. Formats
            // usable for depth are bound as such; the rest are created with no bind flag, so that
            // creation alone is tested.
            D3D10_TEXTURE2D_DESC d{4,
                                   4,
                                   1,
                                   1,
                                   format,
                                   {1, 0},
                                   D3D10_USAGE_DEFAULT,
                                   UINT((support & D3D10_FORMAT_SUPPORT_DEPTH_STENCIL) ? D3D10_BIND_DEPTH_STENCIL : 0),
                                   0,
                                   0};
            ComPtr<ID3D10Texture2D> t;
            EXPECT_EQ(device->CreateTexture2D(&d, nullptr, t.put()), S_OK) << "texture " << value;
        }
    }
}

}  // namespace zd::test

namespace zd::test {

// The 10.1 blend state: with IndependentBlendEnable each target blends its own way, without it
// every target blends as the first says; a 10.0 state after it blends every target alike again.
TEST_F(DeviceStateTest, BlendStateOneBlendsEachTargetItsOwnWay) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10PixelShader> ps = pixelShader(R"(
struct Out { float4 a : SV_Target0; float4 b : SV_Target1; };
Out main() { Out o; o.a = 0.5; o.b = 0.5; return o; })");
    ComPtr<ID3D10RenderTargetView> rtv0, rtv1;
    ComPtr<ID3D10Texture2D> t0 = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv0.put());
    ComPtr<ID3D10Texture2D> t1 = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv1.put());
    ID3D10RenderTargetView *rtvs[] = {rtv0.get(), rtv1.get()};
    device->OMSetRenderTargets(2, rtvs, nullptr);
    D3D10_VIEWPORT vp{0, 0, 4, 4, 0, 1};
    device->RSSetViewports(1, &vp);
    device->VSSetShader(vs.get());
    device->PSSetShader(ps.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Both targets are cleared before each draw, so a result depends on the blend state and not on
    // the draw before it. The shader writes 0.5 to every channel of both targets, over red in the
    // first and blue in the second. A null factor array means a blend factor of 1.
    auto drawOver = [&](ID3D10BlendState *state) {
        const FLOAT red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
        device->ClearRenderTargetView(rtv0.get(), red);
        device->ClearRenderTargetView(rtv1.get(), blue);
        device->OMSetBlendState(state, nullptr, 0xffffffff);
        device->Draw(3, 0);
        return std::pair{pixel(readBack(t0.get()), 4, 1, 1), pixel(readBack(t1.get()), 4, 1, 1)};
    };

    D3D10_BLEND_DESC1 d{};
    for (auto &t : d.RenderTarget) {
        // Colour is source plus destination, while alpha is the source's alone. All eight entries
        // are filled because zero is not a valid factor or operation, even for targets that are
        // not bound.
        t = {TRUE,
             D3D10_BLEND_ONE,
             D3D10_BLEND_ONE,
             D3D10_BLEND_OP_ADD,
             D3D10_BLEND_ONE,
             D3D10_BLEND_ZERO,
             D3D10_BLEND_OP_ADD,
             D3D10_COLOR_WRITE_ENABLE_ALL};
    }
    d.RenderTarget[1].SrcBlend = D3D10_BLEND_ZERO;  // target 1 keeps what it has
    d.IndependentBlendEnable = TRUE;
    ComPtr<ID3D10BlendState1> independent, shared;
    ASSERT_EQ(device->CreateBlendState1(&d, independent.put()), S_OK);
    // The bytes read alpha, blue, green, red from the top. Target 0: red 0.5 + 1 clamps to ff,
    // green and blue are 0.5 + 0 = 80, and alpha is 80. Target 1: its colour source is multiplied
    // by zero, so blue stays ff with red and green 0, while alpha is still the shader's 80.
    EXPECT_EQ(drawOver(independent.get()), (std::pair<uint32_t, uint32_t>{0x808080ffu, 0x80ff0000u}));

    d.IndependentBlendEnable = FALSE;  // target 1 adds as target 0 does
    ASSERT_EQ(device->CreateBlendState1(&d, shared.put()), S_OK);
    // Entry 1 of the descriptor still says ZERO but no longer counts. Target 1 now adds 0.5 to
    // blue: red and green become 80 and blue clamps at ff, which gives 80ff8080.
    EXPECT_EQ(drawOver(shared.get()), (std::pair<uint32_t, uint32_t>{0x808080ffu, 0x80ff8080u}));
    D3D10_BLEND_DESC1 got{};
    shared->GetDesc1(&got);
    EXPECT_EQ(got.RenderTarget[1].SrcBlend, D3D10_BLEND_ONE);  // the unused factors read as the first's
    D3D10_BLEND_DESC old{};
    // The 10.0 descriptor has a single set of factors but an enable flag per target, so target 1's
    // flag is filled in from the first target's settings.
    shared->GetDesc(&old);
    EXPECT_EQ(old.SrcBlend, D3D10_BLEND_ONE);
    EXPECT_EQ(old.BlendEnable[1], TRUE);

    // The result is ignored; the draw is there to put separate per-target blending in force just
    // before the 10.0 state. If anything of it survived, target 1 would keep its blue and not
    // become 80808080.
    drawOver(independent.get());
    // One times source plus zero times destination replaces what was there, so both targets must
    // end up as the shader's 0.5 in all four channels, whatever they were cleared to.
    D3D10_BLEND_DESC replace{};
    replace.SrcBlend = replace.SrcBlendAlpha = D3D10_BLEND_ONE;
    replace.DestBlend = replace.DestBlendAlpha = D3D10_BLEND_ZERO;
    replace.BlendOp = replace.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    for (int i = 0; i < 8; ++i) {
        replace.BlendEnable[i] = TRUE;
        replace.RenderTargetWriteMask[i] = D3D10_COLOR_WRITE_ENABLE_ALL;
    }
    ComPtr<ID3D10BlendState> plain;
    ASSERT_EQ(device->CreateBlendState(&replace, plain.put()), S_OK);
    EXPECT_EQ(drawOver(plain.get()), (std::pair<uint32_t, uint32_t>{0x80808080u, 0x80808080u}));

    // Entry 3 belongs to a target that is not bound, but with independent blending on every entry
    // counts, so the invalid operation there must make creation fail. The flag has to be set again
    // because it was turned off for the shared state above.
    d.RenderTarget[3].BlendOp = D3D10_BLEND_OP(0);
    d.IndependentBlendEnable = TRUE;
    ComPtr<ID3D10BlendState1> refused;
    EXPECT_EQ(device->CreateBlendState1(&d, refused.put()), E_INVALIDARG);
}

}  // namespace zd::test
