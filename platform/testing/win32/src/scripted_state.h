// The scripted layer's one state object, shared by its files: the records tests read, the queue
// they fill, and the settable clock, cursor, clipboard and joystick.
#pragma once

#include "registry_document.h"

#include <scripted_win32.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scripted::detail {

constexpr uintptr_t kHandleBase = 0x20000;
constexpr uintptr_t kHandleStep = 0x10;

struct Window {
    WindowRecord record;
    WNDPROC proc = nullptr;
    bool paintPending = false;
    bool destroying = false;
    int savedWidth = 0; // client size before minimising
    int savedHeight = 0;
};

enum class Action { None, Resize, Minimize, Restore, CursorAt };

struct Item {
    MSG msg{};
    bool batchBreak = false;
    Action action = Action::None;
    int width = 0; // Resize: the client size; CursorAt: the client point
    int height = 0;
    UINT posFlags = 0; // WM_WINDOWPOSCHANGED
};

struct State {
    // Windows.
    std::vector<ClassRecord> classes;
    std::deque<Window> windows; // index = (handle - kHandleBase) / kHandleStep; stable addresses
    std::vector<WindowRecord> recordsView;
    std::vector<UINT> dispatched;
    bool failNextCreate = false;
    RECT monitorBounds{0, 0, 1920, 1080};
    RECT monitorWork{0, 0, 1920, 1040};
    // Queue.
    std::deque<Item> queue;
    bool quitPosted = false;
    int quitCode = 0;
    WINDOWPOS positions[64] = {};
    unsigned nextPosition = 0;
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
    POINT cursor{0, 0};
    std::vector<POINT> cursorMoves;
    WPARAM heldButtons = 0; // MK_LBUTTON, MK_MBUTTON, MK_RBUTTON of the button messages taken
    int showCursorCounter = 0;
    std::vector<BOOL> showCursorCalls;
    bool clientOriginSet = false;
    POINT clientOrigin{0, 0};
    // Clipboard and boxes.
    std::string clipboard;
    bool clipboardOpen = false;
    bool failOpenClipboard = false;
    int clipboardEmptyCount = 0;
    std::vector<MessageBoxRecord> boxes;
    int boxResult = IDOK;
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
Window *findWindowAny(HWND hwnd); // destroyed windows too
Window *findWindow(HWND hwnd);    // live windows only
POINT clientOrigin(const Window &w);
LRESULT sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void queueItem(Item item);
// A message the system posts while the program runs: ahead of the script's later batches, after
// what the current batch holds.
void postToCurrentBatch(Item item);

} // namespace scripted::detail
