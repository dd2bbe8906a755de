// Reference counts as callers see them (a view keeps its resource alive without adding to the
// count callers see, a swap chain's buffer counts only what GetBuffer handed out, every child the
// program holds holds its device, bindings count nothing), and the codes of device creation.
#include <dxgi.h>

#include <functional>
#include <string>
#include <vector>

#include "GlTestSupport.h"

namespace zd::test {
namespace {

// AddRef then Release: the count the caller sees, left as it was.
ULONG countOf(IUnknown *object) {
    // The count comes from what Release returns, so the pair has to stay balanced: an object at 1
    // goes to 2 and back, and 1 is reported. The caller must hold a reference, since otherwise
    // this Release would be the one that takes the count to 0.
    object->AddRef();
    return object->Release();
}

// Stored as the device's private data: the device is gone once it has let go of it.
class ReleaseWatch final : public IUnknown {
public:
    // Refuses every interface, IUnknown included, so whoever stores the watch has to keep the very
    // pointer it was given.
    HRESULT QueryInterface(REFIID, void **out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Nothing is deleted at 0: the watch lives on the test's stack, and its count must stay
    // readable after the device is gone.
    ULONG Release() override { return --refs; }
    // Reads 2 while the device holds the watch and falls back to 1 once the device has let go.
    ULONG refs = 1;  // the test's own
};

// Storing anything else on the device under this key would replace the watch and release it, which
// the test would mistake for the end of the device.
constexpr GUID kWatchGuid = {0x5a1d0c2e, 0x41b7, 0x4c1a, {0x9e, 0x33, 0x0d, 0x7f, 0x62, 0x18, 0xa4, 0x90}};

// With a white texel the result is the tint itself, so the drawn colour shows that texture,
// sampler and constant buffer were all still reachable.
const char *kSamplingPS = R"(
Texture2D t : register(t0);
SamplerState s : register(s0);
cbuffer Tint : register(b0) { float4 tint; };
float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return t.Sample(s, uv) * tint; }
)";

// One object of every kind a device makes, each handed out with the one reference its creation
// gives the program (views with their resource already released).
class DeviceChildrenTest : public GlDeviceTest {
protected:
    // The pointer from make carries one reference that the caller has to release or adopt.
    struct Kind {
        // Used for failure traces and as the lookup key in BindingLeavesEveryCountAsItWas, so a
        // name must be unique and a renamed kind must be renamed there too.
        const char *name;
        std::function<ID3D10DeviceChild *()> make;
    };

    // Makes a texture of a single texel with one mip level. Without pixels it is created with no
    // initial data.
    ComPtr<ID3D10Texture2D> texture2D(DXGI_FORMAT format, UINT bind, const void *pixels = nullptr) {
        D3D10_TEXTURE2D_DESC d{1, 1, 1, 1, format, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, 0};
        // The row pitch of 4 bytes fits one texel of a 32-bit format, so pixels must point at four
        // readable bytes at least.
        D3D10_SUBRESOURCE_DATA data{pixels, 4, 4};
        ComPtr<ID3D10Texture2D> t;
        // EXPECT and not ASSERT, because an ASSERT can only leave a function that returns void.
        // After a failure the caller gets whatever the pointer holds, normally null.
        EXPECT_EQ(S_OK, device->CreateTexture2D(&d, pixels ? &data : nullptr, t.put()));
        return t;
    }

    // The order is part of the contract: ADeviceReleasedBeforeItsChildrenGoesWithTheLast casts the
    // first child to a buffer and the last to a predicate. New kinds belong between those two.
    // Nothing is created until a make is called.
    std::vector<Kind> kinds() {
        // The lambdas capture a plain pointer, so the list itself adds nothing to the device's
        // count. They may only run while the device is alive.
        ID3D10Device1 *d = device.get();
        return {
            {"buffer",
             [d] {
                 D3D10_BUFFER_DESC b{16, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
                 ID3D10Buffer *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateBuffer(&b, nullptr, &out));
                 return out;
             }},
            {"texture 1D",
             [d] {
                 D3D10_TEXTURE1D_DESC t{
                     4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
                 ID3D10Texture1D *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateTexture1D(&t, nullptr, &out));
                 return out;
             }},
            {"texture 2D",
             [this] { return texture2D(DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE).detach(); }},
            {"texture 3D",
             [d] {
                 D3D10_TEXTURE3D_DESC t{
                     4, 4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
                 ID3D10Texture3D *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateTexture3D(&t, nullptr, &out));
                 return out;
             }},
            {"shader resource view",
             [this, d] {
                 // The local texture reference goes when the lambda returns, leaving the view as
                 // the texture's only keeper. The device's count must then rise by one for the
                 // view and not by two.
                 ComPtr<ID3D10Texture2D> t = texture2D(DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE);
                 ID3D10ShaderResourceView1 *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateShaderResourceView1(t.get(), nullptr, &out));
                 return out;
             }},
            {"render target view",
             [this, d] {
                 ComPtr<ID3D10Texture2D> t = texture2D(DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
                 ID3D10RenderTargetView *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateRenderTargetView(t.get(), nullptr, &out));
                 return out;
             }},
            {"depth stencil view",
             [this, d] {
                 // A depth view needs a depth format and the matching bind flag on its texture,
                 // unlike the colour views above.
                 ComPtr<ID3D10Texture2D> t = texture2D(DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_BIND_DEPTH_STENCIL);
                 ID3D10DepthStencilView *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateDepthStencilView(t.get(), nullptr, &out));
                 return out;
             }},
            {"vertex shader", [this] { return vertexShader(kFullScreenVS).detach(); }},
            {"geometry shader",
             [this, d] {
                 // Passes each triangle through unchanged; it only has to compile and be accepted
                 // by the device.
                 const std::vector<uint8_t> code = compile(R"(
struct V { float4 pos : SV_Position; };
[maxvertexcount(3)]
void main(triangle V v[3], inout TriangleStream<V> stream) {
    for (int i = 0; i < 3; ++i) stream.Append(v[i]);
}
)",
                                                           "gs_4_0");
                 ID3D10GeometryShader *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateGeometryShader(code.data(), code.size(), &out));
                 return out;
             }},
            {"pixel shader", [this] { return pixelShader("float4 main() : SV_Target { return 1; }").detach(); }},
            {"input layout",
             [this, d] {
                 // An input layout is checked against the input signature of a vertex shader, so
                 // the bytecode is kept here while the shader object itself is dropped at the end
                 // of the next statement. The float2 POSITION input matches the R32G32_FLOAT
                 // element.
                 std::vector<uint8_t> code;
                 vertexShader("float4 main(float2 p : POSITION) : SV_Position { return float4(p, 0, 1); }", &code);
                 D3D10_INPUT_ELEMENT_DESC e{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA,
                                            0};
                 ID3D10InputLayout *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateInputLayout(&e, 1, code.data(), code.size(), &out));
                 return out;
             }},
            {"blend state",
             [d] {
                 // Blending stays off, but the factors and operations are still set because 0 is
                 // not a valid value for these enums.
                 D3D10_BLEND_DESC b{};
                 b.SrcBlend = b.SrcBlendAlpha = D3D10_BLEND_ONE;
                 b.DestBlend = b.DestBlendAlpha = D3D10_BLEND_ZERO;
                 b.BlendOp = b.BlendOpAlpha = D3D10_BLEND_OP_ADD;
                 b.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_ALL;
                 ID3D10BlendState *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateBlendState(&b, &out));
                 return out;
             }},
            {"10.1 blend state",
             [d] {
                 // Independent blending is left FALSE, so the entry for target 0 serves all
                 // targets. Its factors differ from those of the plain blend state, which gives
                 // the binding test a truly different state to rebind.
                 D3D10_BLEND_DESC1 b{};
                 b.RenderTarget[0] = {TRUE,
                                      D3D10_BLEND_SRC_ALPHA,
                                      D3D10_BLEND_INV_SRC_ALPHA,
                                      D3D10_BLEND_OP_ADD,
                                      D3D10_BLEND_ONE,
                                      D3D10_BLEND_ZERO,
                                      D3D10_BLEND_OP_ADD,
                                      D3D10_COLOR_WRITE_ENABLE_ALL};
                 ID3D10BlendState1 *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateBlendState1(&b, &out));
                 return out;
             }},
            {"depth stencil state",
             [d] {
                 // The stencil test is off, yet both faces get valid operations, since 0 is not a
                 // member of those enums.
                 D3D10_DEPTH_STENCIL_DESC s{};
                 s.DepthEnable = TRUE;
                 s.DepthWriteMask = D3D10_DEPTH_WRITE_MASK_ALL;
                 s.DepthFunc = D3D10_COMPARISON_LESS;
                 s.FrontFace = s.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP,
                                             D3D10_COMPARISON_ALWAYS};
                 ID3D10DepthStencilState *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateDepthStencilState(&s, &out));
                 return out;
             }},
            {"rasterizer state",
             [d] {
                 // Fill and cull mode have no valid 0 value either, so a zeroed description alone
                 // would not do.
                 D3D10_RASTERIZER_DESC r{};
                 r.FillMode = D3D10_FILL_SOLID;
                 r.CullMode = D3D10_CULL_NONE;
                 r.DepthClipEnable = TRUE;
                 ID3D10RasterizerState *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateRasterizerState(&r, &out));
                 return out;
             }},
            {"sampler state",
             [this] { return sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP).detach(); }},
            {"query",
             [d] {
                 D3D10_QUERY_DESC q{D3D10_QUERY_EVENT, 0};
                 ID3D10Query *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreateQuery(&q, &out));
                 return out;
             }},
            {"predicate",
             [d] {
                 // Must remain the last kind: the device release test sets the last child as the
                 // device's predicate.
                 D3D10_QUERY_DESC q{D3D10_QUERY_OCCLUSION_PREDICATE, 0};
                 ID3D10Predicate *out = nullptr;
                 EXPECT_EQ(S_OK, d->CreatePredicate(&q, &out));
                 return out;
             }},
        };
    }
};

}  // namespace

// Each child holds one reference on its device while the program holds it, and answers it.
TEST_F(DeviceChildrenTest, EveryChildHoldsItsDeviceWhileTheProgramHoldsIt) {
    // Measured before any child exists and not assumed to be 1, so the checks below depend only on
    // differences.
    const ULONG base = countOf(device.get());
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ID3D10DeviceChild *child = kind.make();
        ASSERT_NE(nullptr, child);
        // The device is checked while the child is held and again after its release, so both a
        // missing reference and a leaked one show up under the name of the kind.
        EXPECT_EQ(base + 1, countOf(device.get()));
        EXPECT_EQ(1u, countOf(child));
        ID3D10Device *owner = nullptr;
        child->GetDevice(&owner);
        // The cast brings the ID3D10Device1 pointer to the type GetDevice answers with, so that
        // the two can be compared.
        EXPECT_EQ(static_cast<ID3D10Device *>(device.get()), owner);
        // GetDevice adds a reference of its own; keeping it would leave the last count below one
        // too high.
        if (owner) owner->Release();
        EXPECT_EQ(0u, child->Release());
        EXPECT_EQ(base, countOf(device.get()));
    }
}

// A program that lets its device go first still uses its children; the device goes with the
// last of them, bound or not, and not before.
TEST_F(DeviceChildrenTest, ADeviceReleasedBeforeItsChildrenGoesWithTheLast) {
    // Tells when the device dies without touching the device, whose own count cannot be asked for
    // once it is gone.
    ReleaseWatch watch;
    ASSERT_EQ(S_OK, device->SetPrivateDataInterface(kWatchGuid, &watch));
    ASSERT_EQ(2u, watch.refs);
    // Plain pointers, so that each child is released by hand and the value its Release returns can
    // be checked.
    std::vector<ID3D10DeviceChild *> children;
    for (const Kind &kind : kinds()) children.push_back(kind.make());
    // Taken with all children held, so it already includes one device reference for each of them.
    const ULONG base = countOf(device.get());
    // Bound as well: a target cleared after the device's release reaches live objects.
    ComPtr<ID3D10RenderTargetView> rtv;
    // The texture and its view are two more children the program holds, hence the base + 2 below;
    // binding the view adds nothing.
    ComPtr<ID3D10Texture2D> tex = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    bindTarget(rtv.get(), 4, 4);
    EXPECT_EQ(base + 2, countOf(device.get()));
    // Valid because kinds() lists the buffer first. Binding it means that its release in the loop
    // below happens while it is still in use by the device.
    ID3D10Buffer *vb = static_cast<ID3D10Buffer *>(children[0]);
    const UINT stride = 8, offset = 0;
    device->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    // The last child to go is bound: its release ends the device, which unbinds it on the way.
    device->SetPredication(static_cast<ID3D10Predicate *>(children.back()), FALSE);
    // Takes no reference: from here on the device lives only through its children, and this
    // pointer must not be used after the last of them is released.
    ID3D10Device *held = device.get();
    // detach empties the fixture's pointer, so the reference is given up just once. If the test
    // began with a device count of 1, the 18 children make base 19, the target and its view make
    // 21, and this release leaves 20, which is base + 1.
    EXPECT_EQ(base + 1, device.detach()->Release());  // the test's own reference
    EXPECT_EQ(2u, watch.refs);

    const float green[4] = {0, 1, 0, 1};
    held->ClearRenderTargetView(rtv.get(), green);
    ID3D10Device *owner = nullptr;
    // A child must still be able to name its device although the program has given up its own
    // reference.
    children[0]->GetDevice(&owner);
    EXPECT_EQ(held, owner);
    if (owner) owner->Release();
    // The target and its view have to go before the loop, or they would keep the device alive past
    // the last child in the list.
    rtv.reset();
    tex.reset();
    for (ID3D10DeviceChild *child : children) {
        // Checked ahead of every release, the last one included, so a device that dies too early
        // is caught at the child that caused it.
        EXPECT_EQ(2u, watch.refs);
        EXPECT_EQ(0u, child->Release());
    }
    // Only the test's own reference is left, so the device has dropped its private data. The held
    // pointer is dead now.
    EXPECT_EQ(1u, watch.refs);
}

// Binding and unbinding change no count the program sees: neither the objects' nor the device's.
TEST_F(DeviceChildrenTest, BindingLeavesEveryCountAsItWas) {
    std::vector<ComPtr<ID3D10DeviceChild>> made;
    // adopt takes over the reference that make returns without adding another, so every child
    // starts with a count of 1.
    for (const Kind &kind : kinds()) made.push_back(ComPtr<ID3D10DeviceChild>::adopt(kind.make()));
    // Puts the device's count first and then the children's in the order of kinds(), so one
    // comparison of vectors covers them all.
    auto counts = [&] {
        std::vector<ULONG> c{countOf(device.get())};
        for (const auto &child : made) c.push_back(countOf(child.get()));
        return c;
    };
    const std::vector<ULONG> before = counts();
    // This second call only reads names and makes no objects. The names line up with made because
    // kinds() returns the same order each time.
    std::vector<std::string> names;
    for (const Kind &kind : kinds()) names.push_back(kind.name);
    // A name that is not in the list fails the test and yields null. The cast there is needed
    // because both returns of the lambda must have the same type.
    auto get = [&](const char *name) {
        for (size_t i = 0; i < made.size(); ++i)
            if (names[i] == name) return made[i].get();
        ADD_FAILURE() << name;
        return static_cast<ID3D10DeviceChild *>(nullptr);
    };
    auto *vb = static_cast<ID3D10Buffer *>(get("buffer"));
    auto *srv = static_cast<ID3D10ShaderResourceView *>(get("shader resource view"));
    auto *rtv = static_cast<ID3D10RenderTargetView *>(get("render target view"));
    auto *sampler = static_cast<ID3D10SamplerState *>(get("sampler state"));
    const UINT stride = 8, offset = 0;
    for (int pass = 0; pass < 2; ++pass) {  // twice: binding what is bound already adds nothing
        device->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        // The same buffer also serves as vertex and constant buffer, so a count that grew with
        // each binding point would show.
        device->IASetIndexBuffer(vb, DXGI_FORMAT_R16_UINT, 0);
        device->IASetInputLayout(static_cast<ID3D10InputLayout *>(get("input layout")));
        device->VSSetShader(static_cast<ID3D10VertexShader *>(get("vertex shader")));
        device->GSSetShader(static_cast<ID3D10GeometryShader *>(get("geometry shader")));
        device->PSSetShader(static_cast<ID3D10PixelShader *>(get("pixel shader")));
        device->VSSetConstantBuffers(0, 1, &vb);
        // Slots other than 0 and a stage other than the pixel shader are used here, so the check
        // is not limited to the first slot.
        device->GSSetShaderResources(1, 1, &srv);
        device->PSSetSamplers(2, 1, &sampler);
        device->OMSetRenderTargets(1, &rtv, static_cast<ID3D10DepthStencilView *>(get("depth stencil view")));
        device->OMSetBlendState(static_cast<ID3D10BlendState *>(get("blend state")), nullptr, 0xffffffffu);
        device->OMSetDepthStencilState(static_cast<ID3D10DepthStencilState *>(get("depth stencil state")), 0);
        device->RSSetState(static_cast<ID3D10RasterizerState *>(get("rasterizer state")));
        device->SetPredication(static_cast<ID3D10Predicate *>(get("predicate")), FALSE);
        // Compared inside the loop, so a failure tells whether the first binding or the repeated
        // one changed a count.
        EXPECT_EQ(before, counts()) << "bound, pass " << pass;
    }
    // Pushes out a blend state that is still bound; neither the one leaving nor the one arriving
    // may change its count.
    device->OMSetBlendState(static_cast<ID3D10BlendState *>(get("10.1 blend state")), nullptr, 0xffffffffu);
    EXPECT_EQ(before, counts()) << "rebound";
    // Unbinding everything must not take away references the program still holds: the vector made
    // keeps every object at 1.
    device->ClearState();
    EXPECT_EQ(before, counts()) << "unbound";
}

// Objects the program released while bound still draw; the getters hand each one out again with
// a reference of the program's, and its device reference with it.
TEST_F(DeviceChildrenTest, ReleasedWhileBoundStillDrawsAndGettersHandItOutAgain) {
    const ULONG base = countOf(device.get());
    ComPtr<ID3D10Texture2D> out;
    {
        // At the end of this scope every reference of the program's goes except the one in out,
        // which leaves the bindings as the only thing keeping the rest alive.
        ComPtr<ID3D10RenderTargetView> rtv;
        out = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
        bindTarget(rtv.get(), 4, 4);
        const uint32_t white = 0xffffffffu;
        ComPtr<ID3D10ShaderResourceView1> srv;
        // The texture is a temporary that is released when this statement ends, so it lives on
        // through its view alone.
        ASSERT_EQ(S_OK, device->CreateShaderResourceView1(
                            texture2D(DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, &white).get(), nullptr,
                            srv.put()));
        // The call takes an array of base view pointers, so the View1 pointer is converted into a
        // variable whose address can be passed.
        ID3D10ShaderResourceView *view = srv.get();
        device->PSSetShaderResources(0, 1, &view);
        ComPtr<ID3D10SamplerState> s = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
        ID3D10SamplerState *boundSampler = s.get();
        device->PSSetSamplers(0, 1, &boundSampler);
        const float tint[4] = {1, 0, 1, 1};
        ComPtr<ID3D10Buffer> cb = constantBuffer(tint, sizeof tint);
        ID3D10Buffer *boundCb = cb.get();
        device->PSSetConstantBuffers(0, 1, &boundCb);
        // The shader is released as soon as this statement ends; from then on only the binding
        // holds it.
        device->VSSetShader(vertexShader(kFullScreenVS).get());
        device->PSSetShader(pixelShader(kSamplingPS).get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
    EXPECT_EQ(base + 1, countOf(device.get()));  // only `out` is the program's now
    device->Draw(3, 0);
    // White times the tint (1, 0, 1, 1) gives red ff, green 00, blue ff and alpha ff. With red in
    // the lowest byte that reads 0xffff00ff.
    EXPECT_EQ(0xffff00ffu, pixel(readBack(out.get()), 4, 2, 2));

    // Each entry asks for one binding and returns it with a reference the loop below has to
    // release.
    const struct {
        const char *name;
        std::function<IUnknown *(ID3D10Device1 *)> get;
    } getters[] = {
        {"OMGetRenderTargets",
         [](ID3D10Device1 *d) {
             ID3D10RenderTargetView *v = nullptr;
             d->OMGetRenderTargets(1, &v, nullptr);
             return v;
         }},
        {"PSGetShaderResources",
         [](ID3D10Device1 *d) {
             ID3D10ShaderResourceView *v = nullptr;
             d->PSGetShaderResources(0, 1, &v);
             return v;
         }},
        {"PSGetSamplers",
         [](ID3D10Device1 *d) {
             ID3D10SamplerState *s = nullptr;
             d->PSGetSamplers(0, 1, &s);
             return s;
         }},
        {"PSGetConstantBuffers",
         [](ID3D10Device1 *d) {
             ID3D10Buffer *b = nullptr;
             d->PSGetConstantBuffers(0, 1, &b);
             return b;
         }},
        {"VSGetShader",
         [](ID3D10Device1 *d) {
             ID3D10VertexShader *s = nullptr;
             d->VSGetShader(&s);
             return s;
         }},
        {"PSGetShader",
         [](ID3D10Device1 *d) {
             ID3D10PixelShader *s = nullptr;
             d->PSGetShader(&s);
             return s;
         }},
    };
    // Each getter is run twice. The first call takes the object's count from 0 to 1 and the
    // device's from base + 1 to base + 2; the second raises only the object's count.
    for (const auto &g : getters) {
        SCOPED_TRACE(g.name);
        IUnknown *first = g.get(device.get());
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(1u, countOf(first));
        EXPECT_EQ(base + 2, countOf(device.get()));
        IUnknown *second = g.get(device.get());
        // The getter must hand out the same object again, not a new wrapper around it.
        EXPECT_EQ(first, second);
        EXPECT_EQ(2u, countOf(first));
        // Still base + 2, because a child holds its device once, however many references the
        // program has to that child.
        EXPECT_EQ(base + 2, countOf(device.get()));
        second->Release();
        // The count is 0 again, but the binding keeps the object, which the next draw relies on.
        EXPECT_EQ(0u, first->Release());
        EXPECT_EQ(base + 1, countOf(device.get()));
    }
    // Handed out and released again, every object is still there to draw with.
    const float black[4] = {0, 0, 0, 1};
    // The program let go of its view long ago, so the only way to clear the target is to ask the
    // device for the bound one.
    ComPtr<ID3D10RenderTargetView> rtv;
    device->OMGetRenderTargets(1, rtv.put(), nullptr);
    // Without this clear the colour of the first draw would still be there, and the check after
    // the second draw would prove nothing.
    device->ClearRenderTargetView(rtv.get(), black);
    // Given back before the draw, so that the target is once more held by its binding alone.
    rtv.reset();
    device->Draw(3, 0);
    EXPECT_EQ(0xffff00ffu, pixel(readBack(out.get()), 4, 1, 3));
    device->ClearState();
    // Only out is left to count. The objects freed by ClearState had already given up their device
    // references when the program released them.
    EXPECT_EQ(base + 1, countOf(device.get()));
}

// The swap chain holds its device; its buffer is a child of the device like any other.
TEST_F(GlDeviceTest, TheSwapChainHoldsItsDeviceAndItsBufferCountsAsAChild) {
    const ULONG base = countOf(device.get());
    ComPtr<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory(IID_PPV_ARGS(factory.put())));
    DXGI_SWAP_CHAIN_DESC d = swapChainDesc(16, 16);
    ComPtr<IDXGISwapChain> chain;
    ASSERT_EQ(S_OK, factory->CreateSwapChain(device.get(), &d, chain.put()));
    // The chain's own reference only: its buffer must not count on the device before GetBuffer
    // hands it out.
    EXPECT_EQ(base + 1, countOf(device.get()));
    ComPtr<ID3D10Texture2D> back;
    ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_PPV_ARGS(back.put())));
    EXPECT_EQ(base + 2, countOf(device.get()));
    // The buffer goes first and the chain second, each taking away one reference, so the two are
    // told apart: base + 2, base + 1, base.
    back.reset();
    EXPECT_EQ(base + 1, countOf(device.get()));
    chain.reset();
    EXPECT_EQ(base, countOf(device.get()));
}

// One texture with two views on it: the program's reference goes first, and the texture has to be
// usable through a view afterwards.
TEST_F(GlDeviceTest, ViewsKeepTheirResourceAliveOutsideItsCount) {
    D3D10_TEXTURE2D_DESC d{4,
                           4,
                           1,
                           1,
                           DXGI_FORMAT_R8G8B8A8_UNORM,
                           {1, 0},
                           D3D10_USAGE_DEFAULT,
                           D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                           0,
                           0};
    // A plain pointer, so that the result of the final Release can be checked.
    ID3D10Texture2D *texture = nullptr;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, &texture));
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10ShaderResourceView1> srv;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(texture, nullptr, rtv.put()));
    ASSERT_EQ(S_OK, device->CreateShaderResourceView1(texture, nullptr, srv.put()));
    // Two views exist by now, and neither shows in the count.
    EXPECT_EQ(1u, countOf(texture));
    // GetResource hands out one more counted reference.
    ID3D10Resource *got = nullptr;
    rtv->GetResource(&got);
    EXPECT_EQ(static_cast<ID3D10Resource *>(texture), got);
    EXPECT_EQ(2u, countOf(texture));
    EXPECT_EQ(1u, got->Release());
    // The caller's last release reports 0, yet the views still reach a live texture.
    EXPECT_EQ(0u, texture->Release());
    D3D10_TEXTURE2D_DESC back{};
    // Brings the count from 0 back to 1 on a texture the program had fully released. This works
    // only because the views keep it alive.
    rtv->GetResource(&got);
    static_cast<ID3D10Texture2D *>(got)->GetDesc(&back);
    EXPECT_EQ(4u, back.Width);
    // The counted reference is returned, so the clear below reaches the texture through its view
    // alone.
    got->Release();
    const float clear[4] = {0, 1, 0, 1};
    device->ClearRenderTargetView(rtv.get(), clear);  // must not touch freed memory
}

TEST_F(GlDeviceTest, TheSwapChainsBufferCountsOnlyWhatGetBufferGave) {
    ComPtr<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory(IID_PPV_ARGS(factory.put())));
    DXGI_SWAP_CHAIN_DESC d = swapChainDesc(16, 16);
    ComPtr<IDXGISwapChain> chain;
    ASSERT_EQ(S_OK, factory->CreateSwapChain(device.get(), &d, chain.put()));
    // Held as a plain pointer because the value returned by its last Release is part of the test.
    ID3D10Texture2D *back = nullptr;
    ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_PPV_ARGS(&back)));
    // The chain holds its buffer too, but that hold is not visible here: the count is the single
    // reference from GetBuffer.
    EXPECT_EQ(1u, countOf(back));
    ComPtr<ID3D10RenderTargetView> rtv;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(back, nullptr, rtv.put()));
    EXPECT_EQ(1u, countOf(back));
    EXPECT_EQ(0u, back->Release());
    // The view still holds the buffer, so it cannot be resized away until the view goes.
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->ResizeBuffers(1, 32, 32, DXGI_FORMAT_UNKNOWN, 0));
    rtv.reset();
    // The same call that was just refused succeeds once the view is gone. UNKNOWN as the format
    // keeps the one the buffers have.
    EXPECT_EQ(S_OK, chain->ResizeBuffers(1, 32, 32, DXGI_FORMAT_UNKNOWN, 0));
}

TEST_F(GlDeviceTest, SwapChainsAnswerTheirCodesAndHandOutEveryBuffer) {
    ComPtr<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory(IID_PPV_ARGS(factory.put())));
    // A swap chain needs a fully typed format, so both UNKNOWN and a typeless format are refused
    // at creation.
    const struct {
        const char *name;
        DXGI_FORMAT format;
        HRESULT expected;
    } formats[] = {
        {"UNKNOWN", DXGI_FORMAT_UNKNOWN, E_INVALIDARG},
        {"typeless", DXGI_FORMAT_R8G8B8A8_TYPELESS, E_INVALIDARG},
        {"typed", DXGI_FORMAT_R8G8B8A8_UNORM, S_OK},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.name);
        DXGI_SWAP_CHAIN_DESC d = swapChainDesc(16, 16, f.format);
        // Declared inside the loop, so the chain is released before the next one is made.
        ComPtr<IDXGISwapChain> chain;
        EXPECT_EQ(f.expected, factory->CreateSwapChain(device.get(), &d, chain.put()));
    }

    // Three buffers: each one is there; only buffers made for shader input take a shader view.
    const DXGI_USAGE usages[] = {DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                 DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT};
    for (DXGI_USAGE usage : usages) {
        DXGI_SWAP_CHAIN_DESC d = swapChainDesc(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, usage, 3);
        ComPtr<IDXGISwapChain> chain;
        ASSERT_EQ(S_OK, factory->CreateSwapChain(device.get(), &d, chain.put()));
        for (UINT i = 0; i < 3; ++i) {
            ComPtr<ID3D10Texture2D> buffer;
            // Indices 0 to 2 are asked for. An ASSERT stops the test here because the view below
            // needs a real buffer.
            ASSERT_EQ(S_OK, chain->GetBuffer(i, IID_PPV_ARGS(buffer.put()))) << i;
            ASSERT_TRUE(buffer) << i;
            ComPtr<ID3D10ShaderResourceView1> srv;
            // The first usage lacks shader input and must give E_INVALIDARG for all three buffers;
            // the second has it and must give S_OK.
            EXPECT_EQ((usage & DXGI_USAGE_SHADER_INPUT) ? S_OK : E_INVALIDARG,
                      device->CreateShaderResourceView1(buffer.get(), nullptr, srv.put()));
        }
        ComPtr<ID3D10Texture2D> none;
        // With three buffers the last index is 2, so 3 is the first one out of range.
        EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->GetBuffer(3, IID_PPV_ARGS(none.put())));
        // Resizing refuses a typeless format as creation does, and the chain must still accept the
        // valid resize that follows.
        EXPECT_EQ(E_INVALIDARG, chain->ResizeBuffers(3, 8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS, 0));
        // UNKNOWN is an error at creation but means "keep the format" here. The resize can succeed
        // because the loop above released its buffers and views on each turn.
        EXPECT_EQ(S_OK, chain->ResizeBuffers(3, 8, 8, DXGI_FORMAT_UNKNOWN, 0));
    }
}

// Each case but the last spoils one argument of an otherwise valid call, so the code it gets can
// be put down to that argument.
TEST(DeviceCreation, ArgumentsAnswerTheDocumentedCodes) {
    const struct {
        const char *name;
        D3D10_DRIVER_TYPE type;
        D3D10_FEATURE_LEVEL1 level;
        UINT sdk;
        // Whether the call is given a place to store the device.
        bool out;
        HRESULT expected;
    } cases[] = {
        {"no out-pointer", D3D10_DRIVER_TYPE_HARDWARE, D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, false,
         E_INVALIDARG},
        {"unknown driver type", D3D10_DRIVER_TYPE(0xffffffffu), D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, true,
         E_INVALIDARG},
        {"driver type 4", D3D10_DRIVER_TYPE(4), D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, true, E_INVALIDARG},
        {"old SDK version", D3D10_DRIVER_TYPE_HARDWARE, D3D10_FEATURE_LEVEL_10_1, 29, true, E_INVALIDARG},
        {"hardware 10.0", D3D10_DRIVER_TYPE_HARDWARE, D3D10_FEATURE_LEVEL_10_0, D3D10_1_SDK_VERSION, true, S_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A value that is not null and is never followed, so that a failing call can be seen to
        // have written null over it.
        ID3D10Device1 *made = reinterpret_cast<ID3D10Device1 *>(uintptr_t(1));
        EXPECT_EQ(c.expected, D3D10CreateDevice1(nullptr, c.type, nullptr, 0, c.level, c.sdk, c.out ? &made : nullptr));
        // Nothing was passed to write to, so made still has its starting value and must be neither
        // checked nor released.
        if (!c.out) continue;
        if (c.expected == S_OK) {
            ASSERT_NE(nullptr, made);
            // A new device comes with one reference, the caller's, so a single release must end
            // it.
            EXPECT_EQ(0u, made->Release());
        } else {
            EXPECT_EQ(nullptr, made);
        }
    }
}

}  // namespace zd::test
