// The scripted double's one state object and its backend: the records tests read, the script
// they fill, and the settable clock, cursor, clipboard and joystick. The Win32 semantics over
// them are the shared ones of platform/win32/src/common; this double only fills the backend table.
#pragma once

#include "backend.h"
#include "registry_document.h"

#include <scripted_win32.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zd::test::scripted::detail {

// What a scripted message does to its window, or to the cursor, when the program takes it.
enum class Action { None, Resize, Minimize, Restore, CursorAt };

// One entry of the script: a message (its window null for "the newest one when taken"), or the
// end of a batch.
struct Item {
    MSG msg{};
    bool batchBreak = false;
    Action action = Action::None;
    int width = 0;  // Resize: the client size; CursorAt: the client point
    int height = 0;
    UINT posFlags = 0;  // WM_WINDOWPOSCHANGED
};

// What the double keeps of a window beside the shared window table: the record tests read, with
// the client size, which is this backend's native state.
struct WindowEntry {
    WindowRecord record;
    int savedWidth = 0;  // client size before minimising
    int savedHeight = 0;
};

struct State {
    // Windows.
    std::deque<WindowEntry> windows;  // in creation order, destroyed ones included; stable addresses
    std::vector<WindowRecord> recordsView;
    std::vector<ClassRecord> classesView;
    std::vector<UINT> dispatched;
    RECT monitorBounds{0, 0, 1920, 1080};
    RECT monitorWork{0, 0, 1920, 1040};
    // The script, and the pump's idle hook and guard.
    std::deque<Item> script;
    std::function<void(int)> idleHook;
    bool inIdleHook = false;
    int pumpCount = 0;
    int idlePumps = 0;
    int idlePumpLimit = 100000;
    bool guardFired = false;
    // Time and process.
    int64_t frequency = 1000000;
    int64_t counter = 0;
    int64_t stepPerQuery = 0;
    std::vector<DWORD> sleeps;
    DWORD_PTR affinity = 0xF;
    std::string moduleFileName = "/scripted/bin/zandoria";
    std::string currentDirectory;
    // Cursor.
    std::vector<POINT> cursorMoves;
    WPARAM heldButtons = 0;  // MK_LBUTTON, MK_MBUTTON, MK_RBUTTON of the button messages taken
    std::vector<BOOL> showCursorCalls;
    bool clientOriginSet = false;
    POINT clientOrigin{0, 0};
    // Clipboard and boxes.
    std::string clipboard;
    bool failOpenClipboard = false;
    std::vector<MessageBoxRecord> boxes;
    // Registry (what has been committed) and shell.
    zd::win32::RegistryDocument registry;
    int registryCommits = 0;
    bool failRegistryCreate = false;
    std::string desktop = "/tmp";
    // Joystick.
    std::optional<JOYCAPSA> joystick;
    std::deque<JoystickState> joystickStates;
    JoystickState lastJoystickState;
    bool failNextPoll = false;
    int joystickPolls = 0;
};

State &state();
WindowEntry *findEntry(HWND hwnd);  // destroyed windows too
void queueItem(Item item);
DWORD clockMilliseconds();  // the settable clock, as GetTickCount and message times read it

class ScriptedBackend final : public zd::win32::Backend {
public:
    // scripted_windows.cpp: windows, monitors and the script.
    bool createWindow(zd::win32::Window &w, const zd::win32::NativeWindowSpec &request) override;
    void destroyWindow(zd::win32::Window &w) override;
    void showWindow(zd::win32::Window &w, int command, bool wasMinimized) override;
    void setWindowTitle(zd::win32::Window &w, const char *title) override;
    SIZE clientSize(const zd::win32::Window &w) override;
    POINT clientOrigin(const zd::win32::Window &w) override;
    RECT outerRect(const zd::win32::Window &w) override;
    bool isMaximized(const zd::win32::Window &) override { return false; }
    int displayCount() override { return 1; }
    bool displayRects(int display, RECT &bounds, RECT &work) override;
    int windowDisplay(const zd::win32::Window &) override { return 0; }
    bool pollEvents() override;
    void inputBeforePost() override { pollEvents(); }
    void messageTaken(zd::win32::QueuedMessage &m, zd::win32::Window *w, bool removed) override;
    void queueDrained() override;
    void delivering(HWND, UINT message) override { state().dispatched.push_back(message); }

    // scripted_system.cpp: everything else, recorded or settable.
    bool readCursor(POINT &) override { return false; }
    void warpCursor(POINT screen) override { state().cursorMoves.push_back(screen); }
    WPARAM mouseKeyState() override { return state().heldButtons; }
    void showCursor(BOOL show, int) override { state().showCursorCalls.push_back(show); }
    void captureMouse(bool) override {}
    bool openClipboard() override { return !state().failOpenClipboard; }
    void emptyClipboard() override;
    bool setClipboardText(const std::string &text) override;
    int messageBox(HWND owner, const char *text, const char *caption, UINT type) override;
    bool modulePath(std::string &path) override;
    bool setCurrentDirectory(const char *path) override;
    bool currentDirectory(std::string &path) override;
    void sleep(DWORD milliseconds) override;
    DWORD tickCount() override { return clockMilliseconds(); }
    bool setAffinity(DWORD_PTR mask, DWORD_PTR &previous) override;
    int64_t performanceCounter() override;
    int64_t performanceFrequency() override { return state().frequency; }
    MMRESULT joystickCaps(UINT id, JOYCAPSA &caps) override;
    MMRESULT joystickState(UINT id, zd::win32::JoystickReading &out) override;
    std::string specialFolder(int csidl, bool create) override;
};

}  // namespace zd::test::scripted::detail
