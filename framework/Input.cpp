// The application's input operations: each event is offered to the top-level widgets first, then
// to the framework's own bindings (mouse-look, dialogs, frame counter, camera reset, screenshot,
// benchmark, quitting); the key, axis and button states the camera and the demo read are kept here.
#include "framework/BaseApp.h"
#include "framework/Internal.h"

#include "gui/controls/Dialog.h"

#include <cmath>

namespace {

// Where the cursor was when mouse-look began; it goes back there when mouse-look ends.
POINT savedCursorPos = {0, 0};
// Flips on every mouse move during mouse-look: false after a move that was the echo of a warp.
bool skipNextMouseMove = false;
// Set while the window has lost the keyboard focus to another window: the pointer is then the
// user's for that window, and passing over ours is no turn.
bool focusLost = false;

// Routing to the top-level widgets. The list is walked from its head (the front widget); the
// first widget that qualifies gets the event and decides alone, even when it declines it.
//
//   event            | not routed when | a widget qualifies when                        | to front
//   -----------------+-----------------+------------------------------------------------+---------
//   mouse move       | mouse-look      | enabled, visible, and point inside or capture  | no
//   mouse button     | mouse-look      | same                                           | yes
//   mouse wheel      | mouse-look      | same                                           | yes
//   key              | mouse-look      | visible or capture                             | yes
//   joystick axis    | never           | visible or capture                             | yes
//   joystick button  | never           | visible or capture                             | yes
//
// A hidden widget that still holds the capture keeps getting keys and joystick input, so a
// dialog waiting for a binding hears it. With no widget chosen the bindings below apply:
//
//   event                          | mouse-look off                 | mouse-look on
//   -------------------------------+--------------------------------+------------------------------
//   left press on no widget        | enter mouse-look               | declined (false)
//   mouse move                     | widget or declined             | turn, or skip a warp's echo
//   Escape, windowed               | quit                           | leave mouse-look
//   Escape, full screen            | quit                           | quit
//   screenshot, benchmark keys     | act before any widget          | act
//   F12                            | clipboard, then the rest       | clipboard, then the rest

enum RouteKind { ROUTE_MOUSE, ROUTE_INPUT };

// The widget the event goes to, with the list's cursor on its node; null when none qualifies.
Widget *chooseWidget(WidgetList &widgets, RouteKind kind, int x = 0, int y = 0) {
    for (bool more = widgets.goToFirst(); more; more = widgets.goToNext()) {
        Widget *w = widgets.getCurrent();
        bool qualifies = kind == ROUTE_MOUSE
                             ? w->isEnabled() && w->isVisible() && (w->hasCapture() || w->containsPoint(x, y))
                             : w->isVisible() || w->hasCapture();
        if (qualifies) return w;
    }
    return nullptr;
}

// Like chooseWidget, and the chosen widget becomes the front one: it is drawn on top and asked
// first next time.
Widget *chooseAndRaise(WidgetList &widgets, RouteKind kind, int x = 0, int y = 0) {
    Widget *w = chooseWidget(widgets, kind, x, y);
    if (w) widgets.moveCursorToFront();
    return w;
}

// Axis values within 0.2 of the centre read 0; the rest of the range is stretched back to -1..1.
float deadZone(float value) {
    if (std::fabs(value) < 0.2f) return 0.0f;
    return value > 0 ? (value - 0.2f) * 1.25f : (value + 0.2f) * 1.25f;
}

}  // namespace

void resetMouseLookState() {
    savedCursorPos = POINT{0, 0};
    skipNextMouseMove = false;
    focusLost = false;
}

// Back in focus during mouse-look, the cursor goes to the centre before any move counts: where
// the user clicked or left it is no turn. The warp's echo keeps the flag in step as on entering.
void mouseLookFocusChanged(BaseApp &app, HWND hwnd, bool focused) {
    focusLost = !focused;
    if (focused && app.mouseCaptured && hwnd == app.hwnd) app.warpCursor(app.width / 2, app.height / 2);
}

// Mouse-look keeps the cursor at the centre of the client area: a move turns the camera by the
// cursor's offset from the centre and warps the cursor back there. Every warp comes back as exactly
// one mouse move of its own, after what was queued before it (the desktop guarantees it, and so
// does our platform layer), so during mouse-look the user's moves and the warps' echoes alternate,
// and a flag that flips on every move tells them apart:
//
//   skipNextMouseMove | the move is                           | turn | warp | flag after
//   ------------------+---------------------------------------+------+------+-----------
//   false             | the user's motion since the last warp | yes  | yes  | true
//   true              | the echo of that warp                 | no   | no   | false
//
// Entering mouse-look warps to the centre as well. With the flag false its echo counts as a move of
// the user that lies on the centre: it turns by nothing and warps once more, and that warp's echo is
// skipped. With the flag left true (mouse-look ended before the last echo came, which then went to
// the widgets) the entering warp's echo is the one skipped. Either way the count is in step again.
bool BaseApp::onMouseMove(int x, int y, int, int) {
    if (mouseCaptured) {
        if (focusLost) return true;
        skipNextMouseMove = !skipNextMouseMove;
        if (!skipNextMouseMove) return true;
        int cx = width / 2, cy = height / 2;
        turnCameraByMouse(*this, x, y);
        warpCursor(cx, cy);
        return true;
    }
    Widget *w = chooseWidget(widgets, ROUTE_MOUSE, x, y);
    return w ? w->onMouseMove(x, y) : false;
}

bool BaseApp::onMouseButton(int x, int y, int button, bool pressed) {
    if (mouseCaptured) return false;
    if (Widget *w = chooseAndRaise(widgets, ROUTE_MOUSE, x, y)) return w->onMouseButton(x, y, button, pressed);
    if (button == 0 && pressed) {
        setMouseCapture(true);
        return true;
    }
    return false;
}

bool BaseApp::onMouseWheel(int x, int y, int notches) {
    if (mouseCaptured) return false;
    Widget *w = chooseAndRaise(widgets, ROUTE_MOUSE, x, y);
    return w ? w->onMouseWheel(x, y, notches) : false;
}

bool BaseApp::onKey(unsigned int key, bool pressed) {
    if (pressed) {
        // These act before any widget, so they work while a dialog is shown.
        if (key == VK_F12) copyCameraToClipboard(*this);
        if (key == (unsigned int) keyScreenshot) {
            // Taken by the next frame, before it is presented (saveRequestedScreenshots).
            screenshotsRequested++;
            return true;
        }
        if (key == (unsigned int) keyBenchmark) {
            toggleBenchmark(*this);
            return true;
        }
    }

    bool used = false;
    if (!mouseCaptured) {
        if (Widget *w = chooseAndRaise(widgets, ROUTE_INPUT)) used = w->onKey(key, pressed);
    }
    if (!used && pressed) {
        used = true;
        if (key == VK_ESCAPE) {
            // In a window, Escape first gives the mouse back; full screen has nowhere to give it.
            if (mouseCaptured && !fullscreen) setMouseCapture(false);
            else closeDevice(true, true);
        } else if (key == (unsigned int) keyFPS) {
            showFPS = !showFPS;
        } else if (key == (unsigned int) keyReset) {
            resetCamera();
        } else if (key == (unsigned int) keyOptions) {
            toggleDialogs(*this);
        } else {
            used = false;
        }
    }
    if (key < (unsigned int) KEY_COUNT) keys[key] = pressed;
    return used;
}

bool BaseApp::onJoystickAxis(int axis, float value) {
    if (axis < 0 || axis >= JOYSTICK_AXIS_COUNT) return false;
    bool used = false;
    if (Widget *w = chooseAndRaise(widgets, ROUTE_INPUT)) used = w->onJoystickAxis(axis, value);
    // The camera reads the axis whatever the widget did with it.
    joystickAxes[axis] = deadZone(value);
    return used;
}

bool BaseApp::onJoystickButton(int button, bool pressed) {
    if (button < 0 || button >= JOYSTICK_BUTTON_COUNT) return false;
    bool used = false;
    if (Widget *w = chooseAndRaise(widgets, ROUTE_INPUT)) used = w->onJoystickButton(button, pressed);
    if (!used && pressed && button == optionsButton) {
        toggleDialogs(*this);
        used = true;
    }
    joystickButtons[button] = pressed;
    return used;
}

// Hiding ends what the dialogs were doing with the input: a hidden dialog that kept the capture
// would take every key (and a hidden key button waiting for one would rebind it, unseen), so the
// capture and any wait go with the dialog. Shown again, a modal dialog takes the capture back.
void toggleDialogs(BaseApp &app) {
    Widget *options = dialogWidget(app.optionsDialog);
    bool show = !(options && options->isVisible());
    // Showing the dialogs gives the mouse back, so they can be clicked.
    if (show) app.setMouseCapture(false);
    for (Dialog *dialog : {app.optionsDialog, app.keysDialog, app.joystickDialog})
        if (dialog) dialog->setShown(show);
}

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
