// The settings table: which registry value feeds which field, its default, and which are written
// back. The benchmark key is read but never written; the windowed size only outside full screen.
#include "framework/BaseApp.h"

#include <cmath>
#include <cstring>

namespace {

// The largest window or display size a stored setting may ask for. A size outside 1..16384 cannot
// be right (a damaged value: negative, or large enough to overflow the window's frame arithmetic)
// and would keep the program from ever starting, so it reads as the default and is written back
// as that.
constexpr int kMaxStoredSize = 16384;

int sizeSetting(const Config &config, const char *name, int fallback) {
    int value = config.getInt(name, fallback);
    return value >= 1 && value <= kMaxStoredSize ? value : fallback;
}

} // namespace

void BaseApp::loadSettings() {
    // No key, axis or button stays held across a device restart.
    std::memset(keys, 0, sizeof keys);
    std::memset(joystickAxes, 0, sizeof joystickAxes);
    std::memset(joystickButtons, 0, sizeof joystickButtons);
    quitRequested = false;

    showFPS = config.getBool("ShowFPS", true);
    invertMouse = config.getBool("InvertMouse", false);
    mouseSensitivity = config.getFloat("MouseSensibility", 0.003f);
    // The value is raw bits from the registry: one that is no finite number (a damaged setting)
    // would turn the camera by NaN on the first mouse move, so it reads as the default.
    if (!std::isfinite(mouseSensitivity)) mouseSensitivity = 0.003f;
    fullscreenWidth = sizeSetting(config, "FullscreenWidth", 640);
    fullscreenHeight = sizeSetting(config, "FullscreenHeight", 480);
    fullscreen = config.getBool("Fullscreen", false);
    if (fullscreen) {
        width = fullscreenWidth;
        height = fullscreenHeight;
    } else {
        width = sizeSetting(config, "WindowedWidth", 640);
        height = sizeSetting(config, "WindowedHeight", 480);
    }
    antiAliasSamples = config.getInt("AntiAliasSamples", 0);

    keyLeft = config.getInt("KeyLeft", VK_LEFT);
    keyRight = config.getInt("KeyRight", VK_RIGHT);
    keyUp = config.getInt("KeyUp", VK_CONTROL);
    keyDown = config.getInt("KeyDown", VK_SHIFT);
    keyForward = config.getInt("KeyForward", VK_UP);
    keyBackward = config.getInt("KeyBackward", VK_DOWN);
    keyReset = config.getInt("KeyReset", VK_RETURN);
    keyFPS = config.getInt("KeyFPS", VK_SPACE);
    keyOptions = config.getInt("KeyOptions", VK_F1);
    keyScreenshot = config.getInt("KeyScreenshot", VK_F9);
    keyBenchmark = config.getInt("KeyBenchmark", VK_F10);

    strafeXAxis = config.getInt("StrafeXAxis", 0);
    strafeYAxis = config.getInt("StrafeYAxis", 1);
    strafeZAxis = config.getInt("StrafeZAxis", 2);
    turnXAxis = config.getInt("TurnXAxis", 3);
    turnYAxis = config.getInt("TurnYAxis", 4);
    strafeXAxisInvert = config.getBool("StrafeXAxisInvert", false);
    strafeYAxisInvert = config.getBool("StrafeYAxisInvert", true);
    strafeZAxisInvert = config.getBool("StrafeZAxisInvert", true);
    turnXAxisInvert = config.getBool("TurnXAxisInvert", false);
    turnYAxisInvert = config.getBool("TurnYAxisInvert", true);
    optionsButton = config.getInt("OptionsButton", 7);
}

void BaseApp::storeSettings() {
    config.setInt("ShowFPS", showFPS ? 1 : 0);
    config.setInt("InvertMouse", invertMouse ? 1 : 0);
    config.setFloat("MouseSensibility", mouseSensitivity);
    config.setInt("FullscreenWidth", fullscreenWidth);
    config.setInt("FullscreenHeight", fullscreenHeight);
    config.setInt("Fullscreen", fullscreen ? 1 : 0);
    if (!fullscreen) {
        config.setInt("WindowedWidth", width);
        config.setInt("WindowedHeight", height);
    }
    config.setInt("AntiAliasSamples", antiAliasSamples);

    config.setInt("KeyLeft", keyLeft);
    config.setInt("KeyRight", keyRight);
    config.setInt("KeyUp", keyUp);
    config.setInt("KeyDown", keyDown);
    config.setInt("KeyForward", keyForward);
    config.setInt("KeyBackward", keyBackward);
    config.setInt("KeyReset", keyReset);
    config.setInt("KeyFPS", keyFPS);
    config.setInt("KeyOptions", keyOptions);
    config.setInt("KeyScreenshot", keyScreenshot);

    config.setInt("StrafeXAxis", strafeXAxis);
    config.setInt("StrafeYAxis", strafeYAxis);
    config.setInt("StrafeZAxis", strafeZAxis);
    config.setInt("TurnXAxis", turnXAxis);
    config.setInt("TurnYAxis", turnYAxis);
    config.setInt("StrafeXAxisInvert", strafeXAxisInvert ? 1 : 0);
    config.setInt("StrafeYAxisInvert", strafeYAxisInvert ? 1 : 0);
    config.setInt("StrafeZAxisInvert", strafeZAxisInvert ? 1 : 0);
    config.setInt("TurnXAxisInvert", turnXAxisInvert ? 1 : 0);
    config.setInt("TurnYAxisInvert", turnYAxisInvert ? 1 : 0);
    config.setInt("OptionsButton", optionsButton);
}
