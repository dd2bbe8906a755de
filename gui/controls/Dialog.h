// The dialog: a translucent, soft-edged panel with a row of tab headers, a page of child widgets
// per tab and a close button "x". It can be dragged, cycles the keyboard focus with Tab, and
// closes with Escape or its close button, by hiding itself or by asking its owner to delete it.
#pragma once

#include "gui/Widget.h"
#include "renderer/Array.h"

class Dialog : public Widget, public PushButtonListener {
public:
    // One child of a tab, with its position relative to the dialog's client area.
    struct WidgetNode {
        WidgetNode *prev;
        WidgetNode *next;
        Widget *widget;
        float relX, relY;
    };
    // A page: its children head first (the front widget has the keyboard and is drawn last).
    struct DialogTab {
        WidgetNode *head;
        WidgetNode *tail;
        int count;
        char *name;
        float rightEdge;  // where its header ends, as last drawn
    };

    Dialog(float x, float y, float w, float h, bool modal, bool hideOnClose);
    ~Dialog() override;
    Dialog(const Dialog &) = delete;
    Dialog &operator=(const Dialog &) = delete;

    int addTab(const char *name);
    // Takes ownership; the widget's position is read as relative to the client area of the tab.
    // A tab index addTab did not return is refused (false) and the caller keeps the widget.
    bool addWidget(int tab, Widget *widget);

    bool onMouseMove(int x, int y) override;
    bool onMouseButton(int x, int y, int button, bool pressed) override;
    bool onMouseWheel(int x, int y, int delta) override;
    bool onKey(unsigned int key, bool pressed) override;
    bool onJoystickAxis(int axis, float value) override;
    bool onJoystickButton(int button, bool pressed) override;
    void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;
    // The client area the dialog lives in: it keeps itself inside it (moved the least way when
    // the window shrinks, stopped at its edges when dragged) and tells its children.
    void onSize(int width, int height) override;
    // Every child's input in progress ends, a drag ends, the capture goes.
    void cancelInput() override;

    // Shown or hidden from outside (the application's options toggle). Hiding cancels the
    // input in progress, so a hidden dialog holds no capture and waits for no binding; a modal
    // dialog takes the capture as it is shown.
    void setShown(bool shown);

    // The close button's click.
    void onButtonClicked(PushButton *button) override;

    int getCurrentTab() const { return currentTab; }
    int getTabCount() const { return tabs.count; }
    const DialogTab *getTab(int index) const { return index >= 0 && index < tabs.count ? tabs[index] : nullptr; }
    // The widget that has the keyboard in the shown tab, or null.
    Widget *getFrontWidget() const;
    PushButton *getCloseButton() const { return closeButton; }
    bool isDragging() const { return dragging; }
    bool isShowingFocus() const { return showFocus; }
    float getX() const { return xPos; }
    float getY() const { return yPos; }

private:
    DialogTab *shownTab() const { return currentTab < tabs.count ? tabs[currentTab] : nullptr; }
    static void moveToFront(DialogTab *tab, WidgetNode *node);
    // Whether a mouse event at (x, y) may go to this child.
    static bool eligible(Widget *child, int x, int y);
    bool takeResult(DialogTab *tab, WidgetNode *node);
    void placeChildren();
    void keepInside();
    void close();

    float tabHeight;
    float borderWidth;
    Array<DialogTab *> tabs;
    int currentTab;
    PushButton *closeButton;
    int dragX, dragY;
    bool dragging;
    bool hideOnClose;
    bool showFocus;
    bool modal;
    float areaWidth, areaHeight;  // the client area, 0 until the owner tells it
};
