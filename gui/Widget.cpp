// The base widget's default behaviour and the top-level widget list.
#include "gui/Widget.h"

Widget::Widget(float x, float y, float w, float h)
    : color(1, 1, 1, 1), xPos(x), yPos(y), width(w), height(h), visible(true), capture(false), dead(false),
      enabled(true) {}

Widget::~Widget() {}

bool Widget::containsPoint(int x, int y) {
    float fx = (float) x, fy = (float) y;
    return fx >= xPos && fx <= xPos + width && fy >= yPos && fy <= yPos + height;
}

bool Widget::onMouseMove(int, int) { return false; }
bool Widget::onMouseButton(int, int, int, bool) { return false; }
bool Widget::onMouseWheel(int, int, int) { return false; }
bool Widget::onKey(unsigned int, bool) { return false; }
bool Widget::onJoystickAxis(int, float) { return false; }
bool Widget::onJoystickButton(int, bool) { return false; }
void Widget::onSize(int, int) {}
void Widget::onFocus(bool) {}
void Widget::cancelInput() { capture = false; }

WidgetList::WidgetList() : head(nullptr), tail(nullptr), cursor(nullptr), removed(nullptr), count(0) {}

WidgetList::~WidgetList() {
    Node *node = head;
    while (node) {
        Node *next = node->next;
        delete node;
        node = next;
    }
    delete removed;
}

void WidgetList::pushFront(Widget *widget) {
    Node *node = new Node{nullptr, head, widget};
    if (head) head->prev = node;
    else tail = node;
    head = node;
    count++;
}

bool WidgetList::goToFirst() {
    cursor = head;
    return cursor != nullptr;
}

bool WidgetList::goToLast() {
    cursor = tail;
    return cursor != nullptr;
}

bool WidgetList::goToNext() {
    if (cursor) cursor = cursor->next;
    return cursor != nullptr;
}

bool WidgetList::goToPrev() {
    if (cursor) cursor = cursor->prev;
    return cursor != nullptr;
}

void WidgetList::unlink(Node *node) {
    if (node->prev) node->prev->next = node->next;
    else head = node->next;
    if (node->next) node->next->prev = node->prev;
    else tail = node->prev;
}

void WidgetList::moveCursorToFront() {
    if (!cursor || cursor == head || cursor == removed) return;
    unlink(cursor);
    cursor->prev = nullptr;
    cursor->next = head;
    if (head) head->prev = cursor;
    else tail = cursor;
    head = cursor;
}

void WidgetList::removeCurrent() {
    // A cursor already on the removed node has nothing left to unlink.
    if (!cursor || cursor == removed) return;
    unlink(cursor);
    count--;
    delete removed;
    removed = cursor;
}
