// Window messages and input routing: the framework's bindings, what reaches the top-level widgets
// and in which order, mouse-look with its warp echo, the wheel's notches, the joystick's dead zone,
// Alt+Enter and the clipboard copy of the camera.
#include "WindowedApp.h"
#include "framework/MainLoop.h"

#include <algorithm>
#include <cmath>

namespace {

using InputTest = zd::test::WindowedAppTest;
using zd::test::Probe;

TEST_F(InputTest, EscapeLeavesMouseLookInAWindowAndQuitsOtherwise) {
    struct {
        const char *name;
        bool fullscreen, captured;
        bool quits;
    } cases[] = {
        {"windowed", false, false, true},
        {"windowed mouse-look", false, true, false},
        {"full screen", true, false, true},
        {"full-screen mouse-look", true, true, true},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        a->fullscreen = c.fullscreen;
        if (c.captured) a->setMouseCapture(true);
        press(VK_ESCAPE);
        EXPECT_EQ(record.count("destroyDevice"), c.quits ? 1 : 0) << c.name;
        EXPECT_FALSE(a->mouseCaptured) << c.name;
        if (!c.quits) {
            // The cursor comes back where it was, and a second Escape quits.
            EXPECT_EQ(zd::test::scripted::showCursorCounter(), 0) << c.name;
            press(VK_ESCAPE);
            EXPECT_EQ(record.count("destroyDevice"), 1) << c.name;
        }
        EXPECT_TRUE(a->quitRequested) << c.name;
    }
}

TEST_F(InputTest, AVisibleWidgetIsAskedFirstAndADeclinedKeyStillReachesTheBindings) {
    struct {
        const char *name;
        bool widgetUses;
        bool fpsToggled;
    } cases[] = {
        {"declined", false, true},
        {"used", true, false},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        Probe *dialog = new Probe("dialog");
        dialog->answer = c.widgetUses;
        a->widgets.pushFront(dialog);
        bool before = a->showFPS;
        zd::test::scripted::keyDown((UINT) a->keyFPS);
        pump();
        EXPECT_EQ(dialog->events, std::vector<std::string>{"key"}) << c.name;
        EXPECT_EQ(a->showFPS != before, c.fpsToggled) << c.name;
        // The key state is kept either way.
        EXPECT_TRUE(a->keys[a->keyFPS]) << c.name;
        zd::test::scripted::keyUp((UINT) a->keyFPS);
        pump();
        EXPECT_FALSE(a->keys[a->keyFPS]) << c.name;
    }
}

TEST_F(InputTest, ScreenshotAndBenchmarkKeysActBeforeAShownDialog) {
    Probe *dialog = new Probe("dialog");
    dialog->answer = true;  // it would swallow every key it is offered
    a->widgets.pushFront(dialog);

    press((UINT) a->keyScreenshot);
    a->runFrame();
    EXPECT_EQ(record.count("captureScreenshot"), 1);
    EXPECT_TRUE(std::filesystem::exists(desktop / "Screenshot00.dds"));
    EXPECT_FALSE(a->keys[a->keyScreenshot]);

    zd::test::scripted::keyDown((UINT) a->keyBenchmark);
    pump();
    EXPECT_NE(a->benchmarkFile, nullptr);
    EXPECT_FALSE(a->keys[a->keyBenchmark]);

    // Only the key-ups reached the dialog.
    EXPECT_EQ(dialog->events, (std::vector<std::string>{"key"}));
    EXPECT_TRUE(zd::test::scripted::messageBoxes().empty());
}

TEST_F(InputTest, AFailedScreenshotIsReported) {
    a->captureResult = false;
    press((UINT) a->keyScreenshot);
    a->runFrame();
    ASSERT_EQ(zd::test::scripted::messageBoxes().size(), 1u);
    EXPECT_EQ(zd::test::scripted::messageBoxes()[0].text, "Couldn't save screenshot");
    EXPECT_EQ(zd::test::scripted::messageBoxes()[0].caption, "Error");
    EXPECT_EQ(zd::test::scripted::messageBoxes()[0].owner, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(desktop));
}

// The screenshot is the frame the screen shows: the key only asks, and the next frame captures
// once it is drawn, before endFrame presents (a discarding present leaves the back buffer
// undefined: black on Windows). One file per press; frames without a press capture nothing.
TEST_F(InputTest, TheScreenshotKeyCapturesTheNextFrameBeforeItIsPresented) {
    press((UINT) a->keyScreenshot);
    EXPECT_EQ(record.count("captureScreenshot"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(desktop));

    record.calls.clear();
    a->runFrame();
    EXPECT_EQ(record.calls,
              (std::vector<std::string>{"updateCamera", "beginFrame", "renderFrame", "captureScreenshot", "endFrame"}));
    EXPECT_TRUE(std::filesystem::exists(desktop / "Screenshot00.dds"));

    record.calls.clear();
    a->runFrame();
    EXPECT_EQ(record.count("captureScreenshot"), 0);

    press((UINT) a->keyScreenshot);
    press((UINT) a->keyScreenshot);
    a->runFrame();
    EXPECT_EQ(record.count("captureScreenshot"), 2);
    EXPECT_TRUE(std::filesystem::exists(desktop / "Screenshot02.dds"));
    EXPECT_TRUE(zd::test::scripted::messageBoxes().empty());
}

// Two widgets, front and back, both covering (0, 0)-(100, 100). Which one gets the event, and
// which is at the front afterwards.
TEST_F(InputTest, TheFirstQualifyingWidgetGetsTheEventAndComesToTheFront) {
    struct Flags {
        bool visible = true, enabled = true, capture = false;
    };
    enum Event { MOVE, BUTTON, WHEEL, KEY, AXIS, JOYBUTTON };
    struct {
        const char *name;
        Flags front, back;
        Event event;
        bool inside;  // the mouse events' point lies in both rectangles
        bool mouseLook;
        const char *receiver;  // "front", "back" or "" for none
        const char *frontAfter;
    } cases[] = {
        {"move goes to the front widget", {}, {}, MOVE, true, false, "front", "front"},
        {"button to a hidden front's neighbour", {false}, {}, BUTTON, true, false, "back", "back"},
        {"move does not raise", {false}, {}, MOVE, true, false, "back", "front"},
        {"wheel skips a disabled widget", {true, false}, {}, WHEEL, true, false, "back", "back"},
        {"outside both, no capture", {}, {}, BUTTON, false, false, "", "front"},
        {"capture takes a click outside", {}, {true, true, true}, BUTTON, false, false, "back", "back"},
        {"hidden capture gets no mouse", {false, true, true}, {}, MOVE, false, false, "", "front"},
        {"hidden capture still gets keys", {false, true, true}, {}, KEY, true, false, "front", "front"},
        {"key to the first visible", {false}, {}, KEY, true, false, "back", "back"},
        {"key skips hidden widgets", {false}, {false, true, true}, KEY, true, false, "back", "back"},
        {"disabled still gets keys", {true, false}, {}, KEY, true, false, "front", "front"},
        {"mouse-look blocks keys", {}, {}, KEY, true, true, "", "front"},
        {"mouse-look blocks wheels", {}, {}, WHEEL, true, true, "", "front"},
        {"mouse-look leaves joystick axes", {false}, {}, AXIS, true, true, "back", "back"},
        {"mouse-look leaves joystick buttons", {false}, {}, JOYBUTTON, true, true, "back", "back"},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        Probe *back = new Probe("back");
        Probe *front = new Probe("front");
        a->widgets.pushFront(back);
        a->widgets.pushFront(front);
        for (auto [probe, flags] : {std::pair{front, c.front}, std::pair{back, c.back}}) {
            probe->setVisible(flags.visible);
            probe->setEnabled(flags.enabled);
            probe->setCapture(flags.capture);
        }
        if (c.mouseLook) a->setMouseCapture(true);
        int x = c.inside ? 50 : 300, y = c.inside ? 50 : 300;
        switch (c.event) {
        case MOVE: a->onMouseMove(x, y, 0, 0); break;
        case BUTTON: a->onMouseButton(x, y, 0, true); break;
        case WHEEL: a->onMouseWheel(x, y, 1); break;
        case KEY: a->onKey('A', true); break;
        case AXIS: a->onJoystickAxis(0, 0.5f); break;
        case JOYBUTTON: a->onJoystickButton(0, true); break;
        }
        std::string receiver = !front->events.empty() ? "front" : !back->events.empty() ? "back" : "";
        EXPECT_EQ(receiver, c.receiver) << c.name;
        EXPECT_EQ(front->events.size() + back->events.size(), receiver.empty() ? 0u : 1u) << c.name;
        a->widgets.goToFirst();
        EXPECT_EQ(static_cast<Probe *>(a->widgets.getCurrent())->name, c.frontAfter) << c.name;
        EXPECT_EQ(a->widgets.getCount(), 2) << c.name;
    }
}

// Mouse moves the window procedure has delivered so far.
size_t mouseMovesDelivered() {
    auto d = zd::test::scripted::dispatchedMessages();
    return (size_t) std::count(d.begin(), d.end(), (UINT) WM_MOUSEMOVE);
}

TEST_F(InputTest, ALeftClickOnNoWidgetStartsMouseLookAndTheWarpEchoDoesNotTurn) {
    // A 640 x 480 client area at screen (1000, 100): its centre is client (320, 240).
    zd::test::scripted::setClientOrigin(POINT{1000, 100});
    a->mouseSensitivity = 0.003f;
    zd::test::scripted::mouseButton(0, true, 600, 400);
    pump();
    ASSERT_TRUE(a->mouseCaptured);
    EXPECT_EQ(zd::test::scripted::showCursorCounter(), -1);
    ASSERT_FALSE(zd::test::scripted::cursorMoves().empty());
    EXPECT_EQ(zd::test::scripted::cursorMoves().back().x, 1320);
    EXPECT_EQ(zd::test::scripted::cursorMoves().back().y, 340);
    // Entering warped to the centre, and nothing that came of it turned.
    EXPECT_EQ(a->wx, 0.0f);
    EXPECT_EQ(a->wy, 0.0f);

    struct {
        int x, y;
        float wx, wy;  // the angles after the move and the echo of its warp
    } moves[] = {
        {220, 240, 0.0f, 0.3f},   // 100 pixels left of the centre turns left by 0.3
        {320, 140, -0.3f, 0.3f},  // 100 pixels up looks up
        {420, 240, -0.3f, 0.0f},  // right turns right
        {320, 240, -0.3f, 0.0f},  // a move that ends on the centre turns by nothing
    };
    for (const auto &m : moves) {
        size_t warps = zd::test::scripted::cursorMoves().size();
        size_t delivered = mouseMovesDelivered();
        zd::test::scripted::mouseMove(m.x, m.y);
        pump();
        EXPECT_NEAR(a->wx, m.wx, 1e-6) << m.x << "," << m.y;
        EXPECT_NEAR(a->wy, m.wy, 1e-6) << m.x << "," << m.y;
        // The move warped the cursor back to the centre; the echo of that warp came and was
        // skipped, so it warped nothing.
        EXPECT_EQ(mouseMovesDelivered(), delivered + 2) << m.x << "," << m.y;
        ASSERT_EQ(zd::test::scripted::cursorMoves().size(), warps + 1) << m.x << "," << m.y;
        EXPECT_EQ(zd::test::scripted::cursorMoves().back().x, 1320);
        EXPECT_EQ(zd::test::scripted::cursorMoves().back().y, 340);
    }

    // Inverted, moving up looks down.
    a->invertMouse = true;
    a->wx = 0;
    zd::test::scripted::mouseMove(320, 140);
    pump();
    EXPECT_NEAR(a->wx, 0.3f, 1e-6);

    // In mouse-look, buttons are declined and nothing else is routed.
    Probe *w = new Probe("w", 0, 0, 640, 480);
    a->widgets.pushFront(w);
    EXPECT_FALSE(a->onMouseButton(10, 10, 0, true));
    EXPECT_TRUE(w->events.empty());

    // Leaving puts the cursor back where it was when mouse-look began: at the click.
    a->setMouseCapture(false);
    EXPECT_EQ(zd::test::scripted::cursorPos().x, 1600);
    EXPECT_EQ(zd::test::scripted::cursorPos().y, 500);
    EXPECT_EQ(zd::test::scripted::showCursorCounter(), 0);
}

// A new client size in mouse-look (full screen covering the screen, say) moves the centre; the
// cursor goes there at once, so the next move turns by its own offset only, not by the distance
// between the two centres.
TEST_F(InputTest, AResizeInMouseLookWarpsToTheNewCentre) {
    zd::test::scripted::setClientOrigin(POINT{1000, 100});
    a->mouseSensitivity = 0.003f;
    zd::test::scripted::mouseButton(0, true, 600, 400);
    pump();
    ASSERT_TRUE(a->mouseCaptured);
    zd::test::scripted::resize(800, 600);
    pump();
    ASSERT_FALSE(zd::test::scripted::cursorMoves().empty());
    EXPECT_EQ(zd::test::scripted::cursorMoves().back().x, 1400);
    EXPECT_EQ(zd::test::scripted::cursorMoves().back().y, 400);
    EXPECT_EQ(a->wx, 0.0f);
    EXPECT_EQ(a->wy, 0.0f);
    zd::test::scripted::mouseMove(300, 300);  // 100 pixels left of the new centre
    pump();
    EXPECT_NEAR(a->wx, 0.0f, 1e-6);
    EXPECT_NEAR(a->wy, 0.3f, 1e-6);
}

// Another window has the focus during mouse-look: the pointer passing over ours (on its way back
// to a click in it) turns nothing and warps nothing; with the focus back the cursor goes to the
// centre first, so the next move turns by its own offset only.
TEST_F(InputTest, MouseLookWaitsForTheFocusToComeBack) {
    zd::test::scripted::setClientOrigin(POINT{1000, 100});
    a->mouseSensitivity = 0.003f;
    zd::test::scripted::mouseButton(0, true, 600, 400);
    pump();
    ASSERT_TRUE(a->mouseCaptured);
    WndProc(a->hwnd, WM_KILLFOCUS, 0, 0);
    const size_t warps = zd::test::scripted::cursorMoves().size();
    zd::test::scripted::mouseMove(120, 90);
    pump();
    EXPECT_EQ(a->wx, 0.0f);
    EXPECT_EQ(a->wy, 0.0f);
    EXPECT_EQ(zd::test::scripted::cursorMoves().size(), warps) << "the pointer is the user's";
    EXPECT_TRUE(a->mouseCaptured);

    WndProc(a->hwnd, WM_SETFOCUS, 0, 0);
    pump();
    ASSERT_GT(zd::test::scripted::cursorMoves().size(), warps);
    EXPECT_EQ(zd::test::scripted::cursorMoves().back().x, 1320);
    EXPECT_EQ(zd::test::scripted::cursorMoves().back().y, 340);
    EXPECT_EQ(a->wx, 0.0f);
    EXPECT_EQ(a->wy, 0.0f);
    zd::test::scripted::mouseMove(220, 240);  // 100 pixels left of the centre
    pump();
    EXPECT_NEAR(a->wx, 0.0f, 1e-6);
    EXPECT_NEAR(a->wy, 0.3f, 1e-6);
}

// Whatever the order of entering, moving and leaving, every move of the user turns the camera
// once and no warp's echo turns it: the count of moves stays in step with the warps.
TEST_F(InputTest, MouseLookStaysInStepWithTheWarpEchoes) {
    enum Step { CLICK, MOVE, MOVE_AND_ESCAPE, ESCAPE };
    struct {
        const char *name;
        std::vector<Step> steps;
        float wy;
    } cases[] = {
        {"entering turns nothing", {CLICK}, 0.0f},
        {"a move turns once", {CLICK, MOVE}, 0.3f},
        {"two moves in a row turn once each", {CLICK, MOVE, MOVE}, 0.6f},
        {"re-entering after the last echo", {CLICK, MOVE, ESCAPE, CLICK, MOVE}, 0.6f},
        // The echo of the move's warp comes after the Escape, so it reaches no mouse-look.
        {"re-entering before the last echo came", {CLICK, MOVE_AND_ESCAPE, CLICK, MOVE}, 0.6f},
        {"entering twice more", {CLICK, MOVE_AND_ESCAPE, CLICK, ESCAPE, CLICK, MOVE, MOVE}, 0.9f},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        a->mouseSensitivity = 0.003f;
        for (Step step : c.steps) {
            if (step == CLICK) zd::test::scripted::mouseButton(0, true, 600, 400);
            // 100 pixels left of the centre of the 640 x 480 client area.
            if (step == MOVE || step == MOVE_AND_ESCAPE) zd::test::scripted::mouseMove(220, 240);
            if (step == ESCAPE || step == MOVE_AND_ESCAPE) {
                zd::test::scripted::keyDown(VK_ESCAPE);
                zd::test::scripted::keyUp(VK_ESCAPE);
            }
            pump();
            EXPECT_EQ(a->mouseCaptured, step == CLICK || step == MOVE) << c.name;
        }
        EXPECT_NEAR(a->wy, c.wy, 1e-6) << c.name;
        EXPECT_EQ(a->wx, 0.0f) << c.name;
        EXPECT_EQ(record.count("destroyDevice"), 0) << c.name;
    }
}

TEST_F(InputTest, WheelRemaindersAddUpToWholeNotches) {
    struct {
        std::vector<int> deltas;
        std::vector<int> notches;  // reported, in order
    } cases[] = {
        {{60, 60}, {1}}, {{-60, 60}, {}}, {{240}, {2}}, {{-130, -110}, {-1, -1}}, {{100, 100, 100}, {1, 1}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        zd::test::scripted::setClientOrigin(POINT{100, 200});
        Probe *w = new Probe("w", 0, 0, 640, 480);
        a->widgets.pushFront(w);
        for (int d : c.deltas) zd::test::scripted::mouseWheel(d, 150, 260);
        pump();
        std::vector<int> notches;
        for (size_t i = 0; i < w->wheel.size(); i += 3) {
            // The wheel's screen position arrives in client pixels.
            EXPECT_EQ(w->wheel[i], 50);
            EXPECT_EQ(w->wheel[i + 1], 60);
            notches.push_back(w->wheel[i + 2]);
        }
        EXPECT_EQ(notches, c.notches) << c.deltas.size() << " deltas from " << c.deltas[0];
    }
}

TEST_F(InputTest, JoystickAxesAreDeadZonedWhateverTheWidgetDid) {
    struct {
        int axis;
        float value;
        float stored;
    } cases[] = {
        {0, 0.1f, 0.0f}, {1, 0.6f, 0.5f}, {2, -1.0f, -1.0f}, {3, -0.6f, -0.5f},
        {4, 0.2f, 0.0f}, {5, 1.0f, 1.0f}, {7, -0.19f, 0.0f},
    };
    Probe *w = new Probe("w");
    w->answer = true;
    a->widgets.pushFront(w);
    for (const auto &c : cases) {
        a->joystickAxes[c.axis] = 99.0f;
        EXPECT_TRUE(a->onJoystickAxis(c.axis, c.value));
        EXPECT_FLOAT_EQ(a->joystickAxes[c.axis], c.stored) << c.value;
    }
    // Axes outside the array are declined and stored nowhere.
    for (int axis : {JOYSTICK_AXIS_COUNT, -1, 1000}) EXPECT_FALSE(a->onJoystickAxis(axis, 1.0f)) << axis;
    EXPECT_EQ(w->events.size(), std::size(cases));
}

TEST_F(InputTest, JoystickButtonsAreRecordedAndTheOptionsButtonLeavesMouseLook) {
    a->setMouseCapture(true);
    EXPECT_TRUE(a->onJoystickButton(a->optionsButton, true));
    EXPECT_FALSE(a->mouseCaptured);
    EXPECT_TRUE(a->joystickButtons[a->optionsButton]);
    EXPECT_FALSE(a->onJoystickButton(a->optionsButton, false));
    EXPECT_FALSE(a->joystickButtons[a->optionsButton]);
    EXPECT_FALSE(a->onJoystickButton(3, true));
    EXPECT_TRUE(a->joystickButtons[3]);

    // A widget that uses the button keeps it from the toggle; the state is still kept.
    Probe *w = new Probe("w");
    w->answer = true;
    a->widgets.pushFront(w);
    a->setMouseCapture(true);
    EXPECT_TRUE(a->onJoystickButton(a->optionsButton, true));
    EXPECT_TRUE(a->mouseCaptured);
    EXPECT_TRUE(a->joystickButtons[a->optionsButton]);

    for (int button : {JOYSTICK_BUTTON_COUNT, -1}) EXPECT_FALSE(a->onJoystickButton(button, true)) << button;
}

TEST_F(InputTest, AltEnterRestartsInTheOtherModeAndAltF4IsJustAKey) {
    a->fullscreen = false;
    zd::test::scripted::keyDown(VK_RETURN, true);
    pump();
    EXPECT_EQ(record.count("destroyDevice"), 1);
    EXPECT_FALSE(a->quitRequested);
    EXPECT_EQ(a->config.getInt("Fullscreen", -1), 1);
    // It never reached onKey: the reset key (Enter) did not act and no state is held.
    EXPECT_EQ(record.count("resetCamera"), 0);
    EXPECT_FALSE(a->keys[VK_RETURN]);

    TearDown();
    SetUp();
    zd::test::scripted::keyDown(VK_F4, true);
    pump();
    EXPECT_EQ(record.count("destroyDevice"), 0);
    EXPECT_TRUE(a->keys[VK_F4]);
    ASSERT_NE(zd::test::scripted::window(a->hwnd), nullptr);
    EXPECT_TRUE(zd::test::scripted::window(a->hwnd)->alive);
    zd::test::scripted::keyUp(VK_F4, true);
    pump();
    EXPECT_FALSE(a->keys[VK_F4]);
}

TEST_F(InputTest, KeysBeyondTheStateArrayAreNotStored) {
    EXPECT_FALSE(a->onKey(KEY_COUNT, true));
    EXPECT_FALSE(a->onKey(0xFFFFFFFFu, true));
    EXPECT_FALSE(a->onKey(KEY_COUNT - 1, true));
    EXPECT_TRUE(a->keys[KEY_COUNT - 1]);
}

TEST_F(InputTest, F12PutsTheCameraOnTheClipboardAndTheKeyGoesOn) {
    // Where the demo's reset leaves the camera.
    a->camPos = vec3(0, 0, -1);
    a->wx = 0;
    a->wy = 0;
    zd::test::scripted::setClipboardText("old");
    zd::test::scripted::keyDown(VK_F12);
    pump();
    EXPECT_EQ(zd::test::scripted::clipboardText(),
              "camPos = vec3(0.000000000000000f, 0.000000000000000f, -1.000000000000000f);\r\n"
              "wx = 0.000000000000000f;\r\n"
              "wy = 0.000000000000000f;\r\n");
    EXPECT_FALSE(zd::test::scripted::clipboardIsOpen());
    EXPECT_TRUE(a->keys[VK_F12]);

    a->camPos = vec3(1.5f, -2.25f, 1e6f);
    a->wx = -0.5f;
    a->wy = 3.0f;
    a->onKey(VK_F12, true);
    EXPECT_EQ(zd::test::scripted::clipboardText(),
              "camPos = vec3(1.500000000000000f, -2.250000000000000f, 1000000.000000000000000f);\r\n"
              "wx = -0.500000000000000f;\r\n"
              "wy = 3.000000000000000f;\r\n");

    // The old content goes even when the new text cannot be stored; nothing leaks.
    zd::test::scripted::failGlobalAlloc(true);
    a->onKey(VK_F12, true);
    EXPECT_EQ(zd::test::scripted::clipboardText(), "");
    EXPECT_EQ(zd::test::scripted::liveGlobalBlocks(), 0);
    EXPECT_FALSE(zd::test::scripted::clipboardIsOpen());
    zd::test::scripted::failGlobalAlloc(false);

    // A clipboard that cannot be opened is left alone, silently.
    zd::test::scripted::setClipboardText("kept");
    zd::test::scripted::failOpenClipboard(true);
    a->onKey(VK_F12, true);
    EXPECT_EQ(zd::test::scripted::clipboardText(), "kept");
    EXPECT_TRUE(zd::test::scripted::messageBoxes().empty());
}

}  // namespace
