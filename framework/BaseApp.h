// The application base class: everything a program on this framework has whatever its graphics
// device: the main loop's state, settings, camera, input state, top-level widgets, overlay and
// benchmark. A device class derives from it, and the application derives from that.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "error/ShowError.h"  // showError, whose message box the framework installs
#include "framework/Config.h"
#include "gui/Widget.h"
#include "math/Vector.h"
#include "renderer/Handles.h"

class Renderer;
class Image;

// The sizes of the input state arrays. Keys are indexed by virtual-key code, which WM_KEYDOWN
// carries in 16 bits; the axes are the six WinMM reports (X, Y, Z, R, U, V) with room for two
// more; the buttons are the bits of WinMM's button mask.
constexpr int KEY_COUNT = 65536;
constexpr int JOYSTICK_AXIS_COUNT = 8;
constexpr int JOYSTICK_BUTTON_COUNT = 32;

class BaseApp : public SliderListener, public CheckBoxListener, public DropDownListener, public PushButtonListener {
public:
    // Reads the settings from the registry; the rest of the start-up happens in WinMain.
    BaseApp();
    // Writes the changed settings back, closes the benchmark file and deletes the widgets.
    ~BaseApp() override;

    // The virtual operations, in slot order (slot 0 is the destructor, slot 1 onSliderChanged).
    void onSliderChanged(Slider *slider) override;
    virtual const char *getTitle() const = 0;
    virtual bool init();
    virtual void exit();
    virtual bool checkCapabilities() = 0;
    virtual bool createDevice() = 0;
    virtual void destroyDevice() = 0;
    virtual bool loadResources();
    virtual void unloadResources();
    virtual void beginFrame() = 0;
    virtual void renderFrame() = 0;
    virtual void endFrame() = 0;
    virtual void resetCamera();
    virtual void moveCamera(const vec3 &direction);
    virtual void updateCamera();
    virtual bool onMouseMove(int x, int y, int dx, int dy);
    virtual bool onMouseButton(int x, int y, int button, bool pressed);
    virtual bool onMouseWheel(int x, int y, int notches);
    virtual bool onKey(unsigned int key, bool pressed);
    virtual bool onJoystickAxis(int axis, float value);
    virtual bool onJoystickButton(int button, bool pressed);
    virtual void onSize(int w, int h);
    virtual void onClose();
    virtual bool captureScreenshot(Image &out) = 0;

    // The listener operations of the other three bases (options dialog).
    void onCheckBoxClicked(CheckBox *box) override;
    void onDropDownChanged(DropDownList *list) override;
    void onButtonClicked(PushButton *button) override;

    // Ends the current device cycle: quit leaves the program afterwards, otherwise a new cycle
    // starts with the settings then in `config`. With unload the settings are stored and the
    // application's resources released first.
    void closeDevice(bool quit, bool unload);

    // Settings between `config` and the fields.
    void loadSettings();
    void storeSettings();

    void buildOptionsDialog();
    bool optionsDialogVisible() const;
    void setMouseCapture(bool on);
    void warpCursor(int x, int y);

    void runFrame();
    void drawOverlay();
    bool saveScreenshot();
    // The screenshot key asks; the next frame saves one screenshot per press once its overlay is
    // drawn and before endFrame presents, since a discarding present leaves the back buffer
    // undefined. A failed one shows "Couldn't save screenshot".
    void saveRequestedScreenshots();
    int screenshotsRequested = 0;

    Renderer *renderer;

    vec3 camPos;
    float wx, wy;
    float speed;

    float time;
    float frameTime;

    FontID uiFont;
    SamplerStateID bilinearClampSampler;
    BlendStateID translucentBlend;
    DepthStateID depthDisabled;
    DepthStateID depthReadOnly;
    RasterizerStateID twoSidedRaster, backFaceCullRaster, frontFaceCullRaster;

    float currTime, prevTime;

    HINSTANCE hInstance;
    HWND hwnd;

    WidgetList widgets;
    Dialog *optionsDialog, *keysDialog, *joystickDialog;
    CheckBox *invertMouseBox, *fullscreenBox;
    Slider *sensitivitySlider;
    DropDownList *resolutionList, *antiAliasList;
    PushButton *applyButton, *configureKeysButton, *configureJoystickButton;

    uint8_t keys[KEY_COUNT];
    int keyLeft, keyRight, keyUp, keyDown, keyForward, keyBackward;
    int keyReset, keyFPS, keyOptions, keyScreenshot, keyBenchmark;

    float joystickAxes[JOYSTICK_AXIS_COUNT];
    uint8_t joystickButtons[JOYSTICK_BUTTON_COUNT];
    int strafeXAxis, strafeYAxis, strafeZAxis, turnXAxis, turnYAxis;
    bool strafeXAxisInvert, strafeYAxisInvert, strafeZAxisInvert, turnXAxisInvert, turnYAxisInvert;
    int optionsButton;

    // Declared after `widgets`, so its memory is freed before the list's nodes.
    Config config;

    int width, height;
    int fullscreenWidth, fullscreenHeight;
    int depthBits;
    int antiAliasSamples;
    bool fullscreen;
    bool mouseCaptured;
    bool quitRequested;
    bool invertMouse;
    float mouseSensitivity;
    bool showFPS;
    FILE *benchmarkFile;
};

// The one application object, created by the application during static initialisation.
extern BaseApp *app;

// Seconds on the performance counter, counted from start-up.
float getCurrentTime();
