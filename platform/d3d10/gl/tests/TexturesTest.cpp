// Texture shapes (1D, 2D, 3D, cube, arrays, with mip levels), depth targets read through typeless
// views, multisampled targets resolved, and staging maps.
#include "GlTestSupport.h"

#include <GL/gl.h>

namespace zd::test {
namespace {

// One texel value per subresource, so a read names the subresource it came from.
uint32_t marker(UINT sub) { return 0xff000000u | ((sub * 16 + 8) & 0xff); }

// Rows are aggregate-initialised, so the field order here is the order the table's initialisers
// must follow. A new field in the middle shifts the values after it.
struct ShapeCase {
    const char *name;
    D3D10_RESOURCE_DIMENSION dimension;
    // Sizes a dimension lacks are given as 1, so the texel counts multiply out correctly.
    // arraySize counts cube faces as slices: 6 for the one cube.
    UINT width, height, depth, mips, arraySize;
    // Reaches the creation call only in the 2D branch, as a misc flag.
    bool cube;
    const char *shader;  // reads subresource `expectSub` into the single output texel
    // Numbered as Direct3D numbers subresources: slice * mips + mip. Slice 2, mip 1 of an array
    // with 2 mips is 2 * 2 + 1 = 5.
    UINT expectSub;
};

}  // namespace

// Fills every subresource of a texture with its own marker, draws one pixel whose shader reads a
// chosen mip and slice, and compares the output with the marker expected there. A wrong level,
// slice or face gives a different red byte, so the failing value itself tells which subresource
// was read.
TEST_F(GlDeviceTest, TextureShapesReadTheSubresourceAsked) {
    // In Load the mip level is the last coordinate and an array slice comes just before it, so
    // int4(0, 0, 2, 1) is texel (0, 0) of slice 2, mip 1. The cube row picks its face by direction
    // instead: -Y is face 3, and with 2 mips per face its mip 1 is subresource 7.
    const ShapeCase cases[] = {
        {"1D mip 2", D3D10_RESOURCE_DIMENSION_TEXTURE1D, 8, 1, 1, 4, 1, false,
         "Texture1D Tex : register(t0); float4 main() : SV_Target { return Tex.Load(int2(0, 2)); }", 2},
        {"1D array slice 1 mip 1", D3D10_RESOURCE_DIMENSION_TEXTURE1D, 8, 1, 1, 2, 3, false,
         "Texture1DArray Tex : register(t0); float4 main() : SV_Target { return Tex.Load(int3(0, 1, 1)); }", 3},
        {"2D mip 3", D3D10_RESOURCE_DIMENSION_TEXTURE2D, 16, 8, 1, 4, 1, false,
         "Texture2D Tex : register(t0); float4 main() : SV_Target { return Tex.Load(int3(1, 0, 3)); }", 3},
        {"2D array slice 2 mip 1", D3D10_RESOURCE_DIMENSION_TEXTURE2D, 8, 8, 1, 2, 3, false,
         "Texture2DArray Tex : register(t0); float4 main() : SV_Target { return Tex.Load(int4(0, 0, 2, 1)); }", 5},
        {"3D mip 1", D3D10_RESOURCE_DIMENSION_TEXTURE3D, 8, 8, 4, 2, 1, false,
         "Texture3D Tex : register(t0); float4 main() : SV_Target { return Tex.Load(int4(0, 0, 1, 1)); }", 1},
        {"cube -Y face mip 1", D3D10_RESOURCE_DIMENSION_TEXTURE2D, 8, 8, 1, 2, 6, true,
         "TextureCube Tex : register(t0); SamplerState s : register(s0);"
         "float4 main() : SV_Target { return Tex.SampleLevel(s, float3(0, -1, 0), 1); }",
         3 * 2 + 1},
    };
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out = target(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    // Only the cube row samples; Load takes no sampler. Point filtering on the mip axis too keeps
    // level 1 from being blended with level 0.
    ComPtr<ID3D10SamplerState> point = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
    ID3D10SamplerState *samplers[] = {point.get()};
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Owns the texels that init points into, so it must live until the Create call has
        // returned. Growing the outer vector moves the inner ones, which keep their heap buffers,
        // so the data() pointers already stored stay valid.
        std::vector<std::vector<uint32_t>> levels;
        std::vector<D3D10_SUBRESOURCE_DATA> init;
        const UINT slices = c.arraySize;
        // Slices outside, mips inside: Direct3D expects initial data in subresource order, with
        // all the levels of slice 0 before those of slice 1.
        for (UINT s = 0; s < slices; ++s) {
            for (UINT m = 0; m < c.mips; ++m) {
                // Each level halves the one before and stops at 1. The 16x8 texture is 2x1 at mip
                // 3, so the shader's texel (1, 0) is the last one of that level.
                UINT w = std::max(1u, c.width >> m), h = std::max(1u, c.height >> m), d = std::max(1u, c.depth >> m);
                levels.emplace_back(size_t(w) * h * d, marker(s * c.mips + m));
                // Four bytes per texel, rows tightly packed. The third value, the distance between
                // depth slices, matters only to the 3D texture.
                init.push_back({levels.back().data(), w * 4, w * h * 4});
            }
        }
        // The three branches make different interface types; this base pointer lets the view
        // creation and the release below be written once.
        ID3D10Resource *resource = nullptr;
        const UINT misc = c.cube ? D3D10_RESOURCE_MISC_TEXTURECUBE : 0;
        if (c.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
            D3D10_TEXTURE1D_DESC d{c.width,
                                   c.mips,
                                   c.arraySize,
                                   DXGI_FORMAT_R8G8B8A8_UNORM,
                                   D3D10_USAGE_IMMUTABLE,
                                   D3D10_BIND_SHADER_RESOURCE,
                                   0,
                                   0};
            ID3D10Texture1D *t = nullptr;
            ASSERT_EQ(device->CreateTexture1D(&d, init.data(), &t), S_OK);
            resource = t;
        } else if (c.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D) {
            D3D10_TEXTURE2D_DESC d{c.width,
                                   c.height,
                                   c.mips,
                                   c.arraySize,
                                   DXGI_FORMAT_R8G8B8A8_UNORM,
                                   {1, 0},
                                   D3D10_USAGE_IMMUTABLE,
                                   D3D10_BIND_SHADER_RESOURCE,
                                   0,
                                   misc};
            ID3D10Texture2D *t = nullptr;
            ASSERT_EQ(device->CreateTexture2D(&d, init.data(), &t), S_OK);
            resource = t;
        } else {
            D3D10_TEXTURE3D_DESC d{c.width,
                                   c.height,
                                   c.depth,
                                   c.mips,
                                   DXGI_FORMAT_R8G8B8A8_UNORM,
                                   D3D10_USAGE_IMMUTABLE,
                                   D3D10_BIND_SHADER_RESOURCE,
                                   0,
                                   0};
            ID3D10Texture3D *t = nullptr;
            ASSERT_EQ(device->CreateTexture3D(&d, init.data(), &t), S_OK);
            resource = t;
        }
        // Creation returns a reference the caller owns. It is handed to owner here, after the
        // branches, so the texture is released at the end of the round whichever branch made it.
        auto owner = ComPtr<ID3D10Resource>::adopt(resource);
        ComPtr<ID3D10ShaderResourceView1> srv;
        // With no description the view spans the whole resource, so the mip and slice numbers in
        // the shaders count from the resource's own level 0 and slice 0.
        ASSERT_EQ(device->CreateShaderResourceView1(resource, nullptr, srv.put()), S_OK);
        ComPtr<ID3D10PixelShader> ps = pixelShader(c.shader);
        bindTarget(rtv.get(), 1, 1);
        // The set call wants an array of base-interface pointers, so the ID3D10ShaderResourceView1
        // pointer is first converted into a local whose address can be passed.
        ID3D10ShaderResourceView *v = srv.get();
        device->PSSetShaderResources(0, 1, &v);
        device->PSSetSamplers(0, 1, samplers);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        device->Draw(3, 0);
        // Exact comparison works because an 8-bit UNORM value read as a float and written to an
        // 8-bit UNORM target returns to the same byte. Subresource 5 gives 5 * 16 + 8 = 0x58, so
        // 0xff000058.
        EXPECT_EQ(pixel(readBack(out.get()), 1, 0, 0), marker(c.expectSub));
    }
}

// Two passes per format: the first writes depth 0.25 through a depth view, the second reads the
// same texture through a shader view and stores what it sees in a float target for the CPU to
// check.
TEST_F(GlDeviceTest, DepthTargetsAreSampledThroughTypelessViews) {
    struct {
        DXGI_FORMAT texture, depthView, shaderView;
        bool stencil;
    } cases[] = {
        {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, false},
        {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24_UNORM_X8_TYPELESS, true},
        {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32_FLOAT, false},
    };
    // Vertices 0, 1 and 2 land at (-1, 1), (3, 1) and (-1, -3), one triangle that covers the whole
    // target without a vertex buffer. With w = 1, z = 0.25 is the depth stored.
    ComPtr<ID3D10VertexShader> vs(vertexShader(R"(
float4 main(uint id : SV_VertexID) : SV_Position {
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.25, 1);
})"));
    ComPtr<ID3D10PixelShader> ps = pixelShader("float4 main() : SV_Target { return 1; }");
    // SV_Position is at the pixel centre, so pixel (5, 3) arrives as (5.5, 3.5); conversion to int
    // drops the half and the pixel reads its own texel.
    ComPtr<ID3D10PixelShader> readPs(
        pixelShader("Texture2D Depth : register(t0); float main(float4 p : SV_Position) : SV_Target { return "
                    "Depth.Load(int3(p.xy, 0)).r; }"));
    ComPtr<ID3D10RenderTargetView> colourView, readView;
    ComPtr<ID3D10Texture2D> colour = target(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, colourView.put());
    ComPtr<ID3D10Texture2D> read = target(8, 8, DXGI_FORMAT_R32_FLOAT, readView.put());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "texture format " << c.texture);
        // A typeless format is what lets one texture carry both a depth view and a colour-readable
        // view, and both bind flags are needed to create them.
        D3D10_TEXTURE2D_DESC d{
            8, 8, 1, 1, c.texture, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL | D3D10_BIND_SHADER_RESOURCE,
            0, 0};
        ComPtr<ID3D10Texture2D> depth;
        ASSERT_EQ(device->CreateTexture2D(&d, nullptr, depth.put()), S_OK);
        D3D10_DEPTH_STENCIL_VIEW_DESC dd{};
        dd.Format = c.depthView, dd.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2D;
        ComPtr<ID3D10DepthStencilView> dsv;
        ASSERT_EQ(device->CreateDepthStencilView(depth.get(), &dd, dsv.put()), S_OK);
        D3D10_SHADER_RESOURCE_VIEW_DESC1 sd{};
        sd.Format = c.shaderView, sd.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D, sd.Texture2D = {0, 1};
        ComPtr<ID3D10ShaderResourceView1> srv;
        ASSERT_EQ(device->CreateShaderResourceView1(depth.get(), &sd, srv.put()), S_OK);

        // The far value has to be in place first: 0.25 passes LESS only against something greater.
        device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 1.0f, 0);
        bindTarget(colourView.get(), 8, 8, dsv.get());
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        device->Draw(3, 0);  // default depth state: test LESS, write on

        // The target changes before the depth texture is bound as a shader input, since Direct3D
        // does not let one subresource be output and input at the same time.
        bindTarget(readView.get(), 8, 8);
        ID3D10ShaderResourceView *v = srv.get();
        device->PSSetShaderResources(0, 1, &v);
        device->PSSetShader(readPs.get());
        device->Draw(3, 0);
        // Empties slot 0 so that the next round does not start with this round's depth texture
        // still bound as an input.
        ID3D10ShaderResourceView *none = nullptr;
        device->PSSetShaderResources(0, 1, &none);
        auto values = readBack(read.get());
        float got;
        // Column 5 of row 3, four bytes per float in an 8-wide target: byte 116.
        std::memcpy(&got, values.data() + (3 * 8 + 5) * 4, 4);
        // Two steps of 16-bit depth. D16 cannot hold 0.25 exactly: 0.25 * 65535 = 16383.75 rounds
        // to 16384, which reads back as about 0.2500038.
        EXPECT_NEAR(got, 0.25f, 1.0f / 65535 * 2);
    }
}

// Clears depth and stencil separately and checks the packed 32-bit word after each step, so a
// clear that disturbs the other part, or a read back that swaps them, shows up.
TEST_F(GlDeviceTest, DepthStencilReadBackKeepsDepthLowAndStencilHigh) {
    D3D10_TEXTURE2D_DESC d{
        4, 4, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
    ComPtr<ID3D10Texture2D> depth;
    ASSERT_EQ(device->CreateTexture2D(&d, nullptr, depth.put()), S_OK);
    ComPtr<ID3D10DepthStencilView> dsv;
    ASSERT_EQ(device->CreateDepthStencilView(depth.get(), nullptr, dsv.put()), S_OK);
    // Starts with both parts nonzero, so the depth-only clear that follows has something to change
    // and something to preserve.
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 1.0f, 7);
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH, 0.0f, 0);  // depth only: stencil stays 7
    auto words = readBack(depth.get());
    // 4 * 4 texels of 4 bytes. It is an ASSERT because the copy below reads at a fixed offset.
    ASSERT_EQ(words.size(), 64u);
    uint32_t v;
    // Byte 20 is texel 5, column 1 of row 1, so the check does not rest on the first texel alone.
    std::memcpy(&v, words.data() + 20, 4);
    EXPECT_EQ(v, 7u << 24);
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_STENCIL, 0.0f, 9);  // stencil only: depth stays 0
    // The temporary returned by readBack lives to the end of this statement, long enough for the
    // copy.
    std::memcpy(&v, readBack(depth.get()).data() + 20, 4);
    EXPECT_EQ(v, 9u << 24);
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH, 1.0f, 0);
    std::memcpy(&v, readBack(depth.get()).data() + 20, 4);
    // Depth 1.0 is all 24 low bits set, giving 0x09ffffff with the stencil from the previous
    // clear.
    EXPECT_EQ(v, (9u << 24) | 0xffffffu);
}

TEST_F(GlDeviceTest, MultisampledTargetResolvesToAverageOnEdges) {
    UINT levels = 0;
    ASSERT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels), S_OK);
    ASSERT_GT(levels, 0u);
    // An unsupported sample count is not an error: the call succeeds and reports 0 levels. Because
    // levels was just shown to be above 0, the 0 below must have been written by this call.
    EXPECT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 3, &levels), S_OK);
    EXPECT_EQ(levels, 0u);

    ComPtr<ID3D10RenderTargetView> msView;
    ComPtr<ID3D10Texture2D> ms = target(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, msView.put(), 4);
    ASSERT_NE(ms.get(), nullptr);
    // Same size and format as the multisampled texture, with one sample. It is only a resolve
    // destination, so no view is asked for.
    ComPtr<ID3D10Texture2D> resolved = target(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr);
    const float black[4] = {0, 0, 0, 1};
    device->ClearRenderTargetView(msView.get(), black);
    // A triangle over the lower-left half: the diagonal cuts pixels.
    ComPtr<ID3D10VertexShader> vs(vertexShader(R"(
float4 main(uint id : SV_VertexID) : SV_Position {
    float2 p[3] = { float2(-1, 1), float2(1, -1), float2(-1, -1) };
    return float4(p[id], 0, 1);
})"));
    ComPtr<ID3D10PixelShader> ps = pixelShader("float4 main() : SV_Target { return float4(1, 1, 1, 1); }");
    // Culling is off so the triangle's winding does not matter, and MultisampleEnable is TRUE, the
    // third flag from the end counting it.
    D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, TRUE, FALSE};
    ComPtr<ID3D10RasterizerState> rs;
    ASSERT_EQ(device->CreateRasterizerState(&rd, rs.put()), S_OK);
    device->RSSetState(rs.get());
    bindTarget(msView.get(), 16, 16);
    device->VSSetShader(vs.get());
    device->PSSetShader(ps.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
    // The CPU check needs one value per pixel, so the four samples are averaged into the plain
    // texture before it is read.
    device->ResolveSubresource(resolved.get(), 0, ms.get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    auto px = readBack(resolved.get());
    EXPECT_EQ(pixel(px, 16, 2, 13), 0xffffffffu);  // inside
    EXPECT_EQ(pixel(px, 16, 13, 2), 0xff000000u);  // outside
    bool partial = false;
    // The edge runs from corner to corner, through pixels (i, i). Red strictly between 0 and 255
    // means some samples were white and some black. One such pixel is enough, as exact coverage
    // depends on where the samples lie.
    for (UINT i = 0; i < 16; ++i) {
        uint32_t edge = pixel(px, 16, i, i) & 0xff;
        partial = partial || (edge > 0 && edge < 255);
    }
    EXPECT_TRUE(partial) << "no pixel on the diagonal was partly covered";
}

TEST_F(GlDeviceTest, StagingTexturesMapOnlyAsTheirAccessAllows) {
    uint32_t pixels[4 * 4];
    // Sixteen distinct values, so a shifted row or texel is noticed. The largest, 0x10203040,
    // still fits in 32 bits.
    for (uint32_t i = 0; i < 16; ++i) pixels[i] = 0x01020304u * (i + 1);
    D3D10_SUBRESOURCE_DATA init{pixels, 16, 0};
    D3D10_TEXTURE2D_DESC d{
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ComPtr<ID3D10Texture2D> source;
    ASSERT_EQ(device->CreateTexture2D(&d, &init, source.put()), S_OK);
    D3D10_MAPPED_TEXTURE2D mapped{};
    EXPECT_EQ(source->Map(0, D3D10_MAP_READ, 0, &mapped), E_INVALIDARG);  // default usage cannot map

    // The description is reused so that size and format match, as CopyResource requires. A staging
    // texture may have no bind flags, and only read access is granted.
    d.Usage = D3D10_USAGE_STAGING, d.BindFlags = 0, d.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    ComPtr<ID3D10Texture2D> staging;
    ASSERT_EQ(device->CreateTexture2D(&d, nullptr, staging.put()), S_OK);
    device->CopyResource(staging.get(), source.get());
    // A refused Map must leave the texture unmapped, otherwise the read on the next line would
    // fail too.
    EXPECT_EQ(staging->Map(0, D3D10_MAP_WRITE, 0, &mapped), E_INVALIDARG);
    ASSERT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(mapped.RowPitch, 16u);
    // One compare over all 64 bytes is valid only because the pitch was found to be 16, with no
    // padding between rows.
    EXPECT_EQ(std::memcmp(mapped.pData, pixels, sizeof pixels), 0);
    EXPECT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), E_INVALIDARG);  // already mapped
    // Pairs with the one Map that succeeded; the refused ones have nothing to undo.
    staging->Unmap(0);
}

// An error some earlier GL call left unread is not this call's: creation still succeeds (a
// refused constant upload once made the next, unrelated render target fail).
TEST_F(GlDeviceTest, AnErrorLeftByAnEarlierCallDoesNotFailTheNextCreation) {
    glEnable(0x7FFF);  // GL_INVALID_ENUM, left for the next reader
    ComPtr<ID3D10RenderTargetView> view;
    ComPtr<ID3D10Texture2D> texture = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, view.put());
    ASSERT_TRUE(texture);
    // GL forgets an error once it is read, so a new one is planted before each creation under
    // test.
    glEnable(0x7FFF);
    // A view of another member of a typeless family is a GL texture view: the other check of
    // GL's error state.
    const D3D10_TEXTURE2D_DESC typeless{
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ASSERT_EQ(device->CreateTexture2D(&typeless, nullptr, texture.put()), S_OK);
    glEnable(0x7FFF);
    D3D10_SHADER_RESOURCE_VIEW_DESC1 d{};
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    d.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2D;
    // The zeroed description would ask for 0 levels, which is refused, so the count must be set
    // even for a single level.
    d.Texture2D.MipLevels = 1;
    ComPtr<ID3D10ShaderResourceView1> srv;
    EXPECT_EQ(device->CreateShaderResourceView1(texture.get(), &d, srv.put()), S_OK);
    EXPECT_TRUE(srv);
}

}  // namespace zd::test
