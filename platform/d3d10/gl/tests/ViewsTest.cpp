// Views as Direct3D describes them: which descriptions each resource takes and the codes of the
// rest, GetDesc with UNKNOWN and "all remaining" resolved, render targets of 1D and 3D textures,
// buffers read through shader resource views, and a depth-stencil texture's stencil read as G.
#include "GlTestSupport.h"

namespace zd::test {
namespace {

// All bits set, the count Direct3D takes as "everything from the first one on". From mip 1 of 4 it
// means 3 levels, from slice 1 of 3 it means 2 slices.
constexpr UINT kAll = UINT(-1);

// An 8x8, single-sample, default-usage texture. The size allows at most 4 levels (8, 4, 2, 1), so
// a larger mips value would ask for a chain the texture cannot have.
D3D10_TEXTURE2D_DESC tex2D(DXGI_FORMAT format, UINT mips, UINT slices, UINT bind) {
    return {8, 8, mips, slices, format, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, 0};
}

}  // namespace

// Creates a texture and then a view per row. Accepted rows are checked through GetDesc1, refused
// ones through the error code, the null view and the line written to stderr.
TEST_F(GlDeviceTest, ShaderResourceViewDescriptionsAreCheckedAndResolved) {
    const UINT srv = D3D10_BIND_SHADER_RESOURCE;
    // The range rows fail by simple sums: first level 2 plus 3 levels is 5 of 4, and first slice 2
    // plus 2 slices is 4 of 3. The format rows show that a typed texture takes only its own
    // format, while a typeless one needs a concrete format of its own family; R32_FLOAT has the
    // same 32 bits but belongs to another.
    struct {
        const char *name;
        D3D10_TEXTURE2D_DESC texture;
        D3D10_SHADER_RESOURCE_VIEW_DESC1 view;
        HRESULT expected;
        // Read only for accepted rows; refused rows fill this and the counts with UNKNOWN and 0.
        DXGI_FORMAT formatBack;
        UINT mipsBack, sliceBack;  // Texture2DArray.MipLevels and ArraySize as GetDesc1 gives them
    } cases[] = {
        {"UNKNOWN takes the typed resource's format, -1 every level and slice",
         tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 3, srv),
         {DXGI_FORMAT_UNKNOWN, D3D10_SRV_DIMENSION_TEXTURE2DARRAY, {.Texture2DArray = {1, kAll, 1, kAll}}},
         S_OK,
         DXGI_FORMAT_R8G8B8A8_UNORM,
         3,
         2},
        {"a member of the typeless family",
         tex2D(DXGI_FORMAT_R8G8B8A8_TYPELESS, 1, 2, srv),
         {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, D3D10_SRV_DIMENSION_TEXTURE2DARRAY, {.Texture2DArray = {0, 1, 0, 2}}},
         S_OK,
         DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
         1,
         2},
        {"UNKNOWN over a typeless resource",
         tex2D(DXGI_FORMAT_R8G8B8A8_TYPELESS, 1, 1, srv),
         {DXGI_FORMAT_UNKNOWN, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {0, 1}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
        {"a typeless view of a typed resource",
         tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1, srv),
         {DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {0, 1}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
        {"another format of a typed resource",
         tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1, srv),
         {DXGI_FORMAT_R8G8B8A8_UINT, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {0, 1}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
        {"another family of the same size",
         tex2D(DXGI_FORMAT_R8G8B8A8_TYPELESS, 1, 1, srv),
         {DXGI_FORMAT_R32_FLOAT, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {0, 1}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
        {"MipLevels 0",
         tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, srv),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {0, 0}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
        {"levels past the end",
         tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, srv),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {2, 3}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
        {"slices past the end",
         tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 3, srv),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_SRV_DIMENSION_TEXTURE2DARRAY, {.Texture2DArray = {0, 1, 2, 2}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
        {"no D3D10_BIND_SHADER_RESOURCE",
         tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1, D3D10_BIND_RENDER_TARGET),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {0, 1}}},
         E_INVALIDARG,
         DXGI_FORMAT_UNKNOWN,
         0,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ID3D10Texture2D> texture;
        // The texture itself must be valid in every row, including the one without the
        // shader-resource flag, so that a refusal can only come from the view.
        ASSERT_EQ(S_OK, device->CreateTexture2D(&c.texture, nullptr, texture.put()));
        ComPtr<ID3D10ShaderResourceView1> view;
        // Captures just the view call's output. Googletest allows one stderr capture at a time, so
        // it must be ended before the next round starts; the check in between is an EXPECT, which
        // does not leave the function and skip that.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.expected, device->CreateShaderResourceView1(texture.get(), &c.view, view.put()));
        const std::string said = testing::internal::GetCapturedStderr();
        if (FAILED(c.expected)) {
            EXPECT_FALSE(view);
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the output begins with the prefix. Anything else gives npos.
            EXPECT_EQ(0u, said.rfind("d3d10: CreateShaderResourceView1: ", 0)) << said;
            continue;
        }
        ASSERT_TRUE(view);
        D3D10_SHADER_RESOURCE_VIEW_DESC1 back{};
        view->GetDesc1(&back);
        EXPECT_EQ(c.formatBack, back.Format);
        // Reading the Texture2DArray member of the union is right because both accepted rows are
        // array views. An accepted row of another dimension would need its own member read here.
        EXPECT_EQ(c.mipsBack, back.Texture2DArray.MipLevels);
        EXPECT_EQ(c.sliceBack, back.Texture2DArray.ArraySize);
    }
}

// Covers render target views in the same table style: which descriptions of a 1D array, a 3D
// texture, a 2D array and a buffer are taken, and which slice count comes back once "all
// remaining" has been turned into a number.
TEST_F(GlDeviceTest, AttachmentViewDescriptionsAreCheckedAndResolved) {
    const UINT rt = D3D10_BIND_RENDER_TARGET;
    // Three slices, so a view of everything from slice 1 reports 2.
    D3D10_TEXTURE1D_DESC line{16, 1, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, rt, 0, 0};
    // Depth 4 is what the 3D rows count against: all from 0 gives 4, while first slice 3 plus 2
    // slices ends at 5 and is refused.
    D3D10_TEXTURE3D_DESC volume{4, 4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, rt, 0, 0};
    // Four slices: everything from slice 1 gives 3, and the multisample-array row's slices 2 and 3
    // just fit.
    D3D10_TEXTURE2D_DESC plane = tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 4, rt);
    ComPtr<ID3D10Texture1D> t1;
    ComPtr<ID3D10Texture3D> t3;
    ComPtr<ID3D10Texture2D> t2;
    ASSERT_EQ(S_OK, device->CreateTexture1D(&line, nullptr, t1.put()));
    ASSERT_EQ(S_OK, device->CreateTexture3D(&volume, nullptr, t3.put()));
    ASSERT_EQ(S_OK, device->CreateTexture2D(&plane, nullptr, t2.put()));
    // The buffer carries the render-target flag and its creation succeeds, so the refusal further
    // down concerns the view and not a missing flag.
    D3D10_BUFFER_DESC bd{64, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
    ComPtr<ID3D10Buffer> buffer;
    ASSERT_EQ(S_OK, device->CreateBuffer(&bd, nullptr, buffer.put()));
    struct {
        const char *name;
        // Borrowed: the ComPtrs above keep the resources alive for as long as the table is used.
        ID3D10Resource *resource;
        D3D10_RENDER_TARGET_VIEW_DESC view;
        HRESULT expected;
        UINT countBack;  // the slice count GetDesc gives back
    } cases[] = {
        {"1D array, every slice from 1",
         t1.get(),
         {DXGI_FORMAT_UNKNOWN, D3D10_RTV_DIMENSION_TEXTURE1DARRAY, {.Texture1DArray = {0, 1, kAll}}},
         S_OK,
         2},
        {"3D, one depth slice",
         t3.get(),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE3D, {.Texture3D = {0, 2, 1}}},
         S_OK,
         1},
        {"3D, every depth slice",
         t3.get(),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE3D, {.Texture3D = {0, 0, kAll}}},
         S_OK,
         4},
        {"3D, slices past the end",
         t3.get(),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE3D, {.Texture3D = {0, 3, 2}}},
         E_INVALIDARG,
         0},
        {"2D array, ArraySize -1",
         t2.get(),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, {.Texture2DArray = {0, 1, kAll}}},
         S_OK,
         3},
        {"multisampled kinds of a one-sample texture",
         t2.get(),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY, {.Texture2DMSArray = {2, 2}}},
         S_OK,
         2},
        {"2D kind of a 1D texture",
         t1.get(),
         {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2D, {.Texture2D = {0}}},
         E_INVALIDARG,
         0},
        {"typeless format",
         t2.get(),
         {DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D10_RTV_DIMENSION_TEXTURE2D, {.Texture2D = {0}}},
         E_INVALIDARG,
         0},
        // GL renders into no buffer: refused, with its line on stderr.
        {"a buffer",
         buffer.get(),
         {DXGI_FORMAT_R32_FLOAT, D3D10_RTV_DIMENSION_BUFFER, {.Buffer = {{0}, {16}}}},
         E_INVALIDARG,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ID3D10RenderTargetView> view;
        // An EXPECT, so one wrong code does not keep the remaining rows from being tried.
        EXPECT_EQ(c.expected, device->CreateRenderTargetView(c.resource, &c.view, view.put()));
        if (FAILED(c.expected)) continue;
        ASSERT_TRUE(view);
        D3D10_RENDER_TARGET_VIEW_DESC back{};
        view->GetDesc(&back);
        // One constant serves all accepted rows, as the textures share this format. For the 1D
        // row, described with UNKNOWN, it shows that the format was resolved from the resource.
        EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, back.Format);
        // The count sits in a different union member for each dimension, and a 3D view calls it
        // WSize. Whatever is not listed falls through to Texture2DArray, so an accepted row of a
        // new kind needs its own branch.
        const UINT count = back.ViewDimension == D3D10_RTV_DIMENSION_TEXTURE3D        ? back.Texture3D.WSize
                           : back.ViewDimension == D3D10_RTV_DIMENSION_TEXTURE1DARRAY ? back.Texture1DArray.ArraySize
                           : back.ViewDimension == D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY
                               ? back.Texture2DMSArray.ArraySize
                               : back.Texture2DArray.ArraySize;
        EXPECT_EQ(c.countBack, count);
    }
}

// Clearing a view of one slice of a 1D array and of a 3D texture writes that slice only.
TEST_F(GlDeviceTest, RenderTargetsOf1DArraysAnd3DTexturesClearTheirSlice) {
    // No initial data is given to either texture, yet the checks at the end expect 0 in the slices
    // not cleared, so they also depend on new textures reading as zero.
    D3D10_TEXTURE1D_DESC line{4, 1, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
    D3D10_TEXTURE3D_DESC volume{2, 2, 3, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET,
                                0, 0};
    ComPtr<ID3D10Texture1D> t1;
    ComPtr<ID3D10Texture3D> t3;
    ASSERT_EQ(S_OK, device->CreateTexture1D(&line, nullptr, t1.put()));
    ASSERT_EQ(S_OK, device->CreateTexture3D(&volume, nullptr, t3.put()));
    // The middle one of three slices, here and in the 3D view, so a clear that spills in either
    // direction is caught.
    D3D10_RENDER_TARGET_VIEW_DESC v1{
        DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE1DARRAY, {.Texture1DArray = {0, 1, 1}}};
    D3D10_RENDER_TARGET_VIEW_DESC v3{
        DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE3D, {.Texture3D = {0, 1, 1}}};
    ComPtr<ID3D10RenderTargetView> r1, r3;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(t1.get(), &v1, r1.put()));
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(t3.get(), &v3, r3.put()));
    const float red[4] = {1, 0, 0, 1};
    device->ClearRenderTargetView(r1.get(), red);
    device->ClearRenderTargetView(r3.get(), red);

    // The same descriptions turned into CPU-readable staging ones: sizes and formats stay equal,
    // which the whole-resource copies below need.
    line.Usage = D3D10_USAGE_STAGING, line.BindFlags = 0, line.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    volume.Usage = D3D10_USAGE_STAGING, volume.BindFlags = 0, volume.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    ComPtr<ID3D10Texture1D> s1;
    ComPtr<ID3D10Texture3D> s3;
    ASSERT_EQ(S_OK, device->CreateTexture1D(&line, nullptr, s1.put()));
    ASSERT_EQ(S_OK, device->CreateTexture3D(&volume, nullptr, s3.put()));
    device->CopyResource(s1.get(), t1.get());
    device->CopyResource(s3.get(), t3.get());
    // Array slices are separate subresources and are mapped one by one. With a single mip level
    // the subresource number is simply the slice number.
    for (UINT slice = 0; slice < 3; ++slice) {
        void *p = nullptr;
        ASSERT_EQ(S_OK, s1->Map(slice, D3D10_MAP_READ, 0, &p));
        uint32_t texel;
        std::memcpy(&texel, p, 4);
        // Red is stored as the bytes ff 00 00 ff, which reads as 0xff0000ff in a little-endian
        // word.
        EXPECT_EQ(slice == 1 ? 0xff0000ffu : 0u, texel) << "1D array slice " << slice;
        s1->Unmap(slice);
    }
    D3D10_MAPPED_TEXTURE3D m{};
    // Unlike the array, a 3D texture keeps all depth slices of a level in one subresource, so one
    // Map covers them and DepthPitch leads from slice to slice.
    ASSERT_EQ(S_OK, s3->Map(0, D3D10_MAP_READ, 0, &m));
    for (UINT z = 0; z < 3; ++z) {
        uint32_t texel;
        std::memcpy(&texel, static_cast<uint8_t *>(m.pData) + z * m.DepthPitch, 4);
        EXPECT_EQ(z == 1 ? 0xff0000ffu : 0u, texel) << "3D slice " << z;
    }
    s3->Unmap(0);
}

// A buffer of typed elements read with Load, and the stencil of a depth-stencil texture read
// as G through an X24_TYPELESS_G8_UINT view (R, B read 0 and A reads 1).
TEST_F(GlDeviceTest, BufferViewsAndStencilViewsReadWhatWasStored) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10RenderTargetView> rtv;
    // An unsigned integer target lets the shader's values arrive bit for bit, with no scaling or
    // clamping, so they can be compared directly.
    ComPtr<ID3D10Texture2D> out = target(1, 1, DXGI_FORMAT_R32G32B32A32_UINT, rtv.put());
    bindTarget(rtv.get(), 1, 1);
    device->VSSetShader(vs.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Draws with whatever view is in slot 0 at the time, so the caller must bind it first. The
    // target, vertex shader and topology set above stay in force for both uses.
    auto drawAndRead = [&](const char *ps) {
        ComPtr<ID3D10PixelShader> shader = pixelShader(ps);
        device->PSSetShader(shader.get());
        device->Draw(3, 0);
        return firstWords(out.get());
    };

    // Two elements of four words each; the first digit tells which element was read and the second
    // which channel.
    const uint32_t elements[8] = {10, 11, 12, 13, 20, 21, 22, 23};
    D3D10_BUFFER_DESC bd{sizeof elements, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    D3D10_SUBRESOURCE_DATA init{elements, 0, 0};
    ComPtr<ID3D10Buffer> buffer;
    ASSERT_EQ(S_OK, device->CreateBuffer(&bd, &init, buffer.put()));
    D3D10_SHADER_RESOURCE_VIEW_DESC1 bv{DXGI_FORMAT_R32G32B32A32_UINT, D3D10_SRV_DIMENSION_BUFFER, {}};
    // The view starts at the second element, and Load counts from the start of the view, so
    // Load(0) must return 20 to 23. Getting 10 to 13 would mean the offset was lost.
    bv.Buffer.FirstElement = 1, bv.Buffer.NumElements = 1;
    ComPtr<ID3D10ShaderResourceView1> bufferView;
    ASSERT_EQ(S_OK, device->CreateShaderResourceView1(buffer.get(), &bv, bufferView.put()));
    ID3D10ShaderResourceView *views[] = {bufferView.get()};
    device->PSSetShaderResources(0, 1, views);
    EXPECT_EQ((std::vector<uint32_t>{20, 21, 22, 23}),
              drawAndRead("Buffer<uint4> B : register(t0); uint4 main() : SV_Target { return B.Load(0); }"));

    // Typeless again, because this texture needs a depth-stencil view for the clear and a
    // stencil-only view for the shader.
    D3D10_TEXTURE2D_DESC dd =
        tex2D(DXGI_FORMAT_R24G8_TYPELESS, 1, 1, D3D10_BIND_DEPTH_STENCIL | D3D10_BIND_SHADER_RESOURCE);
    ComPtr<ID3D10Texture2D> depth;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&dd, nullptr, depth.put()));
    D3D10_DEPTH_STENCIL_VIEW_DESC dv{DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_DSV_DIMENSION_TEXTURE2D, {.Texture2D = {0}}};
    ComPtr<ID3D10DepthStencilView> dsv;
    ASSERT_EQ(S_OK, device->CreateDepthStencilView(depth.get(), &dv, dsv.put()));
    // Depth gets a nonzero value as well, so the expected 0 in R shows that depth does not leak
    // into the stencil view.
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 0.5f, 0x5a);
    D3D10_SHADER_RESOURCE_VIEW_DESC1 sv{
        DXGI_FORMAT_X24_TYPELESS_G8_UINT, D3D10_SRV_DIMENSION_TEXTURE2D, {.Texture2D = {0, 1}}};
    ComPtr<ID3D10ShaderResourceView1> stencilView;
    ASSERT_EQ(S_OK, device->CreateShaderResourceView1(depth.get(), &sv, stencilView.put()));
    views[0] = stencilView.get();
    // Takes the buffer view's place in slot 0. The depth view was used only for the clear and is
    // not bound for drawing, so the texture is free to be a shader input.
    device->PSSetShaderResources(0, 1, views);
    EXPECT_EQ((std::vector<uint32_t>{0, 0x5a, 0, 1}),
              drawAndRead("Texture2D<uint4> S : register(t0); uint4 main() : SV_Target { return S.Load(int3(0, 0, 0)); "
                          "}"));
}

// A clear gives each kind of format the value Direct3D stores, through a view of the whole
// texture and through a view of one slice of an array, which leaves the other slices as they were.
TEST_F(GlDeviceTest, ClearsStoreEachFormatsValueInTheViewsSliceOnly) {
    // Each row gives a clear colour as floats and the bytes one texel must then hold. For UNORM,
    // 0.25 * 255 = 63.75 rounds to 0x40 and 2.0 is clamped to 0xff. The SRGB row encodes colour
    // but not alpha, so the same 0.5 becomes 0xbc in red and 0x80 in alpha.
    const struct {
        DXGI_FORMAT format;
        // Integer formats take the float as a number, not as a fraction: 70000 is stored as
        // 0x00011170 and -3 as 0xfffd. In SNORM, -1 is -127, byte 0x81, and -2 is clamped to the
        // same.
        float value[4];
        // Bytes in memory order, low byte first. The length also serves as the format's texel
        // size: 8 for R32G32_UINT, 4 for the others.
        std::vector<uint8_t> texel;
    } cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, {0.25f, 1.0f, 0.0f, 2.0f}, {0x40, 0xff, 0x00, 0xff}},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, {0.5f, 1.0f, 0.0f, 0.5f}, {0xbc, 0xff, 0x00, 0x80}},
        {DXGI_FORMAT_R8G8B8A8_SNORM, {-1.0f, 1.0f, 0.0f, -2.0f}, {0x81, 0x7f, 0x00, 0x81}},
        {DXGI_FORMAT_R32G32_UINT, {5.0f, 70000.0f, 0, 0}, {5, 0, 0, 0, 0x70, 0x11, 0x01, 0}},
        {DXGI_FORMAT_R16G16_SINT, {-3.0f, 4.0f, 0, 0}, {0xfd, 0xff, 4, 0}},
        {DXGI_FORMAT_R32_FLOAT, {0.5f, 0, 0, 0}, {0, 0, 0, 0x3f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        D3D10_TEXTURE2D_DESC d{2, 2, 1, 3, c.format, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
        ComPtr<ID3D10Texture2D> array, whole;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, array.put()));
        // The same description with a single slice makes the plain texture that the whole-texture
        // view clears.
        d.ArraySize = 1;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, whole.put()));
        ComPtr<ID3D10RenderTargetView> slices[3], wholeView;
        for (UINT s = 0; s < 3; ++s) {
            D3D10_RENDER_TARGET_VIEW_DESC one{
                c.format, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, {.Texture2DArray = {0, s, 1}}};
            ASSERT_EQ(S_OK, device->CreateRenderTargetView(array.get(), &one, slices[s].put()));
        }
        // No description: the view takes its format and extent from the texture, the other way a
        // clear can be reached.
        ASSERT_EQ(S_OK, device->CreateRenderTargetView(whole.get(), nullptr, wholeView.put()));
        const float zero[4] = {0, 0, 0, 0};
        // Zeroes all three slices first, so a slice the coloured clear must not touch has a known
        // content to compare with.
        for (const auto &v : slices) device->ClearRenderTargetView(v.get(), zero);
        device->ClearRenderTargetView(slices[1].get(), c.value);
        device->ClearRenderTargetView(wholeView.get(), c.value);
        // A 2x2 slice has four texels, so the expected block is 16 bytes for 4-byte formats and 32
        // for the 8-byte one, with no padding between rows.
        const std::vector<uint8_t> none(c.texel.size() * 4, 0);
        std::vector<uint8_t> all;
        for (int i = 0; i < 4; ++i) all.insert(all.end(), c.texel.begin(), c.texel.end());
        EXPECT_EQ(readBack(whole.get()), all) << "whole texture";
        // With one mip level, subresource s is slice s. Only the middle slice may hold the colour;
        // the ones before and after it must still be zero.
        for (UINT s = 0; s < 3; ++s) EXPECT_EQ(readBack(array.get(), s), s == 1 ? all : none) << "slice " << s;
    }
}

}  // namespace zd::test
