// demo-bench: the demo's whole frame (both passes, the copy, the overlay and the present) run
// headless for a fixed number of frames, with its median frame time, device calls and heap
// allocations per frame; the same App once more on the real Windows layer (a program of its own,
// RealLayerRun.cpp), whose steady frames' allocations are counted apart from the GL driver's;
// the same App's whole frame against bare GL doing the same work at two window sizes (another
// program, FrameVsRaw.cpp), as the ratio of the two measured in interleaved batches; then the compression pass alone
// beside a min/max encoder of the same shape, in interleaved rounds on one device, so the encoder's cost is a ratio
// measured in this run.
#include "demo/App.h"
#include "demo/tools/Headless.h"
#include "image/Image.h"
#include <zd_d3d10_gl_stats.h>
#include "renderer/Direct3D10Renderer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestApp.h"

#include <scripted_win32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 10;
constexpr int kMeasuredFrames = 150;
constexpr int kRounds = 40;
constexpr int kRunsPerRound = 3;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What the frames measured; kept outside the application, which the entry point deletes.
struct Figures {
    std::vector<double> frameMs, deviceCalls, allocs;
    Figures() {
        frameMs.reserve(kMeasuredFrames + 1);
        deviceCalls.reserve(kMeasuredFrames + 1);
        allocs.reserve(kMeasuredFrames + 1);
    }
};
Figures figures;

// The demo with a stopwatch: each frame is measured from one beginFrame to the next, and the
// device is waited for after each present so that a frame's time is its work, not its queueing.
// Device calls and allocations are counted from beginFrame to the end of the present.
class BenchApp : public App {
public:
    void beginFrame() override {
        const Clock::time_point now = Clock::now();
        if (frame > kWarmUpFrames)
            figures.frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++frame;
        callsAtStart = zd::d3d10::glStats().d3dCalls;
        allocsAtStart = AllocationCounter::count();
        App::beginFrame();
    }
    void endFrame() override {
        App::endFrame();
        const uint64_t calls = zd::d3d10::glStats().d3dCalls - callsAtStart;
        const uint64_t allocated = AllocationCounter::count() - allocsAtStart;
        if (frame > kWarmUpFrames) {
            figures.deviceCalls.push_back(double(calls));
            figures.allocs.push_back(double(allocated));
        }
        // Not counted: the wait is the benchmark's, not the frame's.
        renderer->waitForGpu();
        if (frame == kWarmUpFrames + kMeasuredFrames + 1) zd::test::scripted::closeRequest();
    }

private:
    int frame = 0;
    Clock::time_point last;
    uint64_t callsAtStart = 0, allocsAtStart = 0;
};

// Min/max endpoints with each texel on its nearest of the eight palette entries: the encoder
// every BC4 encoder is measured against, reading its tile exactly as the demo's shader does and
// dividing by 7 as it does (x / 7 is (x * 9363) >> 16 for x below 13107), without the
// rasterizer's slow integer division.
const char kMinMaxShader[] = R"([Vertex shader]
float4 main(uint id : SV_VertexID) : SV_Position
{
	return float4(float(id & 1) * 4.0 - 1.0, float(id >> 1) * 4.0 - 1.0, 0.0, 1.0);
}

[Fragment shader]
Texture2D Tex;
SamplerState filter;
float2 invSize;

uint2 main(float4 pos : SV_Position) : SV_Target
{
	float2 corner = floor(pos.xy) * 4.0 + 0.5;
	uint v[16];
	uint mn = 255, mx = 0;
	[unroll] for (uint t = 0; t < 16; t++)
	{
		float2 uv = (corner + float2(t & 3, t >> 2)) * invSize;
		v[t] = uint(Tex.SampleLevel(filter, uv, 0).r * 255.0 + 0.5);
		mn = min(mn, v[t]);
		mx = max(mx, v[t]);
	}
	uint p[8];
	p[0] = mx;
	p[1] = mn;
	[unroll] for (uint i = 1; i < 7; i++)
		p[i + 1] = (((7 - i) * mx + i * mn + 3) * 9363u) >> 16;
	uint lo = mx | (mn << 8), hi = 0;
	[unroll] for (uint t = 0; t < 16; t++)
	{
		uint best = 0, bestD = 255;
		[unroll] for (uint k = 0; k < 8; k++)
		{
			uint d = max(v[t], p[k]) - min(v[t], p[k]);
			if (d < bestD) { bestD = d; best = k; }
		}
		uint bit = 16 + 3 * t;
		if (bit < 32) lo |= best << bit;
		if (bit + 3 > 32) hi |= best >> (32 - bit);
		if (bit >= 32) hi |= best << (bit - 32);
	}
	return uint2(lo, hi);
}
)";

// Times of the compression pass with each of several shaders on one device, from rounds that
// take the shaders in turn, so that a load on the machine falls on all of them alike; each run
// is waited for on the device. A shader's figure is its fastest run of any round: the other
// engineers' builds only ever add time, and the rounds are many and short, so each shader
// meets the quiet moments. Empty with `error` set when a shader cannot run.
std::vector<double> bestPassMs(const std::vector<std::string> &shaderFiles, Image &picture, std::string &error) {
    demo_tools::HeadlessCompressor compressor;
    if (shaderFiles.empty() || !compressor.create(shaderFiles[0].c_str(), picture, error)) return {};
    std::vector<ShaderID> shaders = {compressor.pass.shader};
    for (size_t i = 1; i < shaderFiles.size(); i++) {
        const ShaderID s = compressor.renderer->loadShader(shaderFiles[i].c_str());
        if (s == HANDLE_NONE) {
            error = "couldn't load \"" + shaderFiles[i] + "\"";
            return {};
        }
        shaders.push_back(s);
    }
    std::vector<double> best(shaders.size(), 1e300);
    for (int round = 0; round < kRounds; round++) {
        // Each round starts with the next shader, so that none is always the one that follows
        // the longest wait or the last shader's caches.
        for (size_t k = 0; k < shaders.size(); k++) {
            const size_t s = (size_t(round) + k) % shaders.size();
            compressor.pass.shader = shaders[s];
            for (int i = 0; i < kRunsPerRound + 2; i++) {
                const Clock::time_point start = Clock::now();
                compressor.run();
                compressor.renderer->waitForGpu();
                // The first runs of a round warm the caches after the other shaders.
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (i >= 2) best[s] = std::min(best[s], ms);
            }
        }
    }
    return best;
}

// The encoder alone, beside min/max endpoints read the same way, on a device of its own; encoder
// variants named on the command line are timed in the same rounds. Prints the figures; false
// with a message when a pass cannot run.
bool encoderFigures(const std::vector<std::string> &variants, double &encoderMs, double &minMaxMs) {
    Image picture;
    if (!picture.loadImage("Image.jpg", IMAGE_TOP_LEVEL_ONLY)) {
        std::fprintf(stderr, "demo-bench: couldn't read Image.jpg\n");
        return false;
    }
    const std::string minMaxFile = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/minmax.shd";
    std::ofstream(minMaxFile) << kMinMaxShader;
    std::vector<std::string> shaderFiles = {"compress.shd", minMaxFile};
    shaderFiles.insert(shaderFiles.end(), variants.begin(), variants.end());
    std::string error;
    const std::vector<double> ms = bestPassMs(shaderFiles, picture, error);
    std::remove(minMaxFile.c_str());
    if (ms.empty()) {
        std::fprintf(stderr, "demo-bench: %s\n", error.c_str());
        return false;
    }
    encoderMs = ms[0];
    minMaxMs = ms[1];
    std::printf("compression pass          %.3f ms (best of %d interleaved rounds of %d runs)\n", encoderMs, kRounds,
                kRunsPerRound);
    std::printf("min/max pass, same shape  %.3f ms; the encoder costs %.2fx min/max\n", minMaxMs, encoderMs / minMaxMs);
    for (size_t i = 2; i < ms.size(); i++)
        std::printf("%-25s %.3f ms, %.2fx min/max\n", shaderFiles[i].c_str(), ms[i], ms[i] / minMaxMs);
    return true;
}

// A benchmark program of its own, run to its end with its output read; its report is shown
// indented under `title`. False when it cannot run or fails.
bool runChild(const char *title, std::vector<std::string> args, std::string &text) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    text.clear();
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::printf("%s (%s):\n", title, argv[0]);
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::printf("  %s\n", text.substr(at, end - at).c_str());
        at = end + 1;
    }
    return true;
}

// The value of ` key=` in the last line that has it; empty when there is none.
std::string reportValue(const std::string &text, const char *key) {
    size_t at = text.rfind(key);
    if (at == std::string::npos) return std::string();
    at += std::strlen(key);
    return text.substr(at, text.find_first_of(" \n", at) - at);
}

// The real-layer run (RealLayerRun.cpp): its allocation figures, from its last line.
bool realLayerRun(std::string &ours, std::string &drivers) {
#if !defined(ZD_REAL_LAYER_RUN)
    // Built without the heap counter (a sanitizer build replaces malloc itself): nothing to count.
    ours = drivers = "n/a";
    return true;
#else
    std::string text;
    if (!runChild("real layer", {ZD_REAL_LAYER_RUN}, text)) return false;
    ours = reportValue(text, " allocs_per_frame=");
    drivers = reportValue(text, " driver_allocs_per_frame=");
    return !ours.empty() && !drivers.empty();
#endif
}

// An X server of the benchmark's own (Xvfb), with a screen wide enough for two 1920x1080 windows
// beside a centred one; its display name, or empty when none starts.
class OwnXServer {
public:
    OwnXServer() {
        int ready[2];
        if (pipe(ready) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = "/usr/bin/Xvfb", screenFlag[] = "-screen", screen[] = "0", geometry[] = "5840x1200x24",
             noTcp[] = "-nolisten", tcp[] = "tcp", fdFlag[] = "-displayfd", fd[] = "3";
        char *argv[] = {program, screenFlag, screen, geometry, noTcp, tcp, fdFlag, fd, nullptr};
        const bool spawned = posix_spawn(&pid_, program, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The server writes its display number once it takes clients.
        char number[16] = "";
        const ssize_t n = spawned ? read(ready[0], number, sizeof number - 1) : 0;
        close(ready[0]);
        if (!spawned) pid_ = 0;
        if (n > 0) display_ = ":" + std::to_string(std::atoi(number));
    }
    ~OwnXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    OwnXServer(const OwnXServer &) = delete;
    OwnXServer &operator=(const OwnXServer &) = delete;
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// The whole frame against bare GL doing the same work (FrameVsRaw.cpp) at a small and a large
// window: 640x480, the program's default window, headless as the rest of this benchmark; and
// 1920x1080, the common desktop, on an X server of our own (the headless driver's one display is
// 1024x768, and the program keeps its window inside the monitor's work area). The ratios of each
// size (the fastest batches', and the median of the rounds'), and the worse of each over the two
// sizes; false when a run fails.
struct FrameRatio {
    std::string size;
    double ratio, paired;
};
bool frameVsRaw(std::vector<FrameRatio> &ratios, double &worst, double &worstPaired) {
    worst = worstPaired = 0;
    for (const char *size : {"640x480", "1920x1080"}) {
        const std::string s = size;
        const size_t x = s.find('x');
        std::string text;
        const bool large = s != "640x480";
        std::unique_ptr<OwnXServer> server;
        if (large) {
            server = std::make_unique<OwnXServer>();
            if (server->display().empty()) {
                std::fprintf(stderr, "demo-bench: no X server of its own (Xvfb) for %s\n", size);
                return false;
            }
            setenv("DISPLAY", server->display().c_str(), 1);
        }
        const bool ran =
            runChild("frame against bare GL", {ZD_FRAME_VS_RAW_RUN, s.substr(0, x), s.substr(x + 1)}, text);
        unsetenv("DISPLAY");
        if (!ran) return false;
        const std::string ratio = reportValue(text, " ratio="), paired = reportValue(text, " paired_ratio=");
        if (ratio.empty() || paired.empty()) return false;
        ratios.push_back({s, std::atof(ratio.c_str()), std::atof(paired.c_str())});
        worst = std::max(worst, ratios.back().ratio);
        worstPaired = std::max(worstPaired, ratios.back().paired);
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    // Frames read the count at their start and end, so it runs for the whole program.
    AllocationCounter::setCounting(true);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        char pattern[] = "/tmp/demo-bench-xdg.XXXXXX";
        if (mkdtemp(pattern)) setenv("XDG_RUNTIME_DIR", pattern, 1);
    }
    // Encoder variants named on the command line, resolved before the change of folder.
    std::vector<std::string> variants;
    for (int i = 1; i < argc; i++) {
        char *path = realpath(argv[i], nullptr);
        if (!path) {
            std::fprintf(stderr, "demo-bench: no shader file %s\n", argv[i]);
            return 1;
        }
        variants.push_back(path);
        std::free(path);
    }
    // The runnable tree: data files here, the interface font in ../Textures/Fonts.
    if (chdir(ZD_RUN_FOLDER) != 0) {
        std::fprintf(stderr, "demo-bench: no runnable tree at %s\n", ZD_RUN_FOLDER);
        return 1;
    }

    // The App on the real Windows layer first, in a process of its own, before this one is bound
    // to one processor (the binding would pass to it): our allocations apart from the driver's.
    std::string realAllocs, driverAllocs;
    if (!realLayerRun(realAllocs, driverAllocs)) {
        std::fprintf(stderr, "demo-bench: the real-layer run failed\n");
        return 1;
    }
    std::vector<FrameRatio> ratios;
    double worstRatio = 0, worstPaired = 0;
    if (!frameVsRaw(ratios, worstRatio, worstPaired)) {
        std::fprintf(stderr, "demo-bench: the frame-vs-raw run failed\n");
        return 1;
    }
    std::string ratioKeys;
    for (const auto &r : ratios) {
        char key[96];
        std::snprintf(key, sizeof key, " frame_vs_raw_%s=%.3f", r.size.c_str(), r.ratio);
        ratioKeys += key;
    }

    // The scripted window layer: an in-memory registry, no window on screen, no user settings
    // touched; the device and the renderer are the real ones.
    zd::test::scripted::reset();
    zd::test::scripted::setIdlePumpLimit(0);
    // The program's entry point binds its thread to the first processor before the device
    // exists; the scripted layer only records that, so it is done here for real, so that the
    // figures are the program's.
    cpu_set_t all, first;
    sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&first);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &first);
            break;
        }
    sched_setaffinity(0, sizeof first, &first);
    zd::test::runProgram(new BenchApp());
    if (figures.frameMs.size() < 10) {
        std::fprintf(stderr, "demo-bench: the demo rendered %zu frames\n", figures.frameMs.size());
        for (const auto &box : zd::test::scripted::messageBoxes()) std::fprintf(stderr, "  %s\n", box.text.c_str());
        return 1;
    }
    const double frameMs = median(figures.frameMs);
    const double calls = median(figures.deviceCalls);
    const double allocs = *std::max_element(figures.allocs.begin(), figures.allocs.end());
    std::printf("frames measured           %zu (after %d warm-up frames), 640x480, headless\n", figures.frameMs.size(),
                kWarmUpFrames);
    std::printf("median frame time         %.3f ms (%.1f frames per second)\n", frameMs, 1000.0 / frameMs);
    std::printf("device calls per frame    %.0f (median; min %.0f, max %.0f)\n", calls,
                *std::min_element(figures.deviceCalls.begin(), figures.deviceCalls.end()),
                *std::max_element(figures.deviceCalls.begin(), figures.deviceCalls.end()));
    std::printf("heap allocations / frame  %.0f (most in any measured frame, scripted Windows layer)\n", allocs);

    double encoderMs, minMaxMs;
    if (!encoderFigures(variants, encoderMs, minMaxMs)) return 1;
    std::printf(
        "demo-bench: frame_ms=%.3f fps=%.1f device_calls_per_frame=%.0f allocs_per_frame=%.0f "
        "compress_ms=%.3f minmax_ms=%.3f compress_vs_minmax=%.2f real_layer_allocs_per_frame=%s "
        "real_layer_driver_allocs_per_frame=%s frame_vs_raw=%.3f%s frame_vs_raw_paired=%.3f\n",
        frameMs, 1000.0 / frameMs, calls, allocs, encoderMs, minMaxMs, encoderMs / minMaxMs, realAllocs.c_str(),
        driverAllocs.c_str(), worstRatio, ratioKeys.c_str(), worstPaired);
    return 0;
}
