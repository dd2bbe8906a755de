// Windows and the message pump over SDL's off-screen driver: creation, titles, frame sizes, close
// requests, destruction into WM_QUIT, key and mouse translation and paint rectangles.
#include <windows.h>
#include <zd_window_surface.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Opens windows on SDL's off-screen driver and checks which messages reach a window procedure. The
// fixture registers one class whose procedure, recordingProc, appends what it receives to the
// shared vector `seen`; a test pushes SDL events or calls window functions, pumps with drain(),
// then reads the record. The vector and the two flags beside it are globals shared by the tests,
// so SetUp starts each one with an empty record, and a test that changes a flag must put it back.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    WINDOWPOS pos{};  // WM_WINDOWPOSCHANGED's placement, copied: lParam points into the sender's frame
};
std::vector<Seen> seen;
// Turned off around the destruction of an extra window, so that its WM_DESTROY posts no WM_QUIT
// for a later drain() to find.
bool quitOnDestroy = true;
bool handleWindowPos = false;  // the procedure handles WM_WINDOWPOSCHANGED itself

LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before any handling, so a message that DefWindowProcA sends from inside this call
    // lands after the one that caused it. The order tests depend on this.
    seen.push_back({hwnd, message, wParam, lParam});
    if (message == WM_WINDOWPOSCHANGED && lParam) seen.back().pos = *reinterpret_cast<const WINDOWPOS *>(lParam);
    if (message == WM_DESTROY && quitOnDestroy) PostQuitMessage(0);
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // In Win32 BeginPaint validates the window; a region left invalid would produce WM_PAINT
        // again and keep drain() from finishing.
        BeginPaint(hwnd, &ps);
        // The record's lParam is reused to hold whether there was anything to paint: 1 for an
        // rcPaint with area, 0 for an empty one.
        seen.back().lParam = IsRectEmpty(&ps.rcPaint) ? 0 : 1;
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Passing this on to DefWindowProcA would destroy the window, which is its default answer to
    // WM_CLOSE.
    if (message == WM_CLOSE) return 0;  // the caller decides what a close means
    if (message == WM_WINDOWPOSCHANGED && handleWindowPos) return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct WindowTest : ::testing::Test {
    HWND hwnd = nullptr;

    // Runs once for the suite, because a class name can be registered only once while the class
    // exists.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = recordingProc;
        wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(101));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "Tarvo";
        ASSERT_NE(0, RegisterClassA(&wc));
    }
    void SetUp() override {
        seen.clear();
        hwnd = create(WS_OVERLAPPEDWINDOW, 320, 200);
        ASSERT_NE(nullptr, hwnd);
        // Pumping before the second clear removes what creation left in the queue, so a test sees
        // only the messages it causes.
        drain();
        seen.clear();
    }
    void TearDown() override {
        // A test may have destroyed the window already.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        // Takes the WM_QUIT that the destruction posted, which would otherwise be met by the next
        // test.
        drain();
    }
    static HWND create(DWORD style, int clientW, int clientH) {
        RECT r{0, 0, clientW, clientH};
        // Grows the client rectangle to the outer one. With a frame, left and top go negative, so
        // the size passed on is right - left by bottom - top.
        AdjustWindowRect(&r, style, FALSE);
        return CreateWindowExA(0, "Tarvo", "Zandoria (320x200)", style, 40, 30, r.right - r.left, r.bottom - r.top,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // Pumps until the queue is empty; returns the messages taken (dispatched ones are in `seen`).
    static std::vector<MSG> drain() {
        std::vector<MSG> taken;
        MSG msg;
        // PeekMessageA hands back WM_QUIT like any other message instead of ending the loop as
        // GetMessageA would, so it appears in the returned list.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg);
            DispatchMessageA(&msg);
        }
        return taken;
    }
    static bool sawMessage(UINT message) {
        for (const Seen &s : seen)
            if (s.message == message) return true;
        return false;
    }
    // Pushed SDL events name their target window by this id.
    Uint32 sdlId() const { return SDL_GetWindowID(zdWindowSurface(hwnd)); }
    // The modifiers travel in the event itself, so Alt can be simulated without pressing an Alt
    // key first.
    void pushKey(SDL_Keycode key, Uint16 mod, bool down, bool repeat) const {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = sdlId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowTest, CreationSendsCreateAndShowsTheTitle) {
    seen.clear();
    HWND second = create(WS_POPUP, 100, 80);
    ASSERT_NE(nullptr, second);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(WM_CREATE, seen.front().message);  // before CreateWindowExA returned
    EXPECT_EQ(second, seen.front().hwnd);
    EXPECT_STREQ("Zandoria (320x200)", SDL_GetWindowTitle(zdWindowSurface(second)));
    ASSERT_TRUE(SetWindowTextA(second, "Zandoria (100x80)"));
    EXPECT_STREQ("Zandoria (100x80)", SDL_GetWindowTitle(zdWindowSurface(second)));
    quitOnDestroy = false;
    DestroyWindow(second);
    quitOnDestroy = true;
    EXPECT_EQ(nullptr, zdWindowSurface(second));
}

// Before CreateWindowExA returns, the window hears the placement it got and its first WM_SIZE
// with its client size, exactly once, whether its procedure leaves WM_WINDOWPOSCHANGED to the
// default handling (which sends WM_SIZE) or handles it itself.
TEST_F(WindowTest, CreationReportsThePlacementAndOneSizeBeforeItReturns) {
    for (bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "WM_WINDOWPOSCHANGED handled by the procedure" : "left to the default handling");
        seen.clear();
        handleWindowPos = handled;
        HWND w = create(WS_OVERLAPPEDWINDOW, 100, 80);
        handleWindowPos = false;
        ASSERT_NE(nullptr, w);
        std::vector<UINT> order;
        int sizes = 0;
        for (const Seen &s : seen) {
            order.push_back(s.message);
            if (s.message == WM_SIZE) {
                ++sizes;
                EXPECT_EQ(WPARAM(SIZE_RESTORED), s.wParam);
                // Width is in the low word and height in the high word: 100 + 80 * 65536 =
                // 5242980.
                EXPECT_EQ(MAKELPARAM(100, 80), s.lParam);
            }
            if (s.message == WM_WINDOWPOSCHANGED) {
                const WINDOWPOS *pos = &s.pos;
                RECT outer;
                ASSERT_TRUE(GetWindowRect(w, &outer));
                // WINDOWPOS holds the outer size, frame included, whereas WM_SIZE above carries
                // the client size.
                EXPECT_EQ(pos->cx, outer.right - outer.left);
                EXPECT_EQ(pos->cy, outer.bottom - outer.top);
                EXPECT_FALSE(pos->flags & (SWP_NOSIZE | SWP_NOMOVE));
            }
        }
        EXPECT_EQ(sizes, 1);
        // Gives the index of a message's first occurrence, or order.size() if it is absent, so a
        // missing message on the left of a comparison below fails it.
        auto at = [&](UINT m) { return std::find(order.begin(), order.end(), m) - order.begin(); };
        EXPECT_LT(at(WM_CREATE), at(WM_WINDOWPOSCHANGED));
        EXPECT_LT(at(WM_WINDOWPOSCHANGED), at(WM_SIZE));
        EXPECT_LT(at(WM_SIZE), at(WM_MOVE));
        quitOnDestroy = false;
        DestroyWindow(w);
        quitOnDestroy = true;
    }
}

TEST_F(WindowTest, OuterSizeFromAdjustWindowRectGivesBackTheClientSize) {
    for (DWORD style : {DWORD(WS_OVERLAPPEDWINDOW), DWORD(WS_POPUP)}) {
        HWND w = create(style, 640, 360);
        ASSERT_NE(nullptr, w);
        RECT client{};
        ASSERT_TRUE(GetClientRect(w, &client));
        EXPECT_EQ((RECT{0, 0, 640, 360}).right, client.right) << std::hex << style;
        EXPECT_EQ(360, client.bottom) << std::hex << style;
        int cw = 0, ch = 0;
        // SDL's window size is the client size, so it is 640 with or without a frame.
        SDL_GetWindowSize(zdWindowSurface(w), &cw, &ch);
        EXPECT_EQ(640, cw);
        quitOnDestroy = false;
        DestroyWindow(w);
        quitOnDestroy = true;
    }
    RECT r{0, 0, 100, 100};
    AdjustWindowRect(&r, WS_POPUP, FALSE);
    EXPECT_EQ(0, r.left);  // pop-ups have no frame
    EXPECT_EQ(100, r.bottom);
}

TEST_F(WindowTest, CloseRequestsBecomeWmClose) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = sdlId();
    SDL_PushEvent(&e);
    drain();
    EXPECT_TRUE(sawMessage(WM_CLOSE));
    EXPECT_TRUE(IsWindow(hwnd));  // the procedure declined, so the window stays

    seen.clear();
    SDL_Event quit{};
    // SDL_QUIT carries no window id, yet the open window must still be asked to close.
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    drain();
    EXPECT_TRUE(sawMessage(WM_CLOSE));
}

TEST_F(WindowTest, DestroyWindowSendsDestroyAndTheQueueYieldsQuit) {
    ASSERT_TRUE(DestroyWindow(hwnd));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(WM_DESTROY, seen.back().message);
    EXPECT_FALSE(IsWindow(hwnd));
    std::vector<MSG> taken = drain();
    ASSERT_FALSE(taken.empty());
    // WM_QUIT belongs to no window, so it is looked for in the pumped messages and not in `seen`.
    EXPECT_EQ(WM_QUIT, taken.back().message);
    EXPECT_EQ(0u, taken.back().wParam);
    EXPECT_TRUE(drain().empty());  // taken once
}

TEST_F(WindowTest, KeysCarryVirtualKeyCodesAndTheDocumentedBits) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool down, repeat;
        UINT message;
        WPARAM vk;
        // Bit 29 means Alt is held, bit 30 that the key was already down, bit 31 that it is being
        // released. A first press therefore has 30 and 31 clear, a repeat sets 30, and a release
        // sets both. F10 is a system key even without Alt, so its bit 29 stays clear.
        bool bit29, bit30, bit31;
    } cases[] = {
        {SDLK_a, KMOD_NONE, true, false, WM_KEYDOWN, 'A', false, false, false},
        {SDLK_a, KMOD_NONE, true, true, WM_KEYDOWN, 'A', false, true, false},
        {SDLK_a, KMOD_NONE, false, false, WM_KEYUP, 'A', false, true, true},
        {SDLK_RETURN, KMOD_LALT, true, false, WM_SYSKEYDOWN, VK_RETURN, true, false, false},
        {SDLK_F4, KMOD_RALT, false, false, WM_SYSKEYUP, VK_F4, true, true, true},
        {SDLK_F10, KMOD_NONE, true, false, WM_SYSKEYDOWN, VK_F10, false, false, false},
        {SDLK_LSHIFT, KMOD_LSHIFT, true, false, WM_KEYDOWN, VK_SHIFT, false, false, false},
    };
    for (const Case &c : cases) {
        seen.clear();
        pushKey(c.key, c.mod, c.down, c.repeat);
        drain();
        // drain() doesn't call TranslateMessage, so no WM_CHAR joins the key message.
        ASSERT_EQ(1u, seen.size()) << c.key;
        const Seen &s = seen[0];
        EXPECT_EQ(c.message, s.message) << c.key;
        EXPECT_EQ(c.vk, s.wParam) << c.key;
        DWORD l = DWORD(s.lParam);
        EXPECT_EQ(1u, l & 0xFFFF) << "repeat count";
        EXPECT_EQ(c.bit29, ((l >> 29) & 1) != 0) << c.key;
        EXPECT_EQ(c.bit30, ((l >> 30) & 1) != 0) << c.key;
        EXPECT_EQ(c.bit31, ((l >> 31) & 1) != 0) << c.key;
    }
}

TEST_F(WindowTest, MouseMessagesUseClientPointsAndTheWheelScreenPoints) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = sdlId();
    e.motion.x = 12;
    e.motion.y = 34;
    e.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&e);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.windowID = sdlId();
    b.button.button = SDL_BUTTON_RIGHT;
    b.button.x = 5;
    b.button.y = 6;
    SDL_PushEvent(&b);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.windowID = sdlId();
    w.wheel.y = -2;
    w.wheel.preciseY = -2.0f;
    w.wheel.mouseX = 7;
    w.wheel.mouseY = 8;
    SDL_PushEvent(&w);
    drain();
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(WM_MOUSEMOVE, seen[0].message);
    EXPECT_EQ(MAKELPARAM(12, 34), seen[0].lParam);
    EXPECT_TRUE(seen[0].wParam & MK_LBUTTON);
    EXPECT_EQ(WM_RBUTTONDOWN, seen[1].message);
    EXPECT_EQ(MAKELPARAM(5, 6), seen[1].lParam);
    EXPECT_EQ(WM_MOUSEWHEEL, seen[2].message);
    // One wheel notch is 120, so two notches towards the user give -2 * 120 = -240, held as a
    // signed value in the high word.
    EXPECT_EQ(-240, GET_WHEEL_DELTA_WPARAM(seen[2].wParam));
    POINT p{7, 8};
    ClientToScreen(hwnd, &p);
    EXPECT_EQ(MAKELPARAM(p.x, p.y), seen[2].lParam);
    POINT back{p.x, p.y};
    ScreenToClient(hwnd, &back);
    EXPECT_EQ(7, back.x);
    EXPECT_EQ(8, back.y);
}

TEST_F(WindowTest, PaintRectangleIsEmptyWhileMinimised) {
    ShowWindow(hwnd, SW_SHOW);
    // A null rectangle invalidates the whole client area.
    InvalidateRect(hwnd, nullptr, FALSE);
    drain();
    ASSERT_TRUE(sawMessage(WM_PAINT));
    EXPECT_EQ(1, seen.back().lParam);

    seen.clear();
    ShowWindow(hwnd, SW_MINIMIZE);
    // The minimised window must still get its WM_PAINT, only with nothing in it to draw.
    InvalidateRect(hwnd, nullptr, FALSE);
    drain();
    ASSERT_TRUE(sawMessage(WM_PAINT));
    for (const Seen &s : seen)
        if (s.message == WM_PAINT) {
            EXPECT_EQ(0, s.lParam);
        }
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_TRUE(IsRectEmpty(&client));
}

TEST_F(WindowTest, SizeChangesArriveAsWindowPosChangedThenSize) {
    SDL_SetWindowSize(zdWindowSurface(hwnd), 400, 300);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = sdlId();
    SDL_PushEvent(&e);
    drain();
    bool sawPos = false;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].message != WM_WINDOWPOSCHANGED) continue;
        auto *pos = reinterpret_cast<const WINDOWPOS *>(seen[i].lParam);
        // With SWP_NOSIZE the message reports no new size, so no WM_SIZE is expected after it.
        if (pos->flags & SWP_NOSIZE) continue;
        sawPos = true;
        ASSERT_LT(i + 1, seen.size());
        EXPECT_EQ(WM_SIZE, seen[i + 1].message);  // sent by the default handling
        EXPECT_EQ(WPARAM(SIZE_RESTORED), seen[i + 1].wParam);
        EXPECT_EQ(MAKELPARAM(400, 300), seen[i + 1].lParam);
    }
    // Without this check the test would pass if no size change had arrived at all.
    EXPECT_TRUE(sawPos);
}

TEST_F(WindowTest, MonitorInfoComesFromTheDisplay) {
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY);
    ASSERT_NE(nullptr, monitor);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoA(monitor, &mi));
    EXPECT_GT(mi.rcMonitor.right - mi.rcMonitor.left, 0);
    // The work area is the monitor less any space reserved by the desktop, so it can equal the
    // monitor's width but not exceed it.
    EXPECT_LE(mi.rcWork.right - mi.rcWork.left, mi.rcMonitor.right - mi.rcMonitor.left);
    // Callers state the structure's size in cbSize, and a size that matches no known layout must
    // be refused.
    mi.cbSize = 4;
    EXPECT_FALSE(GetMonitorInfoA(monitor, &mi));
    EXPECT_FALSE(GetMonitorInfoA(nullptr, &mi));
}

}  // namespace
