// The test side of the scripted Windows layer: a program linked against zd_win32_scripted gets the
// same Windows calls as the real layer, but input comes from a script the test writes here and every
// effect (windows, titles, cursor, clipboard, boxes, registry, sleeps) is recorded for the test to read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zd::test::scripted {

// Forget every window, class, queued message, record, registry value and joystick; the clock goes
// back to 0 with the default frequency. Call at the start of each test.
void reset();

// ---- Message queue ---------------------------------------------------------------------------
// Queued messages are taken by PeekMessageA in order and delivered by DispatchMessageA to the
// window procedure of their window. A null window means "the newest live window when the message
// is taken", so a script can outlive a window that a device restart replaces.
//
// The queue is cut into batches: PeekMessageA reports an empty queue at the end of each batch, so
// one batch is what one pass of a message pump sees (one frame of a main loop). WM_PAINT for an
// invalidated window and WM_QUIT after PostQuitMessage come after the batch's messages, as on the
// real system.
void postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void endBatch();

// Input helpers, each queuing what the real layer would produce. Alt held gives WM_SYSKEY* with
// lParam bit 29; repeat sets the previous-state bit 30.
void keyDown(UINT vk, bool alt = false, bool repeat = false);
void keyUp(UINT vk, bool alt = false);
void mouseMove(int clientX, int clientY, WPARAM keyState = 0);
void mouseButton(int button, bool pressed, int clientX, int clientY);  // 0 left, 1 middle, 2 right
void mouseWheel(int delta, int screenX, int screenY);
void closeRequest();  // WM_CLOSE
// Placement changes arrive as WM_WINDOWPOSCHANGED, whose default handling (DefWindowProcA) sends
// WM_SIZE with SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED and the new client size.
void resize(int clientWidth, int clientHeight);
void minimize();  // client size 0 x 0 and paints with an empty rectangle until restored
void restore();   // back to the size before minimising

// Called each time PeekMessageA finds the current batch empty (with the count of such pumps
// so far, from 1), before it reports that; a test can queue the next frame's input there.
void setIdleHook(std::function<void(int pumpCount)> hook);
// A program that never ends its loop would hang its test: after this many empty pumps in a row
// with nothing queued (default 100000) the double sends WM_CLOSE to the current window, once,
// and says so on stderr. 0 turns the guard off.
void setIdlePumpLimit(int pumps);
size_t pendingMessages();

// ---- Windows ---------------------------------------------------------------------------------
struct WindowRecord {
    HWND hwnd = nullptr;
    std::string className;
    std::string title;                // current title
    std::vector<std::string> titles;  // every title set, the creation title first
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // outer rectangle given to CreateWindowExA
    int clientWidth = 0;
    int clientHeight = 0;
    bool alive = true;
    bool visible = false;
    bool minimized = false;
    std::vector<int> showCommands;  // every ShowWindow command
    HINSTANCE instance = nullptr;
};
struct ClassRecord {
    std::string name;
    WNDPROC proc = nullptr;
    UINT style = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HINSTANCE instance = nullptr;
};
const std::vector<WindowRecord> &windows();  // in creation order, destroyed ones included
const WindowRecord *window(HWND hwnd);
HWND currentWindow();  // newest live window, or null
const std::vector<ClassRecord> &classes();
std::vector<UINT> dispatchedMessages();  // message ids delivered to window procedures, in order

// Monitor 0's bounds and work area (default 1920 x 1080, work area 1920 x 1040 from the top-left).
void setMonitor(RECT bounds, RECT work);

// ---- Time --------------------------------------------------------------------------------------
// QueryPerformanceCounter reads a settable clock (default frequency 1 000 000 per second). Sleep
// advances it by the milliseconds slept and records them; a step can be added to every read so
// that frames are never zero-length.
void setPerformanceFrequency(int64_t ticksPerSecond);
void setPerformanceCounter(int64_t ticks);
void advanceSeconds(double seconds);
void setCounterStepPerQuery(int64_t ticks);
int64_t performanceCounter();
const std::vector<DWORD> &sleeps();
DWORD_PTR affinityMask();                         // last mask set with SetThreadAffinityMask (initially all processors)
void setModuleFileName(const std::string &path);  // what GetModuleFileNameA reports
std::string currentDirectory();                   // last SetCurrentDirectoryA (not applied to the process)

// ---- Cursor ----------------------------------------------------------------------------------------
POINT cursorPos();
void setCursorPosition(POINT screen);  // the user moved the mouse (no message is queued)
// every SetCursorPos, in screen coordinates. Each one also queues one WM_MOUSEMOVE at the new
// point for the newest window, behind what the current batch holds, as a warp does on the desktop.
const std::vector<POINT> &cursorMoves();
int showCursorCounter();  // starts at 0: shown
const std::vector<BOOL> &showCursorCalls();
// Where client (0, 0) of every window lies on the screen; ClientToScreen and ScreenToClient use it.
void setClientOrigin(POINT screen);

// ---- Clipboard -------------------------------------------------------------------------------------
std::string clipboardText();  // CF_TEXT last set (empty when none)
bool clipboardIsOpen();
void setClipboardText(const std::string &text);
void failOpenClipboard(bool fail);  // OpenClipboard returns FALSE while set
void failGlobalAlloc(bool fail);    // GlobalAlloc returns null while set
int liveGlobalBlocks();             // blocks allocated and neither freed nor owned by the clipboard

// ---- Message boxes ---------------------------------------------------------------------------------
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};
const std::vector<MessageBoxRecord> &messageBoxes();  // each box answers IDOK

// ---- Registry (HKEY_CURRENT_USER only; key paths relative to it, e.g. "SOFTWARE\\Tarvo") ----------
// Same semantics as the real layer: key paths and value names are matched case-insensitively and
// keep the case they were stored with; values keep their order and type.
struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::vector<uint8_t> data;
};
// Values as uint32_t, not DWORD: the Windows build compiles the tests against the real headers
// (DWORD is unsigned long there) and the double against the layer's, and a parameter's type is
// part of the function's linker name.
void setRegistryValue(const std::string &keyPath, const std::string &name, uint32_t type, std::vector<uint8_t> data);
void setRegistryDword(const std::string &keyPath, const std::string &name, uint32_t value);
void setRegistryString(const std::string &keyPath, const std::string &name, const std::string &value);
bool registryKeyExists(const std::string &keyPath);
std::optional<RegistryValue> registryValue(const std::string &keyPath, const std::string &name);
std::optional<DWORD> registryDword(const std::string &keyPath, const std::string &name);
std::vector<RegistryValue> registryValues(const std::string &keyPath);
int registrySetCount();              // successful RegSetValueExA calls
int registryCommitCount();           // closes of a written key that changed something
void failRegistryCreate(bool fail);  // RegCreateKeyExA fails with ERROR_ACCESS_DENIED while set
int openRegistryKeys();              // handles opened and not yet closed

// ---- Shell -----------------------------------------------------------------------------------------
void setDesktopFolder(const std::string &path);  // what SHGetSpecialFolderPathA reports (default /tmp)

// ---- Joystick (JOYSTICKID1 only) ------------------------------------------------------------------
struct JoystickState {
    DWORD pos[6] = {32767, 32767, 32767, 32767, 32767, 32767};  // X Y Z R U V
    DWORD buttons = 0;
};
// Attach a joystick with these capabilities; without one, both joystick calls fail with
// JOYERR_UNPLUGGED.
void attachJoystick(const JOYCAPSA &caps);
JOYCAPSA defaultJoystickCaps(UINT axes = 2, UINT buttons = 4);  // 0..65535 ranges, Z/R/U/V by count
// States are taken one per joyGetPosEx; the last one stays once the queue runs dry.
void queueJoystickState(const JoystickState &state);
void failNextJoystickPoll();  // the next joyGetPosEx returns JOYERR_UNPLUGGED
int joystickPollCount();

}  // namespace zd::test::scripted
