// The check box: a square with a check mark, its caption to the right.
#pragma once

#include "gui/Widget.h"

// Left presses and Enter or Space key-downs both change the state through toggle.
class CheckBox : public Widget {
public:
    CheckBox(float x, float y, float w, float h, const char *text, bool checked);
    ~CheckBox() override;
    CheckBox(const CheckBox &) = delete;
    CheckBox &operator=(const CheckBox &) = delete;

    bool onMouseButton(int x, int y, int button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    void setListener(CheckBoxListener *l) { listener = l; }
    bool isChecked() const { return checked; }
    // Unlike toggle, this does not call the listener.
    void setChecked(bool on) { checked = on; }

private:
    // Flips the state first, so the listener already reads the new value.
    void toggle();

    // Owned copy, never null; a copied box would free it twice.
    char *text;
    // Not owned; null means nobody is told.
    CheckBoxListener *listener;
    bool checked;
};
