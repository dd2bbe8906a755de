// The widget base class, the four listener interfaces the controls report through, and the
// application's list of top-level widgets. Controls and the dialog derive from Widget.
#pragma once

#include "math/Vector.h"
#include "renderer/Handles.h"

class Renderer;

class Widget;
class PushButton;
class KeyWaiterButton;
class AxisWaiterButton;
class ButtonWaiterButton;
class CheckBox;
class Label;
class Slider;
class DropDownList;
class Dialog;

// Each listener has one operation; the sender passes itself, so one listener can tell several
// controls apart by pointer.
class PushButtonListener {
public:
    virtual ~PushButtonListener() {}
    virtual void onButtonClicked(PushButton *button) = 0;
};

class CheckBoxListener {
public:
    virtual ~CheckBoxListener() {}
    virtual void onCheckBoxClicked(CheckBox *box) = 0;
};

class SliderListener {
public:
    virtual ~SliderListener() {}
    virtual void onSliderChanged(Slider *slider) = 0;
};

class DropDownListener {
public:
    virtual ~DropDownListener() {}
    virtual void onDropDownChanged(DropDownList *list) = 0;
};

// A rectangle in client-area pixels (y down) that draws itself into the overlay and takes input.
// Event operations return true when the widget consumed the event. An owner offers mouse events
// only to an enabled, visible widget whose rectangle holds the point or that holds the capture.
class Widget {
public:
    Widget(float x, float y, float w, float h);
    virtual ~Widget();

    // Both edges are inclusive; the integers are compared as floats.
    virtual bool containsPoint(int x, int y);
    virtual bool onMouseMove(int x, int y);
    virtual bool onMouseButton(int x, int y, int button, bool pressed);
    virtual bool onMouseWheel(int x, int y, int delta);
    virtual bool onKey(unsigned int key, bool pressed);
    virtual bool onJoystickAxis(int axis, float value);
    virtual bool onJoystickButton(int button, bool pressed);
    virtual void onSize(int width, int height);
    virtual void onFocus(bool focused);
    virtual void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                      DepthStateID depth) = 0;
    // The owner takes the input back (a dialog is hidden from outside): whatever holds the
    // capture or waits for input ends without acting (a press, a drag, an open list, a wait for
    // a binding), and the capture is let go. By default only the capture goes.
    virtual void cancelInput();

    void setVisible(bool on) { visible = on; }
    bool isVisible() const { return visible; }
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    bool isDead() const { return dead; }
    bool hasCapture() const { return capture; }
    void setColor(const vec4 &c) { color = c; }

protected:
    // A dialog places its children and reads their rectangles.
    friend class Dialog;

    vec4 color;
    float xPos, yPos;
    float width, height;
    bool visible;
    bool capture;  // changed only by the widget itself
    bool dead;     // set by a dialog that asks its owner to delete it
    bool enabled;
};

// The application's top-level widgets, head first: event routing walks from the head (the front
// widget), drawing from the tail. The list does not own the widgets.
//
// A node removed during a walk is kept until the next removal, so the walk can still step from it
// to its neighbour.
class WidgetList {
public:
    struct Node {
        Node *prev;
        Node *next;
        Widget *widget;
    };

    WidgetList();
    ~WidgetList();
    WidgetList(const WidgetList &) = delete;
    WidgetList &operator=(const WidgetList &) = delete;

    void pushFront(Widget *widget);

    // Cursor movement; each returns false when the cursor leaves the list.
    bool goToFirst();
    bool goToLast();
    bool goToNext();
    bool goToPrev();
    Widget *getCurrent() const { return cursor ? cursor->widget : nullptr; }

    // Unlinks the cursor's node and reinserts it at the head; nothing when the cursor is null.
    void moveCursorToFront();
    // Unlinks the cursor's node; the cursor stays on it so goToPrev/goToNext continue the walk.
    void removeCurrent();

    int getCount() const { return count; }

private:
    void unlink(Node *node);

    Node *head;
    Node *tail;
    Node *cursor;
    Node *removed;
    int count;
};
