// Mouse-look on the real layer, on a desktop of the test's own (tests/support/under_desktop.sh:
// a window manager on an X server, or weston with the program on native Wayland), with real
// pointer input through xdotool. The camera turns by what the user moved and by nothing else:
// not by the pointer entering a new window, not by leaving the window, whatever the display
// server lets a client do with its pointer.
#include "device/D3D10App.h"
#include "framework/MainLoop.h"
#include "renderer/Renderer.h"
#include "tests/support/TestApp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <signal.h>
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

// What a command prints, without its last newline.
std::string output(const std::string &command) {
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) text += chunk;
    pclose(pipe);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool underWindowManager() { return desktopName() == "openbox" || desktopName() == "icewm"; }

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
        for (int i = 0; i < 25; i++) frame();
    }
    // One frame, after 20 ms of the display server's messages.
    void frame() {
        SDL_Delay(20);
        pump();
        if (look->hwnd && look->renderer) {
            look->beginFrame();
            look->renderFrame();
            look->endFrame();
        }
    }

    // Frames and messages until the condition holds, for up to 30 s (a window manager on a loaded
    // machine answers slowly); whether it came.
    bool frameUntil(const std::function<bool()> &condition) {
        for (int i = 0; i < 1500; i++) {
            if (condition()) return true;
            frame();
        }
        return condition();
    }
    // The X window of ours, found by its title ("Look (640x480)").
    std::string xWindow() { return output("xdotool search --name '^Look \\(' 2>/dev/null | tail -n 1"); }
    // The client centre in screen coordinates.
    POINT screenCentre() {
        POINT p = {look->width / 2, look->height / 2};
        ClientToScreen(look->hwnd, &p);
        return p;
    }
    // Mouse-look on in a window, with the pointer resting inside it first.
    void startLookingInAWindow(int w, int h) {
        create(w, h, false);
        POINT origin = {0, 0};
        ClientToScreen(look->hwnd, &origin);
        xdotool("mousemove " + std::to_string(origin.x + 40) + " " + std::to_string(origin.y + 40));
        settle();
        look->setMouseCapture(true);
        settle();
        ASSERT_TRUE(look->mouseCaptured);
    }
    // Small moves to the right, each one settled, turn the camera right by 0.003 rad a pixel.
    void expectWindowedTurnRate() {
        const float wy = look->wy;
        const int steps = 4, step = 3;
        for (int i = 0; i < steps; ++i) {
            xdotool("mousemove_relative -- " + std::to_string(step) + " 0");
            settle();
        }
        const float expected = -float(steps * step) * 0.003f;
        EXPECT_NEAR(look->wy - wy, expected, std::fabs(expected) * 0.5f);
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

// The window manager (or, with none, another client) changes the window's size during
// mouse-look: the camera stays, the back buffer takes the new size, and the pointer goes to the
// new centre, so the next moves turn by what the user moved from there.
TEST_F(DesktopMouseLook, ASizeChangedByTheDesktopThrowsNoTurn) {
    if (desktopName() == "weston" || desktopName() == "xwayland") GTEST_SKIP() << "the window managers' case";
    struct Case {
        const char *what;
        const char *command;  // %s is our window
        bool needsWindowManager;
    };
    const Case cases[] = {
        {"another client sets the size", "xdotool windowsize %s 700 500", false},
        {"a _NET_WM_STATE request maximises it", "wmctrl -i -r %s -b add,maximized_vert,maximized_horz", true},
        {"the window manager's key maximises it", "xdotool key alt+F10", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsWindowManager && !underWindowManager()) continue;
        if (std::string(c.what).find("key") != std::string::npos && desktopName() != "icewm") continue;
        startLookingInAWindow(480, 360);
        const std::string window = xWindow();
        ASSERT_FALSE(window.empty());
        const float wx = look->wx, wy = look->wy;
        char command[256];
        std::snprintf(command, sizeof command, c.command, window.c_str());
        ASSERT_EQ(std::system(command), 0) << command;
        EXPECT_TRUE(frameUntil([&] { return look->width > 480 && look->height > 360; }))
            << "still " << look->width << " x " << look->height;
        settle();
        EXPECT_EQ(look->wx, wx) << "turned with no input";
        EXPECT_EQ(look->wy, wy) << "turned with no input";
        RECT client;
        ASSERT_TRUE(GetClientRect(look->hwnd, &client));
        EXPECT_EQ(look->width, client.right);
        EXPECT_EQ(look->height, client.bottom);
        DXGI_SWAP_CHAIN_DESC desc;
        ASSERT_EQ(look->swapChain->GetDesc(&desc), S_OK);
        EXPECT_EQ(int(desc.BufferDesc.Width), look->width) << "the back buffer kept its size";
        EXPECT_EQ(int(desc.BufferDesc.Height), look->height) << "the back buffer kept its size";
        int x = 0, y = 0;
        ASSERT_TRUE(serverPointer(x, y));
        const POINT centre = screenCentre();
        EXPECT_EQ(x, centre.x) << "the pointer is not at the new centre";
        EXPECT_EQ(y, centre.y) << "the pointer is not at the new centre";
        EXPECT_TRUE(look->mouseCaptured);
        expectWindowedTurnRate();
        look->setMouseCapture(false);
        look->destroyDevice();
        pump();
    }
}

// Minimised during mouse-look: the window has nothing to paint, so the main loop idles, and the
// camera keeps still; restored, it paints again and mouse-look goes on as it was.
TEST_F(DesktopMouseLook, MinimisedAndRestoredTheCameraKeepsStill) {
    if (!underWindowManager()) GTEST_SKIP() << "minimising is the window manager's";
    startLookingInAWindow(480, 360);
    const std::string window = xWindow();
    ASSERT_FALSE(window.empty());
    const float wx = look->wx, wy = look->wy;
    // What the main loop asks each frame: whether the window has anything to paint.
    auto paintsNow = [&] {
        InvalidateRect(look->hwnd, nullptr, FALSE);
        pump();
        return paintable;
    };
    xdotool("windowminimize " + window);
    EXPECT_TRUE(frameUntil([&] { return IsIconic(look->hwnd) && !paintsNow(); })) << "still painting";
    // The user moves the pointer about on the desktop meanwhile.
    xdotool("mousemove 30 30");
    settle();
    xdotool("mousemove 1200 900");
    settle();
    EXPECT_FALSE(paintsNow());
    EXPECT_EQ(look->wx, wx);
    EXPECT_EQ(look->wy, wy);
    ASSERT_EQ(std::system(("wmctrl -i -a " + window).c_str()), 0);
    EXPECT_TRUE(frameUntil([&] { return !IsIconic(look->hwnd) && paintsNow(); })) << "not painting again";
    settle();
    EXPECT_EQ(look->wx, wx);
    EXPECT_EQ(look->wy, wy);
    EXPECT_TRUE(look->mouseCaptured) << "mouse-look's state stays as the framework keeps it";
    POINT centre = screenCentre();
    xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y));
    settle();
    expectWindowedTurnRate();
}

// Another client takes the focus during mouse-look (a click on it, or the window manager's
// activation) and gives it back: meanwhile the pointer is the user's and the camera stays;
// back in our window, moves turn by the windowed rate from the centre.
TEST_F(DesktopMouseLook, AnotherClientWithTheFocusLeavesTheCameraAlone) {
    // With no window manager the focus follows the pointer, which a click does not move.
    if (!underWindowManager()) GTEST_SKIP() << "focus changes are the window manager's";
    for (bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "focus by a click" : "focus by activation");
        startLookingInAWindow(480, 360);
        const std::string ours = xWindow();
        ASSERT_FALSE(ours.empty());
        // A client of its own in the screen's top left corner, clear of our centred window.
        const pid_t other = pid_t(
            std::atoi(output("xmessage -name zdother -geometry 300x200+0+0 other >/dev/null 2>&1 & echo $!").c_str()));
        ASSERT_GT(other, 0);
        struct Ender {
            pid_t pid;
            ~Ender() { kill(pid, SIGTERM); }
        } ender{other};
        std::string theirs;
        ASSERT_TRUE(frameUntil([&] {
            theirs = output("xdotool search --classname '^zdother$' 2>/dev/null | tail -n 1");
            return !theirs.empty() && output("xwininfo -id " + theirs).find("IsViewable") != std::string::npos;
        }));
        const float wx = look->wx, wy = look->wy;
        if (byClick) {
            xdotool("mousemove 60 60 click 1");
        } else {
            xdotool("windowactivate " + theirs);
            xdotool("mousemove 60 60");
        }
        EXPECT_TRUE(frameUntil([&] { return output("xdotool getwindowfocus -f") != ours; }));
        settle();
        for (int i = 0; i < 4; ++i) {
            xdotool("mousemove_relative -- 5 3");
            settle();
        }
        int x = 0, y = 0;
        ASSERT_TRUE(serverPointer(x, y));
        EXPECT_EQ(x, 80) << "the pointer is not the user's";
        EXPECT_EQ(y, 72) << "the pointer is not the user's";
        EXPECT_EQ(look->wx, wx);
        EXPECT_EQ(look->wy, wy);
        // Back: a click in our window away from its centre, or the window manager's activation.
        POINT inside = {look->width / 4, look->height / 4};
        ClientToScreen(look->hwnd, &inside);
        if (byClick) {
            xdotool("mousemove " + std::to_string(inside.x) + " " + std::to_string(inside.y) + " click 1");
        } else {
            xdotool("windowactivate " + ours);
        }
        EXPECT_TRUE(frameUntil([&] { return output("xdotool getwindowfocus -f") == ours; }));
        settle();
        EXPECT_NEAR(look->wx, wx, 1e-6f) << "thrown on return";
        EXPECT_NEAR(look->wy, wy, 1e-6f) << "thrown on return";
        EXPECT_TRUE(look->mouseCaptured);
        expectWindowedTurnRate();
        look->setMouseCapture(false);
        look->destroyDevice();
        pump();
    }
}

}  // namespace
