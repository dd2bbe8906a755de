// Shared fixture of the OpenGL device's conformance tests: a real device on llvmpipe (headless),
// shaders compiled by the real HLSL compiler, and read-back of textures through staging copies.
#pragma once

#include <d3d10_1.h>
#include <d3dx10.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct SDL_Window;

namespace zd::d3d10::test {

// What the test build's zdWindowSurface answers for every window handle (null: no window).
extern SDL_Window *testWindowSurface;

// Drops the reference when it goes out of scope.
template <class T>
struct Com {
    T *p = nullptr;
    Com() = default;
    explicit Com(T *q) : p(q) {}
    ~Com() { if (p) p->Release(); }
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    T **operator&() { return &p; }
    T *operator->() const { return p; }
    operator T *() const { return p; }
};

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiled code for `profile` ("vs_4_1", "ps_4_1"), or a test failure with the compiler's text.
    std::vector<uint8_t> compile(const std::string &hlsl, const char *profile);
    ID3D10VertexShader *vertexShader(const std::string &hlsl, std::vector<uint8_t> *code = nullptr);
    ID3D10PixelShader *pixelShader(const std::string &hlsl);

    // A render target texture and its view; the viewport is set to cover it.
    ID3D10Texture2D *target(UINT w, UINT h, DXGI_FORMAT format, ID3D10RenderTargetView **view, UINT samples = 1);
    void bindTarget(ID3D10RenderTargetView *view, UINT w, UINT h, ID3D10DepthStencilView *depth = nullptr);

    // Bytes of subresource `sub` of a texture, rows packed, read through a staging copy.
    std::vector<uint8_t> readBack(ID3D10Texture2D *texture, UINT sub = 0);
    // RGBA8 pixel (x, y) of a read-back image `width` wide.
    static uint32_t pixel(const std::vector<uint8_t> &rgba, UINT width, UINT x, UINT y) {
        uint32_t v;
        std::memcpy(&v, rgba.data() + (size_t(y) * width + x) * 4, 4);
        return v;
    }

    ID3D10Buffer *constantBuffer(const void *data, UINT size);
    ID3D10SamplerState *sampler(D3D10_FILTER filter, D3D10_TEXTURE_ADDRESS_MODE address, float maxLod = D3D10_FLOAT32_MAX);

    // A full-target triangle from the vertex index, passing texture coordinates (0..1, top = 0).
    static const char *kFullScreenVS;

    ID3D10Device1 *device = nullptr;
};

}  // namespace zd::d3d10::test
