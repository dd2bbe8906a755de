// The declarations compile together, the device list gives a complete interface, and the numbers
// that files and callers store are the documented ones.
#include <d3d10_1.h>
#include <d3d10shader.h>
#include <d3dx10.h>
#include <dxgi.h>

#include <gtest/gtest.h>

// The stubs ignore their parameters on purpose.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

// A device generated from the operation list alone: if the list and the interface disagree, this
// stops compiling (an abstract class cannot be instantiated).
struct ListedDevice final : ID3D10Device1 {
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
#define ZD_STUB(ret, name, params, args) \
    ret name params override { return ret(); }
    ZD_D3D10_DEVICE_METHODS(ZD_STUB)
    ZD_D3D10_DEVICE1_METHODS(ZD_STUB)
#undef ZD_STUB
};

TEST(Declarations, DeviceListCoversTheInterface) {
    ListedDevice device;
    ID3D10Device1 *asInterface = &device;
    EXPECT_EQ(asInterface->CreateBuffer(nullptr, nullptr, nullptr), HRESULT());
}

TEST(Declarations, DocumentedValues) {
    struct {
        long long actual;
        long long expected;
        const char *name;
    } cases[] = {
        {DXGI_FORMAT_R32G32B32A32_FLOAT, 2, "R32G32B32A32_FLOAT"},
        {DXGI_FORMAT_R32G32_UINT, 17, "R32G32_UINT"},
        {DXGI_FORMAT_R11G11B10_FLOAT, 26, "R11G11B10_FLOAT"},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 29, "R8G8B8A8_UNORM_SRGB"},
        {DXGI_FORMAT_D32_FLOAT, 40, "D32_FLOAT"},
        {DXGI_FORMAT_R24G8_TYPELESS, 44, "R24G8_TYPELESS"},
        {DXGI_FORMAT_R24_UNORM_X8_TYPELESS, 46, "R24_UNORM_X8_TYPELESS"},
        {DXGI_FORMAT_R16_TYPELESS, 53, "R16_TYPELESS"},
        {DXGI_FORMAT_D16_UNORM, 55, "D16_UNORM"},
        {DXGI_FORMAT_R8_UNORM, 61, "R8_UNORM"},
        {DXGI_FORMAT_R9G9B9E5_SHAREDEXP, 67, "R9G9B9E5_SHAREDEXP"},
        {DXGI_FORMAT_BC1_UNORM_SRGB, 72, "BC1_UNORM_SRGB"},
        {DXGI_FORMAT_BC3_UNORM_SRGB, 78, "BC3_UNORM_SRGB"},
        {DXGI_FORMAT_BC4_UNORM, 80, "BC4_UNORM"},
        {DXGI_FORMAT_BC5_UNORM, 83, "BC5_UNORM"},
        {DXGI_FORMAT_B5G6R5_UNORM, 85, "B5G6R5_UNORM"},
        {D3D10_SHADER_PACK_MATRIX_ROW_MAJOR | D3D10_SHADER_ENABLE_STRICTNESS, 0x808, "compile flags"},
        {D3D10_FEATURE_LEVEL_10_1, 0xA100, "feature level 10.1"},
        {D3D10_1_SDK_VERSION, 32, "SDK version"},
        {D3D10_DSV_DIMENSION_TEXTURE2DMS, 5, "DSV 2D MS"},
        {D3D10_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR, 0x95, "comparison linear"},
        {D3D10_CPU_ACCESS_READ, 0x20000, "CPU read"},
        {D3D10_BIND_DEPTH_STENCIL, 0x40, "bind depth"},
        {DXGI_USAGE_RENDER_TARGET_OUTPUT, 0x20, "usage RT output"},
        {DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH, 2, "mode switch"},
        {D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 5, "strip"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
