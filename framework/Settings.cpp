// The settings table: which registry value feeds which field, its default, and which are written
// back. One row per setting, read and written in the table's order; the benchmark key is read but
// never written, and the windowed size is neither read nor written in full screen.
#include "framework/BaseApp.h"

#include <cmath>
#include <cstring>

namespace {

// Which rows storeSettings writes back (and which loadSettings reads outside full screen only).
enum SettingScope {
    SCOPE_WRITTEN,   // read and written
    SCOPE_READ,      // read, never written
    SCOPE_WINDOWED,  // read and written only when not in full screen
};

constexpr float kDefaultSensitivity = 0.003f;

// One row: the registry value's name, the field it feeds, the default, the scope. The field's type
// says how the value is read and stored: a bool as 0 or 1, an int as it is, a float by its bits.
// Exactly one of the three field pointers is set, by the constructor of its type.
struct Setting {
    const char *name;
    bool BaseApp::*flag = nullptr;
    int BaseApp::*number = nullptr;
    float BaseApp::*real = nullptr;
    int intDefault = 0;  // the default of a bool or int field
    float realDefault = 0;
    SettingScope scope = SCOPE_WRITTEN;

    constexpr Setting(const char *n, bool BaseApp::*f, bool def, SettingScope s = SCOPE_WRITTEN)
        : name(n), flag(f), intDefault(def ? 1 : 0), scope(s) {}
    constexpr Setting(const char *n, int BaseApp::*f, int def, SettingScope s = SCOPE_WRITTEN)
        : name(n), number(f), intDefault(def), scope(s) {}
    constexpr Setting(const char *n, float BaseApp::*f, float def, SettingScope s = SCOPE_WRITTEN)
        : name(n), real(f), realDefault(def), scope(s) {}
};

// In the order loadSettings reads them and storeSettings writes them. The names are the registry's
// ("MouseSensibility" keeps its spelling, whatever the field is called).
constexpr Setting kSettings[] = {
    {"ShowFPS", &BaseApp::showFPS, true},
    {"InvertMouse", &BaseApp::invertMouse, false},
    {"MouseSensibility", &BaseApp::mouseSensitivity, kDefaultSensitivity},
    {"FullscreenWidth", &BaseApp::fullscreenWidth, 640},
    {"FullscreenHeight", &BaseApp::fullscreenHeight, 480},
    {"Fullscreen", &BaseApp::fullscreen, false},
    {"WindowedWidth", &BaseApp::width, 640, SCOPE_WINDOWED},
    {"WindowedHeight", &BaseApp::height, 480, SCOPE_WINDOWED},
    {"AntiAliasSamples", &BaseApp::antiAliasSamples, 0},

    {"KeyLeft", &BaseApp::keyLeft, VK_LEFT},
    {"KeyRight", &BaseApp::keyRight, VK_RIGHT},
    {"KeyUp", &BaseApp::keyUp, VK_CONTROL},
    {"KeyDown", &BaseApp::keyDown, VK_SHIFT},
    {"KeyForward", &BaseApp::keyForward, VK_UP},
    {"KeyBackward", &BaseApp::keyBackward, VK_DOWN},
    {"KeyReset", &BaseApp::keyReset, VK_RETURN},
    {"KeyFPS", &BaseApp::keyFPS, VK_SPACE},
    {"KeyOptions", &BaseApp::keyOptions, VK_F1},
    {"KeyScreenshot", &BaseApp::keyScreenshot, VK_F9},
    {"KeyBenchmark", &BaseApp::keyBenchmark, VK_F10, SCOPE_READ},

    {"StrafeXAxis", &BaseApp::strafeXAxis, 0},
    {"StrafeYAxis", &BaseApp::strafeYAxis, 1},
    {"StrafeZAxis", &BaseApp::strafeZAxis, 2},
    {"TurnXAxis", &BaseApp::turnXAxis, 3},
    {"TurnYAxis", &BaseApp::turnYAxis, 4},
    {"StrafeXAxisInvert", &BaseApp::strafeXAxisInvert, false},
    {"StrafeYAxisInvert", &BaseApp::strafeYAxisInvert, true},
    {"StrafeZAxisInvert", &BaseApp::strafeZAxisInvert, true},
    {"TurnXAxisInvert", &BaseApp::turnXAxisInvert, false},
    {"TurnYAxisInvert", &BaseApp::turnYAxisInvert, true},
    {"OptionsButton", &BaseApp::optionsButton, 7},
};

// loadSettings decides on the windowed rows by "Fullscreen", so that row must come first.
constexpr bool fullscreenReadBeforeWindowedRows() {
    for (const Setting &s : kSettings) {
        if (s.flag == &BaseApp::fullscreen) return true;
        if (s.scope == SCOPE_WINDOWED) return false;
    }
    return false;
}
static_assert(fullscreenReadBeforeWindowedRows());

// The largest window or display size a stored setting may ask for. A size outside 1..16384 cannot
// be right (a damaged value: negative, or large enough to overflow the window's frame arithmetic)
// and would keep the program from ever starting, so it reads as its default and is written back
// as that.
constexpr int kMaxStoredSize = 16384;
struct SizeSetting {
    int BaseApp::*field;
    int fallback;
};
constexpr SizeSetting kSizes[] = {
    {&BaseApp::fullscreenWidth, 640},
    {&BaseApp::fullscreenHeight, 480},
    {&BaseApp::width, 640},
    {&BaseApp::height, 480},
};

}  // namespace

void BaseApp::loadSettings() {
    // No key, axis or button stays held across a device restart.
    std::memset(keys, 0, sizeof keys);
    std::memset(joystickAxes, 0, sizeof joystickAxes);
    std::memset(joystickButtons, 0, sizeof joystickButtons);
    quitRequested = false;

    // "Fullscreen" is read before the windowed rows are reached (checked above).
    for (const Setting &s : kSettings) {
        if (s.scope == SCOPE_WINDOWED && fullscreen) continue;
        if (s.flag) this->*s.flag = config.getBool(s.name, s.intDefault != 0);
        else if (s.number) this->*s.number = config.getInt(s.name, s.intDefault);
        else this->*s.real = config.getFloat(s.name, s.realDefault);
    }
    for (const SizeSetting &size : kSizes) {
        int &value = this->*size.field;
        if (value < 1 || value > kMaxStoredSize) value = size.fallback;
    }
    if (fullscreen) {
        width = fullscreenWidth;
        height = fullscreenHeight;
    }
    // The value is raw bits from the registry: one that is no finite number (a damaged setting)
    // would turn the camera by NaN on the first mouse move, so it reads as the default.
    if (!std::isfinite(mouseSensitivity)) mouseSensitivity = kDefaultSensitivity;
}

void BaseApp::storeSettings() {
    for (const Setting &s : kSettings) {
        if (s.scope == SCOPE_READ || (s.scope == SCOPE_WINDOWED && fullscreen)) continue;
        if (s.flag) config.setInt(s.name, this->*s.flag ? 1 : 0);
        else if (s.number) config.setInt(s.name, this->*s.number);
        else config.setFloat(s.name, this->*s.real);
    }
}
