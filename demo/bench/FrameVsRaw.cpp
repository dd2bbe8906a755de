// demo-bench's frame-vs-raw run: the real App through the real entry point on both real layers
// (SDL headless, OpenGL), its whole frame loop (message pump, joystick poll, camera, both passes,
// the copy, the overlay with its frame counter, the present) against RawFrame, the same GPU work
// in bare OpenGL on a window and context of its own of the same kind and size, in the same
// process on the same driver. Batches of frames alternate between the two, each batch waited for
// on its device at its end; the figure of each side is its fastest batch, per frame.
//   demo-bench-frame-vs-raw WIDTH HEIGHT [--slow-demo MS | --picture-only]
// --slow-demo adds MS milliseconds of processor work to every demo frame: the ratio must grow.
// --picture-only stops after comparing the two pictures, which every run does first: a test
// that the program's frame is what bare GL draws with the same shaders.
// It lives in the runnable tree, since the entry point moves to the executable's folder.
#include "BenchFolders.h"
#include "RawFrame.h"
#include "demo/App.h"
#include "image/Image.h"
#include "renderer/Renderer.h"
#include "tests/support/TestApp.h"

#include <SDL.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 40;
constexpr int kBatchFrames = 5;
constexpr int kRounds = 60;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this thread, the one that runs the frame loop and records the commands.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Pixels of the two back buffers that differ by more than `tolerance` in a channel, below the
// frame counter's line (the two counters may show different numbers).
long differingPixels(const Image &demo, const unsigned char *raw, int width, int height, int tolerance) {
    long differing = 0;
    for (int y = 8 + 38; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char *d = demo.pixels + (size_t(y) * width + x) * 3, *r = raw + (size_t(y) * width + x) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(d[c]) - int(r[c])) > tolerance) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

struct Result {
    std::vector<double> demoMs, rawMs;        // per frame, one per batch
    std::vector<double> demoCpuMs, rawCpuMs;  // the frame loop thread's processor time, the same way
    std::string error;
    int width = 0, height = 0;
    long differing = -1;
};
Result result;

class FrameVsRawApp : public App {
public:
    FrameVsRawApp(demo_bench::RawFrameSetup &setup, double slowMs, bool pictureOnly)
        : setup_(setup), slowMs_(slowMs), pictureOnly_(pictureOnly) {}

    void renderFrame() override {
        App::renderFrame();
        if (slowMs_ <= 0) return;
        const Clock::time_point start = Clock::now();
        while (msSince(start) < slowMs_) {
        }
    }

    void endFrame() override {
        App::endFrame();
        ++frame_;
        if (frame_ < kWarmUpFrames || !result.error.empty()) return;
        if (frame_ == kWarmUpFrames) {
            startRaw();
            if (pictureOnly_) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            batchStart_ = Clock::now();
            batchCpuStart_ = threadCpuMs();
            return;
        }
        if (pictureOnly_ || (frame_ - kWarmUpFrames) % kBatchFrames != 0) return;
        // The thread's time before the wait, which spins on a query where the raw loop's
        // glFinish sleeps: the wait is the benchmark's, not the frame's.
        result.demoCpuMs.push_back((threadCpuMs() - batchCpuStart_) / kBatchFrames);
        renderer->waitForGpu();
        result.demoMs.push_back(msSince(batchStart_) / kBatchFrames);
        const double cpu = threadCpuMs();
        result.rawMs.push_back(raw_.run(kBatchFrames) / kBatchFrames);
        result.rawCpuMs.push_back((threadCpuMs() - cpu) / kBatchFrames);
        if (int(result.demoMs.size()) == kRounds) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        batchStart_ = Clock::now();
        batchCpuStart_ = threadCpuMs();
    }

private:
    // The raw frame at the window's size with the camera's matrix, warmed up, and its picture
    // compared with the demo's.
    void startRaw() {
        result.width = width, result.height = height;
        setup_.width = width, setup_.height = height;
        const mat4 viewProj = viewProjection();
        std::memcpy(setup_.viewProj, &viewProj, sizeof setup_.viewProj);
        if (!raw_.create(setup_, result.error)) {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return;
        }
        // The raw window is at the screen's origin; on an X server the two must not overlap while
        // they are timed.
        RECT placed = {};
        if (!pictureOnly_ && std::getenv("DISPLAY") && GetWindowRect(hwnd, &placed) && placed.left < width &&
            placed.top < height) {
            result.error = "the X server's screen is too small to show both windows side by side";
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return;
        }
        raw_.run(kWarmUpFrames);
        Image shown;
        std::vector<unsigned char> rawPixels(size_t(width) * height * 4);
        raw_.readBackBuffer(rawPixels.data());
        if (!captureScreenshot(shown) || shown.format != FORMAT_RGB8) {
            result.error = "cannot read the demo's back buffer";
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return;
        }
        // llvmpipe decodes BC4 within 1/255 of exact.
        result.differing = differingPixels(shown, rawPixels.data(), width, height, 1);
    }

    demo_bench::RawFrameSetup &setup_;
    double slowMs_;
    bool pictureOnly_;
    demo_bench::RawFrame raw_;
    int frame_ = 0;
    Clock::time_point batchStart_;
    double batchCpuStart_ = 0;
};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "demo-bench-frame-vs-raw: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char **argv) {
    const bool pictureOnly = argc == 4 && std::strcmp(argv[3], "--picture-only") == 0;
    if (argc != 3 && !pictureOnly && !(argc == 5 && std::strcmp(argv[3], "--slow-demo") == 0))
        fail("usage: demo-bench-frame-vs-raw WIDTH HEIGHT [--slow-demo MS | --picture-only]");
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const double slowMs = argc == 5 ? std::atof(argv[4]) : 0.0;
    if (width < 64 || height < 64 || width > 8192 || height > 8192) fail("a size from 64 to 8192 is needed");

    const std::string run = ZD_RUN_FOLDER;
    demo_bench::RawFrameSetup setup;
    // The processors the process started with, before the entry point binds the thread to one.
    if (sched_getaffinity(0, sizeof setup.driverProcessors, &setup.driverProcessors) != 0)
        fail("cannot read the processors");
    std::string error;
    const struct {
        const char *file, *marker, *profile;
        zd::d3d10::CompiledShader &out;
    } stages[] = {{"compress.shd", "[Vertex shader]", "vs_4_1", setup.compressVs},
                  {"compress.shd", "[Fragment shader]", "ps_4_1", setup.compressPs},
                  {"viewTex.shd", "[Vertex shader]", "vs_4_1", setup.viewVs},
                  {"viewTex.shd", "[Fragment shader]", "ps_4_1", setup.viewPs}};
    for (const auto &s : stages)
        if (!demo_bench::compileStage(run + "/" + s.file, s.marker, s.profile, s.out, error)) fail(error);
    setup.picture = run + "/Image.jpg";
    setup.fontTable = run + "/../Textures/Fonts/Future.font";
    setup.fontTexture = run + "/../Textures/Fonts/Future.dds";

    std::string folder;
    // On the X server DISPLAY names when there is one (the offscreen driver's one display is
    // 1024x768, and the window is kept inside the monitor's work area), else headless.
    const bool onDisplay = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (!demo_bench::privateFolders("demo-bench-frame-vs-raw", folder, onDisplay)) fail("no temporary folder");
    {
        char size[128];
        std::snprintf(size, sizeof size, "\"WindowedWidth\"=dword:%08x\n\"WindowedHeight\"=dword:%08x\n",
                      unsigned(width), unsigned(height));
        std::ofstream(folder + "/registry.reg") << "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n" << size;
    }
    const int code = zd::test::runProgram(new FrameVsRawApp(setup, slowMs, pictureOnly));
    SDL_Quit();
    demo_bench::removePrivateFolders(folder);
    if (!result.error.empty()) fail(result.error);
    if (result.differing < 0)
        fail("the program ended before its pictures were compared (exit code " + std::to_string(code) + ")");
    if (!pictureOnly && int(result.demoMs.size()) < kRounds)
        fail("the program ended after " + std::to_string(result.demoMs.size()) + " rounds (exit code " +
             std::to_string(code) + ")");
    if (result.width != width || result.height != height)
        fail("the window is " + std::to_string(result.width) + "x" + std::to_string(result.height));
    // The same picture, or the two do not do the same work.
    if (result.differing != 0) fail(std::to_string(result.differing) + " pixels differ from the demo's");
    if (pictureOnly) {
        std::printf("demo-bench-frame-vs-raw: %dx%d: the demo's picture is bare GL's\n", width, height);
        return 0;
    }
    auto fastest = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    const double demoMs = fastest(result.demoMs), rawMs = fastest(result.rawMs);
    const double demoCpu = fastest(result.demoCpuMs), rawCpu = fastest(result.rawCpuMs);
    // Beside the fastest of each: the median of each round's two batches' ratio. Neighbouring
    // batches meet the same load, so on a busy machine it scatters less from run to run.
    std::vector<double> paired;
    for (size_t i = 0; i < result.demoMs.size(); ++i) paired.push_back(result.demoMs[i] / result.rawMs[i]);
    std::sort(paired.begin(), paired.end());
    const double pairedRatio = paired[paired.size() / 2];
    std::printf("%dx%d: demo frame %.3f ms, bare GL %.3f ms (fastest of %d interleaved batches of %d frames)%s\n",
                width, height, demoMs, rawMs, kRounds, kBatchFrames, slowMs > 0 ? ", demo slowed on purpose" : "");
    std::printf("%dx%d: median of the rounds' ratios %.3f\n", width, height, pairedRatio);
    std::printf("%dx%d: the frame loop's thread busy %.3f ms a frame in the demo, %.3f ms in bare GL\n", width, height,
                demoCpu, rawCpu);
    std::printf(
        "demo-bench-frame-vs-raw: size=%dx%d demo_ms=%.3f raw_ms=%.3f ratio=%.3f paired_ratio=%.3f demo_cpu_ms=%.3f "
        "raw_cpu_ms=%.3f\n",
        width, height, demoMs, rawMs, demoMs / rawMs, pairedRatio, demoCpu, rawCpu);
    return 0;
}
