// Push buttons, check boxes and the input-capture buttons: scripted event sequences against the
// state each control must end in, and what each draws.
#include <gtest/gtest.h>

#include <vector>

#include "gui/WidgetImages.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/ControlBase.h"
#include "gui/controls/Label.h"
#include "gui/controls/PushButton.h"
#include "gui/controls/WaiterButtons.h"
#include "renderer/testing/RecordingRenderer.h"

// The keys the controls act on, by name; a letter key is its capital ('A').
using namespace widgetkeys;

namespace {

// Stands in for the owner of the controls: one object can listen to both kinds and counts the
// calls, so a test can tell one click from a doubled or lost one.
struct ClickCounter : PushButtonListener, CheckBoxListener {
    int clicks = 0;
    int toggles = 0;
    void onButtonClicked(PushButton *) override { clicks++; }
    void onCheckBoxClicked(CheckBox *) override { toggles++; }
};

// One input event for a control: a mouse button at a point, or a key.
struct Event {
    // Selects the handler that play calls. A mouse event leaves key at 0, and a key event leaves
    // the point and the button at 0.
    enum Kind { Mouse, Key } kind;
    int x, y, button;
    unsigned key;
    bool pressed;
    bool consumed;  // what the control must answer
};
// The button comes last and defaults to 0, the left one, so only the cases for another button
// spell it out.
Event mouse(int x, int y, bool pressed, bool consumed, int button = 0) {
    return {Event::Mouse, x, y, button, 0, pressed, consumed};
}
Event key(unsigned k, bool pressed, bool consumed) { return {Event::Key, 0, 0, 0, k, pressed, consumed}; }

// Feeds the events in order to one control and checks each answer. W can be any type with
// onMouseButton and onKey. A wrong answer is reported with its index but does not stop the run, so
// the caller still checks the end state.
template <typename W>
void play(W &w, const std::vector<Event> &events) {
    for (size_t i = 0; i < events.size(); i++) {
        const Event &e = events[i];
        bool r = e.kind == Event::Mouse ? w.onMouseButton(e.x, e.y, e.button, e.pressed) : w.onKey(e.key, e.pressed);
        EXPECT_EQ(r, e.consumed) << "event " << i;
    }
}

// The button spans (10, 10) to (110, 40).
TEST(PushButton, ClickRules) {
    // The end state matters as much as the click count. In the auto-repeat case three key-downs
    // leave pressed true and the single release clicks once; in the repeated press case the second
    // press is declined, and both pressed and capture survive it.
    struct Case {
        const char *name;
        std::vector<Event> events;
        int clicks;
        bool pressed, capture;
    } cases[] = {
        {"press and release inside", {mouse(50, 20, true, true), mouse(50, 20, false, true)}, 1, false, false},
        {"right edge is inside", {mouse(110, 40, true, true), mouse(110, 40, false, true)}, 1, false, false},
        {"press, drag out, release", {mouse(50, 20, true, true), mouse(300, 300, false, true)}, 0, false, false},
        {"release without press is declined", {mouse(50, 20, false, false)}, 0, false, false},
        {"repeated press is declined", {mouse(50, 20, true, true), mouse(50, 20, true, false)}, 0, true, true},
        {"held press keeps the capture", {mouse(50, 20, true, true)}, 0, true, true},
        {"right press consumed, no change", {mouse(50, 20, true, true, 2)}, 0, false, false},
        {"Space press and release", {key(SPACE, true, true), key(SPACE, false, true)}, 1, false, false},
        {"Space auto-repeat clicks once",
         {key(SPACE, true, true), key(SPACE, true, true), key(SPACE, true, true), key(SPACE, false, true)},
         1,
         false,
         false},
        {"Enter clicks too", {key(ENTER, true, true), key(ENTER, false, true)}, 1, false, false},
        {"key release alone does not click", {key(ENTER, false, true)}, 0, false, false},
        {"held Space draws pressed without capture", {key(SPACE, true, true)}, 0, true, false},
        {"other keys declined", {key('A', true, false), key(TAB, true, false)}, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new button and counter for each case, so a case that ends with the button held cannot
        // affect the next one.
        PushButton b(10, 10, 100, 30, "OK");
        ClickCounter counter;
        b.setListener(&counter);
        play(b, c.events);
        EXPECT_EQ(counter.clicks, c.clicks);
        EXPECT_EQ(b.isPressed(), c.pressed);
        EXPECT_EQ(b.hasCapture(), c.capture);
    }
}

// The listener is null until setListener is called, so the release inside has to skip the callback
// and still clear the pressed state.
TEST(PushButton, WithoutListenerStillAnimates) {
    PushButton b(0, 0, 10, 10, "x");
    EXPECT_TRUE(b.onMouseButton(5, 5, 0, true));
    EXPECT_TRUE(b.isPressed());
    EXPECT_TRUE(b.onMouseButton(5, 5, 0, false));
    EXPECT_FALSE(b.isPressed());
}

TEST(PushButton, DrawsBodyDarkenedWhilePressedThenFrame) {
    RecordingRenderer r;
    PushButton b(10, 20, 100, 30, "OK");
    // Sampler, blend and depth get different numbers, so a swapped argument shows up in the
    // recorded draws. Without a font no text is recorded, which leaves just the body and the
    // frame.
    b.draw(&r, HANDLE_NONE, 3, 4, 5);
    ASSERT_EQ(r.draws.size(), 2u);
    const RecordedDraw &body = r.draws[0];
    EXPECT_EQ(body.primitive, PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(body.vertexCount, 4);
    // The rectangle (10, 20, 100, 30) inset by 2: x runs from 12 to 108 and y from 22 to 48.
    EXPECT_EQ(std::vector<float>(body.vertices), (std::vector<float>{12, 22, 12, 48, 108, 22, 108, 48}));
    EXPECT_EQ(body.blend, 4);
    EXPECT_EQ(body.depth, 5);
    EXPECT_FLOAT_EQ(body.color[0], 0.5f);
    EXPECT_FLOAT_EQ(body.color[2], 1.0f);

    const RecordedDraw &frame = r.draws[1];
    ASSERT_EQ(frame.vertexCount, 10);
    EXPECT_EQ(frame.blend, HANDLE_NONE);
    EXPECT_EQ(frame.depth, 5);
    EXPECT_EQ(std::vector<float>(frame.color, frame.color + 4), (std::vector<float>{0, 0, 0, 1}));
    // Pairs of outer and inner corners, from (10, 20) with (12, 22) around to the same pair again.
    EXPECT_EQ(std::vector<float>(frame.vertices),
              (std::vector<float>{10, 20, 12, 22, 110, 20, 108, 22, 110, 50, 108, 48, 10, 50, 12, 48, 10, 20, 12, 22}));

    r.clear();
    // A key-down is enough to darken the body, as drawing looks at pressed and not at the capture.
    // Red, green and blue are halved, 0.75 to 0.375 for green, while alpha stays 1.
    b.onKey(SPACE, true);
    b.draw(&r, HANDLE_NONE, 3, 4, 5);
    EXPECT_FLOAT_EQ(r.draws[0].color[0], 0.25f);
    EXPECT_FLOAT_EQ(r.draws[0].color[1], 0.375f);
    EXPECT_FLOAT_EQ(r.draws[0].color[2], 0.5f);
    EXPECT_FLOAT_EQ(r.draws[0].color[3], 1.0f);
}

// Unlike a push button, a check box acts on the press. Press, release, press therefore makes two
// toggles and ends unchecked again.
TEST(CheckBox, TogglesOnPressAndConsumesEveryMouseEvent) {
    struct Case {
        const char *name;
        std::vector<Event> events;
        int toggles;
        bool checked;
    } cases[] = {
        {"left press toggles at once", {mouse(5, 5, true, true)}, 1, true},
        {"release does not toggle again", {mouse(5, 5, true, true), mouse(5, 5, false, true)}, 1, true},
        {"two clicks", {mouse(5, 5, true, true), mouse(5, 5, false, true), mouse(5, 5, true, true)}, 2, false},
        {"right press consumed, no toggle", {mouse(5, 5, true, true, 2), mouse(5, 5, false, true, 2)}, 0, false},
        {"Space toggles on key-down", {key(SPACE, true, true), key(SPACE, false, true)}, 1, true},
        {"Enter toggles", {key(ENTER, true, true)}, 1, true},
        {"other keys declined", {key(ESCAPE, true, false), key(TAB, true, false)}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CheckBox box(0, 0, 180, 36, "Invert mouse", false);
        ClickCounter counter;
        box.setListener(&counter);
        play(box, c.events);
        EXPECT_EQ(counter.toggles, c.toggles);
        EXPECT_EQ(box.isChecked(), c.checked);
        // Holds for each script, including those that end with the button still down: a check box
        // never keeps the mouse.
        EXPECT_FALSE(box.hasCapture());
    }
}

TEST(CheckBox, DrawsWhiteSquareOrCheckTextureInsideAThickFrame) {
    RecordingRenderer r;
    CheckBox box(10, 0, 180, 40, "x", false);
    box.draw(&r, HANDLE_NONE, 7, 4, 5);
    // The check texture is made on the first draw even when unchecked.
    ASSERT_EQ(r.createdTextures.size(), 1u);
    ASSERT_EQ(r.draws.size(), 2u);
    const RecordedDraw &square = r.draws[0];
    EXPECT_FALSE(square.textured);
    EXPECT_FALSE(square.hasColor);
    EXPECT_EQ(square.blend, HANDLE_NONE);
    // x .. x + 0.6h, y + 0.2h .. y + 0.8h, inset by 3.
    EXPECT_EQ(square.vertices, (std::vector<float>{13, 11, 13, 29, 31, 11, 31, 29}));
    EXPECT_EQ(r.draws[1].vertexCount, 10);
    // Vertex 1 of the frame strip is the first inner corner, so its x is the box's 10 plus the
    // thickness.
    EXPECT_FLOAT_EQ(r.draws[1].x(1), 13);  // thickness 3

    r.clear();
    box.setChecked(true);
    box.draw(&r, HANDLE_NONE, 7, 4, 5);
    const RecordedDraw &mark = r.draws[0];
    EXPECT_TRUE(mark.textured);
    EXPECT_EQ(mark.texture, checkTexture);
    EXPECT_EQ(mark.sampler, 7);
    EXPECT_EQ(mark.blend, HANDLE_NONE);
    // Four numbers a vertex, position then texture coordinates. The corners are those of the plain
    // square, with the whole texture stretched over them.
    EXPECT_EQ(mark.vertices, (std::vector<float>{13, 11, 0, 0, 13, 29, 0, 1, 31, 11, 1, 0, 31, 29, 1, 1}));
    EXPECT_EQ(r.createdTextures.size(), 1u);
    // checkTexture lives outside this test, while the recorder that handed it out ends here, so
    // the handle must not carry over into another test.
    resetWidgetTextures();
}

TEST(Label, IsDisabledAndDrawsOnlyText) {
    RecordingRenderer r;
    Label label(0, 40, 192, 36, "Mouse sensitivity");
    EXPECT_FALSE(label.isEnabled());
    // No font means no text draw either, so an empty list shows that a label adds no body or frame
    // of its own.
    label.draw(&r, HANDLE_NONE, 0, 0, 0);
    EXPECT_TRUE(r.draws.empty());
}

// Input-capture buttons. Each case starts a wait by clicking (mouse) or with Space, then sends
// the input; the binding, colour, waiting state and capture are checked.
const vec4 unbound(0.1f, 0.1f, 0.1f, 1.0f), bound(0.5f, 0.1f, 1.0f, 1.0f), plain(0.5f, 0.75f, 1.0f, 1.0f);

// Compares one component at a time with a few rounding steps of tolerance, so a failure names the
// component that differs.
void expectColor(const vec4 &a, const vec4 &b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
    EXPECT_FLOAT_EQ(a.w, b.w);
}

// Brings an idle button to the waiting state. The point (5, 5) must lie on the button, which is
// why the tests place theirs at the origin. A wait started by mouse keeps the capture, while one
// started by Space never had it. The ASSERT leaves only this helper, so the calling test goes on
// after a failure.
void startWait(WaiterButton &b, bool byMouse) {
    if (byMouse) {
        b.onMouseButton(5, 5, 0, true);
        b.onMouseButton(5, 5, 0, false);
    } else {
        b.onKey(SPACE, true);
        b.onKey(SPACE, false);
    }
    ASSERT_TRUE(b.isWaiting());
    EXPECT_EQ(b.hasCapture(), byMouse);
}

TEST(KeyWaiterButton, CapturesKeysWithEscapeAndDelete) {
    struct Case {
        const char *name;
        int binding;
        unsigned key;
        bool pressed;
        int expected;
        // A key bound at construction leaves the push button's own colour, so Escape ends with
        // plain there and not with bound. With no binding the constructor has already set the dark
        // colour, and Escape keeps that.
        vec4 color;
    } cases[] = {
        {"F binds 70", 'A', 'F', true, 'F', bound},
        {"a key-up ends the wait too", 'A', 'F', false, 'F', bound},
        {"Escape keeps the binding", 'A', ESCAPE, true, 'A', plain},
        {"Escape keeps an unbound look", 0, ESCAPE, true, 0, unbound},
        {"Delete clears a binding", 'A', DELETE_KEY, true, 0, unbound},
        {"Delete on an unbound button binds Delete", 0, DELETE_KEY, true, DELETE_KEY, bound},
    };
    // Each case runs for both ways of starting a wait, as they differ in whether there is a
    // capture to release at the end.
    for (bool byMouse : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byMouse ? " (click)" : " (Space)"));
            // The button writes through the pointer it is given, so it gets a copy and the table
            // stays intact for the second round.
            int binding = c.binding;
            KeyWaiterButton b(0, 0, 100, 40, "Left", &binding);
            ClickCounter counter;
            b.setListener(&counter);
            startWait(b, byMouse);
            // The listener hears the release that starts the wait, before any key is captured.
            EXPECT_EQ(counter.clicks, 1);
            EXPECT_TRUE(b.onKey(c.key, c.pressed));
            EXPECT_EQ(binding, c.expected);
            expectColor(b.getColor(), c.color);
            EXPECT_FALSE(b.isWaiting());
            EXPECT_FALSE(b.hasCapture());
        }
    }
}

TEST(KeyWaiterButton, DragOutsideStartsNoWait) {
    int binding = 'A';
    KeyWaiterButton b(0, 0, 100, 40, "Left", &binding);
    b.onMouseButton(5, 5, 0, true);
    EXPECT_TRUE(b.hasCapture());
    // x = 500 is far beyond the width of 100. The release is still consumed, because it ends the
    // press, but it gives up the capture instead of starting a wait.
    EXPECT_TRUE(b.onMouseButton(500, 5, 0, false));
    EXPECT_FALSE(b.isWaiting());
    EXPECT_FALSE(b.hasCapture());
    // Idle, other keys are not the button's.
    EXPECT_FALSE(b.onKey('F', true));
    EXPECT_EQ(binding, 'A');
}

TEST(KeyWaiterButton, BodyShowsTheBindingState) {
    int binding = 0;
    KeyWaiterButton b(0, 0, 100, 40, "Left", &binding);
    expectColor(b.getColor(), unbound);
    // Starting a wait leaves the colour alone, so the first draw below still shows the unbound
    // body.
    startWait(b, true);
    RecordingRenderer r;
    b.draw(&r, HANDLE_NONE, 0, 0, 0);
    EXPECT_FLOAT_EQ(r.draws[0].color[0], 0.1f);
    b.onKey('A', true);
    r.clear();
    b.draw(&r, HANDLE_NONE, 0, 0, 0);
    EXPECT_FLOAT_EQ(r.draws[0].color[0], 0.5f);
    // Red alone would not do: it is 0.5 in both the plain and the bound colour. Green tells them
    // apart, 0.75 against 0.1.
    EXPECT_FLOAT_EQ(r.draws[0].color[1], 0.1f);
}

// The binding starts as axis 1, inverted, so an ignored movement shows as both values unchanged
// and +0.7 has to turn the inversion off. The limit itself is excluded: 0.5 is ignored.
TEST(AxisWaiterButton, BindsStrongMovementsAndLetsEscapeThrough) {
    struct Case {
        const char *name;
        int axis;
        float value;
        bool consumed;
        int expectedAxis;
        bool expectedInvert;
        bool waiting;
    } cases[] = {
        {"0.4 is ignored", 3, 0.4f, false, 1, true, true},
        {"0.5 exactly is ignored", 3, 0.5f, false, 1, true, true},
        {"-0.7 binds inverted", 3, -0.7f, true, 3, true, false},
        {"+0.7 binds not inverted", 3, 0.7f, true, 3, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int axis = 1;
        bool invert = true;
        AxisWaiterButton b(0, 0, 220, 35, "Left/Right", &axis, &invert);
        EXPECT_FALSE(b.onJoystickAxis(c.axis, c.value)) << "idle buttons take no axis";
        startWait(b, true);
        EXPECT_EQ(b.onJoystickAxis(c.axis, c.value), c.consumed);
        EXPECT_EQ(axis, c.expectedAxis);
        EXPECT_EQ(invert, c.expectedInvert);
        EXPECT_EQ(b.isWaiting(), c.waiting);
        // The wait began with a click, so the capture lasts exactly as long as the wait: an
        // ignored movement keeps both, a binding one ends both.
        EXPECT_EQ(b.hasCapture(), c.waiting);
    }

    int axis = 2;
    bool invert = true;
    AxisWaiterButton b(0, 0, 220, 35, "Pitch", &axis, &invert);
    startWait(b, true);
    EXPECT_FALSE(b.onKey(ESCAPE, true)) << "Escape goes on to the dialog";
    // The key-up is declined and changes nothing. This differs from the key button, where a key-up
    // ends the wait as well.
    EXPECT_FALSE(b.onKey(DELETE_KEY, false)) << "only a Delete key-down clears";
    EXPECT_TRUE(b.isWaiting());
    EXPECT_TRUE(b.onKey(DELETE_KEY, true));
    EXPECT_EQ(axis, -1);
    EXPECT_FALSE(invert);
    expectColor(b.getColor(), unbound);
    EXPECT_FALSE(b.isWaiting());
    EXPECT_FALSE(b.hasCapture());
}

// Unbound is a negative number here and not 0 as for keys, because 0 is an axis that can be bound.
TEST(AxisWaiterButton, UnboundAtConstructionIsDark) {
    int axis = -1;
    bool invert = false;
    AxisWaiterButton b(0, 0, 220, 35, "Yaw", &axis, &invert);
    expectColor(b.getColor(), unbound);
}

TEST(ButtonWaiterButton, FirstJoystickButtonEventBinds) {
    int target = -1;
    ButtonWaiterButton b(0, 0, 180, 35, "Options dialog", &target);
    // No check of the binding at construction.
    expectColor(b.getColor(), plain);
    EXPECT_FALSE(b.onJoystickButton(4, true));
    startWait(b, false);
    EXPECT_FALSE(b.onKey(ESCAPE, true));
    // A release binds just as a press does, since the handler ignores the pressed flag; whichever
    // event comes first after the wait starts is taken.
    EXPECT_TRUE(b.onJoystickButton(7, false));
    EXPECT_EQ(target, 7);
    expectColor(b.getColor(), bound);
    EXPECT_FALSE(b.isWaiting());

    // The same button can wait again after a binding, this time by mouse, so that Delete also has
    // a capture to release.
    startWait(b, true);
    EXPECT_TRUE(b.onKey(DELETE_KEY, true));
    EXPECT_EQ(target, -1);
    expectColor(b.getColor(), unbound);
    EXPECT_FALSE(b.hasCapture());
}

}  // namespace

namespace {

// A font whose every glyph advances one character width, with texture 99.
FontID addUnitFont(RecordingRenderer &r) {
    Font font;
    // With an advance of 1 for each glyph, a text measures its number of characters, which keeps
    // the expected widths below easy to work out.
    for (Glyph &g : font.glyphs) g = {0, 0, 1, 1, 1.0f};
    font.texture = 99;
    return r.fonts.add(font);
}

// Finds the first draw that uses the unit font's texture, or null when no text was drawn. The
// result points into r.draws, so use it before the recorder is cleared.
const RecordedDraw *textDraw(const RecordingRenderer &r) {
    for (const RecordedDraw &d : r.draws)
        if (d.textured && d.texture == 99) return &d;
    return nullptr;
}

TEST(PushButton, CaptionIsCentredOrShrunkToTheWidth) {
    // "OK" is 2 * 22.5 = 45 wide, which leaves 55 and starts the text at 10 + 27.5 = 37.5. Ten
    // glyphs at 22.5 would need 225, so they shrink to 100 / 10 = 10 and start at the left edge.
    struct Case {
        const char *caption;
        float firstX, charWidth;
    } cases[] = {
        {"OK", 10 + (100 - 2 * 22.5f) / 2, 22.5f},  // 0.75 h per glyph, centred
        {"ABCDEFGHIJ", 10, 10},                     // too wide: exactly the button's width
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        RecordingRenderer r;
        FontID font = addUnitFont(r);
        PushButton b(10, 20, 100, 30, c.caption);
        b.draw(&r, font, 0, 1, 2);
        const RecordedDraw *text = textDraw(r);
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->x(0), c.firstX);
        // Vertices 0 and 1 differ in x by one glyph's width, and vertices 0 and 2 in y by its
        // height.
        EXPECT_FLOAT_EQ(text->x(1) - text->x(0), c.charWidth);
        EXPECT_FLOAT_EQ(text->y(2) - text->y(0), 30) << "the caption fills the height";
    }
}

TEST(KeyWaiterButton, DrawsThePromptWhileWaiting) {
    RecordingRenderer r;
    FontID font = addUnitFont(r);
    int binding = 65;
    KeyWaiterButton b(0, 0, 300, 40, "Left", &binding);
    b.draw(&r, font, 0, 1, 2);
    ASSERT_NE(textDraw(r), nullptr);
    // Six vertices a glyph, so the count tells which text was drawn: 4 characters for the caption,
    // 11 for the prompt, its space included.
    EXPECT_EQ(textDraw(r)->vertexCount, 4 * 6);
    b.onKey(ENTER, true);
    // The wait starts on this release and not on the key-down, so both events are needed before
    // the prompt appears.
    b.onKey(ENTER, false);
    r.clear();
    b.draw(&r, font, 0, 1, 2);
    EXPECT_EQ(textDraw(r)->vertexCount, 11 * 6) << "<Press key>";
}

}  // namespace
