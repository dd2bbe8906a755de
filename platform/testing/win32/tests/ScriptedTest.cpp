// The scripted layer's own logic: batches and the order of queued, quit and paint messages,
// placement changes applied when taken, the clock that Sleep advances, and the recorded
// registry, clipboard and joystick.
#include "RegistryContract.h"

#include <scripted_win32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// RegCreateKeyExA takes the class as LPSTR, as the platform does.
static char kRegSzClass[] = "REG_SZ";

// Goes through the same reset as the fixture's SetUp, not one confined to the registry.
void resetRegistryStore() { zd::test::scripted::reset(); }

namespace {

// Each message the procedure receives, with its wParam, whether dispatched from the queue or sent
// directly. It can therefore hold more entries than pump() returns for the same pass.
std::vector<std::pair<UINT, WPARAM>> got;
// The rcPaint of the latest WM_PAINT. SetUp does not clear it, so a test has to let a paint
// through before reading it.
RECT lastPaint{};

// Records the message before acting on it, so whatever default handling sends from inside lands
// behind its cause: WM_WINDOWPOSCHANGED first, then the WM_SIZE it leads to.
LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    got.push_back({message, wParam});
    switch (message) {
    // Makes the end of a window visible to pump() as a WM_QUIT, however the window was destroyed.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint is what validates the window. Without it the paint would stay pending and the
        // loop in pump() would be handed WM_PAINT again and again.
        BeginPaint(hwnd, &ps);
        lastPaint = ps.rcPaint;
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Replaces the recorded wParam by size and kind in one number: width in the low 16 bits,
    // height above it, the kind from bit 30 up. A restored 640 x 480 (kind 0) is plain
    // MAKELONG(640, 480); a minimised 0 x 0 (kind 1) is 1 << 30. The two parts stay apart for
    // heights below 16384.
    case WM_SIZE: got.back().second = MAKELONG(LOWORD(lParam), HIWORD(lParam)) | (wParam << 30); return 0;
    case WM_USER + 7: return lParam + 1;  // SendMessageA's answer
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Every test starts with a shown window of 640 x 480 client pixels, nothing recorded in got, and
// the window's first paint still pending. Tests that compare exact message lists either expect
// that paint or pump it away first.
struct Scripted : ::testing::Test {
    HWND hwnd = nullptr;
    void SetUp() override {
        // Has to come before RegisterClassA: each test registers the same class name, and a name
        // that is still taken makes the registration return 0.
        zd::test::scripted::reset();
        got.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = "Tarvo";
        ASSERT_NE(0, RegisterClassA(&wc));
        RECT r{0, 0, 640, 480};
        // Grows the client rectangle by the frame, which moves left and top below zero. The outer
        // size is therefore right - left by bottom - top, not right by bottom.
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        hwnd = CreateWindowExA(0, "Tarvo", "T", WS_OVERLAPPEDWINDOW, 10, 20, r.right - r.left, r.bottom - r.top,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, hwnd);
        ShowWindow(hwnd, SW_SHOW);
        // Forgets the messages of creation and showing. The pending paint is window state, not an
        // entry here, so it survives.
        got.clear();
    }
    // One pass of a message pump: the message ids taken, in order.
    static std::vector<UINT> pump() {
        // The loop stops at the first failed peek, which is where a batch ends, so one call takes
        // at most one batch of the script. WM_QUIT does not end it; it is listed like any other
        // id.
        std::vector<UINT> ids;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ids.push_back(msg.message);
            DispatchMessageA(&msg);
        }
        return ids;
    }
};

TEST_F(Scripted, BatchesArePumpsAndPaintAndQuitComeLast) {
    zd::test::scripted::keyDown('A');
    zd::test::scripted::endBatch();
    zd::test::scripted::keyUp('A');
    // The window already has its first paint pending; the two merge, and a single WM_PAINT is
    // expected below.
    InvalidateRect(hwnd, nullptr, FALSE);
    // The batch break at the front of the script stops pollEvents, so WM_KEYUP stays behind for
    // the next pass. The paint follows the key although it was pending first, because paints are
    // made when no queued message is left.
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN, WM_PAINT}), pump());
    EXPECT_FALSE(IsRectEmpty(&lastPaint));
    zd::test::scripted::closeRequest();  // default handling destroys the window, whose procedure posts WM_QUIT
    EXPECT_EQ((std::vector<UINT>{WM_KEYUP, WM_CLOSE, WM_QUIT}), pump());
    EXPECT_FALSE(IsWindow(hwnd));
    // WM_QUIT is handed out once and then gone.
    EXPECT_TRUE(pump().empty());
}

TEST_F(Scripted, InputGoesToTheNewestWindowWhenTaken) {
    zd::test::scripted::keyDown(VK_RETURN, true);
    DestroyWindow(hwnd);
    pump();  // WM_QUIT, and the key goes nowhere: no window
    got.clear();
    // Scripted before the second window exists. The key names no window, and its receiver is
    // chosen when it is taken, so it still reaches that window.
    zd::test::scripted::keyDown(VK_F1);
    HWND second = CreateWindowExA(0, "Tarvo", "T2", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, second);
    // Drops the creation messages, so that got[0] is the key.
    got.clear();
    pump();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(WM_KEYDOWN, got[0].first);
    EXPECT_EQ(WPARAM(VK_F1), got[0].second);
}

TEST_F(Scripted, ACursorWarpComesBackAsOneMouseMoveBehindTheBatch) {
    pump();  // the first paint
    POINT origin{0, 0};
    // Gives the screen position of client (0, 0). Warps are made in screen coordinates, while the
    // mouse moves report client ones.
    ClientToScreen(hwnd, &origin);
    zd::test::scripted::keyDown('A');
    zd::test::scripted::mouseButton(0, true, 5, 6);
    zd::test::scripted::keyUp('A');
    zd::test::scripted::endBatch();
    zd::test::scripted::keyDown('B');
    // The warps are made while the program is half-way through the first batch, with the left
    // button down; a warp to where the cursor already is comes back as well.
    MSG msg;
    // Takes two messages without dispatching them. Removing WM_LBUTTONDOWN is enough to set
    // MK_LBUTTON in the held buttons, which the moves below then carry as wParam.
    for (UINT taken : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(taken, msg.message);
    }
    SetCursorPos(origin.x + 30, origin.y + 40);
    SetCursorPos(origin.x + 30, origin.y + 40);
    // The first peek moved the whole first batch into the shared queue, so WM_KEYUP is already
    // ahead of the moves the warps add. The key 'B' lies beyond the batch break and cannot arrive
    // until one peek has failed.
    struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } expected[] = {
        {WM_KEYUP, 'A', 0},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40)},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40)},
        {0, 0, 0},  // the end of the batch
        {WM_KEYDOWN, 'B', 0},
    };
    for (const auto &e : expected) {
        if (e.message == 0) {
            EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
            continue;
        }
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << e.message;
        EXPECT_EQ(e.message, msg.message);
        EXPECT_EQ(hwnd, msg.hwnd);
        EXPECT_EQ(e.wParam, msg.wParam) << e.message;
        // Only the moves have their lParam compared; for the keys the table's 0 is a filler, not
        // an expectation.
        if (e.message == WM_MOUSEMOVE) {
            EXPECT_EQ(e.lParam, msg.lParam);
        }
    }
    // Counts the warps the program made, including the one that did not change the position.
    EXPECT_EQ(2u, zd::test::scripted::cursorMoves().size());
    EXPECT_EQ(origin.x + 30, zd::test::scripted::cursorPos().x);

    // With no window there is nothing under the cursor to tell.
    DestroyWindow(hwnd);
    // Takes the WM_QUIT from the destruction, so that the pending count below speaks for the warp
    // alone.
    pump();
    SetCursorPos(7, 8);
    EXPECT_EQ(0u, zd::test::scripted::pendingMessages());
    // The third warp is recorded even though it produced no message.
    EXPECT_EQ(3u, zd::test::scripted::cursorMoves().size());
}

// A warp's mouse move goes to the window only when the cursor lands in its client area (640 x
// 480 here), or anywhere while the window holds the capture; a destroyed window holds none.
TEST_F(Scripted, AWarpOutsideTheClientAreaMovesNothingUnlessTheWindowHoldsTheCapture) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // The edges are half-open: x = 639 is the last column inside 640, and x = 640 is already
    // outside. The captured cases use points beyond the right and top edges, one of them with a
    // negative client coordinate.
    struct {
        const char *name;
        bool capture;
        int x, y;  // client point warped to
        bool delivered;
    } cases[] = {
        {"inside", false, 639, 479, true},           {"right of it", false, 640, 10, false},
        {"above it", false, 10, -1, false},          {"right of it, captured", true, 700, 10, true},
        {"above it, captured", true, 10, -40, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // SetCapture returns the previous holder, which is null in each round because the round
        // before ended with ReleaseCapture.
        EXPECT_EQ(SetCapture(c.capture ? hwnd : nullptr), nullptr);
        EXPECT_EQ(GetCapture(), c.capture ? hwnd : nullptr);
        SetCursorPos(origin.x + c.x, origin.y + c.y);
        std::vector<UINT> ids = pump();
        // Counts moves instead of comparing the whole list, since the first round also takes the
        // window's first paint.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), UINT(WM_MOUSEMOVE)), c.delivered ? 1 : 0);
        // Succeeds in the rounds without a capture as well.
        EXPECT_TRUE(ReleaseCapture());
        EXPECT_EQ(GetCapture(), nullptr);
    }
    SetCapture(hwnd);
    DestroyWindow(hwnd);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Scripted, MinimiseAndRestoreReportSizesAndEmptyPaints) {
    zd::test::scripted::minimize();
    // Made before the minimise is taken. The paint comes after it in the same pass, when the
    // client area is empty, and so carries an empty rectangle.
    InvalidateRect(hwnd, nullptr, FALSE);
    pump();
    // WM_SIZE is sent by the default handling and not queued, so it has to be looked for in got;
    // pump() does not list it.
    auto size = [](const std::pair<UINT, WPARAM> &m) { return m.first == WM_SIZE; };
    auto it = std::find_if(got.begin(), got.end(), size);
    ASSERT_NE(got.end(), it);
    EXPECT_EQ((WPARAM(SIZE_MINIMIZED) << 30), it->second);  // 0 x 0
    EXPECT_TRUE(IsRectEmpty(&lastPaint));
    got.clear();
    zd::test::scripted::restore();
    pump();
    it = std::find_if(got.begin(), got.end(), size);
    ASSERT_NE(got.end(), it);
    // Taking the minimise saved 640 x 480 and taking the restore put it back. The restored kind is
    // 0, so nothing is added above the size.
    EXPECT_EQ(WPARAM(MAKELONG(640, 480)), it->second);
    // No InvalidateRect is needed this time: taking the restore marks the window for painting.
    EXPECT_FALSE(IsRectEmpty(&lastPaint));
    zd::test::scripted::resize(800, 600);
    // The script entry changes the client size only when it is taken, so GetClientRect has to wait
    // for this pass.
    pump();
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(800, client.right);
    EXPECT_EQ(600, client.bottom);
}

// Atoms are never given out twice, also after a class is unregistered, and name their class.
TEST_F(Scripted, ClassAtomsStayUniqueAndNameTheirClass) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "First";
    ATOM first = RegisterClassA(&wc);
    wc.lpszClassName = "Second";
    ATOM second = RegisterClassA(&wc);
    ASSERT_TRUE(first && second);
    // The different case is deliberate: class names match without regard to it.
    ASSERT_TRUE(UnregisterClassA("first", nullptr));
    wc.lpszClassName = "Third";
    ATOM third = RegisterClassA(&wc);
    EXPECT_NE(0, third);
    // Guards against atoms derived from the number of live classes. With Tarvo, First and Second
    // registered, removing First leaves two, and a count plus one would give Third the atom Second
    // already has.
    EXPECT_NE(second, third);
    EXPECT_EQ(0, RegisterClassA(&wc));  // the name is taken
    EXPECT_EQ(DWORD(ERROR_CLASS_ALREADY_EXISTS), GetLastError());

    // The atom travels in the place of the class name pointer. The record must show the registered
    // name, not the atom.
    HWND byAtom =
        CreateWindowExA(0, MAKEINTRESOURCE(third), "T3", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, byAtom);
    EXPECT_EQ("Third", zd::test::scripted::window(byAtom)->className);
    // The atom of the removed class finds nothing, which also shows that Third did not inherit it.
    EXPECT_EQ(nullptr, CreateWindowExA(0, MAKEINTRESOURCE(first), "T1", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr));
    EXPECT_EQ(DWORD(ERROR_CANNOT_FIND_WND_CLASS), GetLastError());
}

// A message posted to no window belongs to the thread, as WM_QUIT does: a peek for one window
// sees neither, an unfiltered one hands them out without a window.
TEST_F(Scripted, APeekForOneWindowLeavesThreadMessagesAndQuit) {
    pump();  // the first paint
    got.clear();
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER, 1, 2));
    PostQuitMessage(3);
    MSG msg;
    // Fails although two messages are waiting, and must leave both for the unfiltered peeks that
    // follow.
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(UINT(WM_USER), msg.message);
    EXPECT_EQ(nullptr, msg.hwnd);
    // Without a window there is no procedure to call, so the dispatch returns 0 and got stays
    // empty.
    EXPECT_EQ(0, DispatchMessageA(&msg));
    // The quit comes after the posted message, and its wParam is the exit code given to
    // PostQuitMessage.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(UINT(WM_QUIT), msg.message);
    EXPECT_EQ(3u, msg.wParam);
    EXPECT_TRUE(got.empty());  // nothing reached the window procedure
}

// A placement change looked at without being taken already points at its placement; taken and
// dispatched, its default handling reports the new client size.
TEST_F(Scripted, APeekedPlacementChangeCarriesItsPlacement) {
    pump();  // the first paint
    got.clear();
    zd::test::scripted::resize(800, 600);
    MSG msg;
    // A peek that does not remove passes removed as false to messageTaken, so the new size is not
    // applied yet; that happens in the pump() below.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_EQ(UINT(WM_WINDOWPOSCHANGED), msg.message);
    const auto *pos = reinterpret_cast<const WINDOWPOS *>(msg.lParam);
    ASSERT_NE(nullptr, pos);
    EXPECT_EQ(hwnd, pos->hwnd);
    EXPECT_EQ(UINT(SWP_NOMOVE | SWP_NOZORDER), pos->flags);
    EXPECT_EQ(1u, zd::test::scripted::pendingMessages());  // still queued
    EXPECT_EQ((std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_PAINT}), pump());
    // Three received against two pumped: WM_SIZE is sent from within the handling of
    // WM_WINDOWPOSCHANGED, and the paint follows because taking a resize marks the window for
    // painting.
    ASSERT_EQ(3u, got.size());
    ASSERT_EQ(UINT(WM_SIZE), got[1].first);  // sent by the default handling
    EXPECT_EQ(WPARAM(MAKELONG(800, 600)), got[1].second);
}

TEST_F(Scripted, SleepAdvancesTheClock) {
    // Makes one tick one millisecond: Sleep(100) adds 100 * 1000 / 1000 = 100 to the counter. The
    // exact difference also relies on the step per query being 0, so that reading the counter does
    // not move it.
    zd::test::scripted::setPerformanceFrequency(1000);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    Sleep(100);
    QueryPerformanceCounter(&b);
    EXPECT_EQ(100, b.QuadPart - a.QuadPart);
    EXPECT_EQ((std::vector<DWORD>{100}), zd::test::scripted::sleeps());
}

TEST_F(Scripted, IdleHookFeedsFramesAndTheGuardEndsARunawayLoop) {
    EXPECT_EQ((std::vector<UINT>{WM_PAINT}), pump());  // pump 1: the window was just shown
    // The argument is the running count of failed peeks, which the pump above has already brought
    // to 1.
    zd::test::scripted::setIdleHook([](int n) {
        if (n == 2) zd::test::scripted::keyDown(VK_ESCAPE);
    });
    // The hook runs at the end of this second pump, after its peek found nothing, so the key it
    // queues comes out in the next one.
    EXPECT_TRUE(pump().empty());
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN}), pump());
    zd::test::scripted::setIdleHook(nullptr);
    // Lowers the number of idle pumps tolerated before the guard steps in, so the test need not
    // run up to the large default.
    zd::test::scripted::setIdlePumpLimit(3);
    ::testing::internal::CaptureStderr();
    std::vector<UINT> all;
    // Ten passes are enough for the guard to queue its WM_CLOSE, for the close to be taken, and
    // for a repeated firing to show up if there were one.
    for (int i = 0; i < 10; ++i)
        for (UINT id : pump()) all.push_back(id);
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("WM_CLOSE"));
    EXPECT_EQ((std::vector<UINT>{WM_CLOSE, WM_QUIT}), all);  // once only
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Scripted, RegistryPresetsAreReadAndOnlyChangesCommit) {
    zd::test::scripted::setRegistryDword("SOFTWARE\\Tarvo", "showfps", 0);
    zd::test::scripted::setRegistryString("SOFTWARE\\Tarvo", "Name", "x");
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", 0, KEY_READ, &key));
    // The 9 makes a successful read of 0 distinguishable from a value left untouched. size goes in
    // as the buffer's capacity in bytes.
    DWORD v = 9, size = 4;
    // The preset was stored as "showfps"; value names match without regard to case.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "ShowFPS", nullptr, nullptr, reinterpret_cast<BYTE *>(&v), &size));
    EXPECT_EQ(0u, v);
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", 0, kRegSzClass, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    // v holds the 0 just read, which equals the preset, so closing the key has nothing to commit.
    RegSetValueExA(key, "ShowFPS", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4);  // same value
    RegCloseKey(key);
    EXPECT_EQ(0, zd::test::scripted::registryCommitCount());
    v = 1;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", 0, kRegSzClass, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    RegSetValueExA(key, "ShowFPS", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4);
    RegCloseKey(key);
    EXPECT_EQ(1, zd::test::scripted::registryCommitCount());
    // Both RegSetValueExA calls count here, also the one that changed nothing; the presets do not.
    EXPECT_EQ(2, zd::test::scripted::registrySetCount());
    auto stored = zd::test::scripted::registryValue("software\\tarvo", "SHOWFPS");
    ASSERT_TRUE(stored);
    // Writing under another spelling updates the value but keeps the name it was first stored
    // with.
    EXPECT_EQ("showfps", stored->name);
    EXPECT_EQ(std::optional<DWORD>(1), zd::test::scripted::registryDword("SOFTWARE\\Tarvo", "ShowFPS"));
    EXPECT_EQ(0, zd::test::scripted::openRegistryKeys());

    zd::test::scripted::failRegistryCreate(true);
    // Refused even though the key exists. No handle is opened, so there is none to close.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", 0, kRegSzClass, 0, KEY_WRITE,
                                                   nullptr, &key, nullptr));
}

TEST_F(Scripted, ClipboardAndJoystickAreRecorded) {
    zd::test::scripted::setClipboardText("old");
    ASSERT_TRUE(OpenClipboard(hwnd));
    EmptyClipboard();
    // Three letters and the terminator.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "new", 4);
    GlobalUnlock(block);
    // On success the clipboard owns the block, so the test must not free it. The live block count
    // of 0 below confirms that it is not left over.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    EXPECT_EQ("new", zd::test::scripted::clipboardText());
    EXPECT_EQ(0, zd::test::scripted::liveGlobalBlocks());

    JOYCAPSA caps;
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps));
    zd::test::scripted::attachJoystick(zd::test::scripted::defaultJoystickCaps(4, 6));
    ASSERT_EQ(JOYERR_NOERROR, joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps));
    // X and Y have no capability flag, so a stick with four axes shows just the flags for Z and R.
    EXPECT_EQ(JOYCAPS_HASZ | JOYCAPS_HASR, caps.wCaps);
    zd::test::scripted::JoystickState st;
    st.pos[0] = 65535;
    st.buttons = 0x5;
    zd::test::scripted::queueJoystickState(st);
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNX | JOY_RETURNBUTTONS;
    // The first poll takes the queued state and keeps a copy; the second finds the queue empty and
    // reports that copy again.
    for (int poll = 0; poll < 2; ++poll) {  // the last state stays
        ASSERT_EQ(JOYERR_NOERROR, joyGetPosEx(JOYSTICKID1, &info));
        EXPECT_EQ(65535u, info.dwXpos);
        EXPECT_EQ(0x5u, info.dwButtons);
    }
}

}  // namespace

// Calls the system itself does not make, but a program built on the framework calls the platform
// directly and may: each does what the platform documents, through the layer's shared code.
TEST_F(Scripted, CallsAProgramMayMakeBehaveAsDocumented) {
    // The window is passed as an argument because the lambdas capture nothing; pump() is static
    // and can be called without the fixture object. All cases run on one fixture in table order
    // and share its state, so those that count messages pump first.
    struct Case {
        const char *call;
        std::function<void(HWND)> check;
    } cases[] = {
        {"GetCurrentDirectoryA: the length without the terminator, or the size a buffer needs",
         [](HWND) {
             ASSERT_TRUE(SetCurrentDirectoryA("/scripted/data"));
             // The path has 14 characters. A buffer of 14 lacks room for the terminator and yields
             // the needed 15; one of 15 fits and yields the length, 14.
             char small[14], exact[15];
             EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), 15u);
             EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), 15u);
             EXPECT_EQ(GetCurrentDirectoryA(sizeof exact, exact), 14u);
             EXPECT_STREQ(exact, "/scripted/data");
         }},
        {"GlobalSize: the bytes of a live block, 0 for no block",
         [](HWND) {
             HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100);
             ASSERT_NE(block, nullptr);
             EXPECT_EQ(GlobalSize(block), 100u);
             // GlobalFree returns null on success.
             EXPECT_EQ(GlobalFree(block), nullptr);
             EXPECT_EQ(GlobalSize(nullptr), 0u);
         }},
        {"IsIconic: true only while minimised, false for no window",
         [](HWND hwnd) {
             EXPECT_FALSE(IsIconic(hwnd));
             zd::test::scripted::minimize();
             // minimize() only adds to the script; the window becomes iconic when this pass takes
             // the message.
             pump();
             EXPECT_TRUE(IsIconic(hwnd));
             zd::test::scripted::restore();
             pump();
             EXPECT_FALSE(IsIconic(hwnd));
             EXPECT_FALSE(IsIconic(reinterpret_cast<HWND>(0x7777)));
         }},
        {"UpdateWindow: a pending paint goes to the procedure at once, none when nothing is invalid",
         [](HWND hwnd) {
             pump();
             InvalidateRect(hwnd, nullptr, FALSE);
             got.clear();
             EXPECT_TRUE(UpdateWindow(hwnd));
             ASSERT_EQ(got.size(), 1u);
             EXPECT_EQ(got[0].first, UINT(WM_PAINT));
             // Nothing is invalid any more, yet the call still succeeds; the unchanged count shows
             // that no second paint was sent.
             EXPECT_TRUE(UpdateWindow(hwnd));
             EXPECT_EQ(got.size(), 1u);
             EXPECT_TRUE(pump().empty());  // the paint was taken, not queued as well
             EXPECT_FALSE(UpdateWindow(reinterpret_cast<HWND>(0x7777)));
         }},
        {"SendMessageA: the procedure's answer, delivered before returning and never queued",
         [](HWND hwnd) {
             pump();
             got.clear();
             EXPECT_EQ(SendMessageA(hwnd, WM_USER + 7, 0, 41), 42);
             EXPECT_EQ(got.size(), 1u);
             EXPECT_TRUE(pump().empty());
             // The handle belongs to no window, so the result is 0 and not the 42 the procedure
             // would have answered.
             EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x7777), WM_USER + 7, 0, 41), 0);
         }},
        {"SetRect: the four edges as given; a null rectangle fails",
         [](HWND) {
             RECT r{};
             EXPECT_TRUE(SetRect(&r, -3, 4, 50, 60));
             EXPECT_EQ(r.left, -3);
             EXPECT_EQ(r.top, 4);
             EXPECT_EQ(r.right, 50);
             EXPECT_EQ(r.bottom, 60);
             EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
         }},
        {"MonitorFromPoint: the monitor holding the point; outside it what the flag asks for",
         [](HWND) {
             zd::test::scripted::setMonitor(RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 984});
             // The last pixel inside: right and bottom edges are exclusive, so x = 1280 below
             // already misses the monitor.
             HMONITOR inside = MonitorFromPoint(POINT{1279, 1023}, MONITOR_DEFAULTTONULL);
             ASSERT_NE(inside, nullptr);
             MONITORINFO info{};
             info.cbSize = sizeof info;
             ASSERT_TRUE(GetMonitorInfoA(inside, &info));
             EXPECT_EQ(info.rcMonitor.right, 1280);
             EXPECT_EQ(info.rcWork.bottom, 984);
             EXPECT_EQ(MonitorFromPoint(POINT{1280, 10}, MONITOR_DEFAULTTONULL), nullptr);
             EXPECT_EQ(MonitorFromPoint(POINT{-5, -5}, MONITOR_DEFAULTTOPRIMARY), inside);
             EXPECT_EQ(MonitorFromPoint(POINT{5000, 300}, MONITOR_DEFAULTTONEAREST), inside);
         }},
        {"joyGetNumDevs: the ids the driver takes; the first one past them is refused",
         [](HWND) {
             zd::test::scripted::attachJoystick(zd::test::scripted::defaultJoystickCaps());
             const UINT ids = joyGetNumDevs();
             EXPECT_EQ(ids, 16u);
             JOYCAPSA caps{};
             EXPECT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), MMRESULT(JOYERR_NOERROR));
             // Ids run from 0 to 15. Id 16 is refused as a bad parameter, which is a different
             // answer from the unplugged one for a missing stick.
             EXPECT_EQ(joyGetDevCapsA(ids, &caps, sizeof caps), MMRESULT(JOYERR_PARMS));
         }},
        {"OutputDebugStringA: the text as it stands, on standard error (the debugger's stand-in)",
         [](HWND) {
             ::testing::internal::CaptureStderr();
             OutputDebugStringA("frame 12: 3 draws\n");
             // A null text adds nothing to the output.
             OutputDebugStringA(nullptr);
             EXPECT_EQ(::testing::internal::GetCapturedStderr(), "frame 12: 3 draws\n");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // A failed ASSERT inside a check leaves that lambda only, so the remaining cases still
        // run; the trace names the call that failed.
        c.check(hwnd);
    }
}
