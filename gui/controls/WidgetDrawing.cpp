// The shared drawing pieces of the controls (body, frame, marks, caption sizing).
#include "gui/controls/WidgetDrawing.h"

#include "renderer/Renderer.h"

namespace widgetdraw {

namespace {
// Passed as the colour of the frame and the marks; the alpha of 1 keeps them opaque.
const float black[4] = {0, 0, 0, 1};
}

void body(Renderer *r, float x, float y, float w, float h, const float *color, BlendStateID blend, DepthStateID depth) {
    // Corners zigzag, left pair then right pair, so four strip vertices make two triangles. The
    // inset of 2 meets the inner edge of a frame of thickness 2.
    const float v[4][2] = {{x + 2, y + 2}, {x + 2, y + h - 2}, {x + w - 2, y + 2}, {x + w - 2, y + h - 2}};
    r->drawColored(PRIMITIVE_TRIANGLE_STRIP, v, 4, blend, depth, color);
}

void frame(Renderer *r, float x, float y, float w, float h, float t, DepthStateID depth) {
    // Outer and inner corners alternate around the rectangle, and the first pair comes again to
    // close the ring: 10 vertices make 8 triangles, two for each side.
    const float v[10][2] = {
        {x, y},     {x + t, y + t},     {x + w, y}, {x + w - t, y + t}, {x + w, y + h}, {x + w - t, y + h - t},
        {x, y + h}, {x + t, y + h - t}, {x, y},     {x + t, y + t},
    };
    r->drawColored(PRIMITIVE_TRIANGLE_STRIP, v, 10, HANDLE_NONE, depth, black);
}

void markStrip(Renderer *r, const float (*v)[2], int count, DepthStateID depth) {
    r->drawColored(PRIMITIVE_TRIANGLE_STRIP, v, count, HANDLE_NONE, depth, black);
}

void markList(Renderer *r, const float (*v)[2], int count, DepthStateID depth) {
    r->drawColored(PRIMITIVE_TRIANGLE_LIST, v, count, HANDLE_NONE, depth, black);
}

float fitCharWidth(Renderer *r, FontID font, const char *text, float room, float height) {
    // The width starts at three quarters of the height, so a height of 30 allows at most 22.5.
    return shrinkCharWidth(r, font, text, room, 0.75f * height);
}

float shrinkCharWidth(Renderer *r, FontID font, const char *text, float room, float charWidth) {
    float cw = charWidth;
    // Measured in character widths: ten unit glyphs in a room of 100 get 10 each.
    float tw = r->getTextWidth(font, text);
    // An empty text (or no font) measures 0: nothing to fit, and no division by zero.
    if (tw > 0 && room / tw < cw) cw = room / tw;
    return cw;
}

}  // namespace widgetdraw
