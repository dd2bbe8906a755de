// What each device creation tells the options dialog: the resolution list refilled from the
// output's display modes with the configured full-screen size selected, the anti-aliasing entry
// of the sample count obtained, the mode the cycle runs in, and mouse-look at the start of a
// full-screen cycle.
#include "device/D3D10App.h"

#include <cstdio>
#include <cstring>

#include "gui/controls/CheckBox.h"
#include "gui/controls/DropDownList.h"

// The list keeps its selection index across the refill: a configured size that no mode matches
// leaves the old index, and no listener is told.
void D3D10App::clearResolutionList() {
    if (resolutionList) resolutionList->clear();
}

// One entry per size, in the order each size first appears; every mode of the configured size
// selects it again and tells the listener, once per refresh rate.
void D3D10App::addResolution(const DXGI_MODE_DESC &mode) {
    if (!resolutionList) return;
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", int(mode.Width), int(mode.Height));
    int index = -1;
    for (int i = 0; i < resolutionList->getItemCount(); i++) {
        if (std::strcmp(resolutionList->getItem(i), text) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) index = resolutionList->addItem(text);
    if (index < 0) return;
    if (int(mode.Width) == fullscreenWidth && int(mode.Height) == fullscreenHeight) {
        resolutionList->selectItem(index);
        onDropDownChanged(resolutionList);
    }
}

// Entry i stands for 2 i samples; a count of 1 selects "None".
void D3D10App::selectAntiAliasEntry() {
    if (!antiAliasList) return;
    antiAliasList->selectItem(antiAliasSamples / 2);
    onDropDownChanged(antiAliasList);
}

// The options dialog outlives the cycle, and Alt+Enter changes the mode without it: a box left
// as it was would flip the mode back at the next "Apply".
void D3D10App::showModeInDialog() {
    if (fullscreenBox) fullscreenBox->setChecked(fullscreen);
    if (resolutionList) resolutionList->setEnabled(fullscreen);
}

void D3D10App::captureMouseForFullscreen() {
    if (!fullscreen) return;
    setMouseCapture(!optionsDialogVisible());
}
