// Mouse-look on the real layer, on a desktop of the test's own (tests/support/under_desktop.sh:
// a window manager on an X server, or weston with the program on native Wayland), with real
// pointer input through xdotool. The camera turns by what the user moved and by nothing else:
// not by the pointer entering a new window, not by leaving the window, whatever the display
// server lets a client do with its pointer.
#include "device/D3D10App.h"
#include "renderer/Renderer.h"
#include "tests/support/TestApp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class LookApp : public D3D10App {
public:
    const char *getTitle() const override { return "Look"; }
    void renderFrame() override {
        renderer->restoreBackBuffer();
        const float clear[4] = {0.25f, 0.25f, 0.25f, 1.0f};
        renderer->clearTargets(true, false, false, clear, 1.0f, 0);
    }
};

std::string desktopName() {
    const char *name = std::getenv("ZD_DESKTOP");
    return name ? name : "";
}

// Real input goes to the X server that takes it: under xwayland the one weston is shown on.
void xdotool(const std::string &arguments) {
    const char *input = std::getenv("ZD_INPUT_DISPLAY");
    const std::string command =
        (input ? "DISPLAY=" + std::string(input) + " " : std::string()) + "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Where the X server's pointer is, in its screen coordinates.
bool serverPointer(int &x, int &y) {
    FILE *pipe = popen("xdotool getmouselocation 2>/dev/null", "r");
    if (!pipe) return false;
    char line[256] = {};
    bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read && std::sscanf(line, "x:%d y:%d", &x, &y) == 2;
}

class DesktopMouseLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a desktop (run under tests/support/under_desktop.sh)";
        folder = fs::temp_directory_path() / ("zd-look-" + std::to_string(getpid()));
        fs::create_directories(folder / "Desktop");
        setenv("HOME", folder.c_str(), 1);
        setenv("ZANDORIA_REGISTRY_FILE", (folder / "registry.reg").c_str(), 1);
        zd::test::registerWindowClass();
        look = new LookApp();
        app = look;
        look->mouseSensitivity = 0.003f;
        look->invertMouse = false;
    }
    void TearDown() override {
        if (look && look->hwnd) look->destroyDevice();
        pump();
        delete look;
        app = nullptr;
        if (!folder.empty()) fs::remove_all(folder);
    }
    void create(int w, int h, bool fullscreen) {
        look->width = w, look->height = h;
        look->fullscreen = fullscreen;
        ASSERT_TRUE(look->checkCapabilities());
        ASSERT_TRUE(look->createDevice());
        settle();
    }
    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Frames and messages for about half a second, long enough for what the display server (and
    // a compositor between it and the program) reports of the last input to come in, also on a
    // loaded machine; frames keep a compositor's frame callbacks going.
    void settle() {
        for (int i = 0; i < 25; i++) {
            SDL_Delay(20);
            pump();
            if (look->hwnd && look->renderer) {
                look->beginFrame();
                look->renderFrame();
                look->endFrame();
            }
        }
    }

    fs::path folder;
    LookApp *look = nullptr;
};

// Mouse-look starts with a full-screen cycle while the pointer rests far from the centre, where
// the new window appears under it. That entry is no move of the user's: the camera stays. Then
// small moves to the right turn it right by 0.003 rad a pixel, as in a window on a bare server.
TEST_F(DesktopMouseLook, StartingInFullScreenTurnsByTheUsersMovesAlone) {
    xdotool("mousemove 40 60");
    create(640, 480, true);
    settle();
    ASSERT_TRUE(look->mouseCaptured);
    EXPECT_EQ(look->wx, 0.0f) << "turned with no input";
    EXPECT_EQ(look->wy, 0.0f) << "turned with no input";

    // Moves of 3 pixels, below any pointer acceleration threshold, each one settled.
    const int steps = 5, step = 3;
    for (int i = 0; i < steps; ++i) {
        xdotool("mousemove_relative -- " + std::to_string(step) + " 0");
        settle();
    }
    const float expected = -float(steps * step) * 0.003f;  // right turns to negative wy
    EXPECT_NEAR(look->wy, expected, std::fabs(expected) * 0.5f);
    EXPECT_NEAR(look->wx, 0.0f, 0.01f);
}

// During mouse-look the pointer jumps out of the window (as a move onto another window does):
// the window is told nothing of it, so the camera stays and nothing warps the pointer back; the
// pointer is where the user put it. A compositor that locks the pointer (Wayland) never lets it
// out, so the case is the window managers'.
TEST_F(DesktopMouseLook, ThePointerLeavingTheWindowIsNoMove) {
    if (desktopName() == "weston" || desktopName() == "xwayland")
        GTEST_SKIP() << "the compositor keeps a locked pointer inside";
    create(480, 360, false);
    POINT origin = {0, 0};
    ClientToScreen(look->hwnd, &origin);
    xdotool("mousemove " + std::to_string(origin.x + 100) + " " + std::to_string(origin.y + 100));
    settle();
    look->setMouseCapture(true);
    settle();
    const float wx = look->wx, wy = look->wy;
    // Far outside: the window is centred on a 1280 x 1024 screen, the point is in a corner.
    xdotool("mousemove 4 1010");
    settle();
    EXPECT_EQ(look->wx, wx);
    EXPECT_EQ(look->wy, wy);
    int x = 0, y = 0;
    ASSERT_TRUE(serverPointer(x, y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 1010);
    EXPECT_TRUE(look->mouseCaptured) << "mouse-look's state stays as the framework keeps it";
}

}  // namespace
