// GetCursorPos, SetCursorPos, ShowCursor, SetCursor and the mouse capture. A warp comes back as
// exactly one WM_MOUSEMOVE, as on the desktop, also for a warp to where the cursor already is,
// when the cursor lands in the window's client area (or the window holds the capture); the
// backend keeps what the pointer reports of the warp itself from arriving a second time.
#include "cursor.h"

#include "backend.h"
#include "message_params.h"
#include "message_queue.h"
#include "window_list.h"

namespace zd::win32 {
namespace {

struct CursorState {
    POINT position{0, 0};
    int displayCounter = 0;
    HWND capture = nullptr;
};

CursorState &cursor() {
    static CursorState c;
    return c;
}

}  // namespace

POINT cursorPosition() { return cursor().position; }
void setCursorPosition(POINT screen) { cursor().position = screen; }
int cursorDisplayCounter() { return cursor().displayCounter; }
void resetCursorForTests() { cursor() = CursorState(); }

bool mouseMessageReaches(const Window &w, POINT client) {
    if (cursor().capture == w.hwnd) return true;
    SIZE size = clientSizeOf(w);
    return client.x >= 0 && client.y >= 0 && client.x < size.cx && client.y < size.cy;
}

void forgetCaptureOf(HWND hwnd) {
    if (hwnd && cursor().capture == hwnd) {
        cursor().capture = nullptr;
        backend().captureMouse(false);
    }
}

}  // namespace zd::win32

using namespace zd::win32;

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    POINT read;
    if (backend().readCursor(read)) cursor().position = read;
    *lpPoint = cursor().position;
    return TRUE;
}

// The warp's mouse move goes to the window under the cursor (the newest here), in its client
// coordinates, queued as a posted message is (Backend::inputBeforePost).
BOOL WINAPI SetCursorPos(int X, int Y) {
    cursor().position = POINT{X, Y};
    backend().inputBeforePost();
    if (Window *w = newestWindow()) {
        POINT o = backend().clientOrigin(*w);
        POINT client{X - o.x, Y - o.y};
        if (mouseMessageReaches(*w, client))
            queueWindowMessage(w->hwnd, WM_MOUSEMOVE, backend().mouseKeyState(), pointParam(client.x, client.y));
    }
    backend().warpCursor(POINT{X, Y});
    return TRUE;
}

int WINAPI ShowCursor(BOOL bShow) {
    int &counter = cursor().displayCounter;
    counter += bShow ? 1 : -1;
    backend().showCursor(bShow, counter);
    return counter;
}

HWND WINAPI SetCapture(HWND hWnd) {
    HWND previous = cursor().capture;
    if (!findWindow(hWnd)) return previous;
    cursor().capture = hWnd;
    backend().captureMouse(true);
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    if (cursor().capture) {
        cursor().capture = nullptr;
        backend().captureMouse(false);
    }
    return TRUE;
}

HWND WINAPI GetCapture(void) { return cursor().capture; }
