// The push button: a centred caption on a coloured body that reports clicks. The dialog's close
// button and the input-capture buttons are push buttons too.
#pragma once

#include "gui/Widget.h"

class PushButton : public Widget {
public:
    PushButton(float x, float y, float w, float h, const char *text);
    ~PushButton() override;
    PushButton(const PushButton &) = delete;
    PushButton &operator=(const PushButton &) = delete;

    bool onMouseButton(int x, int y, int button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;
    // A press in progress is dropped: its release will click nothing.
    void cancelInput() override;

    // The whole drawing with a given caption (the input-capture buttons show prompts).
    void drawButton(Renderer *renderer, const char *caption, FontID font, SamplerStateID sampler, BlendStateID blend,
                    DepthStateID depth);

    void setListener(PushButtonListener *l) { listener = l; }
    const char *getText() const { return text; }
    bool isPressed() const { return pressed; }
    const vec4 &getColor() const { return color; }

protected:
    char *text;
    PushButtonListener *listener;
    bool pressed;
};
