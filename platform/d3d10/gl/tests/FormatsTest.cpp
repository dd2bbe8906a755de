// Every texture format the renderer maps images to, created from initial data and read back in a
// shader: channel order, normalisation, sRGB decoding, packed layouts and block decoding.
#include <cmath>

#include "GlTestSupport.h"

namespace zd::test {
namespace {

// The enumerator values 0, 1 and 2 are used as indexes: loadShader(Kind(k)) and the arrays ps,
// outFormats, views and outs in the test below all follow this order, so a new or moved kind must
// be matched there.
enum class Kind { Float, Uint, Sint };

// One row of the table. It is an aggregate with the defaulted member last, so a row of a float or
// normalised format can leave the kind out.
struct FormatCase {
    DXGI_FORMAT format;
    // The length matters as much as the content, because the test derives the row pitch from it: 1
    // byte for R8, 12 for R32G32B32, 8 for a BC1 or BC4 block, 16 for BC2, BC3 and BC5.
    std::vector<uint8_t> texel;  // one texel, or one 4x4 block for compressed formats
    // Channels the format lacks read as 0, and a missing alpha as 1. Integers are held as floats,
    // which is exact up to 2^24; the largest magnitude in the table is 123456.
    float expected[4];           // as the shader reads it (integers exactly)
    Kind kind = Kind::Float;
};

// The callers must spell out T, because literals such as 0x8000 would otherwise deduce int and
// give four bytes each. The bytes are in host order, so on a little-endian machine uint16_t 0x8000
// becomes 00 80. A constant that does not fit T fails to compile, since the braces refuse
// narrowing.
template <class T>
std::vector<uint8_t> bytesOf(std::initializer_list<T> values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

float srgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// BC1 block: colour0 red (0xF800), colour1 blue, every index 0.
const std::vector<uint8_t> kBc1Red = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
// Takes a by value, so the caller's vector is not changed. BC2 and BC3 store the 8 alpha bytes
// before the 8 colour bytes, so the alpha half is the first argument.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Values differ between channels where order is at stake: in the 10, 20, 30, 40 row a swap moves a
// channel by at least 10/255, well past the tolerance. For the blocks, index 0 selects the first
// endpoint: BC3 alpha bytes 200, 100 followed by zeros give 200/255 in each texel, while BC2 has
// no endpoints for alpha and 0x77 is two 4-bit values of 7, hence 7/15.
std::vector<FormatCase> cases() {
    const float u8 = 1.0f / 255, u16 = 1.0f / 65535;
    return {
        {DXGI_FORMAT_R8_UNORM, {0x80}, {128 * u8, 0, 0, 1}},
        {DXGI_FORMAT_R8G8_UNORM, {0x40, 0xC0}, {64 * u8, 192 * u8, 0, 1}},
        {DXGI_FORMAT_R8G8B8A8_UNORM, {10, 20, 30, 40}, {10 * u8, 20 * u8, 30 * u8, 40 * u8}},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
         {0x80, 0x40, 0xFF, 0x80},
         {srgbToLinear(128 * u8), srgbToLinear(64 * u8), 1.0f, 128 * u8}},
        {DXGI_FORMAT_R16_UNORM, bytesOf<uint16_t>({0x8000}), {32768 * u16, 0, 0, 1}},
        {DXGI_FORMAT_R16G16_UNORM, bytesOf<uint16_t>({1000, 65535}), {1000 * u16, 1, 0, 1}},
        {DXGI_FORMAT_R16G16B16A16_UNORM, bytesOf<uint16_t>({0, 65535, 32768, 16384}), {0, 1, 32768 * u16, 16384 * u16}},
        {DXGI_FORMAT_R16_FLOAT, bytesOf<uint16_t>({0x3E00}), {1.5f, 0, 0, 1}},
        {DXGI_FORMAT_R16G16_FLOAT, bytesOf<uint16_t>({0xC000, 0x3800}), {-2.0f, 0.5f, 0, 1}},
        {DXGI_FORMAT_R16G16B16A16_FLOAT,
         bytesOf<uint16_t>({0x3400, 0x3C00, 0xC000, 0x3E00}),
         {0.25f, 1.0f, -2.0f, 1.5f}},
        {DXGI_FORMAT_R32_FLOAT, bytesOf<float>({3.25f}), {3.25f, 0, 0, 1}},
        {DXGI_FORMAT_R32G32_FLOAT, bytesOf<float>({-1.0f, 7.5f}), {-1.0f, 7.5f, 0, 1}},
        {DXGI_FORMAT_R32G32B32_FLOAT, bytesOf<float>({1, 2, 3}), {1, 2, 3, 1}},
        {DXGI_FORMAT_R32G32B32A32_FLOAT, bytesOf<float>({1, -2, 3, -4}), {1, -2, 3, -4}},
        {DXGI_FORMAT_R16_SINT, bytesOf<int16_t>({-300}), {-300, 0, 0, 1}, Kind::Sint},
        {DXGI_FORMAT_R16G16_SINT, bytesOf<int16_t>({-1, 2}), {-1, 2, 0, 1}, Kind::Sint},
        {DXGI_FORMAT_R16G16B16A16_SINT, bytesOf<int16_t>({-1, 2, -3, 4}), {-1, 2, -3, 4}, Kind::Sint},
        {DXGI_FORMAT_R32_SINT, bytesOf<int32_t>({-70000}), {-70000, 0, 0, 1}, Kind::Sint},
        {DXGI_FORMAT_R32G32_SINT, bytesOf<int32_t>({5, -6}), {5, -6, 0, 1}, Kind::Sint},
        {DXGI_FORMAT_R32G32B32_SINT, bytesOf<int32_t>({5, -6, 7}), {5, -6, 7, 1}, Kind::Sint},
        {DXGI_FORMAT_R32G32B32A32_SINT, bytesOf<int32_t>({5, -6, 7, -8}), {5, -6, 7, -8}, Kind::Sint},
        {DXGI_FORMAT_R16_UINT, bytesOf<uint16_t>({60000}), {60000, 0, 0, 1}, Kind::Uint},
        {DXGI_FORMAT_R16G16_UINT, bytesOf<uint16_t>({1, 2}), {1, 2, 0, 1}, Kind::Uint},
        {DXGI_FORMAT_R16G16B16A16_UINT, bytesOf<uint16_t>({1, 2, 3, 4}), {1, 2, 3, 4}, Kind::Uint},
        {DXGI_FORMAT_R32_UINT, bytesOf<uint32_t>({123456}), {123456, 0, 0, 1}, Kind::Uint},
        {DXGI_FORMAT_R32G32_UINT, bytesOf<uint32_t>({7, 8}), {7, 8, 0, 1}, Kind::Uint},
        {DXGI_FORMAT_R32G32B32_UINT, bytesOf<uint32_t>({7, 8, 9}), {7, 8, 9, 1}, Kind::Uint},
        {DXGI_FORMAT_R32G32B32A32_UINT, bytesOf<uint32_t>({7, 8, 9, 10}), {7, 8, 9, 10}, Kind::Uint},
        // Shared exponent 16 (bias 15, 9-bit mantissas): 256, 128, 64 are 1, 0.5, 0.25.
        {DXGI_FORMAT_R9G9B9E5_SHAREDEXP,
         bytesOf<uint32_t>({256u | (128u << 9) | (64u << 18) | (16u << 27)}),
         {1.0f, 0.5f, 0.25f, 1}},
        // 11-bit floats 1.0 and 0.5, 10-bit float 2.0.
        {DXGI_FORMAT_R11G11B10_FLOAT,
         bytesOf<uint32_t>({(15u << 6) | ((14u << 6) << 11) | ((16u << 5) << 22)}),
         {1.0f, 0.5f, 2.0f, 1}},
        // Red in the high five bits.
        {DXGI_FORMAT_B5G6R5_UNORM, bytesOf<uint16_t>({0xF800 | (32 << 5)}), {1.0f, 32.0f / 63, 0, 1}},
        {DXGI_FORMAT_R10G10B10A2_UNORM,
         bytesOf<uint32_t>({1023u | (512u << 20) | (1u << 30)}),
         {1.0f, 0, 512.0f / 1023, 1.0f / 3}},
        {DXGI_FORMAT_BC1_UNORM, kBc1Red, {1, 0, 0, 1}},
        {DXGI_FORMAT_BC1_UNORM_SRGB, {0xE0, 0x07, 0x1F, 0x00, 0, 0, 0, 0}, {0, 1, 0, 1}},
        {DXGI_FORMAT_BC2_UNORM, concat(std::vector<uint8_t>(8, 0x77), kBc1Red), {1, 0, 0, 7.0f / 15}},
        {DXGI_FORMAT_BC2_UNORM_SRGB, concat(std::vector<uint8_t>(8, 0xFF), kBc1Red), {1, 0, 0, 1}},
        {DXGI_FORMAT_BC3_UNORM, concat({200, 100, 0, 0, 0, 0, 0, 0}, kBc1Red), {1, 0, 0, 200 * u8}},
        {DXGI_FORMAT_BC3_UNORM_SRGB, concat({255, 0, 0, 0, 0, 0, 0, 0}, kBc1Red), {1, 0, 0, 1}},
        {DXGI_FORMAT_BC4_UNORM, {200, 100, 0, 0, 0, 0, 0, 0}, {200 * u8, 0, 0, 1}},
        {DXGI_FORMAT_BC5_UNORM, {200, 100, 0, 0, 0, 0, 0, 0, 50, 10, 0, 0, 0, 0, 0, 0}, {200 * u8, 50 * u8, 0, 1}},
    };
}

// The same type name serves as the texture's element and as the output, so integers pass through
// with no conversion. Load fetches a single texel without a sampler, which integer formats need
// because they cannot be filtered.
std::string loadShader(Kind kind) {
    const char *type = kind == Kind::Float ? "float4" : kind == Kind::Uint ? "uint4" : "int4";
    // SV_Position lies at pixel centres and int3 truncates, so pixel (1, 1) arrives as 1.5, 1.5
    // and loads texel (1, 1) of level 0.
    return std::string("Texture2D<") + type + "> Tex : register(t0);\n" + type +
           " main(float4 pos : SV_Position) : SV_Target { return Tex.Load(int3(pos.xy, 0)); }\n";
}

}  // namespace

// Shaders and targets are made once per kind and reused; each draw covers its whole target, so
// nothing of the previous case remains. A failed ASSERT ends the test with the later formats
// untried, while a failed EXPECT goes on to the next channel.
TEST_F(GlDeviceTest, EveryImageFormatReadsBackAsStored) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10PixelShader> ps[3] = {};
    // In the order of Kind. The 32-bit channels hold what the shader returns without rounding, and
    // each target's component type has to match its shader's output type.
    const DXGI_FORMAT outFormats[3] = {DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_UINT,
                                       DXGI_FORMAT_R32G32B32A32_SINT};
    for (int k = 0; k < 3; ++k) ps[k] = pixelShader(loadShader(Kind(k)));
    ComPtr<ID3D10RenderTargetView> views[3];
    ComPtr<ID3D10Texture2D> outs[3];
    for (int k = 0; k < 3; ++k) outs[k] = target(4, 4, outFormats[k], views[k].put());
    // The vertex shader makes its positions from the vertex index, so no input layout or vertex
    // buffer is set.
    device->VSSetShader(vs.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);

    for (const FormatCase &c : cases()) {
        // The assertions below are shared by all rows; this adds the number of the failing format
        // to their messages.
        SCOPED_TRACE(testing::Message() << "DXGI format " << c.format);
        // Relies on the BC1 to BC5 values being contiguous in DXGI_FORMAT. BC6H and BC7 have later
        // values and would not count as blocks here.
        const bool block = c.format >= DXGI_FORMAT_BC1_TYPELESS && c.format <= DXGI_FORMAT_BC5_SNORM;
        // A 4x4 texture: sixteen copies of the texel, or the one block.
        std::vector<uint8_t> data;
        for (int i = 0; i < (block ? 1 : 16); ++i) data.insert(data.end(), c.texel.begin(), c.texel.end());
        // Immutable textures get their content at creation, and with one level and one slice a
        // single init entry is enough.
        D3D10_TEXTURE2D_DESC d{4, 4, 1, 1, c.format, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        // The pitch is the distance between rows of texels, or between rows of blocks for
        // compressed formats: R8 gives 1 * 4 = 4, BC1 gives 8 for its only block.
        D3D10_SUBRESOURCE_DATA init{data.data(), UINT(block ? c.texel.size() : c.texel.size() * 4), 0};
        ComPtr<ID3D10Texture2D> tex;
        ASSERT_EQ(device->CreateTexture2D(&d, &init, tex.put()), S_OK);
        ComPtr<ID3D10ShaderResourceView1> srv;
        // A null description makes the view take the texture's own format, so that format decides
        // the decoding.
        ASSERT_EQ(device->CreateShaderResourceView1(tex.get(), nullptr, srv.put()), S_OK);
        const int k = int(c.kind);
        // The target has to be of the same kind as the pixel shader set below.
        bindTarget(views[k].get(), 4, 4);
        ID3D10ShaderResourceView *v = srv.get();
        device->PSSetShaderResources(0, 1, &v);
        device->PSSetShader(ps[k].get());
        device->Draw(3, 0);
        auto out = readBack(outs[k].get());
        // 256 bytes: this also proves that the rows are 64 bytes apart, which the fixed offsets
        // below depend on, since readBack returns RowPitch bytes for each row.
        ASSERT_EQ(out.size(), 4u * 4 * 16);
        for (int ch = 0; ch < 4; ++ch) {
            float got;
            if (c.kind == Kind::Float) {
                // Index 1 * 4 + 1 = 5 at 16 bytes a texel is byte 80; channel 2 is then at byte
                // 88.
                std::memcpy(&got, out.data() + 5 * 16 + ch * 4, 4);  // texel (1, 1)
                // An absolute tolerance of about 0.006, one and a half steps of an 8-bit channel,
                // leaves room for rounding in normalised, sRGB and block decoding.
                EXPECT_NEAR(got, c.expected[ch], 1.5f / 255) << "channel " << ch;
            } else if (c.kind == Kind::Uint) {
                uint32_t u;
                std::memcpy(&u, out.data() + 5 * 16 + ch * 4, 4);
                // A double holds every 32-bit integer exactly, so this comparison has no
                // tolerance.
                EXPECT_EQ(double(u), double(c.expected[ch])) << "channel " << ch;
            } else {
                int32_t s;
                // Read as signed, so that -300 does not come back as 4294966996.
                std::memcpy(&s, out.data() + 5 * 16 + ch * 4, 4);
                EXPECT_EQ(double(s), double(c.expected[ch])) << "channel " << ch;
            }
        }
    }
}

// Each row must give E_INVALIDARG, one exact line on stderr and a null texture.
TEST_F(GlDeviceTest, FormatsWithoutDeviceFormOrBadDescriptionsAreRefused) {
    // Each refusal also says on stderr which rule the description broke.
    struct {
        DXGI_FORMAT format;
        D3D10_USAGE usage;
        UINT bind, cpu, mips;
        // The exact text after the "d3d10: CreateTexture2D: " prefix; rewording a message in the
        // device means changing it here too.
        const char *rule;
    } cases[] = {
        {DXGI_FORMAT_UNKNOWN, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 1,
         "Format has no form on this device"},
        {DXGI_FORMAT_R8G8_B8G8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 1,
         "Format has no form on this device"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 1,
         "IMMUTABLE usage needs initial data"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_STAGING, D3D10_BIND_SHADER_RESOURCE, D3D10_CPU_ACCESS_READ, 1,
         "STAGING usage takes no BindFlags"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 1,
         "D3D10_BIND_DEPTH_STENCIL needs a depth format"},
        {DXGI_FORMAT_BC4_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 1,
         "a depth, block-compressed or shared-exponent format cannot be a render target"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DYNAMIC, D3D10_BIND_SHADER_RESOURCE, D3D10_CPU_ACCESS_READ, 1,
         "DYNAMIC usage takes CPUAccessFlags D3D10_CPU_ACCESS_WRITE alone"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 4,
         "MipLevels is more than the texture's size has"},
        // Direct3D 10 reads depth only through a typeless resource.
        {DXGI_FORMAT_D16_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 1,
         "a depth format with D3D10_BIND_SHADER_RESOURCE must be typeless"},
        {DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_DEPTH_STENCIL, 0,
         1, "a depth format with D3D10_BIND_SHADER_RESOURCE must be typeless"},
        {DXGI_FORMAT_D32_FLOAT, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 1,
         "a depth format with D3D10_BIND_SHADER_RESOURCE must be typeless"},
        {DXGI_FORMAT_R9G9B9E5_SHAREDEXP, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 1,
         "a depth, block-compressed or shared-exponent format cannot be a render target"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_IMMUTABLE, D3D10_BIND_RENDER_TARGET, 0, 1,
         "IMMUTABLE usage cannot bind as a render, depth or stream-output target"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DYNAMIC, D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET,
         D3D10_CPU_ACCESS_WRITE, 1, "DYNAMIC usage cannot bind as a render, depth or stream-output target"},
        {DXGI_FORMAT_A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 1,
         "A8_UNORM cannot be a render target on this device (GL has no alpha-only colour target)"},
    };
    for (const auto &c : cases) {
        // No row passes initial data. The IMMUTABLE render target row therefore breaks two rules
        // and expects the bind message, which fixes the order of the device's checks. The row with
        // 4 mips is one over the limit, as 4 x 4 has the levels 4, 2 and 1.
        D3D10_TEXTURE2D_DESC d{4, 4, c.mips, 1, c.format, {1, 0}, c.usage, c.bind, c.cpu, 0};
        // A non-null marker that is never dereferenced: only if the call itself clears the pointer
        // does the last check pass. A ComPtr would try to release it.
        ID3D10Texture2D *tex = reinterpret_cast<ID3D10Texture2D *>(1);
        // Captures cannot nest, so each one has to be ended by GetCapturedStderr before the next
        // pass; nothing in between may leave the loop.
        testing::internal::CaptureStderr();
        EXPECT_EQ(device->CreateTexture2D(&d, nullptr, &tex), E_INVALIDARG) << c.rule;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("d3d10: CreateTexture2D: ") + c.rule + "\n");
        EXPECT_EQ(tex, nullptr);
    }
}

}  // namespace zd::test
