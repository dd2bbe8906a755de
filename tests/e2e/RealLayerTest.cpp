// The framework on the real layer, headless (and once more under an X server): a screenshot holds
// what the frame drew, and in mouse-look the cursor's warp back to the centre comes back as one
// mouse move that is skipped, so every move of the user turns the camera once and no warp does.
#include "device/D3D10App.h"
#include "image/Image.h"
#include "renderer/Renderer.h"
#include "tests/support/TestApp.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <zd_window_surface.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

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
        // Headless on EGL, unless a run under an X server asked for it (there the display
        // server, not SDL, reports the warps).
        if (!std::getenv("ZD_TEST_USE_X11")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetenv("DISPLAY");
        }
        unsetenv("WAYLAND_DISPLAY");

        zd::test::registerWindowClass();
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
    // Pumps until what SDL and the display server report of the last input has come in.
    void settle() {
        for (int i = 0; i < 5; i++) {
            SDL_Delay(10);
            pump();
        }
    }
    static void pushMotion(Uint32 windowId, int x, int y) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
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
        {2, 2, {255, 128, 0}},                                     // top left: the quad
        {shot.width / 2 - 3, shot.height / 2 - 3, {255, 128, 0}},  // its far corner
        {shot.width - 3, 2, {0, 64, 128}},                         // top right: cleared
        {2, shot.height - 3, {0, 64, 128}},                        // bottom left: cleared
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

// Every warp comes back as exactly one mouse move, which mouse-look skips, and every move of the
// user turns the camera once: motion SDL reports (pushed into its queue here, as the display
// server's would be), a run of it within one frame, and warps made from outside, one of them to
// where the cursor already is.
TEST_F(RealLayer, MouseLookWarpsComeBackAsOneMoveEachThatDoesNotTurn) {
    picture->mouseSensitivity = 0.003f;
    picture->invertMouse = false;
    // Under an X server the pointer may have entered the new window: that move comes first.
    settle();
    int entering = picture->mouseMoves;
    picture->setMouseCapture(true);
    settle();
    // Entering warped to the centre; that echo turned nothing and warped once more, and the echo
    // of the second warp was skipped.
    EXPECT_EQ(picture->mouseMoves, entering + 2);
    EXPECT_EQ(picture->wx, 0.0f);
    EXPECT_EQ(picture->wy, 0.0f);

    int cx = picture->width / 2, cy = picture->height / 2;
    POINT origin = {0, 0};
    ClientToScreen(picture->hwnd, &origin);
    Uint32 windowId = SDL_GetWindowID(zdWindowSurface(picture->hwnd));
    ASSERT_NE(windowId, 0u);
    enum How { MOTION, MOTION_WITHOUT_WINDOW, RUN_OF_MOTION, TWO_MOTIONS, WARP };
    struct {
        const char *name;
        How how;
        int dx, dy;    // the user's move, from the centre
        float wx, wy;  // the angles after it and every message it caused
        int moves;     // mouse moves delivered: each move of the user, then the echo of its warp
    } cases[] = {
        {"left", MOTION, -100, 0, 0.0f, 0.3f, 2},
        {"up", MOTION, 0, -100, -0.3f, 0.3f, 2},
        {"right and down, as one move", RUN_OF_MOTION, 100, 100, 0.0f, 0.0f, 2},
        {"motion that names no window", MOTION_WITHOUT_WINDOW, -50, 0, 0.0f, 0.15f, 2},
        // The second motion was queued before the first one's warp: it is the user's, not an echo.
        {"two moves with a key between", TWO_MOTIONS, -50, 0, 0.0f, 0.45f, 4},
        {"a warp from outside", WARP, 0, 50, 0.15f, 0.45f, 2},
        {"a warp to where the cursor is", WARP, 0, 0, 0.15f, 0.45f, 2},
    };
    for (const auto &c : cases) {
        int before = picture->mouseMoves;
        int x = cx + c.dx, y = cy + c.dy;
        switch (c.how) {
        case MOTION: pushMotion(windowId, x, y); break;
        case MOTION_WITHOUT_WINDOW: pushMotion(0, x, y); break;
        case RUN_OF_MOTION:
            // Two points short of the move's on the way to it, all in SDL's queue at once.
            pushMotion(windowId, cx + c.dx / 3, cy + c.dy / 3);
            pushMotion(windowId, cx + c.dx / 2, cy + c.dy / 2);
            pushMotion(windowId, x, y);
            break;
        case TWO_MOTIONS: {
            pushMotion(windowId, x, y);
            SDL_Event key = {};
            key.type = SDL_KEYUP;
            key.key.windowID = windowId;
            key.key.keysym.sym = SDLK_z;
            SDL_PushEvent(&key);
            pushMotion(windowId, x, y);
            break;
        }
        case WARP: SetCursorPos(origin.x + x, origin.y + y); break;
        }
        settle();
        EXPECT_NEAR(picture->wx, c.wx, 1e-5) << c.name;
        EXPECT_NEAR(picture->wy, c.wy, 1e-5) << c.name;
        EXPECT_EQ(picture->mouseMoves, before + c.moves) << c.name;
    }
    picture->setMouseCapture(false);
}

}  // namespace
