// Input-capture buttons: starting a wait, and what each kind accepts while it waits.
#include "gui/controls/WaiterButtons.h"

#include "gui/controls/ControlBase.h"

const vec4 WaiterButton::unboundColor(0.1f, 0.1f, 0.1f, 1.0f);
const vec4 WaiterButton::boundColor(0.5f, 0.1f, 1.0f, 1.0f);

WaiterButton::WaiterButton(float x, float y, float w, float h, const char *text, const char *p)
    : PushButton(x, y, w, h, text), prompt(p), waiting(false) {}

void WaiterButton::endWait(const vec4 &newColor) {
    color = newColor;
    waiting = false;
    capture = false;
}

void WaiterButton::cancelInput() {
    PushButton::cancelInput();
    waiting = false;
}

// Left button, as a push button, except that the release over the button starts the wait
// instead of only clicking, and keeps the capture for it:
//
//   pressed  event    where    effect
//   no       press    -        pressed, capture
//   yes      release  inside   listener told, waiting; capture stays until the wait ends
//   yes      release  outside  no wait, capture cleared
//   same     same     -        declined
bool WaiterButton::onMouseButton(int x, int y, int button, bool down) {
    if (down == pressed) return false;
    if (button != 0) return true;
    if (down) {
        pressed = true;
        capture = true;
        return true;
    }
    if (containsPoint(x, y)) {
        if (listener) listener->onButtonClicked(this);
        waiting = true;
    } else {
        capture = false;
    }
    pressed = false;
    return true;
}

// Idle, Space and Enter start a wait on their release (without the capture); waiting, each kind
// decides what a key means.
bool WaiterButton::onKey(unsigned int key, bool down) {
    if (waiting) return onKeyWhileWaiting(key, down);
    if (key != widgetkeys::SPACE && key != widgetkeys::ENTER) return false;
    if (pressed && !down) {
        if (listener) listener->onButtonClicked(this);
        waiting = true;
    }
    pressed = down;
    return true;
}

void WaiterButton::draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                        DepthStateID depth) {
    drawButton(renderer, waiting ? prompt : text, font, sampler, blend, depth);
}

KeyWaiterButton::KeyWaiterButton(float x, float y, float w, float h, const char *text, int *t)
    : WaiterButton(x, y, w, h, text, "<Press key>"), target(t) {
    if (*target == 0) color = unboundColor;
}

// Any key event ends the wait: Escape keeps the binding, Delete clears a set binding (and binds
// the Delete key itself when there was none), every other key becomes the binding.
bool KeyWaiterButton::onKeyWhileWaiting(unsigned int key, bool) {
    if (key == widgetkeys::ESCAPE) {
        endWait(color);
    } else if (key == widgetkeys::DELETE_KEY && *target != 0) {
        *target = 0;
        endWait(unboundColor);
    } else {
        *target = int(key);
        endWait(boundColor);
    }
    return true;
}

AxisWaiterButton::AxisWaiterButton(float x, float y, float w, float h, const char *text, int *axis, bool *invert)
    : WaiterButton(x, y, w, h, text, "<Push stick>"), axisTarget(axis), invertTarget(invert) {
    if (*axisTarget < 0) color = unboundColor;
}

// Only Delete is the button's; other keys (Escape among them) go on to the dialog while the
// button keeps waiting.
bool AxisWaiterButton::onKeyWhileWaiting(unsigned int key, bool pressed) {
    if (key != widgetkeys::DELETE_KEY || !pressed) return false;
    *axisTarget = -1;
    *invertTarget = false;
    endWait(unboundColor);
    return true;
}

// A stick pushed past half its travel binds that axis; pushed towards negative values it is used
// inverted. Smaller movements are noise around the centre.
bool AxisWaiterButton::onJoystickAxis(int axis, float value) {
    if (!waiting) return false;
    if (!(value > 0.5f || value < -0.5f)) return false;
    *axisTarget = axis;
    *invertTarget = value < 0;
    endWait(boundColor);
    return true;
}

ButtonWaiterButton::ButtonWaiterButton(float x, float y, float w, float h, const char *text, int *t)
    : WaiterButton(x, y, w, h, text, "<Press button>"), target(t) {}

bool ButtonWaiterButton::onKeyWhileWaiting(unsigned int key, bool pressed) {
    if (key != widgetkeys::DELETE_KEY || !pressed) return false;
    *target = -1;
    endWait(unboundColor);
    return true;
}

bool ButtonWaiterButton::onJoystickButton(int button, bool) {
    if (!waiting) return false;
    *target = button;
    endWait(boundColor);
    return true;
}
