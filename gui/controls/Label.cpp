// Label drawing: the text, sized to fit the widget's box.
#include "gui/controls/Label.h"

#include "gui/controls/ControlBase.h"
#include "gui/controls/WidgetDrawing.h"
#include "renderer/Renderer.h"

Label::Label(float x, float y, float w, float h, const char *caption)
    : Widget(x, y, w, h), text(copyWidgetText(caption)) {
    // No mouse input, and Tab passes over it.
    enabled = false;
}

Label::~Label() { delete[] text; }

void Label::draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    float cw = widgetdraw::fitCharWidth(renderer, font, text, width, height);
    renderer->drawText(font, text, xPos, yPos, cw, height, sampler, blend, depth);
}
