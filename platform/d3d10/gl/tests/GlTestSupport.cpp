// The fixture's helpers, and the environment every test binary needs: SDL's offscreen video driver
// (EGL on Mesa) so no display server is involved.
#include "GlTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <zd_window_surface.h>

// The tests link no window layer: a handle stands for the SDL window a test chose, or none.
SDL_Window *zdWindowSurface(HWND) { return zd::test::testWindowSurface; }

namespace zd::test {

// Shared by all tests in the binary: a value set by one test stays for the next until it is put
// back.
SDL_Window *testWindowSurface = nullptr;
namespace {

// GoogleTest runs this once before the first test, so both variables are in place before any
// fixture creates a device. Values already set by the caller are kept.
struct HeadlessEnvironment : ::testing::Environment {
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            // mkdtemp replaces the X characters in place, so it needs a writable buffer rather
            // than a literal.
            static std::string dir = "/tmp/zd-gl-test-XXXXXX";
            if (mkdtemp(dir.data())) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        }
    }
};
// Registration happens during static initialisation, ahead of RUN_ALL_TESTS. GoogleTest takes
// ownership of the object, so it is not deleted here; the variable exists only to make the call
// run.
const auto *kEnvironment = ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);

}  // namespace

// Vertices 0, 1 and 2 get uv (0, 0), (2, 0) and (0, 2), hence positions (-1, 1), (3, 1) and (-1,
// -3). That one triangle contains the whole clip square, and the visible part of uv runs from 0 to
// 1. Draw it with Draw(3, 0) as a triangle list.
const char *GlDeviceTest::kFullScreenVS = R"(
struct VsOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VsOut main(uint id : SV_VertexID) {
    VsOut o;
    float2 uv = float2((id << 1) & 2, id & 2);
    o.uv = uv;
    o.pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1);
    return o;
}
)";

DXGI_SWAP_CHAIN_DESC swapChainDesc(UINT w, UINT h, DXGI_FORMAT format, DXGI_USAGE usage, UINT buffers) {
    DXGI_SWAP_CHAIN_DESC d{};
    d.BufferDesc = {w, h, {60, 1}, format, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED, DXGI_MODE_SCALING_UNSPECIFIED};
    d.SampleDesc = {1, 0};
    d.BufferUsage = usage;
    d.BufferCount = buffers;
    // An arbitrary non-null handle; zdWindowSurface above ignores its argument and answers
    // testWindowSurface.
    d.OutputWindow = reinterpret_cast<HWND>(uintptr_t(0x1000));
    d.Windowed = TRUE;
    return d;
}

void GlDeviceTest::SetUp() {
    HRESULT hr = D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                    D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, device.put());
    // A fatal failure here makes GoogleTest skip the test body, so tests can use the device
    // without checking it.
    ASSERT_EQ(hr, S_OK)
        << "no device: the OpenGL 4.5 driver (EGL on Mesa) did not start; the layer's line above says why";
    ASSERT_NE(device, nullptr);
}

void GlDeviceTest::TearDown() {
    // TearDown runs even when SetUp failed, hence the null check. ClearState unbinds everything
    // first, so bindings do not keep resources in use when the device is released.
    if (device) device->ClearState();
    device.reset();
}

// The entry point must be called main. On failure the result is empty and the failure is not
// fatal, so the caller goes on and its shader creation is reported as well.
std::vector<uint8_t> GlDeviceTest::compile(const std::string &hlsl, const char *profile) {
    ComPtr<ID3D10Blob> code, errors;
    // Row-major packing means a test's matrices lie row by row in the constant buffer.
    HRESULT hr = D3DX10CompileFromMemory(hlsl.c_str(), hlsl.size(), "test.hlsl", nullptr, nullptr, "main", profile,
                                         D3D10_SHADER_PACK_MATRIX_ROW_MAJOR | D3D10_SHADER_ENABLE_STRICTNESS, 0,
                                         nullptr, code.put(), errors.put(), nullptr);
    std::vector<uint8_t> bytes;
    if (FAILED(hr) || !code) {
        ADD_FAILURE() << "compile failed: "
                      << (errors ? std::string(static_cast<const char *>(errors->GetBufferPointer()),
                                               errors->GetBufferSize())
                                 : std::string("(no message)"));
    } else {
        auto *p = static_cast<const uint8_t *>(code->GetBufferPointer());
        // Copied, because the blob is released on return.
        bytes.assign(p, p + code->GetBufferSize());
    }
    return bytes;
}

// The byte code goes to out for callers that build an input layout, which is checked against the
// shader's input signature.
ComPtr<ID3D10VertexShader> GlDeviceTest::vertexShader(const std::string &hlsl, std::vector<uint8_t> *out) {
    std::vector<uint8_t> code = compile(hlsl, "vs_4_1");
    ComPtr<ID3D10VertexShader> vs;
    EXPECT_EQ(device->CreateVertexShader(code.data(), code.size(), vs.put()), S_OK);
    if (out) *out = code;
    return vs;
}

ComPtr<ID3D10PixelShader> GlDeviceTest::pixelShader(const std::string &hlsl) {
    std::vector<uint8_t> code = compile(hlsl, "ps_4_1");
    ComPtr<ID3D10PixelShader> ps;
    EXPECT_EQ(device->CreatePixelShader(code.data(), code.size(), ps.put()), S_OK);
    return ps;
}

ComPtr<ID3D10Texture2D> GlDeviceTest::target(UINT w, UINT h, DXGI_FORMAT format, ID3D10RenderTargetView **view,
                                             UINT samples) {
    D3D10_TEXTURE2D_DESC d{};
    d.Width = w, d.Height = h, d.MipLevels = 1, d.ArraySize = 1, d.Format = format;
    d.SampleDesc = {samples, 0};
    d.Usage = D3D10_USAGE_DEFAULT;
    // Also bound as a shader resource, so that a later pass can read what was drawn.
    d.BindFlags = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
    ComPtr<ID3D10Texture2D> texture;
    EXPECT_EQ(device->CreateTexture2D(&d, nullptr, texture.put()), S_OK);
    if (texture && view) {
        EXPECT_EQ(device->CreateRenderTargetView(texture.get(), nullptr, view), S_OK);
    }
    return texture;
}

void GlDeviceTest::bindTarget(ID3D10RenderTargetView *view, UINT w, UINT h, ID3D10DepthStencilView *depth) {
    // Without a view no colour target is bound, which leaves a depth-only pass.
    device->OMSetRenderTargets(view ? 1 : 0, view ? &view : nullptr, depth);
    D3D10_VIEWPORT vp{0, 0, w, h, 0.0f, 1.0f};
    device->RSSetViewports(1, &vp);
}

// The GPU texture cannot be mapped, so a staging twin with the same size, format, levels and
// slices is filled by CopyResource and mapped instead. Creation or mapping failures give an empty
// vector.
std::vector<uint8_t> GlDeviceTest::readBack(ID3D10Texture2D *texture, UINT sub) {
    D3D10_TEXTURE2D_DESC d;
    texture->GetDesc(&d);
    // Staging textures take no bind flags.
    d.BindFlags = 0;
    d.Usage = D3D10_USAGE_STAGING;
    d.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    // Only the cube flag is kept: GENERATE_MIPS, for one, needs the bind flags just removed.
    d.MiscFlags &= D3D10_RESOURCE_MISC_TEXTURECUBE;
    ComPtr<ID3D10Texture2D> staging;
    EXPECT_EQ(device->CreateTexture2D(&d, nullptr, staging.put()), S_OK);
    if (!staging) return {};
    device->CopyResource(staging.get(), texture);
    D3D10_MAPPED_TEXTURE2D mapped{};
    EXPECT_EQ(staging->Map(sub, D3D10_MAP_READ, 0, &mapped), S_OK);
    if (!mapped.pData) return {};
    // Subresources count through the levels of one slice before the next: with 3 levels, sub 4 is
    // level 1 of slice 1.
    UINT level = sub % d.MipLevels;
    UINT w = std::max(1u, d.Width >> level), h = std::max(1u, d.Height >> level);
    bool compressed = d.Format >= DXGI_FORMAT_BC1_TYPELESS && d.Format <= DXGI_FORMAT_BC5_SNORM;
    // Compressed rows are rows of 4 x 4 blocks, rounded up: height 10 has 3, and height 2 still
    // has 1.
    UINT rows = compressed ? (h + 3) / 4 : h;
    (void) w;
    std::vector<uint8_t> bytes(size_t(mapped.RowPitch) * rows);
    for (UINT r = 0; r < rows; ++r)
        std::memcpy(bytes.data() + size_t(r) * mapped.RowPitch,
                    static_cast<uint8_t *>(mapped.pData) + size_t(r) * mapped.RowPitch, mapped.RowPitch);
    staging->Unmap(sub);
    return bytes;
}

ComPtr<ID3D10Buffer> GlDeviceTest::constantBuffer(const void *data, UINT size) {
    // Constant buffer sizes must be multiples of 16, so 20 bytes become 32.
    D3D10_BUFFER_DESC d{(size + 15) / 16 * 16, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
    // CreateBuffer reads ByteWidth bytes, which can be more than the caller's data holds; the
    // zeroed copy supplies the rest.
    std::vector<uint8_t> bytes(d.ByteWidth, 0);
    std::memcpy(bytes.data(), data, size);
    D3D10_SUBRESOURCE_DATA init{bytes.data(), 0, 0};
    ComPtr<ID3D10Buffer> b;
    EXPECT_EQ(device->CreateBuffer(&d, &init, b.put()), S_OK);
    return b;
}

ComPtr<ID3D10SamplerState> GlDeviceTest::sampler(D3D10_FILTER filter, D3D10_TEXTURE_ADDRESS_MODE address,
                                                 float maxLod) {
    D3D10_SAMPLER_DESC d{};
    d.Filter = filter;
    d.AddressU = d.AddressV = d.AddressW = address;
    d.MaxAnisotropy = 1;
    // Set explicitly because the zero left by d{} is not a valid comparison value.
    d.ComparisonFunc = D3D10_COMPARISON_NEVER;
    // A maxLod of 0 restricts sampling to the view's most detailed level; the default leaves all
    // levels open.
    d.MaxLOD = maxLod;
    ComPtr<ID3D10SamplerState> s;
    EXPECT_EQ(device->CreateSamplerState(&d, s.put()), S_OK);
    return s;
}

}  // namespace zd::test
