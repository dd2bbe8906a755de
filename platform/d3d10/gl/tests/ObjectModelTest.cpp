// Reference counts as callers see them (a view keeps its resource alive without adding to the
// count callers see, a swap chain's buffer counts only what GetBuffer handed out), and the codes
// of device creation.
#include <dxgi.h>

#include "GlTestSupport.h"

namespace zd::test {
namespace {

// AddRef then Release: the count the caller sees, left as it was.
ULONG countOf(IUnknown *object) {
    object->AddRef();
    return object->Release();
}

}  // namespace

TEST_F(GlDeviceTest, ViewsKeepTheirResourceAliveOutsideItsCount) {
    D3D10_TEXTURE2D_DESC d{4,
                           4,
                           1,
                           1,
                           DXGI_FORMAT_R8G8B8A8_UNORM,
                           {1, 0},
                           D3D10_USAGE_DEFAULT,
                           D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                           0,
                           0};
    ID3D10Texture2D *texture = nullptr;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&d, nullptr, &texture));
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10ShaderResourceView1> srv;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(texture, nullptr, rtv.put()));
    ASSERT_EQ(S_OK, device->CreateShaderResourceView1(texture, nullptr, srv.put()));
    EXPECT_EQ(1u, countOf(texture));
    // GetResource hands out one more counted reference.
    ID3D10Resource *got = nullptr;
    rtv->GetResource(&got);
    EXPECT_EQ(static_cast<ID3D10Resource *>(texture), got);
    EXPECT_EQ(2u, countOf(texture));
    EXPECT_EQ(1u, got->Release());
    // The caller's last release reports 0, yet the views still reach a live texture.
    EXPECT_EQ(0u, texture->Release());
    D3D10_TEXTURE2D_DESC back{};
    rtv->GetResource(&got);
    static_cast<ID3D10Texture2D *>(got)->GetDesc(&back);
    EXPECT_EQ(4u, back.Width);
    got->Release();
    const float clear[4] = {0, 1, 0, 1};
    device->ClearRenderTargetView(rtv.get(), clear);  // must not touch freed memory
}

TEST_F(GlDeviceTest, TheSwapChainsBufferCountsOnlyWhatGetBufferGave) {
    ComPtr<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory(IID_PPV_ARGS(factory.put())));
    DXGI_SWAP_CHAIN_DESC d = swapChainDesc(16, 16);
    ComPtr<IDXGISwapChain> chain;
    ASSERT_EQ(S_OK, factory->CreateSwapChain(device.get(), &d, chain.put()));
    ID3D10Texture2D *back = nullptr;
    ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_PPV_ARGS(&back)));
    EXPECT_EQ(1u, countOf(back));
    ComPtr<ID3D10RenderTargetView> rtv;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(back, nullptr, rtv.put()));
    EXPECT_EQ(1u, countOf(back));
    EXPECT_EQ(0u, back->Release());
    // The view still holds the buffer, so it cannot be resized away until the view goes.
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->ResizeBuffers(1, 32, 32, DXGI_FORMAT_UNKNOWN, 0));
    rtv.reset();
    EXPECT_EQ(S_OK, chain->ResizeBuffers(1, 32, 32, DXGI_FORMAT_UNKNOWN, 0));
}

TEST_F(GlDeviceTest, SwapChainsAnswerTheirCodesAndHandOutEveryBuffer) {
    ComPtr<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory(IID_PPV_ARGS(factory.put())));
    const struct {
        const char *name;
        DXGI_FORMAT format;
        HRESULT expected;
    } formats[] = {
        {"UNKNOWN", DXGI_FORMAT_UNKNOWN, E_INVALIDARG},
        {"typeless", DXGI_FORMAT_R8G8B8A8_TYPELESS, E_INVALIDARG},
        {"typed", DXGI_FORMAT_R8G8B8A8_UNORM, S_OK},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.name);
        DXGI_SWAP_CHAIN_DESC d = swapChainDesc(16, 16, f.format);
        ComPtr<IDXGISwapChain> chain;
        EXPECT_EQ(f.expected, factory->CreateSwapChain(device.get(), &d, chain.put()));
    }

    // Three buffers: each one is there; only buffers made for shader input take a shader view.
    const DXGI_USAGE usages[] = {DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                 DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT};
    for (DXGI_USAGE usage : usages) {
        DXGI_SWAP_CHAIN_DESC d = swapChainDesc(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, usage, 3);
        ComPtr<IDXGISwapChain> chain;
        ASSERT_EQ(S_OK, factory->CreateSwapChain(device.get(), &d, chain.put()));
        for (UINT i = 0; i < 3; ++i) {
            ComPtr<ID3D10Texture2D> buffer;
            ASSERT_EQ(S_OK, chain->GetBuffer(i, IID_PPV_ARGS(buffer.put()))) << i;
            ASSERT_TRUE(buffer) << i;
            ComPtr<ID3D10ShaderResourceView1> srv;
            EXPECT_EQ((usage & DXGI_USAGE_SHADER_INPUT) ? S_OK : E_INVALIDARG,
                      device->CreateShaderResourceView1(buffer.get(), nullptr, srv.put()));
        }
        ComPtr<ID3D10Texture2D> none;
        EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->GetBuffer(3, IID_PPV_ARGS(none.put())));
        EXPECT_EQ(E_INVALIDARG, chain->ResizeBuffers(3, 8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS, 0));
        EXPECT_EQ(S_OK, chain->ResizeBuffers(3, 8, 8, DXGI_FORMAT_UNKNOWN, 0));
    }
}

TEST(DeviceCreation, ArgumentsAnswerTheDocumentedCodes) {
    const struct {
        const char *name;
        D3D10_DRIVER_TYPE type;
        D3D10_FEATURE_LEVEL1 level;
        UINT sdk;
        bool out;
        HRESULT expected;
    } cases[] = {
        {"no out-pointer", D3D10_DRIVER_TYPE_HARDWARE, D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, false,
         E_INVALIDARG},
        {"unknown driver type", D3D10_DRIVER_TYPE(0xffffffffu), D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, true,
         E_INVALIDARG},
        {"driver type 4", D3D10_DRIVER_TYPE(4), D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, true, E_INVALIDARG},
        {"old SDK version", D3D10_DRIVER_TYPE_HARDWARE, D3D10_FEATURE_LEVEL_10_1, 29, true, E_INVALIDARG},
        {"hardware 10.0", D3D10_DRIVER_TYPE_HARDWARE, D3D10_FEATURE_LEVEL_10_0, D3D10_1_SDK_VERSION, true, S_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ID3D10Device1 *made = reinterpret_cast<ID3D10Device1 *>(uintptr_t(1));
        EXPECT_EQ(c.expected, D3D10CreateDevice1(nullptr, c.type, nullptr, 0, c.level, c.sdk, c.out ? &made : nullptr));
        if (!c.out) continue;
        if (c.expected == S_OK) {
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(0u, made->Release());
        } else {
            EXPECT_EQ(nullptr, made);
        }
    }
}

}  // namespace zd::test
