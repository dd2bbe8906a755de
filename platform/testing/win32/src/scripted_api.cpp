// What tests call: queuing input, resetting between tests, and reading the records back. Also the
// scripted registry store, which the shared Reg* front end reads and commits to.
#include "scripted_state.h"

#include "clipboard.h"
#include "cursor.h"
#include "global_memory.h"
#include "joystick.h"
#include "message_params.h"
#include "message_queue.h"
#include "registry_backend.h"
#include "window_list.h"

#include <algorithm>

namespace zd::win32 {

// Gives the front end its own copy of the whole store, so edits to doc stay invisible to tests
// until registryCommit hands them back.
LSTATUS registryLoad(RegistryDocument &doc) {
    doc = zd::test::scripted::detail::state().registry;
    return ERROR_SUCCESS;
}

// Replaces the whole store, not single values: a document loaded before a test's setRegistryValue
// and committed after it brings the older contents back. Each call counts without comparing, so
// leaving out commits that change nothing is up to the caller.
LSTATUS registryCommit(const RegistryDocument &doc) {
    zd::test::scripted::detail::State &s = zd::test::scripted::detail::state();
    s.registry = doc;
    ++s.registryCommits;
    return ERROR_SUCCESS;
}

// Asked separately from loading, so a test can make creation fail while reads of existing keys
// still work.
LSTATUS registryCreateCheck() {
    return zd::test::scripted::detail::state().failRegistryCreate ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

}  // namespace zd::win32

namespace zd::test::scripted {

using namespace detail;

namespace {

// An empty path means the root itself and must not leave a trailing backslash: "" gives
// HKEY_CURRENT_USER, "A" gives HKEY_CURRENT_USER\A. Every registry helper below goes through here
// so that paths match those in the store.
std::string fullKey(const std::string &keyPath) {
    return keyPath.empty() ? std::string("HKEY_CURRENT_USER") : "HKEY_CURRENT_USER\\" + keyPath;
}

// Names no window, unlike postMessage, so the target is settled only when the message is taken.
// The action carries what the message parameters alone do not.
void queueMessage(UINT message, WPARAM wParam, LPARAM lParam, Action action = Action::None, int a = 0, int b = 0,
                  UINT posFlags = 0) {
    Item item;
    item.msg.message = message;
    item.msg.wParam = wParam;
    item.msg.lParam = lParam;
    item.action = action;
    // The two numbers depend on the action: a client size for Resize, but the client x and y for
    // CursorAt.
    item.width = a;
    item.height = b;
    item.posFlags = posFlags;
    queueItem(item);
}

}  // namespace

// State is kept in two places: the layer shared with the real build, and the script and records
// here. Clearing only one would let, for example, queued messages survive, since pendingMessages
// adds up both. Pointers from window() and into the returned lists must not be used afterwards.
void reset() {
    zd::win32::resetSharedStateForTests();
    state() = State();
}

// ---- Queue ------------------------------------------------------------------------------------

void postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Item item;
    item.msg = MSG{hwnd, message, wParam, lParam, 0, {}};
    queueItem(item);
}

// Queues a marker that carries no message; its place in the script is what separates one pump's
// input from the next.
void endBatch() {
    Item item;
    item.batchBreak = true;
    queueItem(item);
}

void keyDown(UINT vk, bool alt, bool repeat) {
    queueMessage(zd::win32::keyMessage(vk, true, alt), vk, zd::win32::keyParam(true, repeat, alt));
}

void keyUp(UINT vk, bool alt) {
    queueMessage(zd::win32::keyMessage(vk, false, alt), vk, zd::win32::keyParam(false, false, alt));
}

// The position travels twice: packed into lParam for the window procedure, and as whole integers
// in the action that places the cursor.
void mouseMove(int x, int y, WPARAM keyState) {
    queueMessage(WM_MOUSEMOVE, keyState, zd::win32::pointParam(x, y), Action::CursorAt, x, y);
}

void mouseButton(int button, bool pressed, int x, int y) {
    UINT message = zd::win32::mouseButtonMessage(button, pressed);
    // On a press the key state names just this button, and on a release it is 0 because the button
    // is already up. Any number other than 0 or 1 is treated as the right button here.
    WPARAM mk = !pressed ? 0 : button == 0 ? MK_LBUTTON : button == 1 ? MK_MBUTTON : MK_RBUTTON;
    queueMessage(message, mk, zd::win32::pointParam(x, y), Action::CursorAt, x, y);
}

// Windows gives wheel positions in screen coordinates, unlike the other mouse messages. No cursor
// action is attached, so the script does not move the cursor with it.
void mouseWheel(int delta, int screenX, int screenY) {
    queueMessage(WM_MOUSEWHEEL, zd::win32::wheelParam(0, delta), zd::win32::pointParam(screenX, screenY));
}

void closeRequest() { queueMessage(WM_CLOSE, 0, 0); }

// wParam and lParam stay 0; the new size is carried by the action. The flags leave out SWP_NOSIZE,
// which marks this as a size change with position and stacking order kept.
void resize(int clientWidth, int clientHeight) {
    queueMessage(WM_WINDOWPOSCHANGED, 0, 0, Action::Resize, clientWidth, clientHeight, SWP_NOMOVE | SWP_NOZORDER);
}

void minimize() { queueMessage(WM_WINDOWPOSCHANGED, 0, 0, Action::Minimize, 0, 0, SWP_NOMOVE | SWP_NOZORDER); }

// The zeros are not a size: the action has to bring back the one from before minimising.
void restore() { queueMessage(WM_WINDOWPOSCHANGED, 0, 0, Action::Restore, 0, 0, SWP_NOMOVE | SWP_NOZORDER); }

void setIdleHook(std::function<void(int)> hook) { state().idleHook = std::move(hook); }
void setIdlePumpLimit(int pumps) { state().idlePumpLimit = pumps; }

// What the shared queue holds of the current batch and what the script holds after it.
size_t pendingMessages() {
    size_t n = zd::win32::queuedMessageCount();
    // Batch markers are not messages and count as 0. One message in the shared queue plus a script
    // of key, marker, key gives 3.
    for (const Item &item : state().script) n += item.batchBreak ? 0 : 1;
    return n;
}

// ---- Windows ------------------------------------------------------------------------------------

const std::vector<WindowRecord> &windows() {
    // The list is a copy rebuilt on each call. A reference kept from an earlier call shows the new
    // contents, but pointers and iterators to its elements must not be kept across calls.
    State &s = state();
    s.recordsView.clear();
    for (const WindowEntry &e : s.windows) s.recordsView.push_back(e.record);
    return s.recordsView;
}

// Points at the entry's own record, not at the copy made by windows(). An unknown handle gives
// null.
const WindowRecord *window(HWND hwnd) {
    WindowEntry *e = findEntry(hwnd);
    return e ? &e->record : nullptr;
}

HWND currentWindow() {
    zd::win32::Window *w = zd::win32::newestWindow();
    return w ? w->hwnd : nullptr;
}

const std::vector<ClassRecord> &classes() {
    // Built afresh from the shared layer's classes, with the same limit on keeping pointers to
    // elements as windows().
    State &s = state();
    s.classesView.clear();
    for (const zd::win32::WindowClass &c : zd::win32::windowClasses())
        s.classesView.push_back(ClassRecord{c.name, c.proc, c.style, c.icon, c.cursor, c.instance});
    return s.classesView;
}
std::vector<UINT> dispatchedMessages() { return state().dispatched; }

void setMonitor(RECT bounds, RECT work) {
    state().monitorBounds = bounds;
    state().monitorWork = work;
}

// ---- Time and process ---------------------------------------------------------------------------

void setPerformanceFrequency(int64_t ticksPerSecond) { state().frequency = ticksPerSecond > 0 ? ticksPerSecond : 1; }
void setPerformanceCounter(int64_t ticks) { state().counter = ticks; }
// Uses the frequency in force now, so set that first. At 1 000 000 ticks a second, 0.5 adds 500
// 000; a fraction of a tick is cut off, so many tiny steps can add up to less than their sum.
void advanceSeconds(double seconds) { state().counter += int64_t(seconds * double(state().frequency)); }
void setCounterStepPerQuery(int64_t ticks) { state().stepPerQuery = ticks; }
// Reads the clock without adding the step per query, so looking at it from a test does not disturb
// the program's timing.
int64_t performanceCounter() { return state().counter; }
const std::vector<DWORD> &sleeps() { return state().sleeps; }
DWORD_PTR affinityMask() { return state().affinity; }
void setModuleFileName(const std::string &path) { state().moduleFileName = path; }
std::string currentDirectory() { return state().currentDirectory; }

// ---- Cursor, clipboard, boxes ---------------------------------------------------------------------

POINT cursorPos() { return zd::win32::cursorPosition(); }
void setCursorPosition(POINT screen) { zd::win32::setCursorPosition(screen); }
const std::vector<POINT> &cursorMoves() { return state().cursorMoves; }
int showCursorCounter() { return zd::win32::cursorDisplayCounter(); }
const std::vector<BOOL> &showCursorCalls() { return state().showCursorCalls; }

void setClientOrigin(POINT screen) {
    // The flag tells an origin deliberately set to (0, 0) from one that was never set.
    state().clientOriginSet = true;
    state().clientOrigin = screen;
}

std::string clipboardText() { return state().clipboard; }
bool clipboardIsOpen() { return zd::win32::clipboardIsOpen(); }
// Writes the text directly, without opening the clipboard, so it works even while
// failOpenClipboard is set.
void setClipboardText(const std::string &text) { state().clipboard = text; }
void failOpenClipboard(bool fail) { state().failOpenClipboard = fail; }
void failGlobalAlloc(bool fail) { zd::win32::setGlobalAllocFails(fail); }
int liveGlobalBlocks() { return zd::win32::globalBlockCount(); }

const std::vector<MessageBoxRecord> &messageBoxes() { return state().boxes; }

// ---- Registry -------------------------------------------------------------------------------------

void setRegistryValue(const std::string &keyPath, const std::string &name, uint32_t type, std::vector<uint8_t> data) {
    // Goes straight into the store, past registryCommit, so a test's own setup does not raise
    // registryCommitCount.
    state().registry.set(fullKey(keyPath), name, zd::win32::RegistryData{type, std::move(data)});
}

void setRegistryDword(const std::string &keyPath, const std::string &name, uint32_t value) {
    // The lowest byte goes first, as Windows stores a REG_DWORD: 0x12345678 becomes 78 56 34 12.
    // registryDword puts the bytes together in the same order.
    setRegistryValue(keyPath, name, REG_DWORD,
                     {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

void setRegistryString(const std::string &keyPath, const std::string &name, const std::string &value) {
    std::vector<uint8_t> bytes(value.begin(), value.end());
    // The terminating zero is part of the stored data, so "ab" takes three bytes and an empty
    // string one.
    bytes.push_back(0);
    setRegistryValue(keyPath, name, REG_SZ, std::move(bytes));
}

bool registryKeyExists(const std::string &keyPath) { return state().registry.keyExists(fullKey(keyPath)); }

std::optional<RegistryValue> registryValue(const std::string &keyPath, const std::string &name) {
    auto entry = state().registry.find(fullKey(keyPath), name);
    if (!entry) return std::nullopt;
    // The name comes from the store, so its case may differ from the one asked for.
    return RegistryValue{entry->name, entry->data.type, entry->data.bytes};
}

std::optional<DWORD> registryDword(const std::string &keyPath, const std::string &name) {
    auto v = registryValue(keyPath, name);
    // A missing value, another type or a length other than 4 gives no result, which keeps those
    // cases apart from a stored 0. The length check also protects the four reads below.
    if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
    return DWORD(v->data[0]) | DWORD(v->data[1]) << 8 | DWORD(v->data[2]) << 16 | DWORD(v->data[3]) << 24;
}

std::vector<RegistryValue> registryValues(const std::string &keyPath) {
    std::vector<RegistryValue> out;
    for (const auto &e : state().registry.values(fullKey(keyPath)))
        out.push_back(RegistryValue{e.name, e.data.type, e.data.bytes});
    return out;
}

int registrySetCount() { return zd::win32::registrySetCallCount(); }
int registryCommitCount() { return state().registryCommits; }
void failRegistryCreate(bool fail) { state().failRegistryCreate = fail; }
int openRegistryKeys() { return zd::win32::registryOpenHandleCount(); }

// ---- Shell and joystick -----------------------------------------------------------------------------

void setDesktopFolder(const std::string &path) { state().desktop = path; }

void attachJoystick(const JOYCAPSA &caps) { state().joystick = caps; }

JOYCAPSA defaultJoystickCaps(UINT axes, UINT buttons) {
    // Limited to the six axes that JoystickState::pos has and the 32 buttons that fit its DWORD
    // mask; asking for 40 buttons gives 32. The limit is applied while the values are unsigned, so
    // a huge count cannot turn negative in the conversion to int.
    return zd::win32::standardJoystickCaps("Scripted joystick", int(std::min(axes, 6u)), int(std::min(buttons, 32u)),
                                           false);
}

void queueJoystickState(const JoystickState &st) { state().joystickStates.push_back(st); }
// A single flag, not a counter: calling this twice before a poll still asks for one failure.
void failNextJoystickPoll() { state().failNextPoll = true; }
int joystickPollCount() { return state().joystickPolls; }

}  // namespace zd::test::scripted
