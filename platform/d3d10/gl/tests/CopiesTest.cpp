// Copies read back byte for byte: which format pairs Direct3D copies between (a family, and 10.1's
// block-compressed and equal-sized uncompressed pair) and which it leaves alone, depth into
// colour, 1D arrays, and buffer regions into a constant buffer.
#include "GlTestSupport.h"

namespace zd::test {

// Runs copies on the fixture's device and compares the bytes that come back with values worked out
// beforehand. Two of the tests loop over a table of cases, with SCOPED_TRACE telling which row
// failed, and read the result through readBack(). The third maps staging resources itself, so that
// it can look at separate array slices and at a buffer. Regions that no copy should reach are
// checked as well, and are expected to read as zero. Each test makes its own resources, so the
// order of the tests does not matter.
TEST_F(GlDeviceTest, CopiesHappenWithinAFormatGroupOnly) {
    // A bind value of 0 means an ordinary shader resource, filled in when the descriptors are
    // built. Where `copied` is false the destination must still read as zero after the call.
    struct {
        const char *name;
        DXGI_FORMAT src, dst;
        UINT srcWidth, dstWidth;  // both square
        UINT srcBind, dstBind;
        bool copied;
    } cases[] = {
        {"one family", DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, 0, 0, true},
        {"typed members of one family", DXGI_FORMAT_R8G8B8A8_UINT, DXGI_FORMAT_R8G8B8A8_SNORM, 4, 4, 0, 0, true},
        {"RGBA into BGRA", DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM, 4, 4, 0, 0, false},
        {"RGBA8 into RG16", DXGI_FORMAT_R8G8B8A8_UINT, DXGI_FORMAT_R16G16_UINT, 4, 4, 0, 0, false},
        {"RG32 into BC4, a block per texel", DXGI_FORMAT_R32G32_UINT, DXGI_FORMAT_BC4_UNORM, 4, 16, 0, 0, true},
        {"depth into its colour member", DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_UNORM, 4, 4,
         D3D10_BIND_DEPTH_STENCIL, 0, true},
        {"colour into a depth texture", DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_TYPELESS, 4, 4, 0,
         D3D10_BIND_DEPTH_STENCIL, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 4 x 4 texels (or 16 x 16 BC4 texels) of 2, 4 or 8 bytes: 32 to 128 bytes of a pattern.
        std::vector<uint8_t> pattern(256);
        // Steps of 7 modulo 256 repeat no value within the 256 bytes (1, 8, 15 and so on), so a
        // shifted or swapped byte shows up in the comparison.
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7 + 1);
        // Byte 3 of a little-endian float holds the sign and most of the exponent. With 0x3e
        // there, each value lies from 0.125 to just under 0.5, whatever the lower bytes are.
        if (c.src == DXGI_FORMAT_R32_FLOAT)  // a depth must stay in 0..1
            for (size_t i = 3; i < pattern.size(); i += 4) pattern[i] = 0x3e;
        D3D10_TEXTURE2D_DESC sd{c.srcWidth,
                                c.srcWidth,
                                1,
                                1,
                                c.src,
                                {1, 0},
                                D3D10_USAGE_DEFAULT,
                                c.srcBind | (c.srcBind ? 0u : UINT(D3D10_BIND_SHADER_RESOURCE)),
                                0,
                                0};
        D3D10_TEXTURE2D_DESC dd{c.dstWidth,
                                c.dstWidth,
                                1,
                                1,
                                c.dst,
                                {1, 0},
                                D3D10_USAGE_DEFAULT,
                                c.dstBind | (c.dstBind ? 0u : UINT(D3D10_BIND_SHADER_RESOURCE)),
                                0,
                                0};
        // Covers just the source formats in the table: 8 bytes for RG32, 2 for R16 and 4 for the
        // rest. A new row with another texel size needs a branch here, because the row pitch and
        // the compared size depend on it.
        const UINT bytesPerTexel = c.src == DXGI_FORMAT_R32G32_UINT ? 8 : c.src == DXGI_FORMAT_R16_TYPELESS ? 2 : 4;
        D3D10_SUBRESOURCE_DATA init{pattern.data(), c.srcWidth * bytesPerTexel, 0};
        ComPtr<ID3D10Texture2D> src, dst;
        // A depth target takes no initial data: it is filled by a copy from its colour member.
        if (c.srcBind & D3D10_BIND_DEPTH_STENCIL) {
            ASSERT_EQ(S_OK, device->CreateTexture2D(&sd, nullptr, src.put()));
            // The same size in the family's colour format. R16_UNORM is fixed here, so a depth
            // source of another family would need its own format.
            D3D10_TEXTURE2D_DESC fill = sd;
            fill.Format = DXGI_FORMAT_R16_UNORM, fill.BindFlags = D3D10_BIND_SHADER_RESOURCE;
            ComPtr<ID3D10Texture2D> colour;
            ASSERT_EQ(S_OK, device->CreateTexture2D(&fill, &init, colour.put()));
            // Colour into depth comes first, and the copy under test brings it back. A match
            // therefore needs both directions to keep the bits.
            device->CopyResource(src.get(), colour.get());
        } else {
            ASSERT_EQ(S_OK, device->CreateTexture2D(&sd, &init, src.put()));
        }
        // Made without initial data. The cases that must not copy rely on such a texture reading
        // back as zero.
        ASSERT_EQ(S_OK, device->CreateTexture2D(&dd, nullptr, dst.put()));
        device->CopyResource(dst.get(), src.get());
        const std::vector<uint8_t> bytes = readBack(dst.get());
        // Taken from the source, and right for the block-compressed destination too: 4 x 4 texels
        // of 8 bytes are 128 bytes, as are the 4 x 4 BC4 blocks of a 16 x 16 texture.
        const size_t size = size_t(c.srcWidth) * c.srcWidth * bytesPerTexel;
        // Stops the test before the comparisons below could read past the end of a short result.
        ASSERT_GE(bytes.size(), size);
        if (c.copied) {
            EXPECT_EQ(0, std::memcmp(bytes.data(), pattern.data(), size));
        } else {
            EXPECT_EQ(std::vector<uint8_t>(size, 0), std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
        }
    }
}

// A depth clear stores the nearest step of the format, read back through a copy into colour.
TEST_F(GlDeviceTest, DepthClearsStoreTheNearestStep) {
    // The expected steps are value times the format's maximum, rounded: 0.5 * 65535 = 32767.5
    // gives 0x8000, and 65535 / 3 = 21845 is 0x5555. For 24 bits, 0.5 gives 0x800000, and the
    // cleared stencil of 7 above it makes 0x07800000.
    struct {
        DXGI_FORMAT typeless, depth, colour;
        float value;
        uint32_t stored, mask;
        UINT flags = D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL;
    } cases[] = {
        {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, 0.5f, 0x8000, 0xffff},
        {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, 1.0f / 3, 0x5555, 0xffff},
        {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24G8_TYPELESS, 0.5f, 0x07800000,
         0xffffffff},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        D3D10_TEXTURE2D_DESC d{4, 4, 1, 1, c.typeless, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
        ComPtr<ID3D10Texture2D> depth, colour;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, depth.put()));
        // The texture is typeless, so the view is what names the depth format that the clear
        // converts to.
        D3D10_DEPTH_STENCIL_VIEW_DESC dv{c.depth, D3D10_DSV_DIMENSION_TEXTURE2D, {.Texture2D = {0}}};
        ComPtr<ID3D10DepthStencilView> dsv;
        ASSERT_EQ(S_OK, device->CreateDepthStencilView(depth.get(), &dv, dsv.put()));
        device->ClearDepthStencilView(dsv.get(), c.flags, c.value, 7);
        // The depth descriptor is reused for the copy's destination, with only the format and the
        // bind flags changed.
        d.Format = c.colour, d.BindFlags = 0;
        ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, colour.put()));
        device->CopyResource(colour.get(), depth.get());
        const std::vector<uint8_t> bytes = readBack(colour.get());
        uint32_t v = 0;
        // Reads the first texel only, 2 bytes for the 16-bit formats and 4 otherwise. As v starts
        // at zero, the unread upper bytes stay zero.
        std::memcpy(&v, bytes.data(), c.mask == 0xffff ? 2 : 4);
        // D24S8: depth in the low 24 bits, stencil in the high 8 (0.5 is 0x800000).
        EXPECT_EQ(c.stored, v & c.mask);
    }
}

// Two separate checks: slices of a 1D array copied in a different order, then a byte range moved
// between two buffers of different kinds.
TEST_F(GlDeviceTest, OneDArraySlicesAndConstantBufferRegionsAreCopied) {
    const uint32_t texels[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    // The pitch of 8 is one row of two 4-byte texels. Each slice has its own entry because every
    // array slice is a subresource.
    D3D10_SUBRESOURCE_DATA init[3] = {{texels[0], 8, 0}, {texels[1], 8, 0}, {texels[2], 8, 0}};
    D3D10_TEXTURE1D_DESC d{2, 1, 3, DXGI_FORMAT_R32_UINT, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ComPtr<ID3D10Texture1D> src, dst, staging;
    ASSERT_EQ(S_OK, device->CreateTexture1D(&d, init, src.put()));
    ASSERT_EQ(S_OK, device->CreateTexture1D(&d, nullptr, dst.put()));
    // A staging texture can't be bound to the pipeline, so the bind flags must be cleared when CPU
    // reading is asked for.
    d.Usage = D3D10_USAGE_STAGING, d.BindFlags = 0, d.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    ASSERT_EQ(S_OK, device->CreateTexture1D(&d, nullptr, staging.put()));
    device->CopyResource(dst.get(), src.get());
    device->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, dst.get(), 2, nullptr);  // slice 2 into slice 0
    device->CopySubresourceRegion(staging.get(), 1, 0, 0, 0, dst.get(), 1, nullptr);
    // Slices 2 and 1 of the source arrive in slots 0 and 1. Slot 2 is never written and must still
    // be zero, which would show a copy that touched too much.
    const uint32_t expected[3][2] = {{5, 6}, {3, 4}, {0, 0}};
    for (UINT slice = 0; slice < 3; ++slice) {
        void *p = nullptr;
        // With one mip level per slice, the subresource index is the slice number.
        ASSERT_EQ(S_OK, staging->Map(slice, D3D10_MAP_READ, 0, &p));
        EXPECT_EQ(0, std::memcmp(p, expected[slice], 8)) << "slice " << slice;
        staging->Unmap(slice);
    }

    // A vertex buffer's bytes 16..31 into the second vector of a constant buffer.
    float vertices[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    D3D10_BUFFER_DESC vb{32, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA vinit{vertices, 0, 0};
    ComPtr<ID3D10Buffer> source, constants, readable;
    ASSERT_EQ(S_OK, device->CreateBuffer(&vb, &vinit, source.put()));
    // Starting from zeros lets the final comparison show that bytes 0 to 15 were left alone.
    float zeros[8] = {};
    constants = constantBuffer(zeros, 32);
    // For buffers the box counts bytes along x and its right edge is exclusive: 16 to 32 is the
    // floats 5, 6, 7 and 8. Top to bottom and front to back must still span 1, since an empty box
    // copies nothing.
    D3D10_BOX box{16, 0, 0, 32, 1, 1};
    device->CopySubresourceRegion(constants.get(), 0, 16, 0, 0, source.get(), 0, &box);
    // The constant buffer is not mapped for reading itself. Its contents go through a staging
    // buffer of the same 32 bytes, as CopyResource needs equal sizes.
    D3D10_BUFFER_DESC sb{32, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    ASSERT_EQ(S_OK, device->CreateBuffer(&sb, nullptr, readable.put()));
    device->CopyResource(readable.get(), constants.get());
    void *p = nullptr;
    ASSERT_EQ(S_OK, readable->Map(D3D10_MAP_READ, 0, &p));
    const float expectedConstants[8] = {0, 0, 0, 0, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(p, expectedConstants, 32));
    readable->Unmap();
}

}  // namespace zd::test
