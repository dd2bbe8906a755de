// The test application, the program runner and the test programs' application pointer.
#include "renderer/Renderer.h"
#include "tests/support/TestApp.h"

#include "framework/MainLoop.h"
#include "image/Image.h"

// The application object of every test program that links this library. It starts null: a test
// makes its application once it has set up the registry the constructor reads.
BaseApp *app = nullptr;

namespace zd::test {

std::vector<std::string> TestAppRecord::lifecycle() const {
    std::vector<std::string> out;
    for (const auto &c : calls)
        if (c != "beginFrame" && c != "renderFrame" && c != "endFrame") out.push_back(c);
    return out;
}

int TestAppRecord::count(const std::string &name) const {
    int n = 0;
    for (const auto &c : calls) n += c == name;
    return n;
}

LoggingApp::LoggingApp(TestAppOptions o) : options(std::move(o)) {}

LoggingApp::~LoggingApp() { log("~TestApp"); }

void LoggingApp::log(const char *name) {
    if (options.record) options.record->calls.push_back(name);
}

bool LoggingApp::init() {
    log("init");
    return options.initResult;
}

void LoggingApp::exit() { log("exit"); }

bool LoggingApp::checkCapabilities() {
    log("checkCapabilities");
    return options.capsResult;
}

bool LoggingApp::createDevice() {
    log("createDevice");
    if (!options.createResult) return false;
    // A client area of the configured size, as the device class makes it: the window reports
    // its client size while it is created, and that is what width and height then hold.
    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    hwnd = CreateWindowExA(0, "Tarvo", getTitle(), WS_OVERLAPPEDWINDOW, 0, 0, outer.right - outer.left,
                           outer.bottom - outer.top, nullptr, nullptr, hInstance, nullptr);
    return hwnd != nullptr;
}

void LoggingApp::destroyDevice() {
    log("destroyDevice");
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
}

bool LoggingApp::loadResources() {
    log("loadResources");
    return options.loadResult;
}

void LoggingApp::unloadResources() { log("unloadResources"); }
void LoggingApp::beginFrame() { log("beginFrame"); }

void LoggingApp::renderFrame() {
    log("renderFrame");
    if (options.record) {
        options.record->frames++;
        options.record->frameTimes.push_back(frameTime);
    }
}

// As the real application's frame end before it shows the frame: held immediate draws land.
void LoggingApp::endFrame() {
    log("endFrame");
    if (renderer) renderer->drawHeldBatches();
}

void LoggingApp::resetCamera() {
    log("resetCamera");
    BaseApp::resetCamera();
}

void LoggingApp::updateCamera() {
    log("updateCamera");
    BaseApp::updateCamera();
}

bool LoggingApp::onJoystickAxis(int axis, float value) {
    if (options.record) options.record->axes.push_back({axis, value});
    return BaseApp::onJoystickAxis(axis, value);
}

bool LoggingApp::onJoystickButton(int button, bool pressed) {
    if (options.record) options.record->buttons.push_back({button, pressed});
    return BaseApp::onJoystickButton(button, pressed);
}

void LoggingApp::onClose() {
    log("onClose");
    BaseApp::onClose();
}

bool LoggingApp::captureScreenshot(Image &out) {
    log("captureScreenshot");
    if (!captureResult) return false;
    uint8_t *p = out.createEmpty(FORMAT_RGB8, captureWidth, captureHeight);
    if (!p) return false;
    for (int i = 0; i < captureWidth * captureHeight * 3; i++) p[i] = uint8_t(i * 7 + 1);
    return true;
}

TestApp::TestApp(TestAppOptions o) : WithTestHooks<LoggingApp>(o) {
    if (o.onFrame) onFrame = o.onFrame;
    if (o.onSize) onResize = o.onSize;
}

int runProgram(BaseApp *application) {
    app = application;
    return WinMain(reinterpret_cast<HINSTANCE>(0x400000), nullptr, const_cast<char *>(""), SW_SHOWNORMAL);
}

int runProgram(TestAppOptions options, TestAppRecord &record) {
    record = TestAppRecord();
    options.record = &record;
    return runProgram(new TestApp(std::move(options)));
}

bool registerWindowClass() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.lpszClassName = "Tarvo";
    return RegisterClassA(&wc) != 0;
}

void openWindow(BaseApp &application, int w, int h) {
    registerWindowClass();
    app = &application;
    application.width = w;
    application.height = h;
    application.hwnd =
        CreateWindowExA(0, "Tarvo", "Test", WS_OVERLAPPEDWINDOW, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
    // The creation's own size messages may have measured a frame; the tests want this size.
    application.width = w;
    application.height = h;
}

}  // namespace zd::test
