// The application's input operations: events offered to the top-level widgets first, then the
// framework's own bindings, and mouse-look. The handlers decline every event until the bindings
// are built here; mouse-look entry and exit already work, since closing the window leaves it.
#include "framework/BaseApp.h"

namespace {

POINT savedCursorPos = {0, 0};

}  // namespace

bool BaseApp::onMouseMove(int, int, int, int) { return false; }
bool BaseApp::onMouseButton(int, int, int, bool) { return false; }
bool BaseApp::onMouseWheel(int, int, int) { return false; }
bool BaseApp::onKey(unsigned int, bool) { return false; }
bool BaseApp::onJoystickAxis(int, float) { return false; }
bool BaseApp::onJoystickButton(int, bool) { return false; }

void BaseApp::setMouseCapture(bool on) {
    if (on == mouseCaptured) return;
    if (on) {
        GetCursorPos(&savedCursorPos);
        warpCursor(width / 2, height / 2);
    } else {
        // The cursor reappears where it was when mouse-look began.
        SetCursorPos(savedCursorPos.x, savedCursorPos.y);
    }
    // Hides the cursor when entering, shows it when leaving.
    ShowCursor(mouseCaptured);
    mouseCaptured = on;
}

void BaseApp::warpCursor(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    SetCursorPos(p.x, p.y);
}
