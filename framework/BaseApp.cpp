// BaseApp's construction and teardown, its default operations, and the end of a device cycle.
#include "framework/BaseApp.h"

#include "gui/WidgetImages.h"

#include <cstring>

namespace {

// Where a program on the framework shows its errors: a message box without owner window.
void showErrorBox(const char *text) { MessageBoxA(nullptr, text, "Error", MB_ICONERROR); }

}  // namespace

BaseApp::BaseApp()
    : renderer(nullptr), wx(0), wy(0), speed(1000.0f), time(0), frameTime(0), uiFont(HANDLE_NONE),
      bilinearClampSampler(HANDLE_NONE), translucentBlend(HANDLE_NONE), depthDisabled(HANDLE_NONE),
      depthReadOnly(HANDLE_NONE), twoSidedRaster(HANDLE_NONE), backFaceCullRaster(HANDLE_NONE),
      frontFaceCullRaster(HANDLE_NONE), currTime(0), prevTime(0), hInstance(nullptr), hwnd(nullptr),
      optionsDialog(nullptr), keysDialog(nullptr), joystickDialog(nullptr), invertMouseBox(nullptr),
      fullscreenBox(nullptr), sensitivitySlider(nullptr), resolutionList(nullptr), antiAliasList(nullptr),
      applyButton(nullptr), configureKeysButton(nullptr), configureJoystickButton(nullptr), depthBits(24),
      mouseCaptured(false), quitRequested(false), benchmarkFile(nullptr) {
    // The application object exists before anything can fail, so every message of the program
    // reaches the box; a sink installed before it (a test's recorder) stays.
    if (!zd::errorSink()) zd::setErrorSink(showErrorBox);
    config.load();
    // The entry point reads the settings into the fields again before anything uses them; doing
    // it here as well leaves no field undefined in between.
    loadSettings();
}

BaseApp::~BaseApp() {
    config.save();
    if (benchmarkFile) {
        std::fclose(benchmarkFile);
        benchmarkFile = nullptr;
    }
    // The dialogs delete their own controls. The list's nodes and the settings' memory go with
    // the members.
    for (bool more = widgets.goToFirst(); more; more = widgets.goToNext()) delete widgets.getCurrent();
}

bool BaseApp::init() { return true; }
void BaseApp::exit() {}
bool BaseApp::loadResources() { return true; }
void BaseApp::unloadResources() {}

void BaseApp::onSize(int w, int h) {
    width = w;
    height = h;
    char title[256];
    std::snprintf(title, sizeof title, "%s (%dx%d)", getTitle(), w, h);
    SetWindowTextA(hwnd, title);
    // The dialogs stay inside the client area, and their lists open inside it.
    for (bool more = widgets.goToFirst(); more; more = widgets.goToNext()) widgets.getCurrent()->onSize(w, h);
    // Mouse-look measures from the centre: a new size has a new one, where the cursor goes now
    // (else the next move would turn by the distance between the two centres).
    if (mouseCaptured) warpCursor(w / 2, h / 2);
}

void BaseApp::onClose() {
    storeSettings();
    setMouseCapture(false);
}

void BaseApp::closeDevice(bool quit, bool unload) {
    quitRequested = quit;
    if (unload) {
        onClose();
        unloadResources();
    }
    destroyDevice();
    // The GUI's cached textures belonged to the renderer that just went away.
    resetWidgetTextures();
}
