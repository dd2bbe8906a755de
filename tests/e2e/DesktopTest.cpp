// The framework on the real layer under an X server (the test's own Xvfb, 1280 x 1024, no window
// manager), driven with real pointer input: what the desktop tells a window must be what Windows
// would tell it. A window shrunk to the work area reports its real client size while it is made,
// and mouse messages come only from inside the client area unless the window holds the capture.
#include "device/D3D10App.h"
#include "gui/controls/Dialog.h"
#include "renderer/Renderer.h"
#include "tests/support/TestApp.h"

#include "MachineNeeds.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <zd_window_surface.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Records the mouse events the window procedure hands the application, and takes none of them
// further (a left press would otherwise start mouse-look and warp the pointer away).
class DesktopApp : public D3D10App {
public:
    struct MouseEvent {
        bool button;  // false: a move
        int x, y;
        bool pressed;
    };
    const char *getTitle() const override { return "Desktop"; }
    void renderFrame() override {
        renderer->restoreBackBuffer();
        const float clear[4] = {0.0f, 0.25f, 0.5f, 1.0f};
        renderer->clearTargets(true, false, false, clear, 1.0f, 0);
    }
    bool onMouseMove(int x, int y, int, int) override {
        events.push_back({false, x, y, false});
        return true;
    }
    bool onMouseButton(int x, int y, int, bool pressed) override {
        events.push_back({true, x, y, pressed});
        return true;
    }
    std::vector<MouseEvent> events;
};

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            ZD_MACHINE_LACKS("an X server (DISPLAY; run it under tests/support/under_xvfb.sh)");
        folder = fs::temp_directory_path() / ("zd-desktop-" + std::to_string(getpid()));
        fs::create_directories(folder / "Desktop");
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        setenv("ZANDORIA_REGISTRY_FILE", (folder / "registry.reg").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        zd::test::registerWindowClass();
        desktop = new DesktopApp();
        app = desktop;
    }
    void TearDown() override {
        if (desktop && desktop->hwnd) desktop->destroyDevice();
        pump();
        delete desktop;
        app = nullptr;
        if (!folder.empty()) fs::remove_all(folder);
    }
    void create(int w, int h, bool fullscreen = false) {
        desktop->width = w, desktop->height = h;
        desktop->fullscreen = fullscreen;
        ASSERT_TRUE(desktop->checkCapabilities());
        ASSERT_TRUE(desktop->createDevice());
        settle();
    }
    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Pumps until what the X server reports of the last input has come in.
    static void settle() {
        for (int i = 0; i < 10; i++) {
            SDL_Delay(10);
            pump();
        }
    }
    std::string title() const {
        char text[256];
        GetWindowTextA(desktop->hwnd, text, sizeof text);
        return text;
    }
    // Real pointer input through the X server's test extension; coordinates are client pixels.
    void pointer(const std::string &actions) {
        POINT origin = {0, 0};
        ClientToScreen(desktop->hwnd, &origin);
        std::string command = "xdotool " + actions;
        // Client coordinates in the script become screen ones: "@x,y" is client (x, y).
        for (size_t at; (at = command.find('@')) != std::string::npos;) {
            size_t comma = command.find(',', at), end = command.find(' ', comma);
            int x = std::stoi(command.substr(at + 1, comma - at - 1));
            int y = std::stoi(command.substr(comma + 1, end - comma - 1));
            command.replace(at, end == std::string::npos ? std::string::npos : end - at,
                            "-- " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y));
        }
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        settle();
    }

    fs::path folder;
    DesktopApp *desktop = nullptr;
};

// Sizes larger than the 1280 x 1024 screen: the window is shrunk to it, and the size it got is
// what the cycle draws for, what the title says and what the swap chain holds; the options
// dialog, built for the size asked, is inside the window when F1 shows it.
TEST_F(Desktop, AWindowShrunkToTheScreenTakesTheClientSizeItGot) {
    for (int size : {1400, 5000}) {
        SCOPED_TRACE(size);
        if (desktop->hwnd) desktop->destroyDevice();
        pump();
        delete desktop;
        desktop = new DesktopApp();
        app = desktop;
        desktop->width = desktop->height = size;
        desktop->buildOptionsDialog();
        create(size, size * 11 / 14);
        int sdlW = 0, sdlH = 0;
        SDL_GetWindowSize(zdWindowSurface(desktop->hwnd), &sdlW, &sdlH);
        RECT client;
        ASSERT_TRUE(GetClientRect(desktop->hwnd, &client));
        EXPECT_EQ(client.right, sdlW);
        EXPECT_EQ(client.bottom, sdlH);
        EXPECT_LT(sdlW, 1280);
        EXPECT_LT(sdlH, 1024);
        EXPECT_EQ(desktop->width, sdlW);
        EXPECT_EQ(desktop->height, sdlH);
        EXPECT_EQ(title(), "Desktop (" + std::to_string(sdlW) + "x" + std::to_string(sdlH) + ")");
        DXGI_SWAP_CHAIN_DESC desc;
        ASSERT_EQ(desktop->swapChain->GetDesc(&desc), S_OK);
        EXPECT_EQ(int(desc.BufferDesc.Width), sdlW);
        EXPECT_EQ(int(desc.BufferDesc.Height), sdlH);

        desktop->BaseApp::onKey(desktop->keyOptions, true);
        desktop->BaseApp::onKey(desktop->keyOptions, false);
        Dialog *options = desktop->optionsDialog;
        ASSERT_TRUE(options->isVisible());
        EXPECT_GE(options->getX(), 0);
        EXPECT_GE(options->getY(), 0);
        EXPECT_LE(options->getX() + 430, float(sdlW));
        EXPECT_LE(options->getY() + 350, float(sdlH));
    }
}

// X11 keeps reporting to the window a button was pressed in wherever the pointer goes; Windows
// delivers moves and the release outside the client area only to the window holding the capture.
TEST_F(Desktop, MouseMessagesComeFromOutsideTheClientAreaOnlyUnderTheCapture) {
    create(640, 480);
    for (bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "under SetCapture" : "without the capture");
        pointer("mousemove @100,100");
        desktop->events.clear();
        if (capture) SetCapture(desktop->hwnd);
        pointer("mousedown 1 mousemove @-300,100 mousemove @-300,120");
        pointer("mouseup 1");
        if (capture) ReleaseCapture();
        bool pressSeen = false, releaseSeen = false;
        int movesOutside = 0;
        for (const auto &e : desktop->events) {
            if (e.button) (e.pressed ? pressSeen : releaseSeen) = true;
            if (!e.button && e.x < 0) movesOutside++;
        }
        EXPECT_TRUE(pressSeen);
        EXPECT_EQ(releaseSeen, capture);  // the release happened outside
        EXPECT_EQ(movesOutside > 0, capture);
        // Back inside, moves come again.
        desktop->events.clear();
        pointer("mousemove @200,150");
        ASSERT_FALSE(desktop->events.empty());
        EXPECT_EQ(desktop->events.back().x, 200);
        EXPECT_EQ(desktop->events.back().y, 150);
    }
}

// The X server's own account of a window (not SDL's): its size, found by its title.
bool serverGeometry(const std::string &title, int &w, int &h) {
    std::string command = "xwininfo -name '" + title + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::array<char, 256> line;
    w = h = -1;
    while (fgets(line.data(), int(line.size()), pipe)) {
        std::sscanf(line.data(), "  Width: %d", &w);
        std::sscanf(line.data(), "  Height: %d", &h);
    }
    pclose(pipe);
    return w > 0 && h > 0;
}

// Full screen at 640 x 480 on a server that offers only its own 1280 x 1024: the window covers
// the screen (as the X server itself reports), and the cycle draws for that size, says so in
// its title, and warps mouse-look to the centre of that window.
TEST_F(Desktop, FullScreenAtASizeTheServerDoesNotOfferCoversTheScreenTruthfully) {
    create(640, 480, true);
    settle();
    const std::string title = "Desktop (1280x1024)";
    EXPECT_EQ(this->title(), title);
    EXPECT_EQ(desktop->width, 1280);
    EXPECT_EQ(desktop->height, 1024);
    int w = 0, h = 0;
    ASSERT_TRUE(serverGeometry(title, w, h)) << "no window titled " << title;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    DXGI_SWAP_CHAIN_DESC desc;
    ASSERT_EQ(desktop->swapChain->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BufferDesc.Width, 1280u);
    EXPECT_EQ(desc.BufferDesc.Height, 1024u);
    EXPECT_FALSE(desc.Windowed);
    // Mouse-look began with the cycle; the pointer sits at the centre of the window it covers.
    ASSERT_TRUE(desktop->mouseCaptured);
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 640);
    EXPECT_EQ(cursor.y, 512);
    desktop->setMouseCapture(false);

    // Leaving full screen gives the window its own placement back.
    desktop->swapChain->SetFullscreenState(FALSE, nullptr);
    settle();
    ASSERT_TRUE(serverGeometry(this->title(), w, h)) << this->title();
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(desktop->width, 640);
    EXPECT_EQ(desktop->height, 480);
}

}  // namespace
