// demo-bench's real-layer run, a program of its own because a program links one Windows layer and
// demo-bench links the scripted one: the real App through the real entry point on the real
// Windows layer (SDL, headless) and the real OpenGL layer, as the program runs, counting the heap
// allocations of its steady frames. It lives in the runnable tree, since the entry point moves
// to the executable's folder to find the data files.
//
// Who allocated is told apart by the caller of each allocation (HeapCounter): the executable's
// own code is ours (the system, the layers, and the standard library's operators on their
// behalf); the shared libraries' calls (the GL driver, SDL, the C library) are the driver's
// share, printed beside it. A frame is one pass of the frame loop: from the end of one present to
// the end of the next, the message pump, the joystick poll and the whole runFrame included.
#include "demo/App.h"
#include "renderer/Renderer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HeapCounter.h"
#include "tests/support/TestApp.h"

#include <SDL.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 200;

struct FrameCounts {
    uint64_t ours = 0, operatorNew = 0, libraries = 0;
    double ms = 0;
};

// Kept outside the application, which the entry point deletes; reserved before counting starts.
std::vector<FrameCounts> measured;
// Where the driver's share came from, read while the driver is still loaded.
std::vector<HeapCounter::Site> sites;

// Input as a user gives it, one event of each kind per frame: the pointer moves and an arrow key
// goes down and up by turns (the camera moves while it is held). SDL queues them as the display
// server's would be; the layer turns them into window messages in the next frame's pump.
void pushInput(int frame) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100 + frame % 200;
    motion.motion.y = 100 + frame % 150;
    SDL_PushEvent(&motion);
    SDL_Event key{};
    key.type = frame % 2 ? SDL_KEYUP : SDL_KEYDOWN;
    key.key.state = frame % 2 ? SDL_RELEASED : SDL_PRESSED;
    key.key.keysym.sym = SDLK_LEFT;
    key.key.keysym.scancode = SDL_SCANCODE_LEFT;
    SDL_PushEvent(&key);
}

class RealLayerApp : public App {
public:
    // The overlay's text scratch array only grows, to the longest text drawn so far: the frame in
    // which the frame counter first shows one digit more reallocates it once. The first warm-up
    // frame draws the widest counter text there is, so that the measured frames see no growth.
    void renderFrame() override {
        App::renderFrame();
        if (frame == 0)
            renderer->drawText(uiFont, "-2147483648", 8, 8, 30, 38, bilinearClampSampler, translucentBlend,
                               depthDisabled);
    }
    void endFrame() override {
        App::endFrame();
        ++frame;
        const HeapCounter::Counts heap = HeapCounter::counts();
        const uint64_t news = AllocationCounter::count();
        const Clock::time_point now = Clock::now();
        if (frame > kWarmUpFrames)
            measured.push_back(FrameCounts{heap.program - last.program, news - lastNew, heap.libraries - last.libraries,
                                           std::chrono::duration<double, std::milli>(now - lastTime).count()});
        if (frame == kWarmUpFrames) {
            HeapCounter::setCounting(true);
            AllocationCounter::setCounting(true);
        }
        if (frame < kWarmUpFrames + kMeasuredFrames) {
            pushInput(frame);
        } else if (frame == kWarmUpFrames + kMeasuredFrames) {
            HeapCounter::setCounting(false);
            AllocationCounter::setCounting(false);
            sites = HeapCounter::sites(64);
            PostMessageA(hwnd, WM_CLOSE, 0, 0);  // as the window's close button does
        }
        last = heap;
        lastNew = news;
        lastTime = now;
    }

private:
    int frame = 0;
    HeapCounter::Counts last;
    uint64_t lastNew = 0;
    Clock::time_point lastTime;
};

// A private folder for the registry file and SDL's runtime folder, so no user setting is touched.
bool privateFolders(std::string &folder) {
    char pattern[] = "/tmp/demo-bench-real.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder = pattern;
    setenv("ZANDORIA_REGISTRY_FILE", (folder + "/registry.reg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

template <class F>
uint64_t most(F field) {
    uint64_t m = 0;
    for (const FrameCounts &f : measured) m = std::max(m, field(f));
    return m;
}

template <class F>
double median(F field) {
    std::vector<double> v;
    for (const FrameCounts &f : measured) v.push_back(double(field(f)));
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    std::string folder;
    if (!privateFolders(folder)) {
        std::fprintf(stderr, "demo-bench-real-layer: no temporary folder\n");
        return 1;
    }
    measured.reserve(kMeasuredFrames + 1);
    const int code = zd::test::runProgram(new RealLayerApp());
    SDL_Quit();
    std::remove((folder + "/registry.reg").c_str());
    rmdir(folder.c_str());
    if (measured.size() < size_t(kMeasuredFrames)) {
        std::fprintf(stderr, "demo-bench-real-layer: the demo rendered %zu steady frames (exit code %d)\n",
                     measured.size(), code);
        return 1;
    }
    const uint64_t ours = most([](const FrameCounts &f) { return f.ours; });
    const uint64_t news = most([](const FrameCounts &f) { return f.operatorNew; });
    const double libraries = median([](const FrameCounts &f) { return f.libraries; });
    const double ms = median([](const FrameCounts &f) { return f.ms; });
    std::printf("steady frames             %zu (after %d warm-up frames), real Windows and GL layers, headless\n",
                measured.size(), kWarmUpFrames);
    std::printf("median frame time         %.3f ms, unwaited, as the program runs\n", ms);
    std::printf("our allocations / frame   %llu (most in any frame; operator new alone: %llu)\n",
                (unsigned long long) ours, (unsigned long long) news);
    std::printf("driver's share / frame    %.0f (median; calls from shared libraries)\n", libraries);
    // Ours first, each of them (there should be none), then the driver's largest.
    std::stable_partition(sites.begin(), sites.end(),
                          [](const HeapCounter::Site &s) { return s.library == "program"; });
    int shown = 0;
    for (const HeapCounter::Site &s : sites)
        if (s.library == "program" || shown++ < 8)
            std::printf("  %8.1f per frame  %s %s\n", double(s.count) / double(measured.size()), s.library.c_str(),
                        s.function.c_str());
    std::printf(
        "demo-bench-real-layer: allocs_per_frame=%llu operator_new_per_frame=%llu driver_allocs_per_frame=%.0f "
        "frame_ms=%.3f\n",
        (unsigned long long) ours, (unsigned long long) news, libraries, ms);
    return 0;
}
