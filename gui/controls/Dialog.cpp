// Dialog: event routing to the children of the shown tab, dragging, tab headers, focus cycling,
// closing, and drawing back to front.
#include "gui/controls/Dialog.h"

#include "gui/WidgetImages.h"
#include "gui/controls/ControlBase.h"
#include "gui/controls/PushButton.h"
#include "gui/controls/WidgetDrawing.h"
#include "renderer/Renderer.h"

Dialog::Dialog(float x, float y, float w, float h, bool isModal, bool hide)
    : Widget(x, y, w, h), tabHeight(32), borderWidth(8), currentTab(0), closeButton(nullptr), dragX(0), dragY(0),
      dragging(false), hideOnClose(hide), showFocus(false), modal(isModal), areaWidth(0), areaHeight(0) {
    color = vec4(0.75f, 1.0f, 0.5f, 0.65f);
    // A modal dialog holds the capture from the moment it exists (it is made shown), not only
    // from its first mouse event: nothing beneath it can be clicked in between.
    capture = modal;
    closeButton = new PushButton(x + w - 2 * borderWidth - 24, y + 2 * borderWidth, 24, 24, "x");
    closeButton->setListener(this);
}

Dialog::~Dialog() {
    for (int t = 0; t < tabs.count; t++) {
        DialogTab *tab = tabs[t];
        WidgetNode *node = tab->head;
        while (node) {
            WidgetNode *next = node->next;
            delete node->widget;
            delete node;
            node = next;
        }
        delete[] tab->name;
        delete tab;
    }
    delete closeButton;
}

int Dialog::addTab(const char *name) {
    DialogTab *tab = new DialogTab{nullptr, nullptr, 0, copyWidgetText(name), 0.0f};
    int index = tabs.add(tab);
    if (index < 0) {
        delete[] tab->name;
        delete tab;
    }
    return index;
}

bool Dialog::addWidget(int tabIndex, Widget *widget) {
    if (!widget || tabIndex < 0 || tabIndex >= tabs.count) return false;
    DialogTab *tab = tabs[tabIndex];
    WidgetNode *node = new WidgetNode{nullptr, tab->head, widget, widget->xPos, widget->yPos};
    widget->xPos = xPos + 2 * borderWidth + node->relX;
    widget->yPos = yPos + tabHeight + 2 * borderWidth + node->relY;
    if (tab->head) tab->head->prev = node;
    else tab->tail = node;
    tab->head = node;
    tab->count++;
    return true;
}

Widget *Dialog::getFrontWidget() const {
    DialogTab *tab = shownTab();
    return tab && tab->head ? tab->head->widget : nullptr;
}

void Dialog::moveToFront(DialogTab *tab, WidgetNode *node) {
    if (tab->head == node) return;
    node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    else tab->tail = node->prev;
    node->prev = nullptr;
    node->next = tab->head;
    tab->head->prev = node;
    tab->head = node;
}

bool Dialog::eligible(Widget *child, int x, int y) {
    return child->enabled && child->visible && (child->capture || child->containsPoint(x, y));
}

// The dialog holds the capture while a child does, and a modal one always.
bool Dialog::takeResult(DialogTab *tab, WidgetNode *node) {
    moveToFront(tab, node);
    capture = modal || node->widget->capture;
    return true;
}

void Dialog::placeChildren() {
    const float b = borderWidth;
    for (int t = 0; t < tabs.count; t++) {
        for (WidgetNode *node = tabs[t]->head; node; node = node->next) {
            node->widget->xPos = xPos + 2 * b + node->relX;
            node->widget->yPos = yPos + tabHeight + 2 * b + node->relY;
        }
    }
    closeButton->xPos = xPos + width - 2 * b - 24;
    closeButton->yPos = yPos + 2 * b;
}

namespace {

// A span of `size` at `pos` moved the least way into [0, area]; one larger than the area starts
// at 0, so its top-left part (the header, the first controls) stays in reach.
float clampToArea(float pos, float size, float area) {
    if (area <= 0) return pos;
    if (pos + size > area) pos = area - size;
    if (pos < 0) pos = 0;
    return pos;
}

}  // namespace

void Dialog::keepInside() {
    xPos = clampToArea(xPos, width, areaWidth);
    yPos = clampToArea(yPos, height, areaHeight);
}

void Dialog::onSize(int w, int h) {
    areaWidth = float(w);
    areaHeight = float(h);
    keepInside();
    placeChildren();
    closeButton->onSize(w, h);
    for (int t = 0; t < tabs.count; t++)
        for (WidgetNode *node = tabs[t]->head; node; node = node->next) node->widget->onSize(w, h);
}

void Dialog::cancelInput() {
    closeButton->cancelInput();
    for (int t = 0; t < tabs.count; t++)
        for (WidgetNode *node = tabs[t]->head; node; node = node->next) node->widget->cancelInput();
    dragging = false;
    capture = false;
}

void Dialog::setShown(bool shown) {
    if (!shown) cancelInput();
    visible = shown;
    if (shown && modal) capture = true;
}

void Dialog::close() {
    if (hideOnClose) {
        visible = false;
        showFocus = false;
    } else {
        dead = true;
    }
    capture = false;
}

void Dialog::onButtonClicked(PushButton *button) {
    if (button == closeButton) close();
}

// Moves: a drag moves the dialog and every child of every tab with it (the hidden pages too,
// so they are in place when shown), but never out of the client area: at an edge the dialog
// stops, and the pointer's way beyond it is not counted, so the point it was grabbed by is
// under the pointer again when the pointer comes back. Otherwise the first eligible child that
// takes the move. A dialog never lets a move fall through to what lies beneath it.
bool Dialog::onMouseMove(int x, int y) {
    DialogTab *tab = shownTab();
    if (!tab) return true;
    if (dragging) {
        const float oldX = xPos, oldY = yPos;
        xPos += float(x - dragX);
        yPos += float(y - dragY);
        keepInside();
        placeChildren();
        dragX += int(xPos - oldX);
        dragY += int(yPos - oldY);
        return true;
    }
    for (WidgetNode *node = tab->head; node; node = node->next) {
        if (eligible(node->widget, x, y) && node->widget->onMouseMove(x, y)) return takeResult(tab, node);
    }
    return true;
}

// Mouse buttons, in order of precedence:
//
//   where / state                      effect
//   close button (pressed or under)    the button gets the event; the dialog holds the capture
//                                      until a click closes it
//   an eligible child takes it         that child comes to the front
//   any other button than the left     consumed, nothing else
//   left, outside the dialog           capture = modal or pressed; a drag goes on (the pointer
//                                      left the window during it)
//   left press on a tab header         that tab is shown; no drag
//   left press elsewhere inside        drag starts; a release inside ends it
bool Dialog::onMouseButton(int x, int y, int button, bool pressed) {
    showFocus = false;
    if (closeButton->capture || closeButton->containsPoint(x, y)) {
        capture = true;
        closeButton->onMouseButton(x, y, button, pressed);
        return true;
    }
    if (DialogTab *tab = shownTab()) {
        for (WidgetNode *node = tab->head; node; node = node->next) {
            if (eligible(node->widget, x, y) && node->widget->onMouseButton(x, y, button, pressed))
                return takeResult(tab, node);
        }
    }
    if (button != 0) return true;
    capture = modal || pressed;
    if (!containsPoint(x, y)) return true;

    dragging = pressed;
    dragX = x;
    dragY = y;
    const float b = borderWidth;
    const float fx = float(x), fy = float(y);
    if (pressed && fx > xPos + 2 * b && fy > yPos + 2 * b && fy < yPos + 2 * b + tabHeight) {
        for (int t = 0; t < tabs.count; t++) {
            if (tabs[t]->rightEdge > fx) {
                currentTab = t;
                dragging = false;
                break;
            }
        }
    }
    return true;
}

bool Dialog::onMouseWheel(int x, int y, int delta) {
    if (DialogTab *tab = shownTab()) {
        for (WidgetNode *node = tab->head; node; node = node->next) {
            if (eligible(node->widget, x, y) && node->widget->onMouseWheel(x, y, delta)) return takeResult(tab, node);
        }
    }
    return true;
}

// Keys go to the front widget first, whatever its flags: a button waiting for a key takes
// Escape before the dialog could close on it. Then, on key-downs only:
//
//   Escape   close
//   Tab      the back-most enabled widget comes to the front; repeated, this visits the enabled
//            widgets in the order they were added (labels are disabled and skipped)
//   other    not consumed; the focus frame goes away
bool Dialog::onKey(unsigned int key, bool pressed) {
    DialogTab *tab = shownTab();
    if (!tab) return false;
    if (tab->head && tab->head->widget->onKey(key, pressed)) return true;
    if (!pressed) return false;

    if (key == widgetkeys::ESCAPE) {
        close();
        return true;
    }
    if (key == widgetkeys::TAB) {
        WidgetNode *node = tab->tail;
        while (node && !node->widget->enabled) node = node->prev;
        if (!node) return true;
        Widget *previous = tab->head->widget;
        moveToFront(tab, node);
        previous->onFocus(false);
        node->widget->onFocus(true);
        showFocus = true;
        return true;
    }
    showFocus = false;
    return false;
}

bool Dialog::onJoystickAxis(int axis, float value) {
    Widget *front = getFrontWidget();
    return front ? front->onJoystickAxis(axis, value) : false;
}

bool Dialog::onJoystickButton(int button, bool pressed) {
    Widget *front = getFrontWidget();
    return front ? front->onJoystickButton(button, pressed) : false;
}

void Dialog::draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    const float b = borderWidth;
    drawDialogBackground(renderer, &color.x, sampler, blend, depth, xPos, yPos, xPos + width, yPos + height, b);

    // Tab headers, left to right; each remembers where it ends for the header hit test.
    const float top = yPos + 2 * b;
    float left = xPos + 2 * b;
    static const float shownHeader[4] = {0.3f, 0.4f, 1.0f, 0.65f};
    for (int t = 0; t < tabs.count; t++) {
        DialogTab *tab = tabs[t];
        const float cw = 0.75f * tabHeight;
        const float right = left + renderer->getTextWidth(font, tab->name) * cw + 6;
        if (t == currentTab) {
            const float fill[4][2] = {
                {left + 2, top + 2},
                {left + 2, top + tabHeight - 2},
                {right - 2, top + 2},
                {right - 2, top + tabHeight - 2},
            };
            renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, fill, 4, blend, depth, shownHeader);
        }
        widgetdraw::frame(renderer, left, top, right - left, tabHeight, 2, depth);
        renderer->drawText(font, tab->name, left + 3, top, cw, tabHeight, sampler, blend, depth);
        tab->rightEdge = right;
        left = right;
    }

    const float separator[4][2] = {
        {xPos + 2 * b, top + tabHeight - 1},
        {xPos + 2 * b, top + tabHeight + 1},
        {xPos + width - 2 * b, top + tabHeight - 1},
        {xPos + width - 2 * b, top + tabHeight + 1},
    };
    widgetdraw::markStrip(renderer, separator, 4, depth);

    closeButton->draw(renderer, font, sampler, blend, depth);

    DialogTab *tab = shownTab();
    if (!tab) return;
    for (WidgetNode *node = tab->tail; node; node = node->prev) {
        if (node->widget->visible) node->widget->draw(renderer, font, sampler, blend, depth);
    }
    if (showFocus && tab->head) {
        const Widget *w = tab->head->widget;
        widgetdraw::frame(renderer, w->xPos - 5, w->yPos - 5, w->width + 10, w->height + 10, 1, depth);
    }
}
