// DXGI: the adapter and output, the display-mode list, and the swap chain: drawing into its back
// buffer, presenting (flipped onto a real window surface), resizing and the full-screen switch.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <dxgi.h>

#include "GlTestSupport.h"

namespace zd::test {
class SwapChainTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        ASSERT_EQ(CreateDXGIFactory(IID_PPV_ARGS(factory.put())), S_OK);
    }
    void TearDown() override {
        testWindowSurface = nullptr;
        GlDeviceTest::TearDown();
    }
    ComPtr<IDXGISwapChain> chain(UINT w, UINT h) {
        DXGI_SWAP_CHAIN_DESC d = swapChainDesc(w, h);
        d.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
        ComPtr<IDXGISwapChain> c;
        EXPECT_EQ(factory->CreateSwapChain(device.get(), &d, c.put()), S_OK);
        return c;
    }
    // Green over the top half of the bound target, red below, by SV_Position.
    void drawHalves(ID3D10RenderTargetView *rtv, UINT w, UINT h) {
        vs = vertexShader(kFullScreenVS);
        ps = pixelShader(
            "float4 h; float4 main(float4 p : SV_Position) : SV_Target {"
            " return p.y < h.x ? float4(0,1,0,1) : float4(1,0,0,1); }");
        float half[4] = {float(h) / 2, 0, 0, 0};
        cb = constantBuffer(half, 16);
        ID3D10Buffer *b = cb.get();
        device->PSSetConstantBuffers(0, 1, &b);
        bindTarget(rtv, w, h);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        device->Draw(3, 0);
    }
    // Makes a 32 x 16 swap chain on a hidden GL window and hands it, its back buffer and a view of
    // that to `use`. The context lives on the window until the device is gone, so the device goes
    // first.
    template <typename Use>
    void onWindow(Use use) {
        SDL_Window *window = SDL_CreateWindow("present", 0, 0, 32, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        testWindowSurface = window;
        {
            ComPtr<IDXGISwapChain> swap = chain(32, 16);
            ASSERT_NE(swap.get(), nullptr);
            ComPtr<ID3D10Texture2D> back;
            ASSERT_EQ(swap->GetBuffer(0, IID_PPV_ARGS(back.put())), S_OK);
            ComPtr<ID3D10RenderTargetView> rtv;
            ASSERT_EQ(device->CreateRenderTargetView(back.get(), nullptr, rtv.put()), S_OK);
            use(swap.get(), back.get(), rtv.get());
            device->ClearState();
        }
        GlDeviceTest::TearDown();
        SDL_DestroyWindow(window);
    }
    // Lets `draw` fill the back buffer, presents, and hands the window's own pixels (GL rows,
    // bottom first) to `check`.
    template <typename Draw, typename Check>
    void presentOnWindow(Draw draw, Check check) {
        onWindow([&](IDXGISwapChain *swap, ID3D10Texture2D *, ID3D10RenderTargetView *rtv) {
            draw(rtv);
            ASSERT_EQ(swap->Present(0, 0), S_OK);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            check();
        });
    }
    ComPtr<IDXGIFactory> factory;
    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10PixelShader> ps;
    ComPtr<ID3D10Buffer> cb;
};

TEST_F(SwapChainTest, OneAdapterOneOutputAndItsModes) {
    ComPtr<IDXGIAdapter> adapter;
    ASSERT_EQ(factory->EnumAdapters(0, adapter.put()), S_OK);
    IDXGIAdapter *second = nullptr;
    EXPECT_EQ(factory->EnumAdapters(1, &second), DXGI_ERROR_NOT_FOUND);
    ComPtr<IDXGIOutput> output;
    ASSERT_EQ(adapter->EnumOutputs(0, output.put()), S_OK);
    IDXGIOutput *other = nullptr;
    EXPECT_EQ(adapter->EnumOutputs(1, &other), DXGI_ERROR_NOT_FOUND);
    DXGI_OUTPUT_DESC desc;
    ASSERT_EQ(output->GetDesc(&desc), S_OK);
    EXPECT_NE(desc.Monitor, nullptr);

    UINT count = 0;
    ASSERT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr), S_OK);
    ASSERT_GT(count, 0u);
    std::vector<DXGI_MODE_DESC> modes(count);
    ASSERT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, modes.data()), S_OK);
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_GT(modes[i].Width, 0u);
        EXPECT_GT(modes[i].RefreshRate.Numerator, 0u);
        EXPECT_EQ(modes[i].RefreshRate.Denominator, 1u);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(modes[j].Width == modes[i].Width && modes[j].Height == modes[i].Height &&
                         modes[j].RefreshRate.Numerator == modes[i].RefreshRate.Numerator)
                << "mode " << i << " repeats mode " << j;
    }
    if (count > 1) {
        UINT fewer = count - 1;
        EXPECT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &fewer, modes.data()),
                  DXGI_ERROR_MORE_DATA);
        EXPECT_EQ(fewer, count - 1);
    }
    EXPECT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, nullptr, nullptr), DXGI_ERROR_INVALID_CALL);
}

TEST_F(SwapChainTest, BackBufferReadsBackTopRowFirstAndResizes) {
    ComPtr<IDXGISwapChain> swap = chain(64, 32);
    ASSERT_NE(swap.get(), nullptr);
    ComPtr<ID3D10Texture2D> back;
    ASSERT_EQ(swap->GetBuffer(0, IID_PPV_ARGS(back.put())), S_OK);
    {
        ComPtr<ID3D10RenderTargetView> rtv;
        ASSERT_EQ(device->CreateRenderTargetView(back.get(), nullptr, rtv.put()), S_OK);
        drawHalves(rtv.get(), 64, 32);
        auto px = readBack(back.get());
        EXPECT_EQ(pixel(px, 64, 10, 0), 0xff00ff00u);
        EXPECT_EQ(pixel(px, 64, 10, 31), 0xff0000ffu);
        EXPECT_EQ(swap->Present(0, 0), S_OK);

        // The back buffer is still referenced (and bound): resizing is refused.
        EXPECT_EQ(swap->ResizeBuffers(1, 128, 96, DXGI_FORMAT_R8G8B8A8_UNORM, 0), DXGI_ERROR_INVALID_CALL);
        device->OMSetRenderTargets(0, nullptr, nullptr);
    }
    back.reset();
    ASSERT_EQ(swap->ResizeBuffers(1, 128, 96, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
    ASSERT_EQ(swap->GetBuffer(0, IID_PPV_ARGS(back.put())), S_OK);
    D3D10_TEXTURE2D_DESC d;
    back->GetDesc(&d);
    EXPECT_EQ(d.Width, 128u);
    EXPECT_EQ(d.Height, 96u);

    EXPECT_EQ(swap->SetFullscreenState(TRUE, nullptr), S_OK);
    BOOL full = FALSE;
    EXPECT_EQ(swap->GetFullscreenState(&full, nullptr), S_OK);
    EXPECT_TRUE(full);
    EXPECT_EQ(swap->SetFullscreenState(FALSE, nullptr), S_OK);
    EXPECT_EQ(swap->GetFullscreenState(&full, nullptr), S_OK);
    EXPECT_FALSE(full);
}

TEST_F(SwapChainTest, PresentFlipsTheBackBufferOntoTheWindowSurface) {
    presentOnWindow([&](ID3D10RenderTargetView *rtv) { drawHalves(rtv, 32, 16); },
                    [] {
                        // GL's window rows count from the bottom: the top of the picture is the last row.
                        uint32_t bottom = 0, top = 0;
                        glReadPixels(4, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &bottom);
                        glReadPixels(4, 15, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &top);
                        EXPECT_EQ(top & 0xffffff, 0x00ff00u);
                        EXPECT_EQ(bottom & 0xffffff, 0x0000ffu);
                        // The frame ends with the window's own framebuffer bound, which is what
                        // GL tracers snapshot at the swap.
                        GLint drawing = -1;
                        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
                        EXPECT_EQ(drawing, 0);
                    });
}

// Present copies bytes: a mid grey stays mid grey on the window, also where the window surface is
// sRGB-capable (X servers' visuals are; the offscreen driver's are not, so CTest also runs this
// case on an X server).
TEST_F(SwapChainTest, PresentLeavesTheBackBufferBytesUnchanged) {
    presentOnWindow(
        [&](ID3D10RenderTargetView *rtv) {
            const float grey[4] = {0.5f, 0.25f, 0.75f, 1.0f};
            device->ClearRenderTargetView(rtv, grey);
        },
        [] {
            uint8_t pixel[4] = {};
            glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            EXPECT_NEAR(pixel[0], 128, 1);
            EXPECT_NEAR(pixel[1], 64, 1);
            EXPECT_NEAR(pixel[2], 191, 1);
        });
}

// Present leaves the pipeline as the program set it: the same draw made again after it, nothing
// bound anew, samples the same texture through the same sampler over the same viewport.
TEST_F(SwapChainTest, PresentKeepsThePipelineTheProgramSet) {
    onWindow([&](IDXGISwapChain *swap, ID3D10Texture2D *back, ID3D10RenderTargetView *rtv) {
        const uint32_t blue = 0xffff0000u;  // RGBA8 bytes 0, 0, 255, 255
        D3D10_TEXTURE2D_DESC desc = {
            1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        const D3D10_SUBRESOURCE_DATA texel = {&blue, 4, 4};
        ComPtr<ID3D10Texture2D> texture;
        ASSERT_EQ(device->CreateTexture2D(&desc, &texel, texture.put()), S_OK);
        ComPtr<ID3D10ShaderResourceView> view;
        ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, view.put()), S_OK);
        ComPtr<ID3D10SamplerState> point = sampler(D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP);
        // Both stages read the texture: the present's own draw reads through a texture unit too.
        vs = vertexShader(
            "Texture2D t : register(t0); SamplerState s : register(s0);"
            "struct VsOut { float4 pos : SV_Position; float4 colour : COLOR0; float2 uv : TEXCOORD0; };"
            "VsOut main(uint id : SV_VertexID) { VsOut o; float2 uv = float2((id << 1) & 2, id & 2);"
            " o.pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); o.uv = uv;"
            " o.colour = t.SampleLevel(s, float2(0.5, 0.5), 0); return o; }");
        ps = pixelShader(
            "Texture2D t : register(t0); SamplerState s : register(s0);"
            "float4 main(float4 p : SV_Position, float4 colour : COLOR0, float2 uv : TEXCOORD0) : SV_Target {"
            " return p.y < 4 ? t.Sample(s, uv) : p.y < 8 ? colour : float4(1,0,0,1); }");
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        ID3D10ShaderResourceView *views[1] = {view.get()};
        device->VSSetShaderResources(0, 1, views);
        device->PSSetShaderResources(0, 1, views);
        ID3D10SamplerState *samplers[1] = {point.get()};
        device->VSSetSamplers(0, 1, samplers);
        device->PSSetSamplers(0, 1, samplers);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        bindTarget(rtv, 32, 16);
        device->Draw(3, 0);
        ASSERT_EQ(swap->Present(0, 0), S_OK);
        const float black[4] = {0, 0, 0, 1};
        device->ClearRenderTargetView(rtv, black);
        device->Draw(3, 0);
        const std::vector<uint8_t> pixels = readBack(back);
        EXPECT_EQ(pixel(pixels, 32, 0, 0), blue);
        EXPECT_EQ(pixel(pixels, 32, 31, 3), blue);
        EXPECT_EQ(pixel(pixels, 32, 0, 4), blue);
        EXPECT_EQ(pixel(pixels, 32, 31, 7), blue);
        EXPECT_EQ(pixel(pixels, 32, 31, 15), 0xff0000ffu);  // red, to the target's far corner
        ASSERT_EQ(swap->Present(0, 0), S_OK);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        uint32_t top = 0;
        glReadPixels(31, 15, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &top);
        EXPECT_EQ(top, blue);
    });
}

TEST_F(SwapChainTest, WindowWithoutOpenGlFallsBackToOffScreenRendering) {
    SDL_Window *window = SDL_CreateWindow("plain", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    testWindowSurface = window;
    {
        ComPtr<IDXGISwapChain> swap = chain(16, 16);
        ASSERT_NE(swap.get(), nullptr);
        ComPtr<ID3D10Texture2D> back;
        ASSERT_EQ(swap->GetBuffer(0, IID_PPV_ARGS(back.put())), S_OK);
        ComPtr<ID3D10RenderTargetView> rtv;
        ASSERT_EQ(device->CreateRenderTargetView(back.get(), nullptr, rtv.put()), S_OK);
        drawHalves(rtv.get(), 16, 16);
        EXPECT_EQ(swap->Present(0, 0), S_OK);
        EXPECT_EQ(pixel(readBack(back.get()), 16, 3, 2), 0xff00ff00u);
    }
    SDL_DestroyWindow(window);
}

TEST_F(GlDeviceTest, ObjectsOutlivingTheirDeviceReleaseSafely) {
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> tex = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    bindTarget(rtv.get(), 4, 4);
    device.reset();  // bound and unbound objects are still held by the caller
    D3D10_MAPPED_TEXTURE2D mapped{};
    EXPECT_LT(tex->Map(0, D3D10_MAP_READ, 0, &mapped), 0);
    ComPtr<ID3D10Resource> resource;
    rtv->GetResource(resource.put());
    EXPECT_EQ(resource.get(), tex.get());
}

// The calls that take (REFIID, void **) hand out an object only as an interface it is, with a
// reference of its own; any other id gives E_NOINTERFACE and a null pointer.
TEST_F(SwapChainTest, InterfacesAreHandedOutByIdOnlyForWhatTheObjectIs) {
    ComPtr<IDXGISwapChain> swap = chain(16, 16);
    ASSERT_NE(swap.get(), nullptr);
    ComPtr<ID3D10Texture2D> back;
    ASSERT_EQ(swap->GetBuffer(0, IID_PPV_ARGS(back.put())), S_OK);
    struct Case {
        const char *name;
        const IID &id;
        HRESULT result;
    } cases[] = {
        {"ID3D10Texture2D", IID_ID3D10Texture2D, S_OK},     {"ID3D10Resource", IID_ID3D10Resource, S_OK},
        {"ID3D10DeviceChild", IID_ID3D10DeviceChild, S_OK}, {"IUnknown", IID_IUnknown, S_OK},
        {"ID3D10Buffer", IID_ID3D10Buffer, E_NOINTERFACE},  {"ID3D10Texture3D", IID_ID3D10Texture3D, E_NOINTERFACE},
        {"IDXGIFactory", IID_IDXGIFactory, E_NOINTERFACE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *p = reinterpret_cast<void *>(uintptr_t(1));
        ASSERT_EQ(swap->GetBuffer(0, c.id, &p), c.result);
        if (c.result != S_OK) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        // The same object, one more reference.
        EXPECT_EQ(static_cast<IUnknown *>(p), static_cast<IUnknown *>(back.get()));
        static_cast<IUnknown *>(p)->Release();
    }
    void *none = reinterpret_cast<void *>(uintptr_t(1));
    EXPECT_EQ(swap->GetBuffer(1, IID_ID3D10Texture2D, &none), DXGI_ERROR_INVALID_CALL);
    EXPECT_EQ(none, nullptr);

    void *factoryAsDevice = reinterpret_cast<void *>(uintptr_t(1));
    EXPECT_EQ(CreateDXGIFactory(IID_ID3D10Device1, &factoryAsDevice), E_NOINTERFACE);
    EXPECT_EQ(factoryAsDevice, nullptr);
    ComPtr<IDXGIObject> object;
    EXPECT_EQ(CreateDXGIFactory(IID_PPV_ARGS(object.put())), S_OK);
    EXPECT_NE(object.get(), nullptr);

    ComPtr<ID3D10Device> base;
    EXPECT_EQ(device->QueryInterface(IID_PPV_ARGS(base.put())), S_OK);
    EXPECT_EQ(static_cast<ID3D10Device *>(device.get()), base.get());
    EXPECT_EQ(device->QueryInterface(IID_ID3D10Device, nullptr), E_POINTER);
}

}  // namespace zd::test
