// The free-flying camera: its reset, and how keys, mouse and joystick move and turn it. The
// movement itself is still to come; for now the camera stays where it was reset.
#include "framework/BaseApp.h"

void BaseApp::resetCamera() {
    camPos = vec3(0, 0, 0);
    wx = 0;
    wy = 0;
}

void BaseApp::moveCamera(const vec3 &) {}

void BaseApp::updateCamera() {}
