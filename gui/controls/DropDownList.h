// The drop-down list: one string out of several, stepped with its arrow box or chosen from the
// list it opens.
#pragma once

#include "gui/Widget.h"
#include "renderer/Array.h"

class DropDownList : public Widget {
public:
    DropDownList(float x, float y, float w, float h);
    ~DropDownList() override;
    DropDownList(const DropDownList &) = delete;
    DropDownList &operator=(const DropDownList &) = delete;

    bool onMouseButton(int x, int y, int button, bool pressed) override;
    bool onMouseWheel(int x, int y, int delta) override;
    bool onKey(unsigned int key, bool pressed) override;
    void onFocus(bool focused) override;
    // The client area the list must open inside (its owner passes the window's size on).
    void onSize(int width, int height) override;
    void cancelInput() override;
    void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    int addItem(const char *text);
    // Deletes the items; the capacity and the selection index stay.
    void clear();
    // Null for an index that names no item.
    const char *getItem(int index) const;
    int getItemCount() const { return items.count; }
    int getSelectedItem() const { return selectedItem; }
    // Sets the selection without telling the listener.
    void selectItem(int index) { selectedItem = index; }
    bool isDroppedDown() const { return droppedDown; }
    void setListener(DropDownListener *l) { listener = l; }

private:
    void selectAndNotify(int index);
    // How far the open list is moved up (negative) or down from its place around the widget's
    // row so that it lies inside the client area; 0 while that is not known.
    float openListShift() const;

    Array<char *> items;
    int selectedItem;
    DropDownListener *listener;
    bool droppedDown;
    float areaHeight;  // client-area height, 0 until the owner tells it
};
