// The dialog: tab headers against dragging, drags that carry every page and the close button,
// the capture of modal and non-modal dialogs, Tab focus order, Escape, closing, drawing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/WidgetImages.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/ControlBase.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/Label.h"
#include "gui/controls/PushButton.h"
#include "gui/controls/WaiterButtons.h"
#include "renderer/testing/RecordingRenderer.h"

// The keys the controls act on, by name; a letter key is its capital ('A').
using namespace widgetkeys;

namespace {

// A widget that logs its focus changes and its draws, and takes what it is told to take.
struct Probe : Widget {
    // Every probe is 50 x 20, which the focus frame's expected corners rely on. The log is held by
    // pointer and must outlive the probe: the fixture owns it, so it is still there when a dialog
    // local to the test body is destroyed.
    Probe(float x, float y, const char *n, std::vector<std::string> *l) : Widget(x, y, 50, 20), name(n), log(l) {}
    // Declines keys while takeKeys is false, so a key sent to a dialog with a probe in front shows
    // the dialog's own answer.
    bool onKey(unsigned int, bool) override { return takeKeys; }
    // One entry per change: when the front passes from third to first, the log reads "third-",
    // "first+". The order of the two is part of what the tests check.
    void onFocus(bool focused) override { log->push_back(name + (focused ? "+" : "-")); }
    // Makes no call on the renderer, so the draws recorded for a dialog full of probes are those
    // of the dialog itself.
    void draw(Renderer *, FontID, SamplerStateID, BlendStateID, DepthStateID) override {
        log->push_back("draw " + name);
    }
    // The position is absolute, not relative to the dialog: a probe built at (0, 0) reads (116,
    // 98) once it has been added to a dialog at (100, 50).
    float x() const { return xPos; }
    float y() const { return yPos; }
    std::string name;
    std::vector<std::string> *log;
    bool takeKeys = false;
};

// Dialog at (100, 50), 430 x 350: client area from (116, 98); header row y 66 .. 98.
class DialogTest : public ::testing::Test {
protected:
    // The texture handles are globals and index into a renderer local to one test. Left in place,
    // they would make the next test's renderer skip creating its own textures.
    void TearDown() override { resetWidgetTextures(); }
    // Draw once with a font whose every glyph is one character wide, so the headers get edges.
    void drawWithHeaders(Dialog &d) {
        // The renderer can end with this call, because the edges are stored in the dialog's tabs,
        // where later presses are checked against them.
        RecordingRenderer r;
        d.draw(&r, HANDLE_NONE, 0, 1, 2);
    }
    std::vector<std::string> log;
};

// The client origin is the dialog's corner plus (16, 48), so b at (200, 160) lands on (316, 258).
// The widget added last is the front one.
TEST_F(DialogTest, AddWidgetPlacesChildrenInTheClientAreaFrontFirst) {
    Dialog d(100, 50, 430, 350, false, true);
    int t = d.addTab("Options");
    EXPECT_EQ(t, 0);
    EXPECT_EQ(d.addTab("More"), 1);
    auto *a = new Probe(0, 0, "a", &log);
    auto *b = new Probe(200, 160, "b", &log);
    ASSERT_TRUE(d.addWidget(t, a));
    ASSERT_TRUE(d.addWidget(t, b));
    EXPECT_FLOAT_EQ(a->x(), 116);
    EXPECT_FLOAT_EQ(a->y(), 98);
    EXPECT_FLOAT_EQ(b->x(), 316);
    EXPECT_FLOAT_EQ(b->y(), 258);
    EXPECT_EQ(d.getFrontWidget(), b);

    // Tabs 0 and 1 exist, so 2 is the first index past the end. A refused widget stays with the
    // caller, which is why the test deletes it; the accepted ones are left to the dialog.
    auto *stray = new Probe(0, 0, "stray", &log);
    EXPECT_FALSE(d.addWidget(2, stray)) << "a tab that does not exist";
    EXPECT_FALSE(d.addWidget(-1, stray));
    delete stray;

    PushButton *close = d.getCloseButton();
    // The close button is 24 wide and sits 16 in from the right edge: its left side is 530 - 16 -
    // 24 = 490 and its top 50 + 16 = 66. The point tested is that corner itself, so the top and
    // left sides belong to the button.
    EXPECT_FLOAT_EQ(close->containsPoint(100 + 430 - 16 - 24, 66) ? 1 : 0, 1);
}

TEST_F(DialogTest, HeaderPressSwitchesTabsAndDoesNotDrag) {
    Dialog d(100, 50, 430, 350, false, true);
    d.addTab("A");
    d.addTab("B");
    // The headers get their right edges while being drawn, so a press can be matched to a tab only
    // after a first draw.
    drawWithHeaders(d);
    // Without a font each header is 6 wide: A spans 116..122, B 122..128.
    ASSERT_FLOAT_EQ(d.getTab(0)->rightEdge, 122);
    ASSERT_FLOAT_EQ(d.getTab(1)->rightEdge, 128);
    struct Case {
        const char *name;
        int x, y;
        // The tab shown after the press. A new dialog shows tab 0, so a case expecting 0 together
        // with a drag means that the press left the tab alone.
        int tab;
        bool dragging;
    } cases[] = {
        {"second header", 125, 80, 1, false},
        {"first header", 118, 80, 0, false},
        {"row beyond the last header drags", 300, 80, 0, true},
        {"on the row's top edge is not the row", 118, 66, 0, true},
        {"on the row's left edge is not the row", 116, 80, 0, true},
        {"background below the row drags", 300, 200, 0, true},
    };
    // A fresh dialog per case keeps the tab, the capture and the position of one case out of the
    // next. With edges at 122 and 128, x 125 falls in the second header and 118 in the first,
    // while 300 is past both and starts a drag. The row's top and left edges, 66 and 116, are
    // exclusive.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dialog dd(100, 50, 430, 350, false, true);
        dd.addTab("A");
        dd.addTab("B");
        drawWithHeaders(dd);
        EXPECT_TRUE(dd.onMouseButton(c.x, c.y, 0, true));
        EXPECT_EQ(dd.getCurrentTab(), c.tab);
        EXPECT_EQ(dd.isDragging(), c.dragging);
        EXPECT_TRUE(dd.hasCapture()) << "a left press holds the capture";
        // The release comes at the same point, still inside the dialog, so it ends both the drag
        // and the capture. A non-modal dialog has no reason to keep the capture after that.
        EXPECT_TRUE(dd.onMouseButton(c.x, c.y, 0, false));
        EXPECT_FALSE(dd.isDragging());
        EXPECT_FALSE(dd.hasCapture());
    }
}

// Hidden pages must move too: children hold absolute positions, so a page left behind would show
// up at the old place when its tab is next chosen.
TEST_F(DialogTest, DragMovesChildrenOfEveryTabAndTheCloseButton) {
    Dialog d(100, 50, 430, 350, false, true);
    int t0 = d.addTab("A"), t1 = d.addTab("B");
    auto *shown = new Probe(10, 10, "shown", &log);
    auto *hidden = new Probe(20, 30, "hidden", &log);
    d.addWidget(t0, shown);
    d.addWidget(t1, hidden);
    // No header has been drawn and no child lies at (300, 300), so the press falls on the
    // background and starts a drag.
    ASSERT_TRUE(d.onMouseButton(300, 300, 0, true));
    ASSERT_TRUE(d.isDragging());
    // Two moves, so that a step counted twice or measured from the wrong point would show. The
    // pointer goes by (+40, -10) and then (+10, -10), which takes the dialog from (100, 50) to
    // (150, 30).
    EXPECT_TRUE(d.onMouseMove(340, 290));
    EXPECT_TRUE(d.onMouseMove(350, 280));
    EXPECT_FLOAT_EQ(d.getX(), 150);
    EXPECT_FLOAT_EQ(d.getY(), 30);
    // New corner, client offset and own offset add up: 150 + 16 + 10 = 176 across and 30 + 48 + 10
    // = 88 down.
    EXPECT_FLOAT_EQ(shown->x(), 150 + 16 + 10);
    EXPECT_FLOAT_EQ(shown->y(), 30 + 48 + 10);
    EXPECT_FLOAT_EQ(hidden->x(), 150 + 16 + 20);
    EXPECT_FLOAT_EQ(hidden->y(), 30 + 48 + 30);
    // The button's top left corner after the drag: 580 - 40 = 540 across, 30 + 16 = 46 down.
    EXPECT_TRUE(d.getCloseButton()->containsPoint(150 + 430 - 40, 30 + 16));
    EXPECT_FALSE(d.getCloseButton()->containsPoint(100 + 430 - 40 - 1, 50 + 16 + 24));

    // A release outside the dialog (the pointer left the window) does not end the drag.
    EXPECT_TRUE(d.onMouseButton(5000, 5000, 0, false));
    EXPECT_TRUE(d.isDragging());
    EXPECT_TRUE(d.onMouseButton(350, 280, 0, false));
    EXPECT_FALSE(d.isDragging());
    // After the release a move is still consumed, but the dialog stays where it was.
    EXPECT_TRUE(d.onMouseMove(400, 400));
    EXPECT_FLOAT_EQ(d.getX(), 150);
}

// A dialog without tabs swallows mouse events over it, so they do not reach what lies behind, but
// starts no drag. It declines keys and joystick events, and so Escape does not close it either.
TEST_F(DialogTest, WithoutTabsNothingReachesChildrenOrMoves) {
    Dialog d(0, 0, 300, 300, false, true);
    EXPECT_TRUE(d.onMouseButton(100, 200, 0, true));
    EXPECT_TRUE(d.onMouseMove(150, 250));
    EXPECT_FLOAT_EQ(d.getX(), 0);
    EXPECT_FALSE(d.onKey(ESCAPE, true));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.onJoystickButton(0, true));
}

TEST_F(DialogTest, CaptureOfModalAndNonModalDialogs) {
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "non-modal");
        // The fourth argument makes the dialog modal. The fifth makes closing hide it instead of
        // marking it dead, which is why isDead stays false at the end.
        Dialog d(100, 50, 430, 350, modal, true);
        int t = d.addTab("Options");
        auto *button = new PushButton(0, 0, 100, 36, "Apply");  // at (116, 98)
        d.addWidget(t, button);
        // (150, 110) lies inside the button, which spans x 116 to 216 and y 98 to 134. The dialog
        // reports a child's capture as its own.
        EXPECT_TRUE(d.onMouseButton(150, 110, 0, true));
        EXPECT_TRUE(d.hasCapture()) << "the pressed child holds the capture";
        EXPECT_TRUE(button->hasCapture());
        // Released far away: the child still gets it because it holds the capture.
        EXPECT_TRUE(d.onMouseButton(900, 900, 0, false));
        EXPECT_FALSE(button->hasCapture());
        // Here the two kinds part: once the child lets go, the modal dialog still has the capture,
        // while the non-modal one has none.
        EXPECT_EQ(d.hasCapture(), modal);
        // A move over nothing keeps a modal dialog's capture.
        EXPECT_TRUE(d.onMouseMove(300, 300));
        EXPECT_EQ(d.hasCapture(), modal);
        // Pressing the close button closes it and lets go, modal or not.
        const int cx = 100 + 430 - 16 - 12, cy = 50 + 16 + 12;
        // The point is (502, 78), the middle of the 24 x 24 close button whose corner is at (490,
        // 66).
        EXPECT_TRUE(d.onMouseButton(cx, cy, 0, true));
        EXPECT_TRUE(d.hasCapture());
        // Closing happens on the release, not on the press: the dialog is still capturing between
        // the two.
        EXPECT_TRUE(d.onMouseButton(cx, cy, 0, false));
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.hasCapture());
        EXPECT_FALSE(d.isDead());
    }
}

// The widget added last starts in front; after that, the order changes when a child consumes an
// event.
TEST_F(DialogTest, ChildConsumingAnEventComesToTheFront) {
    Dialog d(0, 0, 400, 400, false, true);
    int t = d.addTab("T");
    auto *box = new CheckBox(0, 0, 180, 36, "box", false);   // (16, 48)
    auto *other = new PushButton(0, 100, 100, 36, "other");  // (16, 148)
    d.addWidget(t, box);
    d.addWidget(t, other);
    ASSERT_EQ(d.getFrontWidget(), other);
    // The press at (20, 60) is inside the box, which spans x 16 to 196 and y 48 to 84. The check
    // mark flips on the press, before any release.
    d.onMouseButton(20, 60, 0, true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(d.getFrontWidget(), box);
    // Disabled children get no mouse events: the press drags the dialog instead.
    box->setEnabled(false);
    d.onMouseButton(20, 60, 0, false);
    d.onMouseButton(20, 60, 0, true);
    // Still checked: a second press reaching the box would have flipped it back to unchecked.
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(d.isDragging());
}

// Tab follows the order of adding, although each step also changes which widget is in front.
// Cycling by drawing order would mix up the two.
TEST_F(DialogTest, TabCyclesEnabledWidgetsInOrderOfAdding) {
    Dialog d(0, 0, 400, 400, false, true);
    int t = d.addTab("T");
    auto *first = new Probe(0, 0, "first", &log);
    auto *label = new Label(0, 40, 100, 36, "label");
    auto *second = new Probe(0, 80, "second", &log);
    auto *third = new Probe(0, 120, "third", &log);
    d.addWidget(t, first);
    d.addWidget(t, label);
    d.addWidget(t, second);
    d.addWidget(t, third);
    // The last widget added is in front, so the first Tab starts from the end and wraps round to
    // the beginning.
    ASSERT_EQ(d.getFrontWidget(), third);

    // The label is missing because Tab passes over it, going straight from first to second. The
    // fourth step wraps again.
    Widget *expected[] = {first, second, third, first};
    for (Widget *w : expected) {
        EXPECT_TRUE(d.onKey(TAB, true));
        EXPECT_EQ(d.getFrontWidget(), w);
        EXPECT_TRUE(d.isShowingFocus());
    }
    // The old front widget is told of its loss before the new one is told of its gain. The label's
    // turn leaves no trace.
    EXPECT_EQ(log, (std::vector<std::string>{"third-", "first+", "first-", "second+", "second-", "third+", "third-",
                                             "first+"}));
    // Another key hides the focus frame and is not consumed.
    EXPECT_FALSE(d.onKey('A', true));
    EXPECT_FALSE(d.isShowingFocus());
    EXPECT_FALSE(d.onKey(TAB, false)) << "key-ups do nothing";
}

TEST_F(DialogTest, TabAmongDisabledWidgetsChangesNothing) {
    Dialog d(0, 0, 400, 400, false, true);
    int t = d.addTab("T");
    auto *a = new Probe(0, 0, "a", &log);
    auto *b = new Probe(0, 40, "b", &log);
    // Disabled before being added. The last one added is still in front, so being in front does
    // not depend on being enabled.
    a->setEnabled(false);
    b->setEnabled(false);
    d.addWidget(t, a);
    d.addWidget(t, b);
    // Tab is consumed even though there is nowhere to go, and the search has to end after one
    // round. The empty log shows that b was not told to lose and regain the focus.
    EXPECT_TRUE(d.onKey(TAB, true));
    EXPECT_EQ(d.getFrontWidget(), b);
    EXPECT_TRUE(log.empty());
    d.addTab("empty");
    // The same must hold for a page without widgets, where there is not even a front widget to
    // start from.
    Dialog e(0, 0, 100, 100, false, true);
    e.addTab("empty");
    EXPECT_TRUE(e.onKey(TAB, true));
}

TEST_F(DialogTest, EscapeClosesUnlessTheFrontChildTakesIt) {
    struct Case {
        const char *name;
        bool hideOnClose;
        bool childWaits;
        // A dialog that dies keeps its visible flag: hiding and dying are two separate results of
        // closing.
        bool visible, dead;
    } cases[] = {
        {"hides", true, false, false, false},
        {"dies", false, false, true, true},
        {"a waiting key button takes Escape", true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the dialog because the button keeps its address; locals are destroyed in
        // reverse order, so the binding outlives the button.
        int binding = 65;
        Dialog d(0, 0, 480, 410, true, c.hideOnClose);
        int t = d.addTab("Keys");
        auto *b = new KeyWaiterButton(0, 0, 100, 40, "Left", &binding);
        d.addWidget(t, b);
        if (c.childWaits) {
            // A full click on the button, which spans (16, 48) to (116, 88), puts it into its
            // waiting state.
            d.onMouseButton(20, 60, 0, true);
            d.onMouseButton(20, 60, 0, false);
            ASSERT_TRUE(b->isWaiting());
        }
        d.onMouseMove(300, 300);
        // Escape is consumed in all three cases, so the return value cannot tell closing from a
        // key taken by the child; the flags below do.
        EXPECT_TRUE(d.onKey(ESCAPE, true));
        EXPECT_EQ(d.isVisible(), c.visible);
        EXPECT_EQ(d.isDead(), c.dead);
        // A waiting button takes Escape without storing it as the new key, so 65 remains.
        EXPECT_EQ(binding, 65);
        if (!c.childWaits) {
            EXPECT_FALSE(d.hasCapture());
        }
    }
}

TEST_F(DialogTest, JoystickEventsGoToTheFrontWidget) {
    int axis = -1;
    bool invert = false;
    Dialog d(0, 0, 270, 320, true, false);
    int t = d.addTab("Joystick");
    auto *b = new AxisWaiterButton(10, 10, 220, 35, "Left/Right", &axis, &invert);
    d.addWidget(t, b);
    // The button is in front but not waiting yet, so it declines the axis, and the dialog passes
    // that answer on.
    EXPECT_FALSE(d.onJoystickAxis(2, 0.9f));
    // Space down and up, sent straight to the button, starts the wait. The next axis event then
    // arrives through the dialog and writes 2 into axis.
    b->onKey(SPACE, true);
    b->onKey(SPACE, false);
    EXPECT_TRUE(d.onJoystickAxis(2, 0.9f));
    EXPECT_EQ(axis, 2);
}

TEST_F(DialogTest, DrawOrderBackgroundHeadersSeparatorCloseChildrenFocus) {
    Dialog d(100, 50, 430, 350, false, true);
    int t = d.addTab("Options");
    auto *back = new Probe(0, 0, "back", &log);
    auto *hiddenChild = new Probe(0, 40, "hidden", &log);
    auto *front = new Probe(0, 80, "front", &log);
    // Hidden before being added; it keeps its place among the children but is left out of the
    // drawing.
    hiddenChild->setVisible(false);
    d.addWidget(t, back);
    d.addWidget(t, hiddenChild);
    d.addWidget(t, front);
    d.onKey(TAB, true);  // back comes to the front, the focus frame shows
    // The Tab above logged focus changes, which would otherwise stand before the draw entries.
    log.clear();

    RecordingRenderer r;
    // Sampler, blend and depth get three different numbers, so a mix-up between them would show in
    // the recorded draws.
    d.draw(&r, HANDLE_NONE, 6, 7, 8);
    // Children are drawn from the rearmost to the front one, so the front widget covers the
    // others. After the Tab that is the probe named back, hence last.
    EXPECT_EQ(log, (std::vector<std::string>{"draw front", "draw back"}));
    // Panel ring and inside, the shown header's fill and frame, separator, close button's body
    // and frame, focus frame.
    ASSERT_EQ(r.draws.size(), 8u);
    EXPECT_TRUE(r.draws[0].textured);
    EXPECT_EQ(r.draws[0].vertexCount, 24);
    EXPECT_EQ(r.draws[1].vertexCount, 4);
    EXPECT_FLOAT_EQ(r.draws[2].color[0], 0.3f);
    EXPECT_EQ(r.draws[2].blend, 7);
    EXPECT_EQ(r.draws[3].vertexCount, 10);
    // The separator is 2 high, centred on y 98 where the header row ends. It runs from 116 to 530
    // - 16 = 514, the width of the client area.
    EXPECT_EQ(r.draws[4].vertices, (std::vector<float>{116, 97, 116, 99, 514, 97, 514, 99}));
    EXPECT_EQ(r.draws[4].blend, HANDLE_NONE);
    // The frame is a strip of outer and inner points in pairs, 5 out from the 50 x 20 probe at
    // (116, 98). Vertex 0 is the outer corner at x 111, vertex 1 its inner partner at 112, and
    // vertex 2 the next outer corner at 171.
    const RecordedDraw &focus = r.draws[7];
    EXPECT_EQ(focus.vertexCount, 10);
    EXPECT_FLOAT_EQ(focus.x(0), 116 - 5);
    EXPECT_FLOAT_EQ(focus.y(0), 98 - 5);
    EXPECT_FLOAT_EQ(focus.x(1), 116 - 4) << "thickness 1";
    EXPECT_FLOAT_EQ(focus.x(2), 116 + 50 + 5);
    for (const RecordedDraw &draw : r.draws) EXPECT_EQ(draw.depth, 8);
}

}  // namespace
