// The slider: a float between two bounds, set by dragging a knob along a track.
#pragma once

#include "gui/Widget.h"

class Slider : public Widget {
public:
    Slider(float x, float y, float w, float h, float minValue, float maxValue, float value);

    bool onMouseMove(int x, int y) override;
    bool onMouseButton(int x, int y, int button, bool pressed) override;
    void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    void setListener(SliderListener *l) { listener = l; }
    float getValue() const { return value; }
    // Clamped to the bounds; the listener is not told.
    void setValue(float v);

private:
    void setValueFromPosition(int px);

    SliderListener *listener;
    float minValue, maxValue;
    float value;
};
