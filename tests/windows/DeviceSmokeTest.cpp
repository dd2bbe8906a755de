// D3D10App's createDevice path on the platform's own DXGI and Direct3D 10.1 (Wine's, over OpenGL,
// in ./dev windows): the window, the device, the swap chain and the back buffer's view, a frame
// presented, and the copy the demo depends on, R32G32_UINT 256 x 256 into BC4_UNORM 1024 x 1024,
// read back bit for bit.
#include "demo/tools/Headless.h"
#include "device/D3D10App.h"
#include "framework/MainLoop.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

BaseApp *app = nullptr;

namespace {

// Every frame is one colour, so a screenshot shows whether it caught the frame.
class SmokeApp : public D3D10App {
public:
    const char *getTitle() const override { return "Smoke"; }
    void renderFrame() override {
        const FLOAT teal[4] = {0.0f, 0.5f, 0.75f, 1.0f};
        device->ClearRenderTargetView(backBufferView.get(), teal);
    }
};

// The program's start-up as far as a device cycle needs it: the folder the data paths are relative
// to, the window class, the settings and the options dialog the device fills.
class Device : public ::testing::Test {
protected:
    void SetUp() override {
        // Device creation loads the interface font from ../Textures/Fonts; without it a message
        // box would wait for a click nobody gives.
        ASSERT_TRUE(SetCurrentDirectoryA(ZD_RUN_FOLDER)) << ZD_RUN_FOLDER;
        FILE *font = std::fopen("../Textures/Fonts/Future.dds", "rb");
        ASSERT_NE(font, nullptr) << "the interface font is missing from " ZD_RUN_FOLDER "/../Textures/Fonts";
        std::fclose(font);

        HINSTANCE instance = GetModuleHandleA(nullptr);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "Tarvo";
        static const bool registered = RegisterClassA(&wc) != 0;
        ASSERT_TRUE(registered);

        smoke = new SmokeApp();
        app = smoke;
        smoke->hInstance = instance;
        smoke->loadSettings();
        smoke->buildOptionsDialog();
        ASSERT_TRUE(smoke->checkCapabilities());
        ASSERT_TRUE(smoke->createDevice());
    }
    void TearDown() override {
        if (smoke) {
            smoke->destroyDevice();
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            delete smoke;
        }
        app = nullptr;
    }
    SmokeApp *smoke = nullptr;
};

TEST_F(Device, CreateDeviceMakesTheWindowDeviceSwapChainAndBackBufferView) {
    ASSERT_NE(smoke->device.get(), nullptr);
    EXPECT_EQ(smoke->device->GetFeatureLevel(), D3D10_FEATURE_LEVEL_10_1);
    ASSERT_NE(smoke->swapChain.get(), nullptr);
    ASSERT_NE(smoke->backBuffer.get(), nullptr);
    EXPECT_NE(smoke->backBufferView.get(), nullptr);
    EXPECT_NE(smoke->renderer, nullptr);

    D3D10_TEXTURE2D_DESC desc;
    smoke->backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(int(desc.Width), smoke->width);
    EXPECT_EQ(int(desc.Height), smoke->height);

    char title[128] = {};
    GetWindowTextA(smoke->hwnd, title, sizeof title);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Smoke (%dx%d)", smoke->width, smoke->height);
    EXPECT_STREQ(title, expected);

    const FLOAT blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    smoke->beginFrame();
    smoke->device->ClearRenderTargetView(smoke->backBufferView.get(), blue);
    smoke->endFrame();
}

TEST_F(Device, BlocksWrittenAsR32G32UintCopyIntoBc4BitForBit) {
    ID3D10Device1 *device = smoke->device.get();
    ASSERT_NE(device, nullptr);
    std::vector<uint32_t> words(256 * 256 * 2);
    uint32_t state = 0x12345678u;
    for (uint32_t &w : words) w = state = state * 1664525u + 1013904223u;

    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = desc.Height = 256;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R32G32_UINT;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
    D3D10_SUBRESOURCE_DATA data = {words.data(), 256 * 8, 0};
    ID3D10Texture2D *blocks = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, &data, &blocks), S_OK);

    desc.Width = desc.Height = 1024;
    desc.Format = DXGI_FORMAT_BC4_UNORM;
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
    ID3D10Texture2D *bc4 = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &bc4), S_OK);

    device->CopyResource(bc4, blocks);
    std::vector<uint8_t> back = demo_tools::readTexture(device, bc4);
    ASSERT_EQ(back.size(), words.size() * 4);
    EXPECT_EQ(std::memcmp(back.data(), words.data(), back.size()), 0);
    bc4->Release();
    blocks->Release();
}

// After a discarding Present the platform leaves the back buffer undefined (Wine's reads black),
// so F9's screenshot is taken from the frame before it is presented: it holds what was drawn.
TEST_F(Device, TheScreenshotKeySavesTheFrameThatIsShown) {
    char desktop[MAX_PATH + 20];
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
    const std::string file = std::string(desktop) + "/Screenshot00.dds";
    std::remove(file.c_str());
    // No frame counter: Wine's CreateInputLayout refuses the input signature blob of its own
    // D3D10GetInputSignatureBlob, so the overlay's text cannot be drawn there (see README).
    smoke->showFPS = false;

    smoke->runFrame();  // a frame presented before the key, as the program's first ones are
    EXPECT_TRUE(smoke->onKey(UINT(smoke->keyScreenshot), true));
    smoke->runFrame();

    Image shot;
    ASSERT_TRUE(shot.loadImage(file.c_str())) << file;
    std::remove(file.c_str());
    ASSERT_EQ(shot.format, FORMAT_RGB8);
    ASSERT_EQ(shot.width, smoke->width);
    ASSERT_EQ(shot.height, smoke->height);
    const uint8_t *px = shot.pixels + (size_t(shot.height - 1) * shot.width + shot.width - 1) * 3;
    EXPECT_EQ(px[0], 0);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_NEAR(px[2], 191, 1);
}

}  // namespace
