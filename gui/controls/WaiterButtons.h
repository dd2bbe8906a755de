// The input-capture buttons: a click (or Space/Enter) makes the button wait, and the next key,
// stick movement or joystick button is written into the binding it edits. The colour tells a
// bound binding from an unbound one; the caption never shows the input itself.
#pragma once

#include "gui/controls/PushButton.h"

// What the three buttons share: the click that starts a wait, and the prompt drawn meanwhile.
class WaiterButton : public PushButton {
public:
    WaiterButton(float x, float y, float w, float h, const char *text, const char *prompt);

    bool onMouseButton(int x, int y, int button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    // A wait ends with the binding and the colour as they are.
    void cancelInput() override;

    bool isWaiting() const { return waiting; }

protected:
    // The wait ends: the button goes idle and lets the mouse go.
    void endWait(const vec4 &newColor);
    virtual bool onKeyWhileWaiting(unsigned int key, bool pressed) = 0;

    static const vec4 unboundColor;
    static const vec4 boundColor;

    const char *prompt;
    bool waiting;
};

class KeyWaiterButton : public WaiterButton {
public:
    KeyWaiterButton(float x, float y, float w, float h, const char *text, int *target);

protected:
    bool onKeyWhileWaiting(unsigned int key, bool pressed) override;

private:
    int *target;
};

class AxisWaiterButton : public WaiterButton {
public:
    AxisWaiterButton(float x, float y, float w, float h, const char *text, int *axisTarget, bool *invertTarget);

    bool onJoystickAxis(int axis, float value) override;

protected:
    bool onKeyWhileWaiting(unsigned int key, bool pressed) override;

private:
    int *axisTarget;
    bool *invertTarget;
};

class ButtonWaiterButton : public WaiterButton {
public:
    ButtonWaiterButton(float x, float y, float w, float h, const char *text, int *target);

    bool onJoystickButton(int button, bool pressed) override;

protected:
    bool onKeyWhileWaiting(unsigned int key, bool pressed) override;

private:
    int *target;
};
