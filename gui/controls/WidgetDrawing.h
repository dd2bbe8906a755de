// The drawing pieces every control shares: the inset body, the black frame, black marks and the
// caption size that always fits its box. Vertices go straight to the immediate helpers from the
// stack, so drawing a widget allocates nothing.
#pragma once

#include "renderer/Handles.h"

class Renderer;

namespace widgetdraw {

// The body of (x, y, w, h): a strip inset by 2, in `color` with the given blend state.
void body(Renderer *r, float x, float y, float w, float h, const float *color, BlendStateID blend, DepthStateID depth);
// A black frame of thickness t whose outside is the rectangle (x, y, w, h); no blending.
void frame(Renderer *r, float x, float y, float w, float h, float t, DepthStateID depth);
// An opaque black triangle strip (four vertices) or list, for bars, arrows, track and knob.
void markStrip(Renderer *r, const float (*v)[2], int count, DepthStateID depth);
void markList(Renderer *r, const float (*v)[2], int count, DepthStateID depth);

// The character width that lets `text` fill `height` without passing `room` horizontally.
float fitCharWidth(Renderer *r, FontID font, const char *text, float room, float height);
// The smaller of `charWidth` and the width that keeps `text` within `room`.
float shrinkCharWidth(Renderer *r, FontID font, const char *text, float room, float charWidth);

}  // namespace widgetdraw
