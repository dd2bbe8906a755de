// An application for the framework's tests: every hook the lifecycle calls is logged, and what the
// hooks answer is set per test. Its window is a real window of the scripted Windows layer, so the
// message pump, WM_QUIT and painting behave as in a program.
#pragma once

#include "framework/BaseApp.h"

#include <scripted_win32.h>

#include <functional>
#include <string>
#include <vector>

struct TestScript {
    bool initResult = true;
    bool capsResult = true;
    bool createResult = true;
    bool loadResult = true;
    // Called from renderFrame with the number of frames rendered so far in the run, from 1.
    std::function<void(BaseApp &, int frame)> onFrame;
    // Called from onSize, inside the dispatch of a window message: where a test acts the way an
    // input handler would (a restart from "Apply" or Alt+Enter happens there too).
    std::function<void(BaseApp &, int w, int h)> onSize;
};

// What the test application did, kept outside it because the entry point deletes it.
struct TestRecord {
    std::vector<std::string> calls;
    std::vector<float> frameTimes;
    std::vector<std::pair<int, float>> axes;
    std::vector<std::pair<int, bool>> buttons;
    int frames = 0;

    // The calls without the per-frame ones, which tests count separately.
    std::vector<std::string> lifecycle() const {
        std::vector<std::string> out;
        for (const auto &c : calls)
            if (c != "beginFrame" && c != "renderFrame" && c != "endFrame") out.push_back(c);
        return out;
    }
    int count(const std::string &name) const {
        int n = 0;
        for (const auto &c : calls) n += c == name;
        return n;
    }
};

extern TestRecord record;

class TestApp : public BaseApp {
public:
    explicit TestApp(TestScript s) : script(std::move(s)) {}
    ~TestApp() override { record.calls.push_back("~TestApp"); }

    const char *getTitle() const override { return "Test"; }
    bool init() override { return log("init", script.initResult); }
    void exit() override { log("exit"); }
    bool checkCapabilities() override { return log("checkCapabilities", script.capsResult); }
    bool createDevice() override {
        log("createDevice");
        if (!script.createResult) return false;
        hwnd = CreateWindowExA(0, "Tarvo", getTitle(), WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                               hInstance, nullptr);
        return hwnd != nullptr;
    }
    void destroyDevice() override {
        log("destroyDevice");
        if (hwnd) DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    bool loadResources() override { return log("loadResources", script.loadResult); }
    void unloadResources() override { log("unloadResources"); }
    void beginFrame() override { log("beginFrame"); }
    void renderFrame() override {
        log("renderFrame");
        record.frames++;
        record.frameTimes.push_back(frameTime);
        if (script.onFrame) script.onFrame(*this, record.frames);
    }
    void endFrame() override { log("endFrame"); }
    void resetCamera() override {
        log("resetCamera");
        BaseApp::resetCamera();
    }
    void updateCamera() override { log("updateCamera"); }
    bool onJoystickAxis(int axis, float value) override {
        record.axes.push_back({axis, value});
        return false;
    }
    bool onJoystickButton(int button, bool pressed) override {
        record.buttons.push_back({button, pressed});
        return false;
    }
    void onSize(int w, int h) override {
        BaseApp::onSize(w, h);
        if (script.onSize) script.onSize(*this, w, h);
    }
    void onClose() override {
        log("onClose");
        BaseApp::onClose();
    }
    bool captureScreenshot(Image &) override { return false; }

private:
    bool log(const char *name, bool result = true) {
        record.calls.push_back(name);
        return result;
    }

    TestScript script;
};

// Runs the whole program once with a fresh test application, as the entry point would after
// static initialisation; returns the entry point's result.
int runProgram(TestScript script);
