// Sliders and drop-down lists: value mapping and clamping, the drag that outlives the pointer
// leaving the slider, the list's rows above and below, arrow box, wheel and keys.
#include <gtest/gtest.h>

#include <limits>

#include "gui/controls/ControlBase.h"
#include "gui/controls/DropDownList.h"
#include "gui/controls/Slider.h"
#include "renderer/testing/RecordingRenderer.h"

// The keys the controls act on, by name; a letter key is its capital ('A').
using namespace widgetkeys;

namespace {

// Serves both kinds of control with one count, so a test can check how often a listener was told
// as well as the value that resulted.
struct ChangeCounter : SliderListener, DropDownListener {
    int changes = 0;
    void onSliderChanged(Slider *) override { changes++; }
    void onDropDownChanged(DropDownList *) override { changes++; }
};

// 300 x 24 at (100, 50): the track runs from x 112 to 388.
TEST(Slider, PressPositionMapsOntoTheTrackAndClamps) {
    // The track is 276 wide, so 250 gives (250 - 112) / 276 = 0.5. Presses at 0 and 2000 lie
    // outside the slider altogether and are clamped as well, because the slider does not check
    // whether the point is inside it.
    struct Case {
        int px;
        float expected;
    } cases[] = {
        {112, 0.0f}, {388, 1.0f}, {250, 0.5f}, {100, 0.0f}, {0, 0.0f}, {400, 1.0f}, {2000, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.px);
        // The starting value 0.3 equals none of the expected ones, so every case is a real change.
        Slider s(100, 50, 300, 24, 0.0f, 1.0f, 0.3f);
        ChangeCounter counter;
        s.setListener(&counter);
        EXPECT_TRUE(s.onMouseButton(c.px, 60, 0, true));
        EXPECT_FLOAT_EQ(s.getValue(), c.expected);
        EXPECT_EQ(counter.changes, 1);
        EXPECT_TRUE(s.hasCapture());
    }
}

// Values set by the program are clamped to the bounds like those from the mouse, but the listener
// is not told; it hears of the user's changes.
TEST(Slider, ConstructionAndSetValueClampQuietly) {
    Slider low(0, 80, 300, 24, 0.0005f, 0.01f, 0.0f);
    EXPECT_FLOAT_EQ(low.getValue(), 0.0005f);
    Slider high(0, 80, 300, 24, 0.0005f, 0.01f, 5.0f);
    EXPECT_FLOAT_EQ(high.getValue(), 0.01f);
    ChangeCounter counter;
    high.setListener(&counter);
    high.setValue(0.005f);
    EXPECT_FLOAT_EQ(high.getValue(), 0.005f);
    high.setValue(-1);
    EXPECT_FLOAT_EQ(high.getValue(), 0.0005f);
    EXPECT_EQ(counter.changes, 0);
    // A stored value that is not a number still leaves the slider within its bounds.
    Slider corrupt(0, 80, 300, 24, 0.0005f, 0.01f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(corrupt.getValue(), 0.0005f);
    high.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(high.getValue(), 0.0005f);
}

TEST(Slider, DragFollowsThePointerUntilTheRelease) {
    // The range equals the track's width of 276, so one pixel is worth exactly 1: x 112 is 100
    // pixels into the track that starts at 12, giving 100.
    Slider s(0, 0, 300, 24, 0.0f, 276.0f, 0.0f);
    ChangeCounter counter;
    s.setListener(&counter);
    EXPECT_FALSE(s.onMouseMove(100, 10)) << "no drag before a press";
    s.onMouseButton(12, 10, 0, true);
    // y 500 is far below the slider. While the capture is held, x alone decides the value.
    EXPECT_TRUE(s.onMouseMove(112, 500));
    EXPECT_FLOAT_EQ(s.getValue(), 100.0f);
    EXPECT_TRUE(s.onMouseMove(-50, 500)) << "outside the slider, still dragging";
    EXPECT_FLOAT_EQ(s.getValue(), 0.0f);
    // The release is accepted outside the slider too, otherwise the drag would go on with no
    // button down.
    EXPECT_TRUE(s.onMouseButton(-50, 500, 0, false));
    EXPECT_FALSE(s.hasCapture());
    EXPECT_FALSE(s.onMouseMove(200, 10));
    EXPECT_FLOAT_EQ(s.getValue(), 0.0f);
    // The press, the move to 112 and the move to -50. The press counts although the value was 0
    // before and after; the release and the move after it do not.
    EXPECT_EQ(counter.changes, 3);
    // The right button is consumed and moves nothing.
    EXPECT_TRUE(s.onMouseButton(200, 10, 2, true));
    EXPECT_FLOAT_EQ(s.getValue(), 0.0f);
    EXPECT_FALSE(s.hasCapture());
}

// The track is inset by half the height, 12, at both ends and is 2 high about the middle. The
// knob's centre is 12 + 0.5 * 276 = 150. Its half width of 4.8 is a fifth of the height, and so
// are the gaps above and below it.
TEST(Slider, DrawsTrackAndKnobAtTheValue) {
    RecordingRenderer r;
    Slider s(0, 0, 300, 24, 0.0f, 1.0f, 0.5f);
    s.draw(&r, HANDLE_NONE, 0, 1, 2);
    ASSERT_EQ(r.draws.size(), 4u);  // body, frame, track, knob
    EXPECT_EQ(r.draws[2].vertices, (std::vector<float>{12, 11, 12, 13, 288, 11, 288, 13}));
    const RecordedDraw &knob = r.draws[3];
    EXPECT_FLOAT_EQ(knob.x(0), 150 - 4.8f);
    EXPECT_FLOAT_EQ(knob.x(2), 150 + 4.8f);
    EXPECT_FLOAT_EQ(knob.y(0), 4.8f);
    EXPECT_FLOAT_EQ(knob.y(1), 19.2f);
    EXPECT_EQ(knob.blend, HANDLE_NONE);
}

// A 192 x 36 list at (0, 100) with three items; the arrow box spans x 156 .. 192.
class DropDown : public ::testing::Test {
protected:
    // The listener is set after the items are added; the list begins each test with nothing
    // reported.
    void SetUp() override {
        list.addItem("None");
        list.addItem("2x");
        list.addItem("4x");
        list.setListener(&counter);
    }
    DropDownList list{0, 100, 192, 36};
    ChangeCounter counter;
};

// An open list is laid out around the closed row so that the selected item stays in place. With
// item 1 selected in the row from 100 to 136, the three rows span 64 to 172.
TEST_F(DropDown, OpenListRowsLieAboveAndBelowTheSelection) {
    list.selectItem(1);
    ASSERT_TRUE(list.onMouseButton(50, 110, 0, true));
    EXPECT_TRUE(list.isDroppedDown());
    EXPECT_TRUE(list.hasCapture());
    list.onMouseButton(50, 110, 0, false);
    EXPECT_TRUE(list.hasCapture()) << "an open list keeps the capture after the release";
    // Neither selecting by code nor opening the list tells the listener.
    EXPECT_EQ(counter.changes, 0);

    RecordingRenderer r;
    list.draw(&r, HANDLE_NONE, 0, 1, 2);
    // body, frame, separator, arrow line, arrows; then the list's body and frame.
    ASSERT_EQ(r.draws.size(), 7u);
    // The body is drawn 2 inside the list's outline at top and bottom. Its right side ends at 156,
    // where the arrow box begins.
    const RecordedDraw &listBody = r.draws[5];
    EXPECT_FLOAT_EQ(listBody.y(0), 100 - 36 + 2) << "item 0 one row above";
    EXPECT_FLOAT_EQ(listBody.y(1), 100 + 72 - 2) << "item 2 one row below";
    EXPECT_FLOAT_EQ(listBody.x(2), 156);
    EXPECT_EQ(r.draws[4].primitive, PRIMITIVE_TRIANGLE_LIST);
    EXPECT_EQ(r.draws[4].vertexCount, 6);

    // A press one row below, far to the right of the widget, picks item 2 and closes.
    EXPECT_TRUE(list.onMouseButton(900, 150, 0, true));
    EXPECT_EQ(list.getSelectedItem(), 2);
    EXPECT_FALSE(list.isDroppedDown());
    EXPECT_FALSE(list.hasCapture());
    EXPECT_EQ(counter.changes, 1);
}

// Told the client area's height, an open list that would run past its bottom is drawn moved up
// to end there, and a press picks the row where it is drawn; one taller than the area starts at
// its top.
TEST_F(DropDown, AnOpenListIsMovedIntoTheClientArea) {
    // Three rows are 108 high. With item 0 selected the list would span 100 to 208; in an area of
    // 150 it moves up to 150 - 108 = 42, and a press at 140 is then in row 2. With item 2 selected
    // it spans 28 to 136 and stays. An area of 90 is too low for it, so it starts at 0 instead of
    // at -18.
    struct {
        const char *name;
        int areaHeight;
        int selected;
        float top;   // of the open list
        int pressY;  // a press there picks...
        int picked;
    } cases[] = {
        {"fits below and above", 480, 1, 64, 150, 2},
        {"past the bottom: ends there", 150, 0, 42, 140, 2},
        {"fits above the selection", 150, 2, 28, 40, 0},
        {"taller than the area: starts at its top", 90, 0, 0, 10, 0},
    };
    // The list of the fixture is used for all cases. That works because each case ends with the
    // list closed and sets its own area and selection at the start.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The area has to be known before the list is drawn or pressed, since both use the moved
        // position.
        list.onSize(640, c.areaHeight);
        list.selectItem(c.selected);
        // The press opens the list at its closed row and the release leaves it open, so the next
        // press is the one that picks.
        list.onMouseButton(50, 110, 0, true);
        list.onMouseButton(50, 110, 0, false);
        ASSERT_TRUE(list.isDroppedDown());
        RecordingRenderer r;
        list.draw(&r, HANDLE_NONE, 0, 1, 2);
        ASSERT_EQ(r.draws.size(), 7u);
        EXPECT_FLOAT_EQ(r.draws[5].y(0), c.top + 2);
        EXPECT_FLOAT_EQ(r.draws[5].y(1), c.top + 3 * 36 - 2);
        // The same height is used for press and release. The pick has to follow the moved rows, or
        // the user would get an item other than the one under the pointer.
        list.onMouseButton(50, c.pressY, 0, true);
        list.onMouseButton(50, c.pressY, 0, false);
        EXPECT_EQ(list.getSelectedItem(), c.picked);
        EXPECT_FALSE(list.isDroppedDown());
    }
}

// The arrow box covers x 156 to 192 without its right edge; its halves meet at y 118. With item 1
// selected, the open rows start at 64: a press at 80 is in row 0, and one at 190 in row 3, which
// does not exist, so the list closes with item 1 kept.
TEST_F(DropDown, PressesByPlaceAndState) {
    struct Case {
        const char *name;
        int selected;
        bool open;
        int px, py;
        int expectedSelection;
        bool expectedOpen;
        // A step that runs into either end and a press that hits no item must not be reported: the
        // selection has not changed.
        int notifications;
    } cases[] = {
        {"arrow upper half at item 0 changes nothing", 0, false, 170, 105, 0, false, 0},
        {"arrow upper half steps back", 2, false, 170, 105, 1, false, 1},
        {"arrow lower half steps on", 0, false, 170, 130, 1, false, 1},
        {"arrow lower half at the last item", 2, false, 170, 130, 2, false, 0},
        {"arrow box keeps an open list open", 1, true, 170, 130, 2, true, 1},
        {"arrow box edge is not the arrow box", 0, false, 192, 110, 0, true, 0},
        {"press on a closed list opens it", 0, false, 50, 110, 0, true, 0},
        {"row above the open list", 1, true, 50, 80, 0, false, 1},
        {"row past the items closes without choosing", 1, true, 50, 190, 1, false, 0},
        {"two rows above item 0 is no item", 0, true, 50, 30, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DropDownList l(0, 100, 192, 36);
        l.addItem("None");
        l.addItem("2x");
        l.addItem("4x");
        ChangeCounter n;
        l.setListener(&n);
        l.selectItem(c.selected);
        // Opened by key, so that the mouse press below is the first one the list sees.
        if (c.open) l.onKey(ENTER, true);
        EXPECT_TRUE(l.onMouseButton(c.px, c.py, 0, true));
        EXPECT_EQ(l.getSelectedItem(), c.expectedSelection);
        EXPECT_EQ(l.isDroppedDown(), c.expectedOpen);
        // The capture goes with the open state. A press on the arrows of a closed list therefore
        // leaves no capture behind.
        EXPECT_EQ(l.hasCapture(), c.expectedOpen);
        EXPECT_EQ(n.changes, c.notifications);
    }
    DropDownList l(0, 0, 192, 36);
    // Declined even though the point is inside the list, whereas the slider consumes the same
    // button.
    EXPECT_FALSE(l.onMouseButton(50, 10, 2, true)) << "the right button is not the list's";
}

// A negative turn goes down the list: -1 moves from item 0 to 1, -5 stops at the last item, 2, and
// +9 stops at 0. The listener hears none of it, unlike the arrow keys and arrow box.
TEST_F(DropDown, WheelStepsAndClampsWithoutTelling) {
    list.selectItem(0);
    EXPECT_TRUE(list.onMouseWheel(10, 110, -1));
    EXPECT_EQ(list.getSelectedItem(), 1);
    list.onMouseWheel(10, 110, -5);
    EXPECT_EQ(list.getSelectedItem(), 2);
    list.onMouseWheel(10, 110, 9);
    EXPECT_EQ(list.getSelectedItem(), 0);
    EXPECT_EQ(counter.changes, 0);

    // Without items, clamping to "0 up to the last" has no valid result, so the selection has to
    // stay at -1. The turn is consumed all the same.
    DropDownList empty(0, 0, 100, 36);
    EXPECT_TRUE(empty.onMouseWheel(0, 0, 1));
    EXPECT_EQ(empty.getSelectedItem(), -1);
}

TEST_F(DropDown, Keys) {
    struct Step {
        unsigned key;
        bool pressed;
        // The return value of onKey. A declined key is left to the owner: Escape closes the list
        // when it is open, and is passed up when it is closed.
        bool consumed;
        int selection;
        bool open;
    };
    struct Case {
        const char *name;
        // -1 means no selection. Down then goes to item 0, while Up stays at -1 and does not wrap
        // to the end.
        int start;
        std::vector<Step> steps;
        // Counts changes of the selection, not key presses: two Downs from item 1 give one, since
        // the second is already at the last item. Both are consumed.
        int notifications;
    } cases[] = {
        {"Escape on a closed list is not consumed", 0, {{ESCAPE, true, false, 0, false}}, 0},
        {"Enter opens, Escape closes", 0, {{ENTER, true, true, 0, true}, {ESCAPE, true, true, 0, false}}, 0},
        {"Space toggles", 0, {{SPACE, true, true, 0, true}, {SPACE, true, true, 0, false}}, 0},
        {"key-ups are declined", 0, {{ENTER, false, false, 0, false}, {DOWN, false, false, 0, false}}, 0},
        {"Up with no selection stays none", -1, {{UP, true, true, -1, false}}, 0},
        {"Down with no selection selects 0", -1, {{DOWN, true, true, 0, false}}, 1},
        {"Down stops at the last", 1, {{DOWN, true, true, 2, false}, {DOWN, true, true, 2, false}}, 1},
        {"Up stops at the first", 1, {{UP, true, true, 0, false}, {UP, true, true, 0, false}}, 1},
        {"other keys declined", 0, {{'A', true, false, 0, false}, {TAB, true, false, 0, false}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DropDownList l(0, 100, 192, 36);
        l.addItem("None");
        l.addItem("2x");
        l.addItem("4x");
        ChangeCounter n;
        l.setListener(&n);
        l.selectItem(c.start);
        // The state is checked after each step, so an intermediate state such as the list being
        // open between two keys is covered too.
        for (const Step &s : c.steps) {
            EXPECT_EQ(l.onKey(s.key, s.pressed), s.consumed) << s.key;
            EXPECT_EQ(l.getSelectedItem(), s.selection);
            EXPECT_EQ(l.isDroppedDown(), s.open);
            EXPECT_EQ(l.hasCapture(), s.open);
        }
        EXPECT_EQ(n.changes, c.notifications);
    }
}

TEST_F(DropDown, FocusClosesAndClearKeepsSelection) {
    list.onKey(ENTER, true);
    // Gaining the focus closes the list as well, and the capture has to go with it, or a closed
    // list would keep catching the mouse.
    list.onFocus(true);
    EXPECT_FALSE(list.isDroppedDown());
    EXPECT_FALSE(list.hasCapture());

    list.selectItem(2);
    // The selection stays at 2 although no item is left, so a caller that refills the list keeps
    // its choice. Until then the index may point past the end, and getItem answers with a null
    // pointer.
    list.clear();
    EXPECT_EQ(list.getItemCount(), 0);
    EXPECT_EQ(list.getSelectedItem(), 2);
    EXPECT_EQ(list.getItem(2), nullptr);
    // A selection left over after clear names no item: drawn without text, open or closed.
    RecordingRenderer r;
    // Opening a list without items must work too; drawing it has to cope with the null text. The
    // test passes by getting through the draw.
    list.onKey(ENTER, true);
    list.draw(&r, HANDLE_NONE, 0, 1, 2);
    // Numbering starts again at 0 after a clear.
    EXPECT_EQ(list.addItem("800x600"), 0);
    EXPECT_STREQ(list.getItem(0), "800x600");
}

TEST_F(DropDown, DisabledListIsDrawnDarkAndOpaque) {
    RecordingRenderer r;
    list.setEnabled(false);
    list.draw(&r, HANDLE_NONE, 0, 1, 2);
    // Draw 0 is the body of the closed list. Its alpha is 1, so nothing behind a disabled list
    // shines through.
    EXPECT_FLOAT_EQ(r.draws[0].color[0], 0.5f);
    EXPECT_FLOAT_EQ(r.draws[0].color[1], 0.5f);
    EXPECT_FLOAT_EQ(r.draws[0].color[2], 0.0f);
    EXPECT_FLOAT_EQ(r.draws[0].color[3], 1.0f);
}

}  // namespace
