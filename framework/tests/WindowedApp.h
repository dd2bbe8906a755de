// What the input, camera and overlay tests share: the test application with a real window of the
// scripted Windows layer (so messages go through the window procedure), in a folder of its own,
// and widgets that record what they were offered.
#pragma once

#include "framework/BaseApp.h"
#include "framework/Internal.h"
#include "renderer/Renderer.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <scripted_win32.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace zd::test {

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

// A new folder under the system's temporary folder (never an existing one), or an empty path.
inline std::filesystem::path newTestFolder(const std::string &prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !ec; attempt++) {
        std::filesystem::path candidate = base / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, ec)) return candidate;
    }
    return {};
}

// Every test starts from a clean scripted system and framework state, inside a folder of its
// own (the benchmark file is written to the working directory, screenshots to the desktop), with
// a test application that logs into `record` and has a 640 x 480 window.
class WindowedAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        zd::test::scripted::reset();
        resetWindowProcState();
        resetFrameCounters();
        record = TestAppRecord();
        folder = newTestFolder("zd-frame-");
        ASSERT_FALSE(folder.empty());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        desktop = folder / "Desktop";
        std::filesystem::create_directory(desktop);
        zd::test::scripted::setDesktopFolder(desktop.string());
        TestAppOptions options;
        options.record = &record;
        a = new TestApp(options);
        openWindow(*a);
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
        zd::test::scripted::endBatch();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    void press(UINT vk) {
        zd::test::scripted::keyDown(vk);
        zd::test::scripted::keyUp(vk);
        pump();
    }

    std::filesystem::path folder, previous, desktop;
    TestAppRecord record;
    TestApp *a = nullptr;
};

}  // namespace zd::test
