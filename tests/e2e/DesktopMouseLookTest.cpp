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
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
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

// Another program on the same desktop (OtherClient.cpp), full screen over ours, and what it says
// of the focus and the pointer it gets, a line each.
class OtherClient {
public:
    ~OtherClient() { close(); }
    bool start() {
        int out[2];
        if (pipe(out) != 0) return false;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            execl(ZD_OTHER_CLIENT, ZD_OTHER_CLIENT, static_cast<char *>(nullptr));
            _exit(127);
        }
        ::close(out[1]);
        fd = out[0];
        fcntl(fd, F_SETFL, O_NONBLOCK);
        return pid > 0;
    }
    // Runs `between` until the client has said `line` (counting from `from`) or `limitMs` passed.
    bool waitFor(const std::string &line, const std::function<void()> &between, int limitMs = 30000, size_t from = 0) {
        return waitFor([&](const std::string &said) { return said == line; }, between, limitMs, from);
    }
    bool waitFor(const std::function<bool(const std::string &)> &wanted, const std::function<void()> &between,
                 int limitMs, size_t from) {
        for (int waited = 0; waited < limitMs; waited += 20) {
            read();
            for (size_t i = from; i < lines.size(); ++i)
                if (wanted(lines[i])) return true;
            between();
        }
        return false;
    }
    // Where the pointer was last reported over the client's window.
    bool lastMotion(POINT &at) {
        read();
        for (size_t i = lines.size(); i-- > 0;) {
            int x = 0, y = 0;
            if (std::sscanf(lines[i].c_str(), "motion %d %d", &x, &y) == 2) {
                at = POINT{x, y};
                return true;
            }
        }
        return false;
    }
    void read() {
        char buffer[512];
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
            partial.append(buffer, size_t(n));
            for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
                lines.push_back(partial.substr(0, end));
        }
    }
    void close() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (fd >= 0) ::close(fd), fd = -1;
    }
    std::vector<std::string> lines;

private:
    pid_t pid = -1;
    int fd = -1;
    std::string partial;
};

// Whether our window has the keyboard focus, or the pointer over it, as the display server last
// told SDL.
bool isOurs(SDL_Window *window) {
    const char *title = window ? SDL_GetWindowTitle(window) : nullptr;
    return title && std::strncmp(title, "Look", 4) == 0;
}
bool ourWindowHasFocus() { return isOurs(SDL_GetKeyboardFocus()); }
bool pointerOverOurWindow() { return isOurs(SDL_GetMouseFocus()); }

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
        // As the program ends (onClose): mouse-look off, so the next test starts with a cursor
        // the layer shows.
        if (look) look->setMouseCapture(false);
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
    // One frame and the messages before it; frames keep a compositor's frame callbacks going.
    void frame() {
        SDL_Delay(20);
        pump();
        if (look->hwnd && look->renderer) {
            look->beginFrame();
            look->renderFrame();
            look->endFrame();
        }
    }
    // Frames and messages for about half a second, long enough for what the display server (and
    // a compositor between it and the program) reports of the last input to come in, also on a
    // loaded machine.
    void settle() {
        for (int i = 0; i < 25; i++) frame();
    }
    // Frames until the condition holds, for at most `limitMs` (generous: a loaded two-processor
    // machine starts and stops programs slowly); whether it came to hold.
    bool frameUntil(const std::function<bool()> &condition, int limitMs = 30000) {
        for (int waited = 0; waited < limitMs; waited += 20) {
            if (condition()) return true;
            frame();
        }
        return condition();
    }

    // A point inside our window on the X server that takes the input. Weston places a window
    // where it likes, but one of this size always covers its output's centre.
    POINT inside() {
        if (look->fullscreen || desktopName() == "weston" || desktopName() == "xwayland") return POINT{512, 384};
        POINT centre = {look->width / 2, look->height / 2};
        ClientToScreen(look->hwnd, &centre);
        return centre;
    }
    void moveTo(POINT p) { xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    // The pointer onto our window, from outside it: a compositor shown in a window of the X server
    // may leave a window made under a resting pointer without the pointer's focus until the
    // pointer comes in from outside, so it comes in again until it has it.
    void pointerOntoOurWindow() {
        int frames = 0;
        ASSERT_TRUE(frameUntil([&] {
            if (frames++ % 25 == 0) {
                moveTo(POINT{1270, 1015});  // beyond the compositor's output and our window
                for (int i = 0; i < 5; ++i) frame();
                moveTo(inside());
            }
            return pointerOverOurWindow();
        })) << "the pointer never came over our window";
    }
    // Small moves to the right, each one seen through: the camera turns right by 0.003 rad a pixel
    // of the window (a full-screen window the compositor stretches has fewer pixels than the
    // output, so a move of 3 there is 1 to 3 of them), never by more, never up or down.
    void smallMovesTurnByTheirSize(const char *when) {
        const float wx = look->wx;
        for (int i = 0; i < 5; ++i) {
            const float before = look->wy;
            xdotool("mousemove_relative -- 3 0");
            ASSERT_TRUE(frameUntil([&] { return look->wy != before; }, 10000))
                << when << ": move " << i << " turned nothing";
            settle();  // whatever else the move brings
            const float turned = before - look->wy;
            if (stretched) {
                EXPECT_GE(turned, 0.0029f) << when << ": move " << i;
                EXPECT_LE(turned, 0.0091f) << when << ": move " << i;
            } else {
                EXPECT_NEAR(turned, 3 * 0.003f, 0.0001f) << when << ": move " << i;
            }
            EXPECT_EQ(look->wx, wx) << when << ": move " << i;
        }
    }
    // Alt+Enter as the user presses it: the framework ends the device and the program's loop of
    // device cycles makes the next one in the other mode, with a new window that gets the focus.
    void altEnter(int w, int h, bool intoFullscreen) {
        ASSERT_TRUE(frameUntil(ourWindowHasFocus)) << "our window never had the focus";
        xdotool("key alt+Return");
        ASSERT_TRUE(frameUntil([&] { return look->hwnd == nullptr; })) << "Alt+Enter never ended the device";
        create(w, h, intoFullscreen);
        ASSERT_TRUE(frameUntil(ourWindowHasFocus)) << "the new window never had the focus";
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
    bool stretched = false;  // whether the moves are made on a full-screen window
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

// Alt+Enter into full screen and back, each a device cycle with a window of its own: the window
// after them takes the pointer as the first did. A click in it starts mouse-look, and small moves
// turn the camera by what they moved.
TEST_F(DesktopMouseLook, AfterFullScreenAndBackAClickStartsIt) {
    create(640, 480, false);
    ASSERT_NO_FATAL_FAILURE(altEnter(640, 480, true));
    ASSERT_TRUE(frameUntil([&] { return look->mouseCaptured; })) << "full screen never started mouse-look";
    settle();
    ASSERT_NO_FATAL_FAILURE(altEnter(640, 480, false));
    ASSERT_FALSE(look->mouseCaptured);
    ASSERT_NO_FATAL_FAILURE(pointerOntoOurWindow());
    xdotool("click 1");
    ASSERT_TRUE(frameUntil([&] { return look->mouseCaptured; })) << "the click never reached the program";
    settle();
    smallMovesTurnByTheirSize("after full screen and back");
}

// Mouse-look on (by a click in a window, or by starting in full screen), then another program
// takes the focus, full screen over ours, and goes again. While it has the focus the pointer is
// its own: it goes where the user moves it, over the other program, and our camera stays. Back in
// our window the user's small moves turn the camera by what they moved, as before the focus went:
// never by where the pointer went meanwhile, whether or not the display server locks the pointer
// to the window again.
struct FocusCase {
    const char *name;
    bool fullscreen;
};

class FocusElsewhere : public DesktopMouseLook, public ::testing::WithParamInterface<FocusCase> {
protected:
    void SetUp() override {
        DesktopMouseLook::SetUp();
        stretched = GetParam().fullscreen;
    }
};

TEST_P(FocusElsewhere, AndBackTurnsByTheUsersMovesAlone) {
    if (GetParam().fullscreen) xdotool("mousemove 40 60");
    create(640, 480, GetParam().fullscreen);
    ASSERT_TRUE(frameUntil(ourWindowHasFocus)) << "our window never had the focus";
    pointerOntoOurWindow();
    if (!GetParam().fullscreen) xdotool("click 1");
    ASSERT_TRUE(frameUntil([&] { return look->mouseCaptured; }));
    settle();
    smallMovesTurnByTheirSize("before the focus went");

    OtherClient other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.waitFor("focus", [&] { frame(); })) << "the other program never had the focus";
    ASSERT_TRUE(other.waitFor("fills the screen", [&] { frame(); })) << "the other program never went full screen";
    ASSERT_TRUE(frameUntil([] { return !ourWindowHasFocus(); })) << "our window kept the focus";
    settle();
    const float wx = look->wx, wy = look->wy;
    // Two moves over the other program, which sees the pointer go the whole way.
    const auto seenMove = [&](POINT to) {
        const size_t from = other.lines.size();
        moveTo(to);
        return other.waitFor([](const std::string &said) { return said.rfind("motion ", 0) == 0; }, [&] { frame(); },
                             10000, from);
    };
    POINT first{0, 0}, second{0, 0};
    ASSERT_TRUE(seenMove(POINT{700, 500})) << "the other program never saw the pointer";
    settle();
    ASSERT_TRUE(other.lastMotion(first));
    EXPECT_TRUE(seenMove(POINT{300, 200})) << "the pointer is held: the other program never saw it move";
    settle();
    ASSERT_TRUE(other.lastMotion(second));
    EXPECT_EQ(second.x - first.x, -400) << "the pointer is held";
    EXPECT_EQ(second.y - first.y, -300) << "the pointer is held";
    settle();
    EXPECT_EQ(look->wx, wx) << "turned while another program had the focus";
    EXPECT_EQ(look->wy, wy) << "turned while another program had the focus";
    EXPECT_TRUE(look->mouseCaptured) << "mouse-look's state stays as the framework keeps it";

    other.close();
    ASSERT_TRUE(frameUntil(ourWindowHasFocus)) << "the focus never came back to our window";
    pointerOntoOurWindow();
    settle();
    smallMovesTurnByTheirSize("after the focus came back");
    EXPECT_TRUE(look->mouseCaptured);
}

// The full-screen case first: the window of the next one follows a full-screen window's end.
INSTANTIATE_TEST_SUITE_P(MouseLookStarted, FocusElsewhere,
                         ::testing::Values(FocusCase{"InFullScreen", true}, FocusCase{"ByAClick", false}),
                         [](const ::testing::TestParamInfo<FocusCase> &info) { return std::string(info.param.name); });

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
