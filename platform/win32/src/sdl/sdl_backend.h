// The SDL backend of the Win32 layer: native windows are SDL windows, input comes from SDL's
// event queue, the pointer, clipboard, message boxes and joysticks are SDL's, and process and
// time services are POSIX. Each section of the table is filled in its own file, as named below.
#pragma once

#include "backend.h"
#include "window_list.h"

struct SDL_Window;

namespace zd::win32 {

class SdlBackend final : public Backend {
public:
    // sdl_window.cpp
    bool createWindow(Window &w, const NativeWindowSpec &request) override;
    void destroyWindow(Window &w) override;
    void showWindow(Window &w, int command, bool wasMinimized) override;
    void setWindowTitle(Window &w, const char *title) override;
    SIZE clientSize(const Window &w) override;
    POINT clientOrigin(const Window &w) override;
    RECT outerRect(const Window &w) override;
    bool isMaximized(const Window &w) override;
    int displayCount() override;
    bool displayRects(int display, RECT &bounds, RECT &work) override;
    int windowDisplay(const Window &w) override;

    // sdl_events.cpp
    bool pollEvents() override;
    void inputBeforePost() override {}
    void messageTaken(QueuedMessage &, Window *, bool) override {}
    void queueDrained() override {}
    void delivering(HWND, UINT) override {}

    // sdl_cursor.cpp
    bool readCursor(POINT &screen) override;
    void warpCursor(POINT screen) override;
    WPARAM mouseKeyState() override;
    void showCursor(BOOL show, int counter) override;
    void captureMouse(bool on) override;

    // sdl_clipboard.cpp and sdl_message_box.cpp
    bool openClipboard() override { return true; }
    void emptyClipboard() override;
    bool setClipboardText(const std::string &text) override;
    int messageBox(HWND owner, const char *text, const char *caption, UINT type) override;

    // sdl_process.cpp
    bool modulePath(std::string &path) override;
    bool setCurrentDirectory(const char *path) override;
    bool currentDirectory(std::string &path) override;
    void sleep(DWORD milliseconds) override;
    DWORD tickCount() override;
    bool setAffinity(DWORD_PTR mask, DWORD_PTR &previous) override;
    int64_t performanceCounter() override;
    int64_t performanceFrequency() override { return 1000000000; }  // nanoseconds

    // sdl_joystick.cpp and user_folders.cpp
    MMRESULT joystickCaps(UINT id, JOYCAPSA &caps) override;
    MMRESULT joystickState(UINT id, JoystickReading &out) override;
    std::string specialFolder(int csidl, bool create) override;
};

inline SDL_Window *sdlWindow(const Window &w) { return static_cast<SDL_Window *>(w.native); }
Window *findWindowBySdlId(unsigned int windowId);
// sdl_window.cpp, for each SDL window event: a window's first exposure places it in the frame a
// window manager drew (if it drew one).
void windowEventArrived(SDL_Window *sdl, unsigned char event);

// sdl_events.cpp, called by warpCursor just before the pointer moves: marks the warp's place among
// SDL's events, so that the motion SDL reports for it is dropped.
void markCursorWarp(POINT screen);
// sdl_cursor.cpp: true while the pointer is relative (the cursor is hidden on a driver that cannot
// warp it): SDL's motion then moves the layer's cursor by its offsets (sdl_events.cpp). Those come
// from SDL's relative mode, or while the pointer is followed, from its own moves.
bool relativePointer();
bool followedPointer();
// What the pointer's state follows from SDL's events (sdl_events.cpp): a button pressed in a
// window, the keyboard focus leaving a window, the pointer entering one.
void pointerButtonPressed();
void pointerFocusMoved();
void pointerEntered();
// A followed pointer's offset on reaching `at` (client coordinates) from its last position; false,
// with no offset, for its first position after following began or it entered a window.
bool followedMove(POINT at, POINT &offset);

}  // namespace zd::win32
