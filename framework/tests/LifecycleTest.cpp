// The entry point and main loop against the scripted Windows layer: start-up order, device cycles
// (quit, restart, the failure paths), the minimised window, time keeping and the joystick poll.
#include "gui/WidgetImages.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <scripted_win32.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using zd::test::TestAppOptions;
using zd::test::TestAppRecord;
using Calls = std::vector<std::string>;

// Closes the window after `frames` frames, the way a user would.
TestAppOptions closeAfter(int frames) {
    TestAppOptions s;
    s.onFrame = [frames](BaseApp &, int frame) {
        if (frame == frames) zd::test::scripted::closeRequest();
    };
    return s;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        zd::test::scripted::reset();
        zd::test::scripted::setCounterStepPerQuery(1000);  // 1 ms per read of the counter
        // A loop that never ends would hang the test; give up loudly instead.
        zd::test::scripted::setIdleHook([](int pumps) {
            if (pumps > 2000 && zd::test::scripted::currentWindow()) zd::test::scripted::closeRequest();
        });
    }
    // The whole program once with a fresh test application that logs into `record`.
    int runProgram(TestAppOptions options) { return zd::test::runProgram(std::move(options), record); }

    TestAppRecord record;
};

TEST_F(Lifecycle, StartUpRunsInOrderAndClosingTheWindowQuits) {
    zd::test::scripted::setModuleFileName("/opt/zandoria/Zandoria/zandoria");
    int result = runProgram(closeAfter(2));

    EXPECT_EQ(result, 0);
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(record.lifecycle(),
              (Calls{"init", "resetCamera", "checkCapabilities", "createDevice", "loadResources", "updateCamera",
                     "updateCamera", "onClose", "unloadResources", "destroyDevice", "exit", "~TestApp"}));
    // One frame is the camera, then the device's frame around the application's drawing.
    Calls firstFrame(record.calls.begin() + 5, record.calls.begin() + 9);
    EXPECT_EQ(firstFrame, (Calls{"updateCamera", "beginFrame", "renderFrame", "endFrame"}));
    EXPECT_EQ(record.frames, 2);

    EXPECT_EQ(zd::test::scripted::currentDirectory(), "/opt/zandoria/Zandoria");
    EXPECT_EQ(zd::test::scripted::affinityMask(), (DWORD_PTR) 1);
    ASSERT_EQ(zd::test::scripted::classes().size(), 1u);
    EXPECT_EQ(zd::test::scripted::classes()[0].name, "Tarvo");
    EXPECT_EQ(zd::test::scripted::classes()[0].style, 0u);
    EXPECT_NE(zd::test::scripted::classes()[0].proc, nullptr);

    ASSERT_EQ(zd::test::scripted::windows().size(), 1u);
    const zd::test::scripted::WindowRecord &w = zd::test::scripted::windows()[0];
    EXPECT_FALSE(w.alive);
    // WM_CREATE shows the window.
    ASSERT_FALSE(w.showCommands.empty());
    EXPECT_EQ(w.showCommands[0], SW_SHOW);
}

TEST_F(Lifecycle, WorkingDirectoryIsCutAtTheLastSeparator) {
    // Paths past the classic 260 characters are whole paths too (any path on Linux).
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(4000, 'e');
    struct {
        std::string module, folder;
    } cases[] = {
        {"/a/b/zandoria", "/a/b"},
        {"C:\\Games\\Zandoria\\zandoria.exe", "C:\\Games\\Zandoria"},
        {"/zandoria", "/"},
        {deep + "/zandoria", deep},
    };
    for (const auto &c : cases) {
        zd::test::scripted::reset();
        zd::test::scripted::setModuleFileName(c.module);
        runProgram(closeAfter(1));
        EXPECT_EQ(zd::test::scripted::currentDirectory(), c.folder) << c.module.substr(0, 40);
    }
}

TEST_F(Lifecycle, FailuresEndTheProgramAtTheDocumentedPoint) {
    struct {
        const char *name;
        TestAppOptions script;
        Calls calls;
    } cases[] = {
        {"init fails",
         [] {
             TestAppOptions s;
             s.initResult = false;
             return s;
         }(),
         {"init", "~TestApp"}},
        {"capabilities missing",
         [] {
             TestAppOptions s;
             s.capsResult = false;
             return s;
         }(),
         {"init", "resetCamera", "checkCapabilities", "exit", "~TestApp"}},
        {"device creation fails",
         [] {
             TestAppOptions s;
             s.createResult = false;
             return s;
         }(),
         {"init", "resetCamera", "checkCapabilities", "createDevice", "exit", "~TestApp"}},
        // A failed load quits without storing the settings or unloading, and draws nothing.
        {"resources fail to load",
         [] {
             TestAppOptions s;
             s.loadResult = false;
             return s;
         }(),
         {"init", "resetCamera", "checkCapabilities", "createDevice", "loadResources", "destroyDevice", "exit",
          "~TestApp"}},
    };
    for (auto &c : cases) {
        zd::test::scripted::reset();
        checkTexture = 3;
        cornerTexture = 4;
        EXPECT_EQ(runProgram(c.script), 1) << c.name << ": a run that ends on an error exits non-zero";
        EXPECT_EQ(record.calls, c.calls) << c.name;
        EXPECT_EQ(record.frames, 0) << c.name;
        EXPECT_EQ(app, nullptr) << c.name;
        if (std::string(c.name) == "resources fail to load") {
            EXPECT_EQ(checkTexture, HANDLE_NONE);
            EXPECT_EQ(cornerTexture, HANDLE_NONE);
            EXPECT_EQ(zd::test::scripted::pendingMessages(), 0u);
        }
    }
}

// Resizes the window at frame 1; the size message restarts the device from inside the dispatch.
TestAppOptions restartOnResize(std::function<void(BaseApp &)> afterClose, std::function<void(BaseApp &, int)> onFrame) {
    TestAppOptions s;
    auto restarted = std::make_shared<bool>(false);
    s.onSize = [=](BaseApp &a, int w, int) {
        if (w != 700 || *restarted) return;
        *restarted = true;
        a.closeDevice(false, true);
        if (afterClose) afterClose(a);
    };
    s.onFrame = [=](BaseApp &a, int frame) {
        if (frame == 1) zd::test::scripted::resize(700, 500);
        if (onFrame) onFrame(a, frame);
    };
    return s;
}

TEST_F(Lifecycle, RestartRunsANewCycleWithTheChangedSettings) {
    runProgram(restartOnResize([](BaseApp &a) { a.config.setInt("WindowedHeight", 456); },
                               [](BaseApp &, int frame) {
                                   if (frame == 3) zd::test::scripted::closeRequest();
                               }));

    EXPECT_EQ(
        record.lifecycle(),
        (Calls{"init", "resetCamera", "checkCapabilities", "createDevice", "loadResources", "updateCamera", "onClose",
               "unloadResources", "destroyDevice", "checkCapabilities", "createDevice", "loadResources", "updateCamera",
               "updateCamera", "onClose", "unloadResources", "destroyDevice", "exit", "~TestApp"}));
    EXPECT_EQ(record.frames, 3);

    // Each cycle has its own window; the second was made with the size stored when the first
    // closed and the height changed after that.
    ASSERT_EQ(zd::test::scripted::windows().size(), 2u);
    EXPECT_FALSE(zd::test::scripted::windows()[0].alive);
    EXPECT_FALSE(zd::test::scripted::windows()[1].alive);
    EXPECT_EQ(zd::test::scripted::windows()[1].clientWidth, 700);
    EXPECT_EQ(zd::test::scripted::windows()[1].clientHeight, 456);
    EXPECT_EQ(zd::test::scripted::registryDword("SOFTWARE\\Tarvo", "WindowedHeight"), std::optional<DWORD>(456));
}

TEST_F(Lifecycle, RestartClearsHeldInput) {
    bool cleared = false;
    runProgram(restartOnResize(nullptr, [&](BaseApp &a, int frame) {
        if (frame == 1) {
            a.keys[VK_LEFT] = 1;
            a.joystickAxes[2] = 0.5f;
            a.joystickButtons[3] = 1;
        }
        if (frame == 2) {
            cleared = a.keys[VK_LEFT] == 0 && a.joystickAxes[2] == 0 && a.joystickButtons[3] == 0;
            zd::test::scripted::closeRequest();
        }
    }));
    EXPECT_TRUE(cleared);
    EXPECT_EQ(record.count("createDevice"), 2);
}

TEST_F(Lifecycle, MinimisedWindowSleepsAndTheNextFrameSpansThePause) {
    zd::test::scripted::attachJoystick(zd::test::scripted::defaultJoystickCaps());
    bool restored = false;
    int framesAtMinimise = -1;
    TestAppOptions s;
    s.onFrame = [&](BaseApp &, int frame) {
        if (frame == 2) {
            framesAtMinimise = frame;
            zd::test::scripted::minimize();
        }
        if (frame == 4) zd::test::scripted::closeRequest();
    };
    runProgram([&] {
        zd::test::scripted::setIdleHook([&](int) {
            if (!restored && zd::test::scripted::sleeps().size() == 3) {
                restored = true;
                zd::test::scripted::restore();
            }
        });
        return s;
    }());

    ASSERT_TRUE(restored);
    // The pump that saw the third empty paint queued the restore and still slept once more.
    EXPECT_EQ(zd::test::scripted::sleeps(), (std::vector<DWORD>{100, 100, 100, 100}));
    EXPECT_EQ(record.frames, 4);
    // No input polling while nothing can be painted: one poll per rendered frame.
    EXPECT_EQ(zd::test::scripted::joystickPollCount(), 4);
    // Frame 3 is the first after the pause: its time covers the sleeps.
    ASSERT_EQ(record.frameTimes.size(), 4u);
    EXPECT_GE(record.frameTimes[2], 0.4f);
    EXPECT_LT(record.frameTimes[1], 0.05f);
    EXPECT_LT(record.frameTimes[3], 0.05f);
    // Nothing was drawn in between: every frame has its four calls, back to back.
    EXPECT_EQ(record.count("renderFrame"), 4);
    EXPECT_EQ(record.count("beginFrame"), 4);
}

TEST_F(Lifecycle, TimeIsTheSumOfFrameTimes) {
    zd::test::scripted::setCounterStepPerQuery(0);
    float timeAtEnd = 0;
    TestAppOptions s;
    s.onFrame = [&](BaseApp &a, int frame) {
        zd::test::scripted::advanceSeconds(0.25);
        if (frame == 4) {
            timeAtEnd = a.time;
            zd::test::scripted::closeRequest();
        }
    };
    runProgram(s);
    // The first frame began right after start-up; each later one 0.25 s after the one before.
    ASSERT_EQ(record.frameTimes.size(), 4u);
    EXPECT_NEAR(record.frameTimes[0], 0.0f, 1e-6f);
    for (int i = 1; i < 4; i++) EXPECT_NEAR(record.frameTimes[i], 0.25f, 1e-5f);
    EXPECT_NEAR(timeAtEnd, 0.75f, 1e-5f);
}

TEST_F(Lifecycle, ATimeFarFromTheCounterOriginStillResolvesShortFrames) {
    // A counter that started long before the program (four days of uptime).
    zd::test::scripted::setCounterStepPerQuery(0);
    zd::test::scripted::setPerformanceCounter(int64_t(4) * 86400 * 1000000);
    TestAppOptions s;
    s.onFrame = [](BaseApp &, int frame) {
        zd::test::scripted::advanceSeconds(0.002);
        if (frame == 3) zd::test::scripted::closeRequest();
    };
    runProgram(s);
    ASSERT_EQ(record.frameTimes.size(), 3u);
    EXPECT_NEAR(record.frameTimes[1], 0.002f, 1e-5f);
    EXPECT_NEAR(record.frameTimes[2], 0.002f, 1e-5f);
}

TEST_F(Lifecycle, BenchmarkLinesAverageAtLeastATenthOfASecond) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zd_framework_bench_" + std::to_string(::getpid()) + ".txt");
    zd::test::scripted::setCounterStepPerQuery(0);
    TestAppOptions s;
    s.onFrame = [&](BaseApp &a, int frame) {
        zd::test::scripted::advanceSeconds(0.03);
        if (frame == 1) a.benchmarkFile = std::fopen(file.string().c_str(), "w");
        if (frame == 10) zd::test::scripted::closeRequest();
    };
    runProgram(s);
    // The destructor closed the file. Frame 1 took 0 s and the others 0.03 s: frames 1 to 5 make
    // the first line (0.12 s), frames 6 to 9 the second, and frame 10 is still gathering.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(std::stod(lines[0]), 5 / 0.12, 1e-3);
    EXPECT_NEAR(std::stod(lines[1]), 4 / 0.12, 1e-3);
    for (const auto &line : lines) EXPECT_EQ(line.size() - line.find('.'), 7u) << line;  // six decimals
    in.close();  // Windows removes no file that is open
    std::filesystem::remove(file);
}

TEST_F(Lifecycle, WindowSizeMessagesUpdateTheSizeAndTitle) {
    TestAppOptions s;
    s.onFrame = [&](BaseApp &, int frame) {
        if (frame == 1) zd::test::scripted::resize(800, 600);
        if (frame == 2) {
            zd::test::scripted::minimize();
            // What a minimise reports as WM_SIZE on the platform: a client area of 0 x 0.
            zd::test::scripted::postMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
        }
    };
    bool closed = false;
    runProgram([&] {
        // Closed while minimised, from the taskbar say.
        zd::test::scripted::setIdleHook([&](int) {
            if (!closed && !zd::test::scripted::sleeps().empty()) {
                closed = true;
                zd::test::scripted::closeRequest();
            }
        });
        return s;
    }());
    ASSERT_EQ(zd::test::scripted::windows().size(), 1u);
    EXPECT_EQ(record.frames, 2);
    EXPECT_EQ(zd::test::scripted::windows()[0].title, "Test (800x600)");
    // Minimising reports no size: the window keeps the one it had, and so does the registry.
    EXPECT_EQ(zd::test::scripted::registryDword("SOFTWARE\\Tarvo", "WindowedWidth"), std::optional<DWORD>(800));
    EXPECT_EQ(zd::test::scripted::registryDword("SOFTWARE\\Tarvo", "WindowedHeight"), std::optional<DWORD>(600));
}

TEST_F(Lifecycle, ShowErrorIsAnOwnerlessErrorBox) {
    // The application object installs the box: in a program it exists before anything can fail.
    zd::test::TestApp application;
    showError("Couldn't load \"x.shd\"");
    ASSERT_EQ(zd::test::scripted::messageBoxes().size(), 1u);
    const auto &box = zd::test::scripted::messageBoxes()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, "Couldn't load \"x.shd\"");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, (UINT) MB_ICONERROR);
}

// A sink installed before the application object (a test's recorder) keeps the messages: the
// framework puts its box only where there is none.
TEST_F(Lifecycle, ASinkInstalledBeforeTheApplicationKeepsTheMessages) {
    static std::vector<std::string> kept;
    kept.clear();
    const zd::ErrorSink previous = zd::setErrorSink([](const char *text) { kept.push_back(text); });
    {
        zd::test::TestApp application;
        showError("Couldn't create texture");
    }
    zd::setErrorSink(previous);
    EXPECT_EQ(kept, std::vector<std::string>{"Couldn't create texture"});
    EXPECT_TRUE(zd::test::scripted::messageBoxes().empty());
}

// ---- Joystick ----------------------------------------------------------------------------------

class Joystick : public Lifecycle {
protected:
    // Runs one frame per queued state and returns after the last one.
    void runStates(const std::vector<zd::test::scripted::JoystickState> &states) {
        for (const auto &st : states) zd::test::scripted::queueJoystickState(st);
        int frames = (int) states.size();
        runProgram(closeAfter(frames));
    }
};

TEST_F(Joystick, NoneAttachedMeansNoCalls) {
    runProgram(closeAfter(3));
    EXPECT_EQ(zd::test::scripted::joystickPollCount(), 0);
    EXPECT_TRUE(record.axes.empty());
    EXPECT_TRUE(record.buttons.empty());
}

TEST_F(Joystick, AxesAreReportedWhenTheyChange) {
    zd::test::scripted::attachJoystick(zd::test::scripted::defaultJoystickCaps(6, 8));
    zd::test::scripted::JoystickState first;
    DWORD firstPos[6] = {0, 65535, 32767, 16384, 0, 49151};
    std::memcpy(first.pos, firstPos, sizeof firstPos);
    zd::test::scripted::JoystickState second = first;  // only X moves
    second.pos[0] = 65535;
    runStates({first, first, second});

    // The first poll reports every enabled axis that is not at 0; later polls only changes.
    std::vector<std::pair<int, float>> want = {{1, 1.0f},
                                               {2, -1.0f + 2.0f * 32767 / 65535},
                                               {3, -1.0f + 2.0f * 16384 / 65535},
                                               {5, -1.0f + 2.0f * 49151 / 65535},
                                               {0, 1.0f}};
    ASSERT_EQ(record.axes.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(record.axes[i].first, want[i].first) << i;
        EXPECT_NEAR(record.axes[i].second, want[i].second, 1e-5f) << i;
    }
}

TEST_F(Joystick, OnlyTheAxesTheDeviceHasArePolled) {
    zd::test::scripted::attachJoystick(zd::test::scripted::defaultJoystickCaps(2, 4));
    zd::test::scripted::JoystickState st;  // every axis centred, none at 0
    runStates({st});
    ASSERT_EQ(record.axes.size(), 2u);
    EXPECT_EQ(record.axes[0].first, 0);
    EXPECT_EQ(record.axes[1].first, 1);
}

TEST_F(Joystick, AxisRangeMapsOntoMinusOneToOne) {
    JOYCAPSA caps = zd::test::scripted::defaultJoystickCaps(3, 2);
    caps.wXmin = 100;
    caps.wXmax = 300;
    caps.wYmin = 500;
    caps.wYmax = 500;  // an empty range reads 0 instead of dividing by zero
    zd::test::scripted::attachJoystick(caps);
    zd::test::scripted::JoystickState a, b, c;
    a.pos[0] = 100;
    a.pos[1] = 500;
    b.pos[0] = 200;
    b.pos[1] = 501;
    c.pos[0] = 300;
    c.pos[1] = 502;
    runStates({a, b, c});
    std::vector<std::pair<int, float>> want = {{0, -1}, {1, 0}, {2, 2.0f * 32767 / 65535 - 1}, {0, 0}, {1, 0},
                                               {0, 1},  {1, 0}};
    ASSERT_EQ(record.axes.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(record.axes[i].first, want[i].first) << i;
        EXPECT_NEAR(record.axes[i].second, want[i].second, 1e-5f) << i;
    }
}

TEST_F(Joystick, ButtonsAreReportedInIncreasingOrder) {
    zd::test::scripted::attachJoystick(zd::test::scripted::defaultJoystickCaps(2, 4));
    struct {
        DWORD buttons;
    } polls[] = {{0x5}, {0x5}, {0x6}, {0x1F}};
    std::vector<zd::test::scripted::JoystickState> states;
    for (auto p : polls) {
        zd::test::scripted::JoystickState st;
        st.pos[0] = st.pos[1] = 0;  // keep the axes quiet
        st.buttons = p.buttons;
        states.push_back(st);
    }
    runStates(states);
    // Bit 4 is beyond the four buttons the device has.
    std::vector<std::pair<int, bool>> want = {{0, true}, {2, true}, {0, false}, {1, true}, {0, true}, {3, true}};
    EXPECT_EQ(record.buttons, want);
}

TEST_F(Joystick, AFailedPollIsSkipped) {
    zd::test::scripted::attachJoystick(zd::test::scripted::defaultJoystickCaps(2, 4));
    zd::test::scripted::JoystickState st;
    st.pos[0] = st.pos[1] = 0;
    st.buttons = 1;
    zd::test::scripted::queueJoystickState(st);
    zd::test::scripted::failNextJoystickPoll();
    runProgram(closeAfter(2));
    EXPECT_EQ(record.buttons, (std::vector<std::pair<int, bool>>{{0, true}}));
}

}  // namespace
