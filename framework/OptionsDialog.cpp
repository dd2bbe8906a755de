// The options dialog and the listener operations of its controls. The dialog is built here once
// the toolkit's controls exist; until then there is none and the listeners have nothing to hear.
#include "framework/BaseApp.h"

void BaseApp::buildOptionsDialog() {
    keysDialog = nullptr;
    joystickDialog = nullptr;
}

bool BaseApp::optionsDialogVisible() const {
    // Without the dialog's class there is no dialog to show yet.
    return false;
}

void BaseApp::onSliderChanged(Slider *) {}
void BaseApp::onCheckBoxClicked(CheckBox *) {}
void BaseApp::onDropDownChanged(DropDownList *) {}
void BaseApp::onButtonClicked(PushButton *) {}
