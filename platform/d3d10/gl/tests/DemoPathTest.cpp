// The demo's path through the device: a pixel shader writes 64-bit blocks into a 256x256
// R32G32_UINT target, CopyResource moves them bit for bit into a 1024x1024 BC4 texture, and
// sampling that texture gives what a CPU decode of the same blocks gives.
#include <cmath>

#include "GlTestSupport.h"

namespace zd::test {
namespace {

// The published BC4_UNORM decode of texel (i) of one block.
float decodeBc4(uint64_t block, int texel) {
    const float r0 = float(block & 0xff), r1 = float((block >> 8) & 0xff);
    const int index = int((block >> (16 + 3 * texel)) & 7);
    float palette[8] = {r0, r1};
    if (r0 > r1) {
        for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * r0 + i * r1) / 7.0f;
    } else {
        for (int i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * r0 + i * r1) / 5.0f;
        palette[6] = 0.0f, palette[7] = 255.0f;
    }
    return palette[index] / 255.0f;
}

// Blocks that vary with position and exercise both palette modes and every index.
const char *kBlockPS = R"(
uint2 main(float4 pos : SV_Position) : SV_Target {
    uint x = uint(pos.x), y = uint(pos.y);
    uint r0 = (x * 7 + y * 3) & 255, r1 = (x * 5 + y * 11 + 40) & 255;
    uint lo = r0 | (r1 << 8) | (((x ^ y) * 2654435761u) & 0xffff0000u);
    uint hi = (x * 40503u) ^ (y * 2246822519u);
    return uint2(lo, hi);
}
)";

const char *kSamplePS = R"(
Texture2D Tex : register(t0);
SamplerState filter : register(s0);
float main(float4 pos : SV_Position) : SV_Target {
    return Tex.Sample(filter, pos.xy / 1024.0).r;
}
)";

}  // namespace

TEST_F(GlDeviceTest, BlocksWrittenAsUintCopyIntoBc4BitExactAndSampleAsDecoded) {
    ComPtr<ID3D10RenderTargetView> blockView;
    ComPtr<ID3D10Texture2D> blocks = target(256, 256, DXGI_FORMAT_R32G32_UINT, blockView.put());
    D3D10_TEXTURE2D_DESC d{
        1024, 1024, 1, 1, DXGI_FORMAT_BC4_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ComPtr<ID3D10Texture2D> bc4;
    ASSERT_EQ(device->CreateTexture2D(&d, nullptr, bc4.put()), S_OK);

    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10PixelShader> blockPs = pixelShader(kBlockPS);
    bindTarget(blockView.get(), 256, 256);
    device->VSSetShader(vs.get());
    device->PSSetShader(blockPs.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
    device->OMSetRenderTargets(0, nullptr, nullptr);
    device->CopyResource(bc4.get(), blocks.get());

    const auto written = readBack(blocks.get());
    const auto copied = readBack(bc4.get());
    ASSERT_EQ(written.size(), 256u * 256 * 8);
    ASSERT_EQ(copied.size(), written.size());
    EXPECT_EQ(std::memcmp(written.data(), copied.data(), written.size()), 0);
    uint64_t first;
    std::memcpy(&first, written.data(), 8);
    EXPECT_EQ(first & 0xffff, (0u | (40u << 8)));  // block (0, 0): r0 = 0, r1 = 40

    // Sample every texel with a point filter into a float target.
    ComPtr<ID3D10RenderTargetView> outView;
    ComPtr<ID3D10Texture2D> out = target(1024, 1024, DXGI_FORMAT_R32_FLOAT, outView.put());
    ComPtr<ID3D10ShaderResourceView1> srv;
    ASSERT_EQ(device->CreateShaderResourceView1(bc4.get(), nullptr, srv.put()), S_OK);
    ComPtr<ID3D10SamplerState> point = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
    ComPtr<ID3D10PixelShader> samplePs = pixelShader(kSamplePS);
    bindTarget(outView.get(), 1024, 1024);
    ID3D10ShaderResourceView *views[] = {srv.get()};
    ID3D10SamplerState *samplers[] = {point.get()};
    device->PSSetShaderResources(0, 1, views);
    device->PSSetSamplers(0, 1, samplers);
    device->PSSetShader(samplePs.get());
    device->Draw(3, 0);
    const auto sampled = readBack(out.get());
    ASSERT_EQ(sampled.size(), 1024u * 1024 * 4);
    int mismatches = 0;
    for (UINT y = 0; y < 1024; ++y) {
        for (UINT x = 0; x < 1024; ++x) {
            uint64_t block;
            std::memcpy(&block, written.data() + ((y / 4) * 256 + x / 4) * 8, 8);
            float got;
            std::memcpy(&got, sampled.data() + (size_t(y) * 1024 + x) * 4, 4);
            const float want = decodeBc4(block, int((y % 4) * 4 + x % 4));
            // llvmpipe's palette interpolation is approximate: up to 1.6/255 from the float
            // decode on these blocks (measured), so 2/255; the copy itself was checked bit-exact.
            const float tolerance = 2.0f / 255.0f;
            if (std::fabs(got - want) > tolerance && mismatches++ < 5)
                ADD_FAILURE() << "texel " << x << "," << y << ": " << got << " vs " << want;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace zd::test
