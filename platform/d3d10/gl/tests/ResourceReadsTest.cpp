// Shader reads of every resource kind at their edges, as Direct3D 10 defines them: Load outside
// the resource (texel, mip, slice, element or sample) reads 0 in every component; a buffer of a
// format with fewer than four components reads the missing ones as 0 and alpha as 1, from any
// first element; Sample clamps the array slice; GetDimensions answers for the view, at the mip
// asked for, and 0 where no view is bound.
#include "GlTestSupport.h"

namespace zd::test {
namespace {

// Draws a single pixel for each question put to a resource, and compares the four words left in
// the target with the expected ones. SetUp binds everything that stays the same between questions:
// vertex stage, sampler, topology and a 1 x 1 integer target. Each test then builds a resource
// with known contents, makes a view of it and hands both the view and a table of HLSL bodies to
// expectAll, which calls read for each row. read replaces the view and the pixel shader, draws,
// and reads the target back, so cases share the device state that SetUp left.
class ResourceReadsTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the lines below would run on a fixture that was not set up.
        if (HasFatalFailure()) return;
        vs = vertexShader(kFullScreenVS);
        // An unsigned integer target stores the shader's words unconverted, so floats passed
        // through asuint can be compared bit for bit.
        out = target(1, 1, DXGI_FORMAT_R32G32B32A32_UINT, rtv.put());
        bindTarget(rtv.get(), 1, 1);
        device->VSSetShader(vs.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Point filtering keeps a sample to one texel. The clamp mode governs the texture
        // coordinates; the clamping of the array slice, which the cases probe, doesn't depend on
        // it.
        pointClamp = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
        ID3D10SamplerState *s[] = {pointClamp.get()};
        device->PSSetSamplers(0, 1, s);
    }
    // The four words the pixel stage `body` returns (as uint4) with `declaration` at t0 bound to
    // `view`.
    std::vector<uint32_t> read(ID3D10ShaderResourceView *view, const std::string &declaration,
                               const std::string &body) {
        // A null view is allowed and leaves slot 0 empty, which is how the unbound cases are
        // asked.
        ID3D10ShaderResourceView *views[] = {view};
        device->PSSetShaderResources(0, 1, views);
        // The declaration is only the type, such as "Buffer<float4>"; the name R and the registers
        // are added here, so each body must use R for the resource and s for the sampler. The body
        // needs its own return statement.
        ComPtr<ID3D10PixelShader> shader = pixelShader(declaration +
                                                       " R : register(t0); SamplerState s : register(s0);\n"
                                                       "uint4 main() : SV_Target { " +
                                                       body + " }");
        device->PSSetShader(shader.get());
        device->Draw(3, 0);
        return firstWords(out.get());
    }
    // The expected words are raw bits: a case that returns asuint of a float lists its bit
    // pattern, while integer and GetDimensions cases list plain numbers.
    struct Case {
        const char *body;
        uint32_t expected[4];
    };
    // N is deduced from the table, so a row can be added without changing a count.
    template <size_t N>
    void expectAll(ID3D10ShaderResourceView *view, const std::string &declaration, const Case (&cases)[N]) {
        for (const Case &c : cases) {
            SCOPED_TRACE(declaration + ": " + c.body);
            // EXPECT rather than ASSERT, so one wrong answer doesn't hide the rows after it; the
            // trace above tells which declaration and body failed.
            EXPECT_EQ(std::vector<uint32_t>(c.expected, c.expected + 4), read(view, declaration, c.body));
        }
    }
    // first and count are in elements of the format, not bytes: first = 1 with R32G32_FLOAT starts
    // 8 bytes in, with R32_FLOAT 4 bytes in.
    ComPtr<ID3D10ShaderResourceView> bufferView(const void *data, UINT bytes, DXGI_FORMAT format, UINT first,
                                                UINT count) {
        D3D10_BUFFER_DESC bd{bytes, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        D3D10_SUBRESOURCE_DATA init{data, 0, 0};
        ComPtr<ID3D10Buffer> buffer;
        // The ASSERT macros return without a value, so they can't be used in a function that
        // returns the view; EXPECT is used here and below.
        EXPECT_EQ(S_OK, device->CreateBuffer(&bd, &init, buffer.put()));
        D3D10_SHADER_RESOURCE_VIEW_DESC d{format, D3D10_SRV_DIMENSION_BUFFER, {}};
        d.Buffer.FirstElement = first, d.Buffer.NumElements = count;
        ComPtr<ID3D10ShaderResourceView> view;
        EXPECT_EQ(S_OK, device->CreateShaderResourceView(buffer.get(), &d, view.put()));
        // The local buffer reference is released on return; the view holds its own reference to
        // the resource, so the caller needs to keep only the view.
        return view;
    }

    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10RenderTargetView> rtv;
    // The texture behind rtv: draws go through the view, and read takes its words from here.
    ComPtr<ID3D10Texture2D> out;
    ComPtr<ID3D10SamplerState> pointClamp;
};

constexpr uint32_t kOne = 0x3f800000;  // 1.0f

TEST_F(ResourceReadsTest, BuffersReadZeroOutsideAndDefaultTheMissingComponents) {
    const float floats[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t uints[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    // The bit patterns of 2.0f, 3.0f, 4.0f and 5.0f, named after their values; 0x40c00000 and
    // 0x41000000 in the tables are 6.0f and 8.0f.
    const uint32_t f2 = 0x40000000, f3 = 0x40400000, f4 = 0x40800000, f5 = 0x40a00000;
    {
        ComPtr<ID3D10ShaderResourceView> r = bufferView(floats, sizeof floats, DXGI_FORMAT_R32_FLOAT, 0, 8);
        // Load(1) finds an element, so its missing alpha becomes 1; Load(8) is one past the end,
        // so even alpha is 0. The fourth word tells the two rules apart.
        const Case cases[] = {
            {"return asuint(R.Load(1));", {f2, 0, 0, kOne}},
            {"return asuint(R.Load(8));", {0, 0, 0, 0}},
            {"return asuint(R.Load(-1));", {0, 0, 0, 0}},
            {"uint n; R.GetDimensions(n); return n;", {8, 8, 8, 8}},
        };
        expectAll(r.get(), "Buffer<float4>", cases);
    }
    {
        // the view starts 8 bytes in, where GL cannot start a buffer texture
        ComPtr<ID3D10ShaderResourceView> r = bufferView(floats, sizeof floats, DXGI_FORMAT_R32G32_FLOAT, 1, 2);
        // The view covers (3, 4) and (5, 6). Load(2) and Load(-1) must give 0 although the buffer
        // itself holds (7, 8) and (1, 2) there: the limits are those of the view, not of the
        // buffer.
        const Case cases[] = {
            {"return asuint(R.Load(0));", {f3, f4, 0, kOne}},
            {"return asuint(R.Load(1));", {f5, 0x40c00000, 0, kOne}},
            {"return asuint(R.Load(2));", {0, 0, 0, 0}},
            {"return asuint(R.Load(-1));", {0, 0, 0, 0}},
            {"uint n; R.GetDimensions(n); return n;", {2, 2, 2, 2}},
        };
        expectAll(r.get(), "Buffer<float4>", cases);
        // and 4 bytes in
        ComPtr<ID3D10ShaderResourceView> single = bufferView(floats, sizeof floats, DXGI_FORMAT_R32_FLOAT, 5, 3);
        // Elements 5 to 7 hold 6, 7 and 8, so Load(0) gives 6 and Load(2) gives 8; Load(3) is past
        // both the view and the buffer.
        const Case singleCases[] = {
            {"return asuint(R.Load(0));", {0x40c00000, 0, 0, kOne}},
            {"return asuint(R.Load(2));", {0x41000000, 0, 0, kOne}},
            {"return asuint(R.Load(3));", {0, 0, 0, 0}},
        };
        expectAll(single.get(), "Buffer<float4>", singleCases);
        // none bound: zeros, and no elements
        const Case unbound[] = {
            {"return asuint(R.Load(0));", {0, 0, 0, 0}},
            {"uint n; R.GetDimensions(n); return n;", {0, 0, 0, 0}},
        };
        expectAll(nullptr, "Buffer<float4>", unbound);
    }
    {
        // The view starts at the fifth word, so Load(3) is uints[4 + 3] = 17. Its default alpha is
        // the integer 1, not the bits of 1.0f. With 0x7fffffff, adding the first element before
        // checking the range would overflow a signed index.
        ComPtr<ID3D10ShaderResourceView> r = bufferView(uints, sizeof uints, DXGI_FORMAT_R32_UINT, 4, 4);
        const Case cases[] = {
            {"return R.Load(3);", {17, 0, 0, 1}},
            {"return R.Load(4);", {0, 0, 0, 0}},
            {"return R.Load(0x7fffffff);", {0, 0, 0, 0}},
        };
        expectAll(r.get(), "Buffer<uint4>", cases);
    }
}

// Every texel of these textures is (1, 1, 1, 1) in R8G8B8A8_UNORM; level m of a w-wide texture is
// max(w >> m, 1) wide.
TEST_F(ResourceReadsTest, TexturesReadZeroOutsideAndAnswerTheirDimensions) {
    const std::vector<uint32_t> white(4 * 4 * 4 * 6, 0xffffffffu);
    // One entry per subresource is needed, levels times slices; the cube map below takes the most,
    // 2 * 6 = 12, so 32 covers every texture here. All entries share the same white texels, with
    // rows of 4 * 4 = 16 bytes and slices of 4 * 16 = 64; smaller levels just use less of each
    // row.
    std::vector<D3D10_SUBRESOURCE_DATA> init(32, D3D10_SUBRESOURCE_DATA{white.data(), 16, 64});
    const UINT bind = D3D10_BIND_SHADER_RESOURCE;
    const DXGI_FORMAT rgba8 = DXGI_FORMAT_R8G8B8A8_UNORM;
    auto view = [&](ID3D10Resource *resource) {
        ComPtr<ID3D10ShaderResourceView> v;
        // A null description makes a view of the whole resource, with all its levels and slices,
        // in its own format.
        EXPECT_EQ(S_OK, device->CreateShaderResourceView(resource, nullptr, v.put()));
        return v;
    };
    {
        // 4 wide, 3 levels, 2 slices
        D3D10_TEXTURE1D_DESC d{4, 3, 2, rgba8, D3D10_USAGE_DEFAULT, bind, 0, 0};
        ComPtr<ID3D10Texture1D> t;
        ASSERT_EQ(S_OK, device->CreateTexture1D(&d, init.data(), t.put()));
        ComPtr<ID3D10ShaderResourceView> v = view(t.get());
        // Load takes (x, slice, level). Level 2 is 4 >> 2 = 1 texel wide, so x = 0 is inside and x
        // = 1 outside, though x = 1 is valid at level 0. Sampling slice 7 clamps to slice 1, where
        // Load of slice 2 gives 0.
        const Case cases[] = {
            {"return asuint(R.Load(int3(3, 1, 0)));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.Load(int3(4, 0, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int3(0, 2, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int3(0, -1, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int3(0, 0, 3)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int3(0, 1, 2)));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.Load(int3(1, 0, 2)));", {0, 0, 0, 0}},
            {"return asuint(R.SampleLevel(s, float2(0.5, 7), 0));", {kOne, kOne, kOne, kOne}},
            {"uint w, n, l; R.GetDimensions(1, w, n, l); return uint4(w, n, l, 0);", {2, 2, 3, 0}},
            {"uint w, n; R.GetDimensions(w, n); return uint4(w, n, 0, 0);", {4, 2, 0, 0}},
        };
        expectAll(v.get(), "Texture1DArray", cases);
    }
    {
        // 4 x 4, 3 levels, 2 slices; the view shows slice 1 and levels 1 and 2
        D3D10_TEXTURE2D_DESC d{4, 4, 3, 2, rgba8, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, 0};
        ComPtr<ID3D10Texture2D> t;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&d, init.data(), t.put()));
        ComPtr<ID3D10ShaderResourceView> whole = view(t.get());
        // Load takes (x, y, slice, level). Sampled slices clamp at both ends, 9 to slice 1 and -9
        // to slice 0, while Load gives 0 for slices 2 and -1.
        const Case cases[] = {
            {"return asuint(R.Load(int4(3, 3, 1, 0)));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.Load(int4(4, 0, 0, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int4(0, 0, 2, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int4(0, 0, -1, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int4(0, 0, 0, 3)));", {0, 0, 0, 0}},
            {"return asuint(R.SampleLevel(s, float3(0.5, 0.5, 9), 0));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.SampleLevel(s, float3(0.5, 0.5, -9), 0));", {kOne, kOne, kOne, kOne}},
            {"uint w, h, n, l; R.GetDimensions(2, w, h, n, l); return uint4(w, h, n, l);", {1, 1, 2, 3}},
            {"float w, h, n; R.GetDimensions(w, h, n); return uint4(w, h, n, 0);", {4, 4, 2, 0}},
        };
        expectAll(whole.get(), "Texture2DArray", cases);
        D3D10_SHADER_RESOURCE_VIEW_DESC vd{rgba8, D3D10_SRV_DIMENSION_TEXTURE2DARRAY, {}};
        // In order: most detailed level 1, 2 levels, first slice 1, 1 slice.
        vd.Texture2DArray = {1, 2, 1, 1};
        ComPtr<ID3D10ShaderResourceView> part;
        ASSERT_EQ(S_OK, device->CreateShaderResourceView(t.get(), &vd, part.put()));
        // Indices count from the start of the view: its level 0 is the texture's level 1, 2 x 2
        // texels, and its level 1 is 1 x 1. Slice 1 and level 2 exist in the texture under those
        // numbers but lie outside the view, so an index used without the view's offset or limit
        // would read white instead of 0.
        const Case partCases[] = {
            {"return asuint(R.Load(int4(1, 1, 0, 0)));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.Load(int4(0, 0, 0, 1)));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.Load(int4(1, 0, 0, 1)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int4(0, 0, 1, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int4(0, 0, 0, 2)));", {0, 0, 0, 0}},
            {"uint w, h, n, l; R.GetDimensions(0, w, h, n, l); return uint4(w, h, n, l);", {2, 2, 1, 2}},
        };
        expectAll(part.get(), "Texture2DArray", partCases);
    }
    {
        D3D10_TEXTURE3D_DESC d{4, 4, 2, 2, rgba8, D3D10_USAGE_DEFAULT, bind, 0, 0};
        ComPtr<ID3D10Texture3D> t;
        ASSERT_EQ(S_OK, device->CreateTexture3D(&d, init.data(), t.put()));
        ComPtr<ID3D10ShaderResourceView> v = view(t.get());
        // The third coordinate is depth, which halves with each level as slices don't: level 1 is
        // 2 x 2 x 1, so x = 2 is outside there.
        const Case cases[] = {
            {"return asuint(R.Load(int4(3, 3, 1, 0)));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.Load(int4(0, 0, 2, 0)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int4(2, 0, 0, 1)));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int4(0, 0, 0, 2)));", {0, 0, 0, 0}},
            {"uint w, h, z, l; R.GetDimensions(1, w, h, z, l); return uint4(w, h, z, l);", {2, 2, 1, 2}},
        };
        expectAll(v.get(), "Texture3D", cases);
    }
    {
        D3D10_TEXTURE2D_DESC d{
            4, 4, 2, 6, rgba8, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, D3D10_RESOURCE_MISC_TEXTURECUBE};
        ComPtr<ID3D10Texture2D> t;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&d, init.data(), t.put()));
        ComPtr<ID3D10ShaderResourceView> v = view(t.get());
        // HLSL has no Load for cube maps, so only sampling and dimensions are asked.
        const Case cases[] = {
            {"return asuint(R.SampleLevel(s, float3(0, 0, -1), 1));", {kOne, kOne, kOne, kOne}},
            {"uint w, h, l; R.GetDimensions(1, w, h, l); return uint4(w, h, l, 0);", {2, 2, 2, 0}},
        };
        expectAll(v.get(), "TextureCube", cases);
    }
    {
        D3D10_TEXTURE2D_DESC d{2, 2, 1, 1, rgba8, {4, 0}, D3D10_USAGE_DEFAULT, bind | D3D10_BIND_RENDER_TARGET, 0, 0};
        ComPtr<ID3D10Texture2D> t;
        // A multisampled texture can't take initial data, so it is also made a render target and
        // filled with ones by a clear.
        ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, t.put()));
        ComPtr<ID3D10RenderTargetView> ms;
        ASSERT_EQ(S_OK, device->CreateRenderTargetView(t.get(), nullptr, ms.put()));
        const float ones[4] = {1, 1, 1, 1};
        device->ClearRenderTargetView(ms.get(), ones);
        ComPtr<ID3D10ShaderResourceView> v = view(t.get());
        // The second argument of Load is the sample, 0 to 3 here; sample 4 gives 0 even at a texel
        // that exists.
        const Case cases[] = {
            {"return asuint(R.Load(int2(1, 1), 3));", {kOne, kOne, kOne, kOne}},
            {"return asuint(R.Load(int2(1, 1), 4));", {0, 0, 0, 0}},
            {"return asuint(R.Load(int2(2, 0), 0));", {0, 0, 0, 0}},
            {"uint w, h, n; R.GetDimensions(w, h, n); return uint4(w, h, n, 0);", {2, 2, 4, 0}},
        };
        // read draws into whatever target is bound but takes its words from out, so rtv must be
        // the current one.
        bindTarget(rtv.get(), 1, 1);
        expectAll(v.get(), "Texture2DMS<float4>", cases);
    }
    // None bound: zeros, and no texels, levels or samples.
    struct {
        const char *declaration;
        // Each row carries its own declaration because the resource type changes from row to row,
        // which expectAll, with one declaration per table, doesn't allow for. The rows that return
        // a literal 1 also show that the draw wrote the target.
        Case c;
    } unbound[] = {
        {"Texture2D", {"uint w, h, l; R.GetDimensions(0, w, h, l); return uint4(w, h, l, 0);", {0, 0, 0, 0}}},
        {"Texture2D", {"return asuint(R.Load(int3(0, 0, 0)));", {0, 0, 0, 0}}},
        {"Texture2DArray", {"uint w, h, n; R.GetDimensions(w, h, n); return uint4(w, h, n, 1);", {0, 0, 0, 1}}},
        {"Texture3D", {"uint w, h, d, l; R.GetDimensions(0, w, h, d, l); return uint4(w, h, d, l);", {0, 0, 0, 0}}},
        {"Texture2DMS<float4>", {"uint w, h, n; R.GetDimensions(w, h, n); return uint4(w, h, n, 1);", {0, 0, 0, 1}}},
    };
    for (const auto &u : unbound) {
        SCOPED_TRACE(std::string(u.declaration) + ": " + u.c.body);
        EXPECT_EQ(std::vector<uint32_t>(u.c.expected, u.c.expected + 4), read(nullptr, u.declaration, u.c.body));
    }
}

}  // namespace
}  // namespace zd::test
