// One frame of the framework: the camera, the device's frame around the application's drawing
// with the overlay on top, and the benchmark log that follows; with the benchmark key that opens
// and closes that log.
#include "framework/BaseApp.h"
#include "framework/Internal.h"

#include <cerrno>
#include <cstdio>

#include "image/Files.h"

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
    // An existing file's contents are replaced in place, so it keeps its owner and mode and the
    // folder need not be writable. A link at the name is not followed (it could point anywhere),
    // and what is not a regular file (a FIFO would block the frame loop) is not opened; both
    // leave benchmarking off and say why. Any other failure leaves it off silently.
    imageio::OpenFailure failure;
    app.benchmarkFile = imageio::openForRewriting("Benchmark.xls", true, &failure);
    if (app.benchmarkFile) std::fputs("Frames/s\n", app.benchmarkFile);
    else if (failure.notRegularFile || failure.error == ELOOP)
        std::fprintf(stderr, "Benchmark.xls is %s: not opened, benchmarking stays off\n",
                     failure.notRegularFile ? "not a regular file" : "a link");
}
