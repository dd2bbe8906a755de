// Drop-down list input and drawing. While open, the list is laid out around the widget's own
// row: item i sits (i - selected) rows below it, so the selection does not move when it opens;
// a list that would run past the bottom (or the top) of the client area is moved just far
// enough to fit, so every item can be clicked.
#include "gui/controls/DropDownList.h"

#include "gui/controls/ControlBase.h"
#include "gui/controls/WidgetDrawing.h"
#include "renderer/Renderer.h"

DropDownList::DropDownList(float x, float y, float w, float h)
    : Widget(x, y, w, h), selectedItem(-1), listener(nullptr), droppedDown(false), areaHeight(0) {
    color = vec4(1.0f, 1.0f, 0.0f, 0.65f);
}

DropDownList::~DropDownList() { clear(); }

int DropDownList::addItem(const char *text) { return items.add(copyWidgetText(text)); }

void DropDownList::clear() {
    for (int i = 0; i < items.count; i++) delete[] items[i];
    items.clear();
}

const char *DropDownList::getItem(int index) const {
    return index >= 0 && index < items.count ? items[index] : nullptr;
}

void DropDownList::onSize(int, int h) { areaHeight = float(h); }

void DropDownList::cancelInput() { onFocus(false); }

// The open list spans rows y - s h to y + (n - s) h. Past the bottom it moves up until it ends
// there; then above the top it moves down to start there, so a list taller than the area shows
// its first items.
float DropDownList::openListShift() const {
    if (areaHeight <= 0) return 0.0f;
    const float top = yPos - float(selectedItem) * height;
    const float bottom = top + float(items.count) * height;
    float shift = 0.0f;
    if (bottom > areaHeight) shift = areaHeight - bottom;
    if (top + shift < 0) shift = -top;
    return shift;
}

void DropDownList::selectAndNotify(int index) {
    selectedItem = index;
    if (listener) listener->onDropDownChanged(this);
}

// Left button (other buttons are declined):
//
//   event    where                       effect
//   release  anywhere                    capture follows the open state
//   press    arrow box, upper half       previous item, if any (notifies); stays open/closed
//   press    arrow box, lower half       next item, if any (notifies); stays open/closed
//   press    elsewhere, list closed      opens
//   press    elsewhere, list open        selects the row under the pointer, if it is an item
//                                        (notifies), and closes; the rows are where they are
//                                        drawn, moved into the client area
//
// An open list holds the capture, so the press that closes it may come from anywhere in the
// window; only its row counts.
bool DropDownList::onMouseButton(int px, int py, int button, bool pressed) {
    if (button != 0) return false;
    if (!pressed) {
        capture = droppedDown;
        return true;
    }
    const float x = xPos, y = yPos, w = width, h = height;
    const int s = selectedItem, n = items.count;
    float fx = float(px), fy = float(py);
    if (fx > x + w - h && fx < x + w && fy > y && fy < y + h) {
        if (fy < y + h * 0.5f) {
            if (s >= 1) selectAndNotify(s - 1);
        } else {
            if (s + 1 < n) selectAndNotify(s + 1);
        }
        capture = droppedDown;
        return true;
    }
    if (droppedDown) {
        int i = int((fy - y - openListShift()) / h + float(s));
        if (i >= 0 && i < n) selectAndNotify(i);
    }
    droppedDown = !droppedDown;
    capture = droppedDown;
    return true;
}

// The wheel steps the selection quietly: the listener reads the lists when it needs them.
bool DropDownList::onMouseWheel(int, int, int delta) {
    const int n = items.count;
    if (n == 0) return true;
    int s = selectedItem - delta;
    if (s >= n) s = n - 1;
    else if (s < 0) s = 0;
    selectedItem = s;
    return true;
}

bool DropDownList::onKey(unsigned int key, bool pressed) {
    if (!pressed) return false;
    const int s = selectedItem, n = items.count;
    switch (key) {
    case widgetkeys::ENTER:
    case widgetkeys::SPACE:
        droppedDown = !droppedDown;
        capture = droppedDown;
        return true;
    case widgetkeys::ESCAPE:
        // A closed list leaves Escape to its dialog, which closes.
        if (!droppedDown) return false;
        droppedDown = false;
        capture = false;
        return true;
    case widgetkeys::UP:
        if (s > 0) selectAndNotify(s - 1);
        return true;
    case widgetkeys::DOWN:
        if (s + 1 < n) selectAndNotify(s + 1);
        return true;
    default: return false;
    }
}

void DropDownList::onFocus(bool) {
    droppedDown = false;
    capture = false;
}

void DropDownList::draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                        DepthStateID depth) {
    const float x = xPos, y = yPos, w = width, h = height;
    const int s = selectedItem, n = items.count;
    vec4 fill = enabled ? color : vec4(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, 1.0f);

    widgetdraw::body(renderer, x, y, w, h, &fill.x, blend, depth);
    widgetdraw::frame(renderer, x, y, w, h, 2, depth);
    const float separator[4][2] = {
        {x + w - h, y + 2},
        {x + w - h, y + h - 2},
        {x + w - h + 2, y + 2},
        {x + w - h + 2, y + h - 2},
    };
    widgetdraw::markStrip(renderer, separator, 4, depth);
    const float halves[4][2] = {
        {x + w - h + 1, y + h / 2 - 1},
        {x + w - h + 1, y + h / 2 + 1},
        {x + w - 2, y + h / 2 - 1},
        {x + w - 2, y + h / 2 + 1},
    };
    widgetdraw::markStrip(renderer, halves, 4, depth);
    const float arrows[6][2] = {
        {x + w - 0.5f * h, y + 0.1f * h}, {x + w - 0.2f * h, y + 0.4f * h}, {x + w - 0.8f * h, y + 0.4f * h},
        {x + w - 0.5f * h, y + 0.9f * h}, {x + w - 0.8f * h, y + 0.6f * h}, {x + w - 0.2f * h, y + 0.6f * h},
    };
    widgetdraw::markList(renderer, arrows, 6, depth);

    // The character width only shrinks from item to item, so no item is drawn wider than the
    // ones before it.
    float cw = 0.75f * h;
    const float room = w - 1.3f * h;
    if (const char *selected = getItem(s)) {
        cw = widgetdraw::shrinkCharWidth(renderer, font, selected, room, cw);
        renderer->drawText(font, selected, x + 0.15f * h, y, cw, h, sampler, blend, depth);
    }
    if (!droppedDown) return;

    const float shift = openListShift();
    const float top = y - float(s) * h + shift, bottom = y + float(n - s) * h + shift;
    const float listBody[4][2] = {{x + 2, top + 2}, {x + 2, bottom - 2}, {x + w - h, top + 2}, {x + w - h, bottom - 2}};
    renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, listBody, 4, blend, depth, &fill.x);
    widgetdraw::frame(renderer, x, top, w - h + 2, bottom - top, 2, depth);
    for (int i = 0; i < n; i++) {
        cw = widgetdraw::shrinkCharWidth(renderer, font, items[i], room, cw);
        renderer->drawText(font, items[i], x + 0.15f * h, y + float(i - s) * h + shift, cw, h, sampler, blend, depth);
    }
}
