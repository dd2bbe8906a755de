// The table a backend fills. The Win32 semantics (window and class tables, the message queue,
// default handling, geometry, painting, cursor, clipboard, message boxes, monitors, process
// services, joystick, shell) are written once in src/common over it; a backend supplies only
// what lies underneath: native windows and their input, the pointer, the clipboard's store, the
// clock. The SDL backend (src/sdl) puts it on SDL2 and POSIX, the scripted double
// (platform/testing/win32) on a script and a record. A program links exactly one backend, which
// defines backend().
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace zd::win32 {

struct Window;
struct QueuedMessage;

// What CreateWindowExA asks of the native window, with CW_USEDEFAULT sizes already resolved.
struct NativeWindowSpec {
    const char *title = "";
    DWORD style = 0;
    int x = 0, y = 0;                     // outer position as given; x may be CW_USEDEFAULT
    int outerWidth = 0, outerHeight = 0;  // frame included
    int clientWidth = 0, clientHeight = 0;
    HICON icon = nullptr;  // the class's
    HINSTANCE instance = nullptr;
};

// One poll of a joystick: raw positions of X, Y, Z, R, U, V, the pressed buttons as a bit mask,
// and the point-of-view hat (JOY_POVCENTERED without one).
struct JoystickReading {
    DWORD pos[6] = {};
    DWORD buttons = 0;
    DWORD pov = 0;
};

class Backend {
public:
    // ---- Native windows. Window::native is the backend's own. ------------------------------------
    // false when no native window can be made; the backend has set the last error, if any.
    virtual bool createWindow(Window &w, const NativeWindowSpec &request) = 0;
    virtual void destroyWindow(Window &w) = 0;                               // after WM_DESTROY
    virtual void showWindow(Window &w, int command, bool wasMinimized) = 0;  // flags already updated
    virtual void setWindowTitle(Window &w, const char *title) = 0;
    virtual SIZE clientSize(const Window &w) = 0;     // the native size, also while minimised
    virtual POINT clientOrigin(const Window &w) = 0;  // client (0, 0) on the screen
    virtual RECT outerRect(const Window &w) = 0;      // GetWindowRect and WINDOWPOS
    virtual bool isMaximized(const Window &w) = 0;
    // What the graphics layer draws into (zd_window_surface.h) is the backend's to answer: it
    // defines zdWindowSurface from Window::native, which this code never looks into.

    // ---- Input -----------------------------------------------------------------------------------
    // The queue has nothing to give: move the next native input into it (queueMessage), one
    // event or one batch. false when there is none.
    virtual bool pollEvents() = 0;
    // A message is about to be posted (PostMessageA, a cursor warp's move): move into the queue
    // the input that counts as having arrived before it. SDL: none, its events are taken one at
    // a time as the queue runs dry, so a warp's move comes straight after the message being
    // handled. The scripted double: the rest of the current batch.
    virtual void inputBeforePost() = 0;
    // A message leaves the queue (removed) or is peeked at: w is its window, null when it has
    // none. The backend may finish the message here (the scripted double applies the placement
    // change or cursor move it carries and stamps its own clock).
    virtual void messageTaken(QueuedMessage &m, Window *w, bool removed) = 0;
    // An unfiltered PM_REMOVE peek found nothing at all.
    virtual void queueDrained() = 0;
    // Every call of a window procedure, just before it.
    virtual void delivering(HWND hwnd, UINT message) = 0;

    // ---- Cursor ----------------------------------------------------------------------------------
    virtual bool readCursor(POINT &screen) = 0;  // false: the layer's own record stands
    // After SetCursorPos queued the warp's one WM_MOUSEMOVE: move the pointer.
    virtual void warpCursor(POINT screen) = 0;
    virtual WPARAM mouseKeyState() = 0;  // MK_* of the buttons and modifiers held now
    virtual void showCursor(BOOL show, int counter) = 0;
    // SetCapture (true) and ReleaseCapture (false): the pointer's input goes to the layer's
    // windows wherever it is, as far as the display server can give that.
    virtual void captureMouse(bool on) = 0;

    // ---- Monitors (display i is monitor handle i + 1) --------------------------------------------
    virtual int displayCount() = 0;
    virtual bool displayRects(int display, RECT &bounds, RECT &work) = 0;
    virtual int windowDisplay(const Window &w) = 0;  // -1 when unknown

    // ---- Clipboard and message boxes ---------------------------------------------------------------
    virtual bool openClipboard() = 0;  // false: someone else has it
    virtual void emptyClipboard() = 0;
    virtual bool setClipboardText(const std::string &text) = 0;
    virtual int messageBox(HWND owner, const char *text, const char *caption, UINT type) = 0;

    // ---- Process and time ------------------------------------------------------------------------
    virtual bool modulePath(std::string &path) = 0;
    virtual bool setCurrentDirectory(const char *path) = 0;
    virtual bool currentDirectory(std::string &path) = 0;
    virtual void sleep(DWORD milliseconds) = 0;
    virtual DWORD tickCount() = 0;
    virtual bool setAffinity(DWORD_PTR mask, DWORD_PTR &previous) = 0;  // mask is not 0
    virtual int64_t performanceCounter() = 0;
    virtual int64_t performanceFrequency() = 0;

    // ---- Joystick and shell ----------------------------------------------------------------------
    virtual MMRESULT joystickCaps(UINT id, JOYCAPSA &caps) = 0;  // id < 16
    virtual MMRESULT joystickState(UINT id, JoystickReading &out) = 0;
    // A folder of SHGetSpecialFolderPathA (csidl without CSIDL_FLAG_CREATE); empty when unknown.
    virtual std::string specialFolder(int csidl, bool create) = 0;

protected:
    ~Backend() = default;
};

// Defined by the backend linked in.
Backend &backend();

// For the scripted double between tests: every window, class, queued message, the cursor's
// record and counter, the clipboard's state, global memory, the registry's handles and the last
// error are forgotten, without a message to anyone.
void resetSharedStateForTests();

}  // namespace zd::win32
