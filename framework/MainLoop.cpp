// The entry point: start-up, the loop of device cycles, the frame loop with its joystick poll and
// time keeping, and the end of the program. One thread does all of it.
#include "framework/BaseApp.h"
#include "framework/Internal.h"
#include "framework/MainLoop.h"
#include "gui/WidgetImages.h"

#include <cstring>
#include <vector>

bool paintable = true;

namespace {

// The exit code of a run that ended on an error: start-up failed, or a device could not be made.
constexpr int kExitOnError = 1;

// The longest executable path looked for: Windows' long-path limit, far past Linux's PATH_MAX.
constexpr size_t kMaxModulePath = 32768;

// The axes WinMM reports, in its order X, Y, Z, R, U, V: the first of the framework's axes.
constexpr int kWinMMAxes = 6;
static_assert(kWinMMAxes <= JOYSTICK_AXIS_COUNT);
// Every button WinMM's mask can report has a place in the framework's button array.
static_assert(JOYSTICK_BUTTON_COUNT == 8 * sizeof(DWORD));

DWORD prevJoyButtons = 0;
DWORD prevJoyPos[kWinMMAxes] = {};
LONGLONG counterFrequency = 1;
// Counter value at start-up. Times are taken from here so that a float keeps sub-millisecond
// resolution; a counter that runs from boot would leave a float only coarse steps after a day.
LONGLONG counterStart = 0;

// The joystick as calibrated at start-up: which fields to ask for, and per axis (X, Y, Z, R, U, V)
// the linear map from the raw range onto -1 to 1.
struct Joystick {
    DWORD flags;
    float scale[kWinMMAxes];
    float offset[kWinMMAxes];
    UINT numButtons;
};

const DWORD kAxisFlags[kWinMMAxes] = {JOY_RETURNX, JOY_RETURNY, JOY_RETURNZ, JOY_RETURNR, JOY_RETURNU, JOY_RETURNV};

void calibrateAxis(Joystick &joy, int axis, UINT minimum, UINT maximum) {
    // A device that reports an empty range would divide by zero; its axis then reads 0.
    if (minimum == maximum) return;
    joy.scale[axis] = 2.0f / ((float) maximum - (float) minimum);
    joy.offset[axis] = 1.0f - joy.scale[axis] * (float) maximum;
}

Joystick calibrateJoystick() {
    Joystick joy = {};
    JOYCAPSA caps;
    std::memset(&caps, 0, sizeof caps);
    if (joyGetDevCapsA(0, &caps, sizeof caps) != JOYERR_NOERROR) return joy;

    joy.flags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
    calibrateAxis(joy, 0, caps.wXmin, caps.wXmax);
    calibrateAxis(joy, 1, caps.wYmin, caps.wYmax);
    if (caps.wCaps & JOYCAPS_HASZ) {
        joy.flags |= JOY_RETURNZ;
        calibrateAxis(joy, 2, caps.wZmin, caps.wZmax);
    }
    if (caps.wCaps & JOYCAPS_HASR) {
        joy.flags |= JOY_RETURNR;
        calibrateAxis(joy, 3, caps.wRmin, caps.wRmax);
    }
    if (caps.wCaps & JOYCAPS_HASU) {
        joy.flags |= JOY_RETURNU;
        calibrateAxis(joy, 4, caps.wUmin, caps.wUmax);
    }
    if (caps.wCaps & JOYCAPS_HASV) {
        joy.flags |= JOY_RETURNV;
        calibrateAxis(joy, 5, caps.wVmin, caps.wVmax);
    }
    // The button mask has 32 bits; a larger count from the device cannot be reported.
    joy.numButtons = caps.wNumButtons < UINT(JOYSTICK_BUTTON_COUNT) ? caps.wNumButtons : UINT(JOYSTICK_BUTTON_COUNT);
    return joy;
}

// Reports the buttons and axes that changed since the previous poll.
void pollJoystick(const Joystick &joy) {
    JOYINFOEX info;
    std::memset(&info, 0, sizeof info);
    info.dwSize = sizeof info;
    info.dwFlags = joy.flags;
    if (joyGetPosEx(0, &info) != JOYERR_NOERROR) return;

    DWORD changed = info.dwButtons ^ prevJoyButtons;
    if (changed) {
        for (UINT i = 0; i < joy.numButtons; i++)
            if (changed & (1u << i)) app->onJoystickButton((int) i, (info.dwButtons & (1u << i)) != 0);
    }
    prevJoyButtons = info.dwButtons;

    const DWORD raw[kWinMMAxes] = {info.dwXpos, info.dwYpos, info.dwZpos, info.dwRpos, info.dwUpos, info.dwVpos};
    for (int axis = 0; axis < kWinMMAxes; axis++) {
        if (!(joy.flags & kAxisFlags[axis]) || raw[axis] == prevJoyPos[axis]) continue;
        app->onJoystickAxis(axis, joy.offset[axis] + joy.scale[axis] * (float) raw[axis]);
        prevJoyPos[axis] = raw[axis];
    }
}

// Makes the executable's folder the working directory, so data files are found beside it. The
// path may be longer than the Windows call's classic 260 characters (long paths there, any path
// on Linux): the buffer grows until the path fits. A path that still fills it may have been cut
// short: staying put beats a wrong folder.
void enterExecutableFolder() {
    std::vector<char> path(260);
    DWORD length = 0;
    for (;;) {
        length = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
        if (length == 0 || length < path.size() || path.size() >= kMaxModulePath) break;
        path.resize(path.size() * 2);
    }
    if (length == 0 || length >= path.size()) return;
    char *cut = nullptr;
    for (char *p = path.data(); *p; p++)
        if (*p == '\\' || *p == '/') cut = p;
    if (!cut) return;
    *cut = 0;
    SetCurrentDirectoryA(path[0] ? path.data() : "/");
}

// Takes and dispatches every waiting message; true when WM_QUIT was among them.
bool pumpMessages(WPARAM &lastWParam) {
    bool quit = false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        lastWParam = msg.wParam;
        if (msg.message == WM_QUIT) quit = true;
        DispatchMessageA(&msg);
    }
    return quit;
}

// Frames until WM_QUIT ends the device cycle.
void runFrameLoop(const Joystick &joy, WPARAM &lastWParam) {
    for (;;) {
        InvalidateRect(app->hwnd, nullptr, FALSE);
        if (pumpMessages(lastWParam)) return;
        if (!paintable) {
            Sleep(100);
            continue;
        }
        if (joy.flags) pollJoystick(joy);

        app->prevTime = app->currTime;
        app->currTime = getCurrentTime();
        app->frameTime = app->currTime - app->prevTime;
        app->time += app->frameTime;

        app->runFrame();
    }
}

// Device cycles until one ends as a quit, or a device cannot be made; false when the program
// ends on such an error.
bool runDeviceCycles(const Joystick &joy, WPARAM &lastWParam) {
    for (;;) {
        app->loadSettings();
        if (!app->checkCapabilities()) return false;
        if (!app->createDevice()) return false;
        if (!app->loadResources()) {
            app->quitRequested = true;
            app->destroyDevice();
            resetWidgetTextures();
            // Nothing is drawn with a device that is gone: only the messages the destroyed
            // window left behind are handled, then the program ends.
            pumpMessages(lastWParam);
            return false;
        }
        runFrameLoop(joy, lastWParam);
        if (app->quitRequested) return true;
    }
}

}  // namespace

float getCurrentTime() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (float) ((double) (now.QuadPart - counterStart) / (double) counterFrequency);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    // The loop's globals start afresh with every run of the program.
    paintable = true;
    prevJoyButtons = 0;
    std::memset(prevJoyPos, 0, sizeof prevJoyPos);
    resetWindowProcState();
    resetFrameCounters();

    enterExecutableFolder();

    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.style = 0;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCE(101));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Tarvo";
    // A program that ends on an error says so in its exit code (the message box has said why).
    if (!RegisterClassA(&wc)) return kExitOnError;

    // Without an application object (its allocation failed) there is nothing to run.
    if (!app) return kExitOnError;
    app->hInstance = hInstance;

    Joystick joy = calibrateJoystick();

    app->time = 0;
    app->frameTime = 0;
    LARGE_INTEGER frequency, start;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) counterFrequency = frequency.QuadPart;
    QueryPerformanceCounter(&start);
    counterStart = start.QuadPart;
    app->currTime = getCurrentTime();

    app->loadSettings();
    app->buildOptionsDialog();

    SetThreadAffinityMask(GetCurrentThread(), 1);

    WPARAM lastWParam = 0;
    bool ok = app->init();
    if (ok) {
        app->resetCamera();
        ok = runDeviceCycles(joy, lastWParam);
        app->exit();
    }

    delete app;
    // Nothing may reach the deleted object through the pointer afterwards.
    app = nullptr;
    return ok ? (int) lastWParam : kExitOnError;
}
