// renderer-bench: device calls per frame (beside what a renderer without a state cache makes),
// nanoseconds per commitState and heap allocations per frame, for a GUI-style frame of 200
// immediate draws and for the demo's frame, on the recording device and, when it starts, on the
// OpenGL layer.
#include <chrono>
#include <cstdio>

#include "BenchFrames.h"
#include "CountingDevice.h"
#include "tests/support/AllocationCounter.h"
#include "zd_d3d10_recording.h"

// The OpenGL layer's device (RealLayerBench.cpp); null where it cannot be made.
ID3D10Device1 *createRealDevice();

struct Figures {
    double callsPerFrame = 0, uncachedCallsPerFrame = 0, nsPerCommit = 0, allocsPerFrame = 0;
};

namespace {

using Frame = void (*)(Direct3D10Renderer &, const BenchScene &);

double callsPerFrame(ID3D10Device1 *device, Frame frame, bool uncached, int frames) {
    CountingDevice counting(device);
    Direct3D10Renderer *renderer = uncached ? new UncachedRenderer(&counting) : new Direct3D10Renderer(&counting);
    BenchScene scene;
    double result = -1;
    if (buildScene(*renderer, scene)) {
        frame(*renderer, scene);  // the first frame creates the built-in shaders and buffers
        counting.calls = 0;
        for (int i = 0; i < frames; ++i) frame(*renderer, scene);
        result = double(counting.calls) / frames;
    }
    delete renderer;
    return result;
}

Figures measure(ID3D10Device1 *device, Frame frame, int frames) {
    Figures f;
    f.callsPerFrame = callsPerFrame(device, frame, false, frames);
    f.uncachedCallsPerFrame = callsPerFrame(device, frame, true, frames);

    CountingDevice counting(device);
    Direct3D10Renderer renderer(&counting);
    BenchScene scene;
    if (!buildScene(renderer, scene)) return f;
    frame(renderer, scene);
    // Only the renderer's allocations count: the counting device pauses the counter around its
    // inner device.
    AllocationCounter::reset();
    AllocationCounter::setCounting(true);
    for (int i = 0; i < frames; ++i) frame(renderer, scene);
    AllocationCounter::setCounting(false);
    f.allocsPerFrame = double(AllocationCounter::count()) / frames;

    // commitState alone, alternating between two immediate-style selections that differ in
    // texture, vertex offset and blend state, as consecutive GUI draws do.
    renderer.resetSelection(SEL_ALL);
    renderer.setShader(scene.viewShader);
    renderer.setDepthState(scene.depthDisabled, 0);
    const int commits = 200000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < commits; ++i) {
        renderer.setBlendState((i & 1) ? scene.translucent : HANDLE_NONE);
        renderer.bindTexture("Tex", (i & 1) ? scene.fontTexture : scene.widgetTexture);
        renderer.commitState();
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    f.nsPerCommit = ns / commits;
    return f;
}

void print(const char *device, const char *frame, const Figures &f) {
    std::printf("%-9s %-5s frame: device calls %.1f (uncached %.1f), %.1f ns per commitState, %.2f allocations\n",
                device, frame, f.callsPerFrame, f.uncachedCallsPerFrame, f.nsPerCommit, f.allocsPerFrame);
}

}  // namespace

int main() {
    zd::test::RecordingDevice recording;
    recording.setRecording(false);
    const Figures gui = measure(&recording, guiFrame, 50);
    const Figures demo = measure(&recording, demoFrame, 200);
    print("recording", "gui", gui);
    print("recording", "demo", demo);

    if (ID3D10Device1 *real = createRealDevice()) {
        print("opengl", "gui", measure(real, guiFrame, 20));
        print("opengl", "demo", measure(real, demoFrame, 50));
        real->Release();
    } else {
        std::printf("opengl    layer not available: only the recording device was measured\n");
    }

    // The figures of the heaviest frame, the GUI's, on the recording device.
    std::printf(
        "renderer-bench: device_calls_per_frame=%.0f uncached_device_calls_per_frame=%.0f "
        "ns_per_commit=%.1f allocs_per_frame=%.0f\n",
        gui.callsPerFrame, gui.uncachedCallsPerFrame, gui.nsPerCommit, gui.allocsPerFrame);
    return 0;
}
