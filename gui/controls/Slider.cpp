// Slider input and drawing.
#include "gui/controls/Slider.h"

#include "gui/controls/WidgetDrawing.h"
#include "renderer/Renderer.h"

Slider::Slider(float x, float y, float w, float h, float minV, float maxV, float v)
    : Widget(x, y, w, h), listener(nullptr), minValue(minV), maxValue(maxV), value(minV) {
    color = vec4(1.0f, 0.2f, 0.2f, 0.65f);
    setValue(v);
}

void Slider::setValue(float v) {
    // A value that is not a number (a corrupt setting) lies within no bounds: the lower one holds.
    if (!(v >= minValue)) v = minValue;
    if (v > maxValue) v = maxValue;
    value = v;
}

// The track runs from half the height in from either end, so the knob's centre never leaves
// the body.
void Slider::setValueFromPosition(int px) {
    float track = width - height;
    float t = track > 0 ? (float(px) - (xPos + height * 0.5f)) / track : 0.0f;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    value = minValue + t * (maxValue - minValue);
    if (listener) listener->onSliderChanged(this);
}

// A left press jumps the knob to the pointer and holds the capture, so moves anywhere in the
// window keep dragging until the release.
bool Slider::onMouseButton(int px, int, int button, bool pressed) {
    if (button != 0) return true;
    if (pressed) setValueFromPosition(px);
    capture = pressed;
    return true;
}

bool Slider::onMouseMove(int px, int) {
    if (!capture) return false;
    setValueFromPosition(px);
    return true;
}

void Slider::draw(Renderer *renderer, FontID, SamplerStateID, BlendStateID blend, DepthStateID depth) {
    const float x = xPos, y = yPos, w = width, h = height;
    widgetdraw::body(renderer, x, y, w, h, &color.x, blend, depth);
    widgetdraw::frame(renderer, x, y, w, h, 2, depth);

    const float track[4][2] = {
        {x + h / 2, y + h / 2 - 1},
        {x + h / 2, y + h / 2 + 1},
        {x + w - h / 2, y + h / 2 - 1},
        {x + w - h / 2, y + h / 2 + 1},
    };
    widgetdraw::markStrip(renderer, track, 4, depth);

    float range = maxValue - minValue;
    float f = range != 0 ? (value - minValue) / range : 0.0f;
    float kx = x + h / 2 + f * (w - h);
    const float knob[4][2] = {
        {kx - 0.2f * h, y + 0.2f * h},
        {kx - 0.2f * h, y + 0.8f * h},
        {kx + 0.2f * h, y + 0.2f * h},
        {kx + 0.2f * h, y + 0.8f * h},
    };
    widgetdraw::markStrip(renderer, knob, 4, depth);
}
