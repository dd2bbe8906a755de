// Push button input and drawing.
#include "gui/controls/PushButton.h"

#include "gui/controls/ControlBase.h"
#include "gui/controls/WidgetDrawing.h"
#include "renderer/Renderer.h"

PushButton::PushButton(float x, float y, float w, float h, const char *caption)
    : Widget(x, y, w, h), text(copyWidgetText(caption)), listener(nullptr), pressed(false) {
    color = vec4(0.5f, 0.75f, 1.0f, 1.0f);
}

PushButton::~PushButton() { delete[] text; }

// Left mouse button, by the button's state before the event:
//
//   pressed  event          result    effect
//   no       press          consumed  pressed, capture
//   no       release        declined  (the owner offers it to the next widget)
//   yes      press          declined  (a repeated press)
//   yes      release        consumed  click when the pointer is still over the button;
//                                     pressed and capture cleared either way
//   any      other button   consumed  nothing (only when the state test above lets it through)
bool PushButton::onMouseButton(int x, int y, int button, bool down) {
    if (down == pressed) return false;
    if (button != 0) return true;
    if (down) {
        pressed = true;
        capture = true;
        return true;
    }
    if (listener && containsPoint(x, y)) listener->onButtonClicked(this);
    pressed = false;
    capture = false;
    return true;
}

// Space and Enter: the click comes on the release after a press, so auto-repeated key-downs
// add nothing. The key never takes the mouse capture.
bool PushButton::onKey(unsigned int key, bool down) {
    if (key != widgetkeys::ENTER && key != widgetkeys::SPACE) return false;
    if (listener && pressed && !down) listener->onButtonClicked(this);
    pressed = down;
    return true;
}

void PushButton::draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    drawButton(renderer, text, font, sampler, blend, depth);
}

void PushButton::drawButton(Renderer *renderer, const char *caption, FontID font, SamplerStateID sampler,
                            BlendStateID blend, DepthStateID depth) {
    const float x = xPos, y = yPos, w = width, h = height;
    vec4 fill = color;
    if (pressed) {
        fill.x *= 0.5f;
        fill.y *= 0.5f;
        fill.z *= 0.5f;
    }
    widgetdraw::body(renderer, x, y, w, h, &fill.x, blend, depth);
    widgetdraw::frame(renderer, x, y, w, h, 2, depth);

    float tw = renderer->getTextWidth(font, caption);
    float cw = widgetdraw::fitCharWidth(renderer, font, caption, w, h);
    renderer->drawText(font, caption, x + (w - tw * cw) * 0.5f, y, cw, h, sampler, blend, depth);
}

void PushButton::cancelInput() {
    pressed = false;
    capture = false;
}
