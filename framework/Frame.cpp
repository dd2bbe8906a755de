// One frame of the framework: the camera, the device's frame around the application's drawing
// with the overlay on top, and the benchmark log that follows; with the benchmark key that opens
// and closes that log.
#include "framework/BaseApp.h"
#include "framework/Internal.h"

#include <cstdio>

namespace {

// Frame time and frames gathered for the next line of the benchmark file.
float benchTime = 0;
int benchFrames = 0;

}  // namespace

void resetFrameCounters() {
    benchTime = 0;
    benchFrames = 0;
    resetOverlayCounters();
}

void BaseApp::runFrame() {
    // The camera holds still while the options dialog is up.
    if (!optionsDialogVisible()) updateCamera();

    beginFrame();
    renderFrame();
    drawOverlay();
    // What the screen is about to show: after the present the back buffer may hold anything.
    saveRequestedScreenshots();
    endFrame();

    if (benchmarkFile) {
        benchFrames++;
        benchTime += frameTime;
        if (benchTime >= 0.1f) {
            std::fprintf(benchmarkFile, "%f\n", benchFrames / benchTime);
            benchTime = 0;
            benchFrames = 0;
        }
    } else {
        benchTime = 0;
        benchFrames = 0;
    }
}

void toggleBenchmark(BaseApp &app) {
    if (app.benchmarkFile) {
        std::fclose(app.benchmarkFile);
        app.benchmarkFile = nullptr;
        return;
    }
    // An existing file is replaced. One that cannot be opened leaves benchmarking off, silently.
    // The name is removed and made anew ("x": never through an existing name), so a link placed
    // at "Benchmark.xls" is replaced itself instead of truncating whatever it points to.
    std::remove("Benchmark.xls");
    app.benchmarkFile = std::fopen("Benchmark.xls", "wx");
    if (app.benchmarkFile) std::fputs("Frames/s\n", app.benchmarkFile);
}
