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
#include "BenchFolders.h"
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

// Two kinds of steady frame, one after the other: the demo with the camera moving, then the same
// with the options dialog open (F1) and the pointer moving over its controls. Each has warm-up
// frames of its own (the dialog's first frames make its textures and the GUI's shaders).
struct Phase {
    const char *name;
    SDL_Keycode enter;  // pressed and released in the frame before the phase; 0 for none
    std::vector<FrameCounts> frames;
};
Phase phases[] = {{"demo, camera moving", 0, {}}, {"options dialog open", SDLK_F1, {}}};
constexpr int kPhaseFrames = kWarmUpFrames + kMeasuredFrames;
constexpr int kPhases = int(sizeof phases / sizeof phases[0]);

// Where the driver's share came from, read while the driver is still loaded.
std::vector<HeapCounter::Site> sites;

void pushKey(SDL_Keycode key, SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

// Input as a user gives it, one event of each kind per frame: the pointer moves and an arrow key
// goes down and up by turns (the camera moves while it is held). SDL queues them as the display
// server's would be; the layer turns them into window messages in the next frame's pump.
void pushInput(int frame) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100 + frame % 200;
    motion.motion.y = 100 + frame % 150;
    SDL_PushEvent(&motion);
    pushKey(SDLK_LEFT, SDL_SCANCODE_LEFT, frame % 2 == 0);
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
        const int phase = (frame - 1) / kPhaseFrames, inPhase = (frame - 1) % kPhaseFrames + 1;
        if (phase < kPhases && inPhase > kWarmUpFrames)
            phases[phase].frames.push_back(
                FrameCounts{heap.program - last.program, news - lastNew, heap.libraries - last.libraries,
                            std::chrono::duration<double, std::milli>(now - lastTime).count()});
        // Counting runs through the measured frames of every phase, and not through warm-ups.
        const bool counting = phase < kPhases && inPhase >= kWarmUpFrames && inPhase < kPhaseFrames;
        HeapCounter::setCounting(counting);
        AllocationCounter::setCounting(counting);
        if (phase < kPhases && inPhase < kPhaseFrames) pushInput(frame);
        if (inPhase == kPhaseFrames && phase + 1 < kPhases && phases[phase + 1].enter) {
            pushKey(phases[phase + 1].enter, SDL_GetScancodeFromKey(phases[phase + 1].enter), true);
            pushKey(phases[phase + 1].enter, SDL_GetScancodeFromKey(phases[phase + 1].enter), false);
        }
        if (frame == kPhases * kPhaseFrames) {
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

template <class F>
uint64_t most(const std::vector<FrameCounts> &frames, F field) {
    uint64_t m = 0;
    for (const FrameCounts &f : frames) m = std::max(m, field(f));
    return m;
}

template <class F>
double median(const std::vector<FrameCounts> &frames, F field) {
    std::vector<double> v;
    for (const FrameCounts &f : frames) v.push_back(double(field(f)));
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    std::string folder;
    if (!demo_bench::privateFolders("demo-bench-real", folder)) {
        std::fprintf(stderr, "demo-bench-real-layer: no temporary folder\n");
        return 1;
    }
    for (Phase &p : phases) p.frames.reserve(kMeasuredFrames + 1);
    const int code = zd::test::runProgram(new RealLayerApp());
    SDL_Quit();
    demo_bench::removePrivateFolders(folder);
    uint64_t ours = 0, news = 0;
    double libraries = 0, ms = 0;
    for (const Phase &p : phases) {
        if (p.frames.size() < size_t(kMeasuredFrames)) {
            std::fprintf(stderr, "demo-bench-real-layer: %s: %zu steady frames (exit code %d)\n", p.name,
                         p.frames.size(), code);
            return 1;
        }
        const uint64_t phaseOurs = most(p.frames, [](const FrameCounts &f) { return f.ours; });
        const uint64_t phaseNews = most(p.frames, [](const FrameCounts &f) { return f.operatorNew; });
        const double phaseLibraries = median(p.frames, [](const FrameCounts &f) { return f.libraries; });
        const double phaseMs = median(p.frames, [](const FrameCounts &f) { return f.ms; });
        std::printf(
            "%-26s %zu steady frames (after %d warm-up), median %.3f ms unwaited; ours %llu (most in any "
            "frame; operator new alone %llu), the driver's %.0f (median)\n",
            p.name, p.frames.size(), kWarmUpFrames, phaseMs, (unsigned long long) phaseOurs,
            (unsigned long long) phaseNews, phaseLibraries);
        ours = std::max(ours, phaseOurs);
        news = std::max(news, phaseNews);
        libraries = std::max(libraries, phaseLibraries);
        if (&p == &phases[0]) ms = phaseMs;
    }
    // Ours first, each of them (there should be none), then the driver's largest.
    std::stable_partition(sites.begin(), sites.end(),
                          [](const HeapCounter::Site &s) { return s.library == "program"; });
    std::printf("allocation sites, per measured frame (ours are \"program\"):\n");
    int shown = 0;
    const double measured = double(kPhases * kMeasuredFrames);
    for (const HeapCounter::Site &s : sites)
        if (s.library == "program" || shown++ < 8)
            std::printf("  %8.2f  %8.0f bytes each  %s %s\n", double(s.count) / measured,
                        double(s.bytes) / double(s.count), s.library.c_str(), s.function.c_str());
    std::printf(
        "demo-bench-real-layer: allocs_per_frame=%llu operator_new_per_frame=%llu driver_allocs_per_frame=%.0f "
        "frame_ms=%.3f\n",
        (unsigned long long) ours, (unsigned long long) news, libraries, ms);
    return 0;
}
