// The options dialog and the listener operations of its controls, and the keys and joystick
// dialogs that two of its buttons open. The options dialog is built once and survives device
// restarts; the other two are built on demand and deleted by the overlay once closed.
#include "framework/BaseApp.h"
#include "framework/Internal.h"

#include <cstdlib>

#include "gui/controls/CheckBox.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/DropDownList.h"
#include "gui/controls/Label.h"
#include "gui/controls/PushButton.h"
#include "gui/controls/Slider.h"
#include "gui/controls/WaiterButtons.h"

namespace {

const vec4 configDialogColor(0.2f, 0.3f, 1.0f, 0.8f);

struct KeyButtonRow {
    const char *text;
    float x, y, w, h;
    int BaseApp::*binding;
};

const KeyButtonRow keyButtons[] = {
    {"Left", 210, 60, 100, 40, &BaseApp::keyLeft},
    {"Right", 340, 60, 100, 40, &BaseApp::keyRight},
    {"Forward", 260, 10, 130, 40, &BaseApp::keyForward},
    {"Backward", 260, 110, 130, 40, &BaseApp::keyBackward},
    {"Up/Jump", 10, 30, 180, 40, &BaseApp::keyUp},
    {"Down/Crouch", 10, 90, 180, 40, &BaseApp::keyDown},
    {"Reset camera", 10, 180, 190, 35, &BaseApp::keyReset},
    {"Toggle FPS", 10, 220, 190, 35, &BaseApp::keyFPS},
    {"Options dialog", 10, 260, 190, 35, &BaseApp::keyOptions},
    {"Screenshot", 10, 300, 190, 35, &BaseApp::keyScreenshot},
};

struct AxisButtonRow {
    const char *text;
    float x, y, w;
    int BaseApp::*axis;
    bool BaseApp::*invert;
};

const AxisButtonRow axisButtons[] = {
    {"Left/Right", 10, 10, 220, &BaseApp::strafeXAxis, &BaseApp::strafeXAxisInvert},
    {"Up/Down", 10, 50, 220, &BaseApp::strafeYAxis, &BaseApp::strafeYAxisInvert},
    {"Forward/backward", 10, 90, 220, &BaseApp::strafeZAxis, &BaseApp::strafeZAxisInvert},
    {"Pitch", 10, 150, 105, &BaseApp::turnXAxis, &BaseApp::turnXAxisInvert},
    {"Yaw", 125, 150, 105, &BaseApp::turnYAxis, &BaseApp::turnYAxisInvert},
};

// A dialog of w x h centred in the client area; the centre may fall on half a pixel. The
// builders then tell it the client area, so it stays inside it (Dialog::onSize).
Dialog *centredDialog(const BaseApp &app, float w, float h, bool modal, bool hideOnClose) {
    return new Dialog((float(app.width) - w) * 0.5f, (float(app.height) - h) * 0.5f, w, h, modal, hideOnClose);
}

// The leading decimal number of `text` and the one after its first 'x', as the resolution
// entries "%dx%d" hold them. False when either is missing, so a malformed entry changes nothing.
bool parseResolution(const char *text, int &w, int &h) {
    char *end = nullptr;
    long pw = std::strtol(text, &end, 10);
    if (end == text || *end != 'x') return false;
    const char *second = end + 1;
    long ph = std::strtol(second, &end, 10);
    if (end == second || pw <= 0 || ph <= 0 || pw > 65535 || ph > 65535) return false;
    w = int(pw);
    h = int(ph);
    return true;
}

}  // namespace

Widget *dialogWidget(Dialog *dialog) { return dialog; }

void forgetDialog(BaseApp &app, Widget *widget) {
    if (!widget) return;
    if (dialogWidget(app.optionsDialog) == widget) app.optionsDialog = nullptr;
    if (dialogWidget(app.keysDialog) == widget) app.keysDialog = nullptr;
    if (dialogWidget(app.joystickDialog) == widget) app.joystickDialog = nullptr;
}

bool BaseApp::optionsDialogVisible() const {
    Widget *options = dialogWidget(optionsDialog);
    return options && options->isVisible();
}

void BaseApp::buildOptionsDialog() {
    Dialog *dialog = centredDialog(*this, 430, 350, false, true);
    int tab = dialog->addTab("Options");

    invertMouseBox = new CheckBox(0, 0, 180, 36, "Invert mouse", invertMouse);
    invertMouseBox->setListener(this);
    dialog->addWidget(tab, invertMouseBox);

    dialog->addWidget(tab, new Label(0, 40, 192, 36, "Mouse sensitivity"));

    sensitivitySlider = new Slider(0, 80, 300, 24, 0.0005f, 0.01f, mouseSensitivity);
    sensitivitySlider->setListener(this);
    dialog->addWidget(tab, sensitivitySlider);

    dialog->addWidget(tab, new Label(0, 120, 128, 36, "Resolution"));

    // Its items come from the display modes at every device creation.
    resolutionList = new DropDownList(0, 160, 192, 36);
    resolutionList->setEnabled(fullscreen);
    resolutionList->setListener(this);
    dialog->addWidget(tab, resolutionList);

    dialog->addWidget(tab, new Label(0, 200, 128, 36, "Anti-aliasing"));

    // Entry i stands for 2 i samples; the device selects the one it obtained.
    antiAliasList = new DropDownList(0, 240, 192, 36);
    static const char *const samples[] = {"None", "2x", "4x", "6x", "8x"};
    for (const char *item : samples) antiAliasList->addItem(item);
    antiAliasList->setListener(this);
    dialog->addWidget(tab, antiAliasList);

    fullscreenBox = new CheckBox(200, 160, 140, 36, "Fullscreen", fullscreen);
    fullscreenBox->setListener(this);
    dialog->addWidget(tab, fullscreenBox);

    applyButton = new PushButton(260, 240, 100, 36, "Apply");
    applyButton->setListener(this);
    dialog->addWidget(tab, applyButton);

    configureKeysButton = new PushButton(200, 6, 198, 32, "Configure keys");
    configureKeysButton->setListener(this);
    dialog->addWidget(tab, configureKeysButton);

    configureJoystickButton = new PushButton(200, 42, 198, 32, "Configure joystick");
    configureJoystickButton->setListener(this);
    dialog->addWidget(tab, configureJoystickButton);

    dialog->setVisible(false);
    dialog->onSize(width, height);
    optionsDialog = dialog;
    widgets.pushFront(dialog);
    keysDialog = nullptr;
    joystickDialog = nullptr;
}

void BaseApp::onSliderChanged(Slider *slider) {
    if (slider == sensitivitySlider) mouseSensitivity = slider->getValue();
}

void BaseApp::onCheckBoxClicked(CheckBox *box) {
    if (box == invertMouseBox) {
        invertMouse = box->isChecked();
    } else if (box == fullscreenBox) {
        // The mode itself changes on "Apply".
        resolutionList->setEnabled(box->isChecked());
    }
}

// Both lists are read on "Apply".
void BaseApp::onDropDownChanged(DropDownList *) {}

void BaseApp::onButtonClicked(PushButton *button) {
    if (button == applyButton) {
        // The cycle ends first, storing the current settings; the new ones then go to `config`,
        // from which the main loop's next cycle reads them.
        closeDevice(false, true);
        config.setInt("Fullscreen", fullscreenBox->isChecked());
        int w, h;
        const char *resolution = resolutionList->getItem(resolutionList->getSelectedItem());
        if (resolution && parseResolution(resolution, w, h)) {
            config.setInt("FullscreenWidth", w);
            config.setInt("FullscreenHeight", h);
        }
        int samples = antiAliasList->getSelectedItem();
        if (samples >= 0) antiAliasSamples = samples * 2;
        config.setInt("AntiAliasSamples", antiAliasSamples);
    } else if (button == configureKeysButton) {
        Dialog *dialog = centredDialog(*this, 480, 410, true, false);
        dialog->setColor(configDialogColor);
        int tab = dialog->addTab("Keys");
        for (const KeyButtonRow &row : keyButtons)
            dialog->addWidget(tab, new KeyWaiterButton(row.x, row.y, row.w, row.h, row.text, &(this->*row.binding)));
        dialog->onSize(width, height);
        keysDialog = dialog;
        widgets.pushFront(dialog);
    } else if (button == configureJoystickButton) {
        Dialog *dialog = centredDialog(*this, 270, 320, true, false);
        dialog->setColor(configDialogColor);
        int tab = dialog->addTab("Joystick");
        for (const AxisButtonRow &row : axisButtons)
            dialog->addWidget(
                tab, new AxisWaiterButton(row.x, row.y, row.w, 35, row.text, &(this->*row.axis), &(this->*row.invert)));
        dialog->addWidget(tab, new ButtonWaiterButton(30, 220, 180, 35, "Options dialog", &optionsButton));
        dialog->onSize(width, height);
        joystickDialog = dialog;
        widgets.pushFront(dialog);
    }
}
