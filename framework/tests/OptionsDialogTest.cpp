// The options dialog through the application's own input routing, against the scripted Windows
// layer: the controls' effects at once and on "Apply", and the keys dialog from its button to
// its deletion, after which no dialog pointer names it.
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <scripted_win32.h>

#include <memory>

#include "gui/controls/CheckBox.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/DropDownList.h"
#include "gui/controls/Slider.h"
#include "gui/controls/WaiterButtons.h"

namespace {

using zd::test::TestApp;

// The default window is 640 x 480, so the options dialog lies at (105, 65) and its client area
// starts at (121, 113); the keys dialog lies at (80, 35), its client area at (96, 83).
class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        zd::test::TestAppOptions options;
        options.record = &record;
        a = std::make_unique<TestApp>(options);
        a->loadSettings();
        a->buildOptionsDialog();
        ASSERT_NE(a->optionsDialog, nullptr);
        EXPECT_FALSE(a->optionsDialog->isVisible());
        press(a->keyOptions);
        ASSERT_TRUE(a->optionsDialog->isVisible());
    }
    void TearDown() override { a.reset(); }

    void click(int x, int y) {
        a->onMouseButton(x, y, 0, true);
        a->onMouseButton(x, y, 0, false);
    }
    void press(unsigned key) {
        a->onKey(key, true);
        a->onKey(key, false);
    }

    // Declared first, so it outlives the application, which logs its own destruction.
    zd::test::TestAppRecord record;
    std::unique_ptr<TestApp> a;
};

TEST_F(OptionsDialog, ControlsSitWhereTheLayoutPutsThem) {
    struct Case {
        const char *name;
        Widget *widget;
        int x, y;  // a point just inside the top-left corner
    } cases[] = {
        {"Invert mouse", a->invertMouseBox, 122, 114},
        {"sensitivity", a->sensitivitySlider, 122, 194},
        {"resolution", a->resolutionList, 122, 274},
        {"anti-aliasing", a->antiAliasList, 122, 354},
        {"Fullscreen", a->fullscreenBox, 322, 274},
        {"Apply", a->applyButton, 382, 354},
        {"Configure keys", a->configureKeysButton, 322, 120},
        {"Configure joystick", a->configureJoystickButton, 322, 156},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_TRUE(c.widget->containsPoint(c.x, c.y));
        EXPECT_FALSE(c.widget->containsPoint(c.x - 2, c.y - 2));
    }
    EXPECT_EQ(a->antiAliasList->getItemCount(), 5);
    EXPECT_STREQ(a->antiAliasList->getItem(2), "4x");
    EXPECT_FALSE(a->resolutionList->isEnabled()) << "windowed by default";
    EXPECT_FLOAT_EQ(a->sensitivitySlider->getValue(), 0.003f);
}

TEST_F(OptionsDialog, InvertAndSensitivityTakeEffectAtOnce) {
    ASSERT_FALSE(a->invertMouse);
    click(130, 130);
    EXPECT_TRUE(a->invertMouse);
    EXPECT_TRUE(a->invertMouseBox->isChecked());
    // The slider's far right end is the upper bound.
    click(409, 205);
    EXPECT_FLOAT_EQ(a->mouseSensitivity, 0.01f);
}

TEST_F(OptionsDialog, FullscreenBoxEnablesTheResolutionList) {
    click(330, 290);
    EXPECT_TRUE(a->fullscreenBox->isChecked());
    EXPECT_TRUE(a->resolutionList->isEnabled());
    EXPECT_FALSE(a->fullscreen) << "the mode changes on Apply";
    click(330, 290);
    EXPECT_FALSE(a->resolutionList->isEnabled());

    click(420, 370);  // Apply
    EXPECT_EQ(a->config.getInt("Fullscreen", -1), 0);
}

TEST_F(OptionsDialog, ApplyStoresTheChosenModeAndSampleCount) {
    // What the device's mode scan would have put there.
    a->resolutionList->addItem("800x600");
    a->resolutionList->addItem("1280x1024");
    click(330, 290);  // Fullscreen
    // Twice the lower half of the arrow box: from no selection to the second entry.
    click(295, 300);
    click(295, 300);
    ASSERT_EQ(a->resolutionList->getSelectedItem(), 1);

    // Open the anti-aliasing list and pick the row of "4x". Its five rows would run past the
    // bottom of the 480-pixel window, so the list is moved up to end there: "4x", its third
    // row, spans 372 to 408.
    click(130, 370);
    ASSERT_TRUE(a->antiAliasList->isDroppedDown());
    click(130, 390);
    ASSERT_EQ(a->antiAliasList->getSelectedItem(), 2);

    int destroyed = record.count("destroyDevice");
    click(420, 370);  // Apply
    EXPECT_EQ(record.count("destroyDevice"), destroyed + 1);
    EXPECT_FALSE(a->quitRequested);
    EXPECT_EQ(a->config.getInt("Fullscreen", -1), 1);
    EXPECT_EQ(a->config.getInt("FullscreenWidth", -1), 1280);
    EXPECT_EQ(a->config.getInt("FullscreenHeight", -1), 1024);
    EXPECT_EQ(a->config.getInt("AntiAliasSamples", -1), 4);
    EXPECT_EQ(a->antiAliasSamples, 4);
    // The dialog keeps its state for the next cycle.
    EXPECT_TRUE(a->optionsDialog->isVisible());
    EXPECT_TRUE(a->fullscreenBox->isChecked());
}

TEST_F(OptionsDialog, ApplyWithoutSelectionsKeepsTheStoredSizes) {
    a->config.setInt("FullscreenWidth", 1024);
    a->config.setInt("FullscreenHeight", 768);
    a->fullscreenWidth = 1024;
    a->fullscreenHeight = 768;
    a->antiAliasSamples = 2;
    click(420, 370);
    EXPECT_EQ(a->config.getInt("FullscreenWidth", -1), 1024);
    EXPECT_EQ(a->config.getInt("FullscreenHeight", -1), 768);
    EXPECT_EQ(a->config.getInt("AntiAliasSamples", -1), 2);
}

TEST_F(OptionsDialog, KeysDialogBindsAndIsForgottenWhenDeleted) {
    click(400, 130);  // Configure keys
    ASSERT_NE(a->keysDialog, nullptr);
    Dialog *keys = a->keysDialog;
    EXPECT_TRUE(keys->isVisible());

    click(350, 160);  // "Left"
    press('A');
    EXPECT_EQ(a->keyLeft, 65);
    EXPECT_TRUE(keys->hasCapture()) << "modal: it keeps the mouse";

    // Options toggle with the keys dialog open hides all, and shows all again.
    press(a->keyOptions);
    EXPECT_FALSE(a->optionsDialog->isVisible());
    EXPECT_FALSE(keys->isVisible());
    press(a->keyOptions);
    EXPECT_TRUE(keys->isVisible());

    click(530, 60);  // its close button
    EXPECT_TRUE(keys->isDead());
    int count = a->widgets.getCount();
    a->drawOverlay();
    EXPECT_EQ(a->widgets.getCount(), count - 1);
    EXPECT_EQ(a->keysDialog, nullptr);

    // The toggle and a second "Configure keys" touch no deleted dialog.
    press(a->keyOptions);
    press(a->keyOptions);
    ASSERT_TRUE(a->optionsDialog->isVisible());
    click(400, 130);
    ASSERT_NE(a->keysDialog, nullptr);
    press(VK_ESCAPE);  // Escape closes the modal keys dialog
    EXPECT_TRUE(a->keysDialog->isDead());
    a->drawOverlay();
    EXPECT_EQ(a->keysDialog, nullptr);
    EXPECT_TRUE(a->optionsDialog->isVisible());
}

TEST_F(OptionsDialog, JoystickDialogBindsAxesAndTheOptionsButton) {
    click(400, 170);  // Configure joystick
    ASSERT_NE(a->joystickDialog, nullptr);
    // 270 x 320 at (185, 80); client area from (201, 128). "Yaw" at (326, 278).
    click(340, 290);
    // BaseApp's own routing is what is under test, not the test application's log of it.
    a->BaseApp::onJoystickAxis(2, -0.9f);
    EXPECT_EQ(a->turnYAxis, 2);
    EXPECT_TRUE(a->turnYAxisInvert);
    // "Options dialog" button at (231, 348).
    click(240, 360);
    auto *waiter = dynamic_cast<ButtonWaiterButton *>(a->joystickDialog->getFrontWidget());
    ASSERT_NE(waiter, nullptr);
    EXPECT_TRUE(waiter->isWaiting());
    a->BaseApp::onJoystickButton(5, true);
    EXPECT_EQ(a->optionsButton, 5);
    EXPECT_TRUE(a->optionsDialog->isVisible()) << "the bound press was the button's, not the toggle's";
}

// Dialogs a user could get stuck in. The keys dialog lies at (80, 35), 480 x 410; its
// "Screenshot" button at (106, 383), 190 x 35, is its front widget.
TEST_F(OptionsDialog, AHiddenDialogHoldsNoCaptureAndWaitsForNoInput) {
    click(400, 130);  // Configure keys
    ASSERT_NE(a->keysDialog, nullptr);
    Dialog *keys = a->keysDialog;
    click(400, 420);  // its background
    ASSERT_TRUE(keys->hasCapture());

    // Hidden through the options key: keys reach the framework's bindings again, and no hidden
    // button starts a wait on Space and rebinds on the next key.
    press(a->keyOptions);
    EXPECT_FALSE(keys->isVisible());
    EXPECT_FALSE(keys->hasCapture());
    const bool fps = a->showFPS;
    const int screenshot = a->keyScreenshot;
    press(VK_SPACE);
    EXPECT_NE(a->showFPS, fps) << "Space toggles the frame counter";
    press(VK_UP);
    EXPECT_EQ(a->keyScreenshot, screenshot);

    // Shown again, the modal dialog holds the capture at once.
    press(a->keyOptions);
    EXPECT_TRUE(keys->isVisible());
    EXPECT_TRUE(keys->hasCapture());

    // A wait cut short by hiding (the joystick's options button) ends with the binding as it was.
    click(150, 400);  // "Screenshot"
    auto *waiter = dynamic_cast<KeyWaiterButton *>(keys->getFrontWidget());
    ASSERT_NE(waiter, nullptr);
    ASSERT_TRUE(waiter->isWaiting());
    a->BaseApp::onJoystickButton(a->optionsButton, true);
    a->BaseApp::onJoystickButton(a->optionsButton, false);
    EXPECT_FALSE(keys->isVisible());
    EXPECT_FALSE(waiter->isWaiting());
    EXPECT_FALSE(waiter->hasCapture());
    press(VK_UP);
    EXPECT_EQ(a->keyScreenshot, screenshot);
}

// The joystick dialog lies at (185, 80), 270 x 320; "Configure keys" of the options dialog
// reaches out beside it, to x = 520.
TEST_F(OptionsDialog, AModalDialogHoldsTheCaptureFromTheMomentItIsShown) {
    click(400, 170);  // Configure joystick
    ASSERT_NE(a->joystickDialog, nullptr);
    EXPECT_TRUE(a->joystickDialog->hasCapture());
    click(500, 130);  // "Configure keys", beside the joystick dialog
    EXPECT_EQ(a->keysDialog, nullptr) << "no second modal dialog";
    click(20, 20);  // outside every dialog
    EXPECT_FALSE(a->mouseCaptured) << "no mouse-look beneath a modal dialog";
}

// The anti-aliasing list at (121, 353), 36 high, "None" selected: open, its five rows would end
// at 533, below the 480-pixel window; they end at its bottom edge instead.
TEST_F(OptionsDialog, AnOpenListLiesInsideTheWindow) {
    a->antiAliasList->selectItem(0);
    click(130, 370);
    ASSERT_TRUE(a->antiAliasList->isDroppedDown());
    click(130, 470);  // the last row, 444 to 480
    EXPECT_EQ(a->antiAliasList->getSelectedItem(), 4);
    EXPECT_FALSE(a->antiAliasList->isDroppedDown());
}

// The options dialog lies at (105, 65), 430 x 350, in the 640 x 480 window. A new client size
// (a resize, or "Apply" with another mode) keeps it inside, moved the least way, never re-centred.
TEST_F(OptionsDialog, TheDialogStaysInsideTheWindowWhenItsSizeChanges) {
    struct {
        const char *name;
        int width, height;
        float x, y;
    } cases[] = {
        {"shrunk: moved the least way", 500, 400, 70, 50},
        {"grown again: left where it is", 1280, 1024, 70, 50},
        {"smaller than the dialog: its top-left corner", 300, 200, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        a->onSize(c.width, c.height);
        EXPECT_FLOAT_EQ(a->optionsDialog->getX(), c.x);
        EXPECT_FLOAT_EQ(a->optionsDialog->getY(), c.y);
        // Its controls came along: "Apply" at (260, 240) of the client area, 16 + 32 + 16 down.
        EXPECT_TRUE(a->applyButton->containsPoint(int(c.x) + 16 + 261, int(c.y) + 48 + 241));
    }
}

// Dragged by its header past the window's left edge, the dialog stops at the edge; when the
// pointer comes back, the point it was grabbed by (195 pixels in) is under it again.
TEST_F(OptionsDialog, ADraggedDialogStopsAtTheWindowsEdge) {
    a->onMouseButton(300, 90, 0, true);
    ASSERT_TRUE(a->optionsDialog->isDragging());
    a->onMouseMove(-300, 90, 0, 0);
    EXPECT_FLOAT_EQ(a->optionsDialog->getX(), 0);
    a->onMouseMove(-100, 700, 0, 0);
    EXPECT_FLOAT_EQ(a->optionsDialog->getX(), 0);
    EXPECT_FLOAT_EQ(a->optionsDialog->getY(), 480 - 350);
    a->onMouseMove(250, 90, 0, 0);
    EXPECT_FLOAT_EQ(a->optionsDialog->getX(), 55);
    a->onMouseButton(250, 90, 0, false);
    EXPECT_FALSE(a->optionsDialog->isDragging());
    EXPECT_TRUE(a->optionsDialog->containsPoint(250, 90));
}

}  // namespace
