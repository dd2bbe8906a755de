// Shared fixture of the OpenGL device's conformance tests: a real device on llvmpipe (headless),
// shaders compiled by the real HLSL compiler, and read-back of textures through staging copies.
#pragma once

#include <d3d10_1.h>
#include <d3dx10.h>
#include <zd_com.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <dxgi.h>

struct SDL_Window;

namespace zd::test {

// What the test build's zdWindowSurface answers for every window handle (null: no window).
extern SDL_Window *testWindowSurface;

using zd::ComPtr;

// A windowed swap chain's description: w x h buffers of `format` on the tests' window handle.
DXGI_SWAP_CHAIN_DESC swapChainDesc(UINT w, UINT h, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM,
                                   DXGI_USAGE usage = DXGI_USAGE_RENDER_TARGET_OUTPUT, UINT buffers = 1);

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiled code for `profile` ("vs_4_1", "ps_4_1"), or a test failure with the compiler's text.
    std::vector<uint8_t> compile(const std::string &hlsl, const char *profile);
    ComPtr<ID3D10VertexShader> vertexShader(const std::string &hlsl, std::vector<uint8_t> *code = nullptr);
    ComPtr<ID3D10PixelShader> pixelShader(const std::string &hlsl);

    // A render target texture and its view (when `view` is given).
    ComPtr<ID3D10Texture2D> target(UINT w, UINT h, DXGI_FORMAT format, ID3D10RenderTargetView **view, UINT samples = 1);
    // Binds `view` (and `depth`) with a viewport that covers w x h.
    void bindTarget(ID3D10RenderTargetView *view, UINT w, UINT h, ID3D10DepthStencilView *depth = nullptr);

    // Bytes of subresource `sub` of a texture, rows packed, read through a staging copy.
    std::vector<uint8_t> readBack(ID3D10Texture2D *texture, UINT sub = 0);
    // The four 32-bit words at the start of a texture's subresource 0 (its first texel of 16 bytes).
    std::vector<uint32_t> firstWords(ID3D10Texture2D *texture) {
        const std::vector<uint8_t> bytes = readBack(texture);
        std::vector<uint32_t> v(4);
        if (bytes.size() >= 16) std::memcpy(v.data(), bytes.data(), 16);
        return v;
    }
    // RGBA8 pixel (x, y) of a read-back image `width` wide.
    static uint32_t pixel(const std::vector<uint8_t> &rgba, UINT width, UINT x, UINT y) {
        uint32_t v;
        std::memcpy(&v, rgba.data() + (size_t(y) * width + x) * 4, 4);
        return v;
    }

    // A query's answer, waited for (bounded: a result that never comes fails the test).
    template <class T>
    static T answer(ID3D10Asynchronous *q) {
        T value{};
        HRESULT hr = S_FALSE;
        for (int spins = 0; spins < 10000000 && hr == S_FALSE; ++spins) hr = q->GetData(&value, sizeof value, 0);
        EXPECT_EQ(hr, S_OK);
        return value;
    }

    ComPtr<ID3D10Buffer> constantBuffer(const void *data, UINT size);
    ComPtr<ID3D10SamplerState> sampler(D3D10_FILTER filter, D3D10_TEXTURE_ADDRESS_MODE address,
                                       float maxLod = D3D10_FLOAT32_MAX);

    // A full-target triangle from the vertex index, passing texture coordinates (0..1, top = 0).
    static const char *kFullScreenVS;

    ComPtr<ID3D10Device1> device;
};

}  // namespace zd::test
