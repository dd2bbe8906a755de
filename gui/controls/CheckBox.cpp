// Check box input and drawing.
#include "gui/controls/CheckBox.h"

#include "gui/WidgetImages.h"
#include "gui/controls/ControlBase.h"
#include "gui/controls/WidgetDrawing.h"
#include "renderer/Renderer.h"

CheckBox::CheckBox(float x, float y, float w, float h, const char *caption, bool on)
    : Widget(x, y, w, h), text(copyWidgetText(caption)), listener(nullptr), checked(on) {
    // Kept for the colour accessors; the box itself is drawn white and black.
    color = vec4(0.5f, 0.75f, 1.0f, 1.0f);
}

CheckBox::~CheckBox() { delete[] text; }

void CheckBox::toggle() {
    checked = !checked;
    if (listener) listener->onCheckBoxClicked(this);
}

// The box toggles on the left press (not the release) and consumes every mouse button event,
// so a right click on it reaches nothing beneath. It never takes the capture.
bool CheckBox::onMouseButton(int, int, int button, bool pressed) {
    if (button == 0 && pressed) toggle();
    return true;
}

bool CheckBox::onKey(unsigned int key, bool pressed) {
    if (key != widgetkeys::ENTER && key != widgetkeys::SPACE) return false;
    if (pressed) toggle();
    return true;
}

void CheckBox::draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    const float x = xPos, y = yPos, w = width, h = height;
    createCheckTexture(renderer, sampler);

    const float top = y + 0.2f * h, bottom = y + 0.8f * h, right = x + 0.6f * h;
    if (checked) {
        const float v[4][4] = {
            {x + 3, top + 3, 0, 0},
            {x + 3, bottom - 3, 0, 1},
            {right - 3, top + 3, 1, 0},
            {right - 3, bottom - 3, 1, 1},
        };
        renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, v, 4, checkTexture, sampler, HANDLE_NONE, depth, nullptr);
    } else {
        const float v[4][2] = {{x + 3, top + 3}, {x + 3, bottom - 3}, {right - 3, top + 3}, {right - 3, bottom - 3}};
        renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, v, 4, HANDLE_NONE, depth, nullptr);
    }
    widgetdraw::frame(renderer, x, top, 0.6f * h, 0.6f * h, 3, depth);

    float cw = widgetdraw::fitCharWidth(renderer, font, text, w - 0.7f * h, h);
    renderer->drawText(font, text, x + 0.7f * h, y, cw, h, sampler, blend, depth);
}
