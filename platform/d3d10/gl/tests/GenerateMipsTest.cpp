// GenerateMips makes the levels below a view's most detailed one from it, over the view's range
// only, for textures made to have their mips generated; others are left alone, and the flag
// without the binds it needs is refused.
#include "GlTestSupport.h"

namespace zd::test {

class GenerateMipsTest : public GlDeviceTest {
protected:
    // A 4 x 4 RGBA8 texture of three levels: level 0 in four 2 x 2 blocks (red, green, blue,
    // white), the smaller levels grey.
    ComPtr<ID3D10Texture2D> texture(UINT misc, UINT bind = D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET) {
        const uint32_t r = 0xff0000ff, g = 0xff00ff00, b = 0xffff0000, w = 0xffffffff, grey = 0xff808080;
        const uint32_t level0[16] = {r, r, g, g, r, r, g, g, b, b, w, w, b, b, w, w};
        const uint32_t level1[4] = {grey, grey, grey, grey}, level2[1] = {grey};
        const D3D10_SUBRESOURCE_DATA init[3] = {{level0, 16, 0}, {level1, 8, 0}, {level2, 4, 0}};
        D3D10_TEXTURE2D_DESC d{4, 4, 3, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, misc};
        ComPtr<ID3D10Texture2D> t;
        EXPECT_EQ(device->CreateTexture2D(&d, init, t.put()), S_OK);
        return t;
    }
    ComPtr<ID3D10ShaderResourceView1> view(ID3D10Texture2D *t, UINT mostDetailed, UINT levels) {
        D3D10_SHADER_RESOURCE_VIEW_DESC1 d{};
        d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        d.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
        d.Texture2D = {mostDetailed, levels};
        ComPtr<ID3D10ShaderResourceView1> v;
        EXPECT_EQ(device->CreateShaderResourceView1(t, &d, v.put()), S_OK);
        return v;
    }
    static bool near(uint32_t a, uint32_t b) {
        for (int s = 0; s < 32; s += 8)
            if (std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)) > 2) return false;
        return true;
    }
};

TEST_F(GenerateMipsTest, LevelsBelowTheViewsFirstAreMadeFromIt) {
    ComPtr<ID3D10Texture2D> all = texture(D3D10_RESOURCE_MISC_GENERATE_MIPS);
    device->GenerateMips(view(all.get(), 0, UINT(-1)).get());
    const std::vector<uint8_t> level1 = readBack(all.get(), 1), level2 = readBack(all.get(), 2);
    EXPECT_EQ(pixel(level1, 2, 0, 0), 0xff0000ffu);  // each 2 x 2 block is one texel
    EXPECT_EQ(pixel(level1, 2, 1, 0), 0xff00ff00u);
    EXPECT_EQ(pixel(level1, 2, 0, 1), 0xffff0000u);
    EXPECT_EQ(pixel(level1, 2, 1, 1), 0xffffffffu);
    EXPECT_TRUE(near(pixel(level2, 1, 0, 0), 0xff808080u)) << std::hex << pixel(level2, 1, 0, 0);

    // From level 1 on: level 0 stays, level 2 is the grey of level 1.
    ComPtr<ID3D10Texture2D> lower = texture(D3D10_RESOURCE_MISC_GENERATE_MIPS);
    const std::vector<uint8_t> before = readBack(lower.get(), 0);
    device->GenerateMips(view(lower.get(), 1, 2).get());
    EXPECT_EQ(readBack(lower.get(), 0), before);
    EXPECT_EQ(pixel(readBack(lower.get(), 2), 1, 0, 0), 0xff808080u);
}

TEST_F(GenerateMipsTest, OnlyTexturesMadeForItAndWithTheBindsItNeeds) {
    ComPtr<ID3D10Texture2D> plain = texture(0);
    const std::vector<uint8_t> before = readBack(plain.get(), 1);
    device->GenerateMips(view(plain.get(), 0, UINT(-1)).get());
    EXPECT_EQ(readBack(plain.get(), 1), before);

    D3D10_TEXTURE2D_DESC d{4,
                           4,
                           0,
                           1,
                           DXGI_FORMAT_R8G8B8A8_UNORM,
                           {1, 0},
                           D3D10_USAGE_DEFAULT,
                           D3D10_BIND_SHADER_RESOURCE,
                           0,
                           D3D10_RESOURCE_MISC_GENERATE_MIPS};
    ComPtr<ID3D10Texture2D> refused;
    EXPECT_EQ(device->CreateTexture2D(&d, nullptr, refused.put()), E_INVALIDARG);
}

}  // namespace zd::test
