// The free-flying camera: its reset, how keys, joystick and mouse-look move and turn it every
// frame, and the key that puts its state on the clipboard as source text.
#include "framework/BaseApp.h"
#include "framework/Internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The camera's axes for the angles (wx, wy): rows 0 to 2 of the view rotation, so "forward" is
// where the camera looks.
struct CameraFrame {
    vec3 right, up, forward;
};

CameraFrame cameraFrame(float wx, float wy) {
    float cx = std::cos(wx), sx = std::sin(wx);
    float cy = std::cos(wy), sy = std::sin(wy);
    return {vec3(cy, 0, sy), vec3(-sx * sy, cx, sx * cy), vec3(-cx * sy, -sx, cx * cy)};
}

// Bindings come from the registry, where any number can be written: a key outside the state
// array is never held, and an axis outside the axis array is unbound like -1.
bool held(const BaseApp &app, int key) { return key >= 0 && key < KEY_COUNT && app.keys[key] != 0; }
bool axisBound(int axis) { return axis >= 0 && axis < JOYSTICK_AXIS_COUNT; }

float squaredLength(const vec3 &v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// One stick axis moving along `direction`, scaled by its deflection.
void addAxis(const BaseApp &app, vec3 &d, int axis, bool invert, const vec3 &direction) {
    if (!axisBound(axis)) return;
    d += (invert ? -direction : direction) * app.joystickAxes[axis];
}

}  // namespace

void BaseApp::resetCamera() {
    camPos = vec3(0, 0, 0);
    wx = 0;
    wy = 0;
}

void BaseApp::moveCamera(const vec3 &direction) { camPos += direction * (frameTime * speed); }

void BaseApp::updateCamera() {
    const CameraFrame f = cameraFrame(wx, wy);

    // Keys give a direction only: two at once move no faster than one, opposite keys cancel.
    vec3 d;
    if (held(*this, keyLeft)) d += -f.right;
    if (held(*this, keyRight)) d += f.right;
    if (held(*this, keyDown)) d += -f.up;
    if (held(*this, keyUp)) d += f.up;
    if (held(*this, keyBackward)) d += -f.forward;
    if (held(*this, keyForward)) d += f.forward;
    float keyLength = squaredLength(d);
    if (keyLength > 0) moveCamera(d * (1.0f / std::sqrt(keyLength)));

    // The stick's deflection scales the speed, so it is not normalised.
    vec3 j;
    addAxis(*this, j, strafeXAxis, strafeXAxisInvert, f.right);
    addAxis(*this, j, strafeYAxis, strafeYAxisInvert, f.up);
    addAxis(*this, j, strafeZAxis, strafeZAxisInvert, f.forward);
    if (squaredLength(j) > 0) moveCamera(j);

    // A full deflection turns 2 radians per second.
    if (axisBound(turnXAxis)) wx += joystickAxes[turnXAxis] * frameTime * (turnXAxisInvert ? -2.0f : 2.0f);
    if (axisBound(turnYAxis)) wy += joystickAxes[turnYAxis] * frameTime * (turnYAxisInvert ? -2.0f : 2.0f);
}

void turnCameraByMouse(BaseApp &app, int x, int y) {
    int cx = app.width / 2, cy = app.height / 2;
    // Without inversion, moving the mouse up looks up (negative wx) and right turns right.
    float s = app.invertMouse ? 1.0f : -1.0f;
    app.wx += s * (float) (cy - y) * app.mouseSensitivity;
    app.wy += (float) (cx - x) * app.mouseSensitivity;
}

void copyCameraToClipboard(const BaseApp &app) {
    if (!OpenClipboard(app.hwnd)) return;
    // Whatever the clipboard held is gone, even when the text cannot be stored.
    EmptyClipboard();

    // Five numbers of at most 56 characters each (a float's largest magnitude has 39 digits
    // before the 15 decimals) and the fixed text fit with room to spare.
    char text[512];
    int length = std::snprintf(
        text, sizeof text, "camPos = vec3(%.15ff, %.15ff, %.15ff);\r\nwx = %.15ff;\r\nwy = %.15ff;\r\n",
        (double) app.camPos.x, (double) app.camPos.y, (double) app.camPos.z, (double) app.wx, (double) app.wy);
    if (length > 0 && (size_t) length < sizeof text) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (SIZE_T) length + 1);
        if (memory) {
            if (void *p = GlobalLock(memory)) {
                std::memcpy(p, text, (size_t) length + 1);
                GlobalUnlock(memory);
                // Only a block the clipboard took belongs to it.
                if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
            } else {
                GlobalFree(memory);
            }
        }
    }
    CloseClipboard();
}
