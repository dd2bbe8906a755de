// The documented rules of state objects and of what draws read: disabled parts of a description
// are not checked and read back as the defaults, the depth bias in steps of the depth format,
// the sample mask, every viewport, the slice a geometry stage picks, written depth clamped to the
// viewport's range, unbound shader resources reading zeros, and a point mip filter rounding a
// half level up.
#include <cmath>

#include "GlTestSupport.h"

namespace zd::test {
namespace {

// A depth-stencil state that writes every depth it is given, without test.
ComPtr<ID3D10DepthStencilState> depthWrittenAlways(ID3D10Device1 *device) {
    // Both faces are left empty here and filled in by the next statement. ALWAYS together with a
    // full write mask lets a later draw replace whatever depth is stored, so a test can read back
    // exactly what its last draw produced.
    D3D10_DEPTH_STENCIL_DESC always{TRUE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_ALWAYS, FALSE, 0xff, 0xff, {},
                                    {}};
    always.FrontFace = always.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP,
                                          D3D10_COMPARISON_ALWAYS};
    // The check here is EXPECT because ASSERT needs a function returning void. On failure the
    // caller receives an empty pointer, which is why each caller follows up with ASSERT_TRUE.
    ComPtr<ID3D10DepthStencilState> ds;
    EXPECT_EQ(S_OK, device->CreateDepthStencilState(&always, ds.put()));
    return ds;
}

}  // namespace

// Each description is created and then read back through GetDesc, so the test sees both what is
// accepted and how the stored copy is normalised. Blend states are only checked for acceptance.
TEST_F(GlDeviceTest, DisabledPartsOfDescriptionsAreNotCheckedAndReadBackAsDefaults) {
    D3D10_BLEND_DESC blend{};  // every factor 0, which no D3D10_BLEND is: blending is off
    ComPtr<ID3D10BlendState> b;
    EXPECT_EQ(S_OK, device->CreateBlendState(&blend, b.put()));

    const D3D10_DEPTH_STENCILOP_DESC zeroFace{};
    const D3D10_DEPTH_STENCILOP_DESC keep{D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP,
                                          D3D10_COMPARISON_ALWAYS};
    // Each row pairs a description with the result of creating it and, where that succeeds, the
    // description GetDesc must return. In the second row depth is on, so GREATER and the zero
    // write mask survive, while the stencil masks 0x0f and 0xf0 come back as 0xff because stencil
    // is off.
    struct {
        const char *name;
        D3D10_DEPTH_STENCIL_DESC in;
        HRESULT expected;
        D3D10_DEPTH_STENCIL_DESC back;
    } cases[] = {
        {"all zero: depth and stencil off",
         {FALSE, D3D10_DEPTH_WRITE_MASK_ZERO, D3D10_COMPARISON_FUNC(0), FALSE, 0, 0, zeroFace, zeroFace},
         S_OK,
         {FALSE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_LESS, FALSE, 0xff, 0xff, keep, keep}},
        {"depth on, stencil off",
         {TRUE, D3D10_DEPTH_WRITE_MASK_ZERO, D3D10_COMPARISON_GREATER, FALSE, 0x0f, 0xf0, zeroFace, zeroFace},
         S_OK,
         {TRUE, D3D10_DEPTH_WRITE_MASK_ZERO, D3D10_COMPARISON_GREATER, FALSE, 0xff, 0xff, keep, keep}},
        {"depth on with DepthFunc 0",
         {TRUE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_FUNC(0), FALSE, 0, 0, zeroFace, zeroFace},
         E_INVALIDARG,
         {}},
        {"stencil on with a zero face",
         {FALSE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_LESS, TRUE, 0xff, 0xff, zeroFace, keep},
         E_INVALIDARG,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ID3D10DepthStencilState> s;
        EXPECT_EQ(c.expected, device->CreateDepthStencilState(&c.in, s.put()));
        // A refused description yields no object, so there is nothing to read back and the row's
        // last member stays empty.
        if (FAILED(c.expected)) continue;
        D3D10_DEPTH_STENCIL_DESC back{};
        s->GetDesc(&back);
        EXPECT_EQ(0, std::memcmp(&back, &c.back, sizeof back));
    }

    // MinLOD above MaxLOD stands; a border colour no address mode reads is cleared.
    D3D10_SAMPLER_DESC sd{D3D10_FILTER_MIN_MAG_MIP_POINT,
                          D3D10_TEXTURE_ADDRESS_CLAMP,
                          D3D10_TEXTURE_ADDRESS_CLAMP,
                          D3D10_TEXTURE_ADDRESS_WRAP,
                          0,
                          1,
                          D3D10_COMPARISON_NEVER,
                          {1, 0.5f, 0.25f, 1},
                          4,
                          2};
    // Only AddressW differs from CLAMP at first, and it is WRAP, so no axis uses the border
    // colour. MinLOD 4 with MaxLOD 2 must not make the creation fail.
    ComPtr<ID3D10SamplerState> s;
    ASSERT_EQ(S_OK, device->CreateSamplerState(&sd, s.put()));
    D3D10_SAMPLER_DESC back{};
    s->GetDesc(&back);
    // The colour passed in sums to 2.75, so a sum of 0 shows that it was replaced rather than
    // kept.
    EXPECT_EQ(0.0f, back.BorderColor[0] + back.BorderColor[1] + back.BorderColor[2] + back.BorderColor[3]);
    // One axis in BORDER mode is enough to make the colour count. The second state must therefore
    // keep it, and its green component reads back as 0.5.
    sd.AddressV = D3D10_TEXTURE_ADDRESS_BORDER;
    ASSERT_EQ(S_OK, device->CreateSamplerState(&sd, s.put()));
    s->GetDesc(&back);
    EXPECT_EQ(0.5f, back.BorderColor[1]);
}

// A flat quad at depth 0.25 drawn with a bias into a cleared depth target: the depth stored is
// 0.25 + DepthBias * r, at most DepthBiasClamp above it; r is one step of a normalised format, and
// on float depth 2^(e - 23) for the exponent e of the primitive's depth (0.25: 2^-25).
TEST_F(GlDeviceTest, DepthBiasCountsStepsOfTheDepthFormatAndIsClamped) {
    // Vertex ids 0, 1 and 2 give uv (0,0), (2,0) and (0,2), hence positions (-1,1), (3,1) and
    // (-1,-3). That single triangle covers the whole viewport, and with w = 1 its depth is 0.25 at
    // every pixel, so there is no slope to add to the bias.
    ComPtr<ID3D10VertexShader> vs = vertexShader(
        "float4 main(uint id : SV_VertexID) : SV_Position {"
        " float2 uv = float2((id << 1) & 2, id & 2); return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.25, 1); }");
    device->VSSetShader(vs.get());
    // With no pixel shader bound the draw only produces depth, and the value stored comes from the
    // rasteriser alone.
    device->PSSetShader(nullptr);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ComPtr<ID3D10DepthStencilState> ds = depthWrittenAlways(device.get());
    ASSERT_TRUE(ds);
    device->OMSetDepthStencilState(ds.get(), 0);
    // 0.25 is 2^-2, so e is -2 and one float step is 2^(-2 - 23). A D16 step is the distance
    // between neighbouring 16-bit codes, whatever the depth.
    const double unorm16 = 1.0 / 65535, float32 = std::ldexp(1.0, -25);
    // The same bias of 100 means about 0.0015 on D16 and about 0.000003 on D32, which is why the
    // expected offset is computed per format. A clamp of 0 means no limit, and in the clamped row
    // the limit of 20 steps wins over the 100 asked for.
    struct {
        const char *name;
        DXGI_FORMAT typeless, depth, colour;
        INT bias;
        FLOAT clamp;
        double expected;  // the depth stored above 0.25
        // The D16 rows with a bias allow one and a half steps, since the sum is rounded to a
        // 16-bit code when it is stored. The float row allows two of its own, much finer steps.
        double tolerance;
    } cases[] = {
        {"D16, no bias", DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, 0, 0.0f, 0, unorm16},
        {"D16, 100 steps", DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, 100, 0.0f,
         100 * unorm16, 1.5 * unorm16},
        {"D16, 100 steps clamped to 20", DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, 100,
         float(20 * unorm16), 20 * unorm16, 1.5 * unorm16},
        {"D32, 100 steps", DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32_FLOAT, 100, 0.0f,
         100 * float32, 2 * float32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The texture is typeless so that one allocation can be viewed as a depth format and still
        // be copied into a colour format of the same family.
        D3D10_TEXTURE2D_DESC dd{4, 4, 1, 1, c.typeless, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
        ComPtr<ID3D10Texture2D> depth, colour;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&dd, nullptr, depth.put()));
        // A typeless texture has no format a view could inherit, so the depth format has to be
        // named here.
        D3D10_DEPTH_STENCIL_VIEW_DESC dv{c.depth, D3D10_DSV_DIMENSION_TEXTURE2D, {.Texture2D = {0}}};
        ComPtr<ID3D10DepthStencilView> dsv;
        ASSERT_EQ(S_OK, device->CreateDepthStencilView(depth.get(), &dv, dsv.put()));
        bindTarget(nullptr, 4, 4, dsv.get());
        // The description is reused for the texture that receives the copy. Size, mip count and
        // sample count must stay equal to those of the depth texture, or CopyResource could not
        // pair the two.
        dd.Format = c.colour, dd.BindFlags = D3D10_BIND_SHADER_RESOURCE;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&dd, nullptr, colour.put()));
        // The slope-scaled bias is 0, which leaves the constant bias and its clamp as the only
        // things that can move the depth.
        D3D10_RASTERIZER_DESC rd{
            D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, c.bias, c.clamp, 0.0f, TRUE, FALSE, FALSE, FALSE};
        ComPtr<ID3D10RasterizerState> rs;
        ASSERT_EQ(S_OK, device->CreateRasterizerState(&rd, rs.put()));
        device->RSSetState(rs.get());
        // Clearing to 1 makes a draw that stored nothing obvious, because 1 is far from 0.25 plus
        // any of the offsets in the table.
        device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH, 1.0f, 0);
        device->Draw(3, 0);
        device->CopyResource(colour.get(), depth.get());
        const std::vector<uint8_t> bytes = readBack(colour.get());
        double stored;
        // The D16 copy is read as a raw 16-bit code and scaled to 0..1, while the D32 copy is
        // already a float. The first texel is enough, as the depth is flat over the target.
        if (c.colour == DXGI_FORMAT_R16_UNORM) {
            uint16_t v;
            std::memcpy(&v, bytes.data(), 2);
            stored = v * unorm16;
        } else {
            float v;
            std::memcpy(&v, bytes.data(), 4);
            stored = v;
        }
        // On D16 the unbiased depth is 0.25 * 65535 = 16383.75, which is stored as code 16384, so
        // the offset is measured from that code. With 100 steps the sum 16483.75 becomes 16484,
        // exactly 100 codes higher. Float depth holds 0.25 exactly and needs no such correction.
        EXPECT_NEAR(c.expected, stored - (c.colour == DXGI_FORMAT_R16_UNORM ? 16384 * unorm16 : 0.25), c.tolerance);
    }
}

// Pixel shaders that read no bound view, a level half way, and draws under a sample mask or
// through a second viewport.
TEST_F(GlDeviceTest, UnboundViewsReadZerosAndPointMipsRoundAHalfUp) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out = target(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    bindTarget(rtv.get(), 2, 2);
    device->VSSetShader(vs.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // The sampler at slot 0 stays bound for the whole test, so in the first draw below only the
    // texture is absent.
    ComPtr<ID3D10SamplerState> point = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
    ID3D10SamplerState *samplers[] = {point.get()};
    device->PSSetSamplers(0, 1, samplers);
    // Each call compiles a pixel shader, clears, draws and returns the top left pixel. The
    // pipeline set up above is shared, so views or a sample mask set between calls affect the
    // calls after them.
    auto draw = [&](const char *ps) {
        ComPtr<ID3D10PixelShader> shader = pixelShader(ps);
        device->PSSetShader(shader.get());
        // Grey is stored as 0x80 in each channel. It differs from the 0 expected of an unbound
        // view, so a draw that wrote nothing cannot pass for one that read zeros.
        const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        device->ClearRenderTargetView(rtv.get(), grey);
        device->Draw(3, 0);
        return pixel(readBack(out.get()), 2, 0, 0);
    };
    // Nothing is bound at t3. The expected pixel is 0 in alpha as well, so an opaque black
    // substitute would fail here.
    EXPECT_EQ(0u, draw("Texture2D T : register(t3); SamplerState s : register(s0);"
                       "float4 main() : SV_Target { return T.Sample(s, float2(0.5, 0.5)); }"));
    // The same rule is checked for another texture dimension and for Load, which goes through no
    // sampler.
    EXPECT_EQ(0u, draw("Texture3D<float4> T : register(t1);"
                       "float4 main() : SV_Target { return T.Load(int4(0, 0, 0, 0)); }"));

    // Level 0 reads red, level 1 green: LOD 0.5 is level 1, 0.49 level 0.
    D3D10_TEXTURE2D_DESC td{
        4, 4, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    // Pixels are packed with red in the lowest byte, so 0xff0000ff is opaque red. Level 0 has 16
    // texels in rows of 16 bytes, level 1 has 4 texels in rows of 8.
    std::vector<uint32_t> red(16, 0xff0000ffu), green(4, 0xff00ff00u);
    D3D10_SUBRESOURCE_DATA init[2] = {{red.data(), 16, 0}, {green.data(), 8, 0}};
    ComPtr<ID3D10Texture2D> levels;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&td, init, levels.put()));
    ComPtr<ID3D10ShaderResourceView1> view;
    // Without a description the view spans both levels, which the two draws below need in order to
    // choose between them.
    ASSERT_EQ(S_OK, device->CreateShaderResourceView1(levels.get(), nullptr, view.put()));
    ID3D10ShaderResourceView *views[] = {view.get()};
    device->PSSetShaderResources(0, 1, views);
    // Rounding half up gives floor(0.5 + 0.5) = 1, the green level. A rule that rounds a half down
    // or to the even level would return red.
    EXPECT_EQ(0xff00ff00u, draw("Texture2D T : register(t0); SamplerState s : register(s0);"
                                "float4 main() : SV_Target { return T.SampleLevel(s, float2(0.5, 0.5), 0.5); }"));
    // Just below the half the result has to fall back: floor(0.45 + 0.5) = 0, the red level.
    EXPECT_EQ(0xff0000ffu, draw("Texture2D T : register(t0); SamplerState s : register(s0);"
                                "float4 main() : SV_Target { return T.SampleLevel(s, float2(0.5, 0.5), 0.45); }"));

    // A sample mask without bit 0 writes nothing into a one-sample target.
    const float factor[4] = {1, 1, 1, 1};
    // With bit 0 clear the target's only sample is masked out. The grey pixel that remains also
    // shows that the clear inside the helper is not subject to the mask.
    device->OMSetBlendState(nullptr, factor, 0xfffffffeu);
    EXPECT_EQ(0x80808080u, draw("float4 main() : SV_Target { return float4(1, 1, 1, 1); }"));
    // The same shader under a full mask now turns the pixel white, so it was the mask that held
    // back the draw before.
    device->OMSetBlendState(nullptr, factor, 0xffffffffu);
    EXPECT_EQ(0xffffffffu, draw("float4 main() : SV_Target { return float4(1, 1, 1, 1); }"));
}

TEST_F(GlDeviceTest, AGeometryStageDrawsThroughTheViewportItPicks) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    // The stage passes the triangle through unchanged and sends all three vertices to viewport 1.
    // Any change in where it lands is thus due to the index alone.
    std::vector<uint8_t> gsCode = compile(R"(
struct VsOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
struct GsOut { float4 pos : SV_Position; uint vp : SV_ViewportArrayIndex; };
[maxvertexcount(3)]
void main(triangle VsOut v[3], inout TriangleStream<GsOut> s) {
    for (int i = 0; i < 3; ++i) { GsOut o; o.pos = v[i].pos; o.vp = 1; s.Append(o); }
})",
                                          "gs_4_1");
    ComPtr<ID3D10GeometryShader> gs;
    ASSERT_EQ(S_OK, device->CreateGeometryShader(gsCode.data(), gsCode.size(), gs.put()));
    ComPtr<ID3D10PixelShader> ps = pixelShader("float4 main() : SV_Target { return float4(1, 1, 1, 1); }");
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    ID3D10RenderTargetView *targets[] = {rtv.get()};
    // The target is bound directly because this test sets its own pair of viewports rather than
    // one that spans the target.
    device->OMSetRenderTargets(1, targets, nullptr);
    // Viewport 0 is the left half, viewport 1 the right half.
    const D3D10_VIEWPORT viewports[2] = {{0, 0, 2, 4, 0, 1}, {2, 0, 2, 4, 0, 1}};
    device->RSSetViewports(2, viewports);
    device->VSSetShader(vs.get());
    device->GSSetShader(gs.get());
    device->PSSetShader(ps.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const float black[4] = {0, 0, 0, 0};
    device->ClearRenderTargetView(rtv.get(), black);
    device->Draw(3, 0);
    const std::vector<uint8_t> bytes = readBack(out.get());
    // Pixel (0,1) lies in the left half and must keep the clear value, while (3,1) lies in the
    // right half and must be white. If the index were ignored, viewport 0 would be used and the
    // two results would swap.
    EXPECT_EQ(0u, pixel(bytes, 4, 0, 1));
    EXPECT_EQ(0xffffffffu, pixel(bytes, 4, 3, 1));
}

// SV_RenderTargetArrayIndex written by a geometry stage picks the slice of an array target it
// draws into; the pixel stage reads the same index.
TEST_F(GlDeviceTest, AGeometryStageDrawsIntoTheSliceItPicks) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    // The slice number comes from a constant buffer, so one compiled shader serves every pass of
    // the loop below.
    std::vector<uint8_t> gsCode = compile(R"(
struct VsOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
struct GsOut { float4 pos : SV_Position; uint slice : SV_RenderTargetArrayIndex; };
cbuffer C : register(b0) { uint4 slice; };
[maxvertexcount(3)]
void main(triangle VsOut v[3], inout TriangleStream<GsOut> s) {
    for (int i = 0; i < 3; ++i) { GsOut o; o.pos = v[i].pos; o.slice = slice.x; s.Append(o); }
})",
                                          "gs_4_1");
    ComPtr<ID3D10GeometryShader> gs;
    ASSERT_EQ(S_OK, device->CreateGeometryShader(gsCode.data(), gsCode.size(), gs.put()));
    // The 7 marks the slice that was drawn, and the second component reports the index as the
    // pixel stage sees it. The marker is needed because an index of 0 looks the same as a cleared
    // texel.
    ComPtr<ID3D10PixelShader> ps = pixelShader(
        "uint4 main(float4 p : SV_Position, uint slice : SV_RenderTargetArrayIndex) : SV_Target "
        "{ return uint4(7, slice, 0, 1); }");
    // One texel per slice is enough, and an integer format returns the marker and the index
    // exactly, without conversion.
    D3D10_TEXTURE2D_DESC d{
        1, 1, 1, 3, DXGI_FORMAT_R32G32B32A32_UINT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
    ComPtr<ID3D10Texture2D> array;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, array.put()));
    ComPtr<ID3D10RenderTargetView> rtv;
    // The default view covers all three slices. A view of a single slice would leave the geometry
    // stage nothing to choose from.
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(array.get(), nullptr, rtv.put()));
    bindTarget(rtv.get(), 1, 1);
    device->VSSetShader(vs.get());
    device->GSSetShader(gs.get());
    device->PSSetShader(ps.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    for (uint32_t pick = 0; pick < 3; ++pick) {
        SCOPED_TRACE(pick);
        const uint32_t words[4] = {pick, 0, 0, 0};
        ComPtr<ID3D10Buffer> cb = constantBuffer(words, sizeof words);
        ID3D10Buffer *buffers[] = {cb.get()};
        // The buffer is bound to the geometry stage, since that is where the slice is read.
        device->GSSetConstantBuffers(0, 1, buffers);
        const float zeros[4] = {0, 0, 0, 0};
        // The clear reaches every slice of the view. Without it, the 7 written to slice 0 in the
        // first pass would still be there in the second.
        device->ClearRenderTargetView(rtv.get(), zeros);
        device->Draw(3, 0);
        for (UINT slice = 0; slice < 3; ++slice) {
            const std::vector<uint8_t> bytes = readBack(array.get(), slice);
            uint32_t texel[4];
            std::memcpy(texel, bytes.data(), sizeof texel);
            // All slices are read, not just the chosen one: for pick 1 the markers must be 0, 7,
            // 0. This catches a draw that lands in the wrong slice as well as one that reaches
            // several.
            EXPECT_EQ(texel[0], slice == pick ? 7u : 0u) << "slice " << slice;
            if (slice == pick) {
                EXPECT_EQ(texel[1], pick);
            }
        }
    }
}

// A depth the pixel stage writes (SV_Depth) is clamped to the viewport's depth range, as the
// rasterised depth is.
TEST_F(GlDeviceTest, WrittenDepthIsClampedToTheViewportRange) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    device->VSSetShader(vs.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ComPtr<ID3D10DepthStencilState> ds = depthWrittenAlways(device.get());
    ASSERT_TRUE(ds);
    device->OMSetDepthStencilState(ds.get(), 0);
    // Float depth can hold every expected value in this test exactly, so the results are compared
    // without a tolerance.
    D3D10_TEXTURE2D_DESC dd{1, 1, 1, 1, DXGI_FORMAT_R32_TYPELESS, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL,
                            0, 0};
    ComPtr<ID3D10Texture2D> depth, copy;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&dd, nullptr, depth.put()));
    D3D10_DEPTH_STENCIL_VIEW_DESC dv{DXGI_FORMAT_D32_FLOAT, D3D10_DSV_DIMENSION_TEXTURE2D, {.Texture2D = {0}}};
    ComPtr<ID3D10DepthStencilView> dsv;
    ASSERT_EQ(S_OK, device->CreateDepthStencilView(depth.get(), &dv, dsv.put()));
    dd.Format = DXGI_FORMAT_R32_FLOAT, dd.BindFlags = D3D10_BIND_SHADER_RESOURCE;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&dd, nullptr, copy.put()));
    bindTarget(nullptr, 1, 1, dsv.get());
    const D3D10_VIEWPORT viewport = {0, 0, 1, 1, 0.25f, 0.5f};
    // Set after bindTarget so that this viewport, with its depth range of 0.25 to 0.5, is the one
    // in force for the draws.
    device->RSSetViewports(1, &viewport);
    // One value lies inside the range and one on each side of it. The 0.375 must come back
    // unchanged: written depth is clamped, not scaled into the range, which would give 0.25 +
    // 0.375 * 0.25 = 0.34375.
    struct {
        const char *pixel;
        float expected;
    } cases[] = {
        {"void main(out float d : SV_Depth) { d = 0.375; }", 0.375f},
        {"void main(out float d : SV_Depth) { d = 0.875; }", 0.5f},
        {"void main(out float d : SV_Depth) { d = -0.5; }", 0.25f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixel);
        ComPtr<ID3D10PixelShader> ps = pixelShader(c.pixel);
        device->PSSetShader(ps.get());
        // The clear value 1 lies outside the viewport's range, so a draw that stored no depth
        // cannot match any expected value.
        device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH, 1.0f, 0);
        device->Draw(3, 0);
        device->CopyResource(copy.get(), depth.get());
        float stored;
        std::memcpy(&stored, readBack(copy.get()).data(), 4);
        EXPECT_EQ(stored, c.expected);
    }
}

}  // namespace zd::test
