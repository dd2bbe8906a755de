// The framework on the real layer, headless: a screenshot holds what the frame drew, and in
// mouse-look the cursor's warp back to the centre comes back as a mouse move that is skipped, so
// every move of the user turns the camera once and the warps never do.
#include "device/D3D10App.h"
#include "framework/MainLoop.h"
#include "image/Image.h"
#include "renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

BaseApp *app = nullptr;

namespace {

namespace fs = std::filesystem;

// Clears to one colour and fills the top-left quarter of the client area with another.
class PictureApp : public D3D10App {
public:
    const char *getTitle() const override { return "Picture"; }
    bool onMouseMove(int x, int y, int dx, int dy) override {
        mouseMoves++;
        return D3D10App::onMouseMove(x, y, dx, dy);
    }
    int mouseMoves = 0;
    void renderFrame() override {
        renderer->restoreBackBuffer();
        const float clear[4] = {0.0f, 0.25f, 0.5f, 1.0f};
        renderer->clearTargets(true, false, false, clear, 1.0f, 0);
        renderer->setOrtho2D(0, (float) width, 0, (float) height);
        float w = width / 2.0f, h = height / 2.0f;
        const float quad[4][2] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
        const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, quad, 4, HANDLE_NONE, depthDisabled, orange);
    }
};

class RealLayer : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("zd-real-" + std::to_string(getpid()));
        fs::create_directories(folder / "Desktop");
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        setenv("ZANDORIA_REGISTRY_FILE", (folder / "registry.reg").c_str(), 1);
        // Headless on EGL, unless a run under an X server asked for it (the offscreen driver
        // sends no mouse moves for warps; an X server does).
        if (!std::getenv("ZD_TEST_USE_X11")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetenv("DISPLAY");
        }
        unsetenv("WAYLAND_DISPLAY");

        WNDCLASSA wc = {};
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = "Tarvo";
        RegisterClassA(&wc);
        picture = new PictureApp();
        app = picture;
        ASSERT_TRUE(picture->checkCapabilities());
        ASSERT_TRUE(picture->createDevice());
        pump();
    }
    void TearDown() override {
        if (picture->hwnd) picture->destroyDevice();
        pump();
        delete picture;
        app = nullptr;
        fs::remove_all(folder);
    }
    void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    void frame() {
        picture->frameTime = 0.01f;
        picture->runFrame();
    }

    fs::path folder;
    PictureApp *picture = nullptr;
};

TEST_F(RealLayer, AScreenshotIsTheFrameAsAnRgb8DdsFile) {
    picture->showFPS = false;
    frame();
    ASSERT_TRUE(picture->saveScreenshot());
    fs::path shotPath = folder / "Desktop" / "Screenshot00.dds";
    ASSERT_TRUE(fs::exists(shotPath));

    Image shot;
    ASSERT_TRUE(shot.loadDDS(shotPath.c_str()));
    EXPECT_EQ(shot.format, FORMAT_RGB8);
    ASSERT_EQ(shot.width, picture->width);
    ASSERT_EQ(shot.height, picture->height);
    struct {
        int x, y;
        uint8_t rgb[3];
    } probes[] = {
        {2, 2, {255, 128, 0}},                                          // top left: the quad
        {shot.width / 2 - 3, shot.height / 2 - 3, {255, 128, 0}},       // its far corner
        {shot.width - 3, 2, {0, 64, 128}},                              // top right: cleared
        {2, shot.height - 3, {0, 64, 128}},                             // bottom left: cleared
        {shot.width / 2 + 3, shot.height / 2 + 3, {0, 64, 128}},
    };
    for (const auto &p : probes) {
        const uint8_t *px = shot.pixels + (p.y * shot.width + p.x) * 3;
        for (int c = 0; c < 3; c++) EXPECT_NEAR(px[c], p.rgb[c], 1) << p.x << "," << p.y << " channel " << c;
    }

    // The next one takes the next number.
    frame();
    ASSERT_TRUE(picture->saveScreenshot());
    EXPECT_TRUE(fs::exists(folder / "Desktop" / "Screenshot01.dds"));
}

TEST_F(RealLayer, MouseLookWarpsComeBackAsMovesThatDoNotTurn) {
    picture->mouseSensitivity = 0.003f;
    picture->invertMouse = false;
    picture->setMouseCapture(true);
    pump();
    // FIXME(win32 layer): SDL's offscreen driver gives no window the mouse focus, so its warp
    // motion carries window id 0 and the layer drops it; there is then nothing to observe here.
    if (picture->mouseMoves == 0) {
        picture->setMouseCapture(false);
        GTEST_SKIP() << "the layer delivers no mouse move for a cursor warp on this video driver";
    }
    // Entering warped to the centre: whatever came of it turned nothing.
    EXPECT_EQ(picture->wx, 0.0f);
    EXPECT_EQ(picture->wy, 0.0f);

    int cx = picture->width / 2, cy = picture->height / 2;
    POINT origin = {0, 0};
    ClientToScreen(picture->hwnd, &origin);
    struct {
        int dx, dy;    // the user's move, from the centre
        float wx, wy;  // the angles after it and every message it caused
    } moves[] = {
        {-100, 0, 0.0f, 0.3f},
        {0, -100, -0.3f, 0.3f},
        {100, 100, 0.0f, 0.0f},
        {-50, 0, 0.0f, 0.15f},
    };
    for (const auto &m : moves) {
        SetCursorPos(origin.x + cx + m.dx, origin.y + cy + m.dy);
        for (int i = 0; i < 4; i++) pump();
        EXPECT_NEAR(picture->wx, m.wx, 1e-5) << m.dx << "," << m.dy;
        EXPECT_NEAR(picture->wy, m.wy, 1e-5) << m.dx << "," << m.dy;
    }
    picture->setMouseCapture(false);
}

}  // namespace
