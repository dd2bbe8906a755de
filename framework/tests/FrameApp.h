// What the input, camera and overlay tests share: an application with a real window of the
// scripted Windows layer (so messages go through the window procedure), a recording renderer, a
// screenshot it can be told to fail, and widgets that record what they were offered.
#pragma once

#include "framework/BaseApp.h"
#include "framework/Internal.h"
#include "framework/MainLoop.h"
#include "image/Image.h"
#include "renderer/testing/RecordingRenderer.h"

#include <gtest/gtest.h>
#include <scripted_win32.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class FrameApp : public BaseApp {
public:
    std::vector<std::string> calls;
    bool captureResult = true;
    int captureWidth = 3, captureHeight = 2;

    const char *getTitle() const override { return "Test"; }
    bool checkCapabilities() override { return true; }
    bool createDevice() override { return true; }
    void destroyDevice() override {
        calls.push_back("destroyDevice");
        if (hwnd) DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    void beginFrame() override { calls.push_back("beginFrame"); }
    void renderFrame() override { calls.push_back("renderFrame"); }
    void endFrame() override { calls.push_back("endFrame"); }
    void resetCamera() override {
        calls.push_back("resetCamera");
        BaseApp::resetCamera();
    }
    bool captureScreenshot(Image &out) override {
        calls.push_back("captureScreenshot");
        if (!captureResult) return false;
        uint8_t *p = out.createEmpty(FORMAT_RGB8, captureWidth, captureHeight);
        for (int i = 0; i < captureWidth * captureHeight * 3; i++) p[i] = uint8_t(i * 7 + 1);
        return true;
    }

    // A window of the class "Tarvo" whose messages reach this object through the window procedure.
    void open(int w = 640, int h = 480) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = "Tarvo";
        RegisterClassA(&wc);
        app = this;
        width = w;
        height = h;
        hwnd = CreateWindowExA(0, "Tarvo", "Test", WS_OVERLAPPEDWINDOW, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
        // The creation's own size messages may have measured a frame; the tests want this size.
        width = w;
        height = h;
    }
    int count(const std::string &name) const {
        int n = 0;
        for (const auto &c : calls) n += c == name;
        return n;
    }
};

// A widget that records every event it is offered and answers as it is told.
class Probe : public Widget {
public:
    Probe(const char *name, float x = 0, float y = 0, float w = 100, float h = 100, int *deaths = nullptr)
        : Widget(x, y, w, h), name(name), deaths(deaths) {}
    ~Probe() override {
        if (deaths) ++*deaths;
    }

    std::string name;
    std::vector<std::string> events;
    bool answer = false;
    int *deaths;
    std::vector<int> wheel;  // x, y, notches per wheel event

    void setCapture(bool on) { capture = on; }
    void kill() { dead = true; }

    bool onMouseMove(int, int) override { return log("move"); }
    bool onMouseButton(int, int, int, bool) override { return log("button"); }
    bool onMouseWheel(int x, int y, int notches) override {
        wheel.insert(wheel.end(), {x, y, notches});
        return log("wheel");
    }
    bool onKey(unsigned int, bool) override { return log("key"); }
    bool onJoystickAxis(int, float) override { return log("axis"); }
    bool onJoystickButton(int, bool) override { return log("joybutton"); }
    void draw(Renderer *renderer, FontID, SamplerStateID, BlendStateID, DepthStateID) override {
        // One marker draw per widget: its name's first letter as a one-vertex point list.
        float v[2] = {float(name[0]), 0};
        renderer->drawColored(PRIMITIVE_POINT_LIST, v, 1, HANDLE_NONE, HANDLE_NONE, nullptr);
    }

private:
    bool log(const char *event) {
        events.push_back(event);
        return answer;
    }
};

// Every test starts from a clean scripted system and framework state, inside a folder of its
// own (the benchmark file is written to the working directory, screenshots to the desktop).
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        resetWindowProcState();
        resetFrameCounters();
        char pattern[] = "/tmp/zd-frame-XXXXXX";
        folder = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        desktop = folder / "Desktop";
        std::filesystem::create_directory(desktop);
        scripted::setDesktopFolder(desktop.string());
        a = new FrameApp();
        a->open();
    }
    void TearDown() override {
        a->renderer = nullptr;
        delete a;
        app = nullptr;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    // Delivers everything queued with the scripted input helpers.
    void pump() {
        scripted::endBatch();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    void press(UINT vk) {
        scripted::keyDown(vk);
        scripted::keyUp(vk);
        pump();
    }

    std::filesystem::path folder, previous, desktop;
    FrameApp *a = nullptr;
};
