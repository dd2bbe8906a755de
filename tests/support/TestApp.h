// The test application of the framework's tests and the tests above it: every slot the main loop
// calls is logged into a record the test keeps (the entry point deletes the application), the
// device slots answer as the test chooses, and its window is a real window of whichever Windows
// layer the test links, so the message pump, WM_QUIT and painting behave as in a program. The
// hooks it offers (WithTestHooks) are the ones the end-to-end tests hang on the real App.
#pragma once

#include "framework/BaseApp.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zd::test {

// What a test application did.
struct TestAppRecord {
    std::vector<std::string> calls;
    std::vector<float> frameTimes;
    std::vector<std::pair<int, float>> axes;  // as offered, before the dead zone
    std::vector<std::pair<int, bool>> buttons;
    int frames = 0;

    // The calls without the per-frame ones (beginFrame, renderFrame, endFrame), which tests count
    // separately.
    std::vector<std::string> lifecycle() const;
    int count(const std::string &name) const;
};

// Two hooks on any application class: one after each frame's drawing (before the overlay and the
// present), given the frames rendered so far from 1; one in onSize, which runs inside the dispatch
// of a window message, where input handlers act (a restart from "Apply" or Alt+Enter happens there
// too).
template <class Base>
class WithTestHooks : public Base {
public:
    using Base::Base;

    std::function<void(WithTestHooks &, int frame)> onFrame;
    std::function<void(WithTestHooks &, int w, int h)> onResize;
    int frames = 0;

    void renderFrame() override {
        Base::renderFrame();
        ++frames;
        if (onFrame) onFrame(*this, frames);
    }
    void onSize(int w, int h) override {
        Base::onSize(w, h);
        if (onResize) onResize(*this, w, h);
    }
};

struct TestAppOptions {
    // What init, checkCapabilities, createDevice and loadResources answer.
    bool initResult = true;
    bool capsResult = true;
    bool createResult = true;
    bool loadResult = true;
    // Where the application logs; with none it keeps nothing, and its frame allocates nothing.
    TestAppRecord *record = nullptr;
    std::function<void(BaseApp &, int frame)> onFrame;
    std::function<void(BaseApp &, int w, int h)> onSize;
};

// BaseApp with the device slots played by the test: createDevice opens a window of the class
// "Tarvo" at the configured size and destroyDevice closes it; the frame draws nothing; a
// screenshot is a small fixed picture, or fails when the test says so. Every slot is logged by
// name, and BaseApp's own operations still run where it has them.
class LoggingApp : public BaseApp {
public:
    explicit LoggingApp(TestAppOptions options = {});
    ~LoggingApp() override;

    const char *getTitle() const override { return "Test"; }
    bool init() override;
    void exit() override;
    bool checkCapabilities() override;
    bool createDevice() override;
    void destroyDevice() override;
    bool loadResources() override;
    void unloadResources() override;
    void beginFrame() override;
    void renderFrame() override;
    void endFrame() override;
    void resetCamera() override;
    void updateCamera() override;
    bool onJoystickAxis(int axis, float value) override;
    bool onJoystickButton(int button, bool pressed) override;
    void onClose() override;
    bool captureScreenshot(Image &out) override;

    // The screenshot: captureWidth x captureHeight RGB8 pixels of a fixed pattern, or a failure.
    bool captureResult = true;
    int captureWidth = 3, captureHeight = 2;

protected:
    void log(const char *name);
    TestAppOptions options;
};

// The test application: LoggingApp with the hooks of its options.
class TestApp : public WithTestHooks<LoggingApp> {
public:
    explicit TestApp(TestAppOptions options = {});
};

// Runs the whole program once with `application` as the application object, as the entry point
// does after static initialisation; the entry point deletes it. Returns the entry point's result.
int runProgram(BaseApp *application);
// The same with a fresh TestApp that logs into `record`, which is cleared first.
int runProgram(TestAppOptions options, TestAppRecord &record);

// Registers the class "Tarvo" with the framework's window procedure (and nothing else of what the
// entry point gives it), for tests that make windows without running the program; false when the
// layer refuses it.
bool registerWindowClass();
// Makes `application` the application object and opens a w x h window of the class "Tarvo" for
// it, whose messages reach it through the window procedure; its width and height are w and h
// afterwards, whatever the creation's own size messages said.
void openWindow(BaseApp &application, int w = 640, int h = 480);

}  // namespace zd::test
