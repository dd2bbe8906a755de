// The renderer on the real OpenGL layer, headless: immediate coloured and textured drawing,
// blending, depth states, a render target and the return to the back buffer, read back through a
// staging texture and compared with a tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"
#include "tests/support/ShowErrorRecorder.h"

namespace {

using zd::test::shownErrors;

constexpr UINT kSize = 64;
// The stencil operation of every depth state here: stencil is off.
constexpr D3D10_STENCIL_OP kKeep = D3D10_STENCIL_OP_KEEP;

struct Rgba {
    int r, g, b, a;
};

class GlPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    }

    void SetUp() override {
        shownErrors.clear();
        ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                     D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device),
                  S_OK);
        D3D10_TEXTURE2D_DESC desc = {kSize, kSize, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT,
                                     D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE, 0, 0};
        ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &backBuffer), S_OK);
        ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &backBufferView), S_OK);
        desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        desc.BindFlags = D3D10_BIND_DEPTH_STENCIL;
        ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &depthBuffer), S_OK);
        ASSERT_EQ(device->CreateDepthStencilView(depthBuffer, nullptr, &depthBufferView), S_OK);

        renderer = new Direct3D10Renderer(device);
        renderer->backBufferView = backBufferView;
        renderer->depthBufferView = depthBufferView;
        renderer->viewportWidth = renderer->viewportHeight = int(kSize);
        // The defaults the device start-up makes.
        clampSampler = renderer->createSamplerState(FILTER_POINT, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
        translucent = renderer->createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_OP_ADD, 15);
        depthDisabled = renderer->createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF,
                                                   D3D10_COMPARISON_ALWAYS, kKeep, kKeep, kKeep);
        renderer->createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);
        renderer->restoreBackBuffer();
        renderer->setOrtho2D(0, float(kSize), 0, float(kSize));
    }

    void TearDown() override {
        delete renderer;
        depthBufferView->Release();
        depthBuffer->Release();
        backBufferView->Release();
        backBuffer->Release();
        device->Release();
        EXPECT_TRUE(shownErrors.empty()) << shownErrors[0];
    }

    // Copies `texture` into a staging texture and reads its RGBA8 pixels, top row first.
    std::vector<uint8_t> readBack(ID3D10Texture2D *texture) {
        D3D10_TEXTURE2D_DESC desc;
        texture->GetDesc(&desc);
        desc.Usage = D3D10_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        ID3D10Texture2D *staging = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
        std::vector<uint8_t> pixels(desc.Width * desc.Height * 4);
        if (!staging) return pixels;
        device->CopyResource(staging, texture);
        D3D10_MAPPED_TEXTURE2D mapped{};
        EXPECT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
        for (UINT y = 0; mapped.pData && y < desc.Height; ++y)
            std::memcpy(&pixels[y * desc.Width * 4], static_cast<uint8_t *>(mapped.pData) + y * mapped.RowPitch,
                        desc.Width * 4);
        staging->Unmap(0);
        staging->Release();
        width = desc.Width;
        return pixels;
    }
    std::vector<uint8_t> frame() { return readBack(backBuffer); }

    ::testing::AssertionResult pixelIs(const std::vector<uint8_t> &pixels, int x, int y, Rgba expected) {
        const uint8_t *p = &pixels[(size_t(y) * width + size_t(x)) * 4];
        const int got[4] = {p[0], p[1], p[2], p[3]};
        const int want[4] = {expected.r, expected.g, expected.b, expected.a};
        for (int c = 0; c < 4; ++c)
            if (std::abs(got[c] - want[c]) > 2)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got[0] << ","
                                                     << got[1] << "," << got[2] << "," << got[3] << ", expected "
                                                     << want[0] << "," << want[1] << "," << want[2] << "," << want[3];
        return ::testing::AssertionSuccess();
    }

    void clear(float r, float g, float b, float depth = 1.0f) {
        const float color[4] = {r, g, b, 1.0f};
        renderer->clearTargets(true, true, true, color, depth, 0);
    }

    void rect(float x0, float y0, float x1, float y1, const float *color, BlendStateID blend, DepthStateID depth) {
        const float v[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, v, 4, blend, depth, color);
    }

    ID3D10Device1 *device = nullptr;
    ID3D10Texture2D *backBuffer = nullptr, *depthBuffer = nullptr;
    ID3D10RenderTargetView *backBufferView = nullptr;
    ID3D10DepthStencilView *depthBufferView = nullptr;
    Direct3D10Renderer *renderer = nullptr;
    SamplerStateID clampSampler = HANDLE_NONE;
    BlendStateID translucent = HANDLE_NONE;
    DepthStateID depthDisabled = HANDLE_NONE;
    UINT width = kSize;
};

const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};

TEST_F(GlPixelTest, ColouredStripCoversItsPixelsFromTheTopLeft) {
    clear(0, 0, 1);
    rect(0, 0, 32, 16, kRed, HANDLE_NONE, depthDisabled);
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 2, 2, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 30, 14, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 40, 4, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelIs(pixels, 4, 40, {0, 0, 255, 255}));
}

TEST_F(GlPixelTest, TexturedQuadKeepsTheImageUpright) {
    // 2x2: red, green on the top row; blue, white below.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Image image;
    image.createFromPixels(texels, FORMAT_RGBA8, 2, 2);
    TextureID texture = renderer->createTexture(image, HANDLE_NONE, 0);
    ASSERT_GE(texture, 0);
    clear(0, 0, 0);
    const float v[16] = {0, 0, 0, 0, 64, 0, 1, 0, 0, 64, 0, 1, 64, 64, 1, 1};
    renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, v, 4, texture, clampSampler, HANDLE_NONE, depthDisabled,
                                nullptr);
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 10, 10, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 50, 10, {0, 255, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 10, 50, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelIs(pixels, 50, 50, {255, 255, 255, 255}));
}

TEST_F(GlPixelTest, TranslucentBlendMixesWithTheBackground) {
    clear(0, 0, 1);
    const float halfRed[4] = {1, 0, 0, 0.5f};
    rect(0, 0, 64, 64, halfRed, translucent, depthDisabled);
    EXPECT_TRUE(pixelIs(frame(), 32, 32, {128, 0, 128, 191}));
}

TEST_F(GlPixelTest, DepthStatesTestAgainstTheClearedDepth) {
    // Immediate geometry lies at depth 0; the buffer is cleared to 0.5.
    DepthStateID greater = renderer->createDepthState(true, false, D3D10_COMPARISON_GREATER, false, 0xFF,
                                                      D3D10_COMPARISON_ALWAYS, kKeep, kKeep, kKeep);
    DepthStateID less = renderer->createDepthState(true, true, D3D10_COMPARISON_LESS, false, 0xFF,
                                                   D3D10_COMPARISON_ALWAYS, kKeep, kKeep, kKeep);
    clear(0, 0, 0, 0.5f);
    rect(0, 0, 32, 64, kRed, HANDLE_NONE, greater);  // fails the test
    rect(32, 0, 64, 64, kGreen, HANDLE_NONE, less);  // passes and writes 0
    rect(32, 0, 64, 64, kRed, HANDLE_NONE, less);    // 0 < 0 fails now
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 16, 32, {0, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 48, 32, {0, 255, 0, 255}));
}

TEST_F(GlPixelTest, RenderTargetThenBackBuffer) {
    TextureID target = renderer->createRenderTarget(32, 32, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0);
    ASSERT_GE(target, 0);
    const int slices[1] = {-1};
    renderer->setRenderTargets(&target, 1, HANDLE_NONE, -1, slices);
    renderer->setOrtho2D(0, 32, 0, 32);
    clear(0, 1, 0);                                // only the target: no depth target bound
    rect(0, 0, 16, 32, kRed, HANDLE_NONE, depthDisabled);   // left half of the target

    renderer->restoreBackBuffer();
    renderer->setOrtho2D(0, 64, 0, 64);
    clear(0, 0, 1);
    const float v[16] = {0, 0, 0, 0, 64, 0, 1, 0, 0, 64, 0, 1, 64, 64, 1, 1};
    renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, v, 4, target, clampSampler, HANDLE_NONE, depthDisabled,
                                nullptr);
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 10, 30, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 54, 30, {0, 255, 0, 255}));
}

}  // namespace
