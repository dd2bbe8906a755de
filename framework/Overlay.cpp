// One frame of the framework: the camera, the device's frame around the application's drawing,
// the overlay on top, and the benchmark log. The overlay (widgets, frame counter) and screenshots
// are still to come here.
#include "framework/BaseApp.h"

namespace {

// Frame time and frames gathered for the next line of the benchmark file.
float benchTime = 0;
int benchFrames = 0;

}  // namespace

void BaseApp::runFrame() {
    // The camera holds still while the options dialog is up.
    if (!optionsDialogVisible()) updateCamera();

    beginFrame();
    renderFrame();
    drawOverlay();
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

void BaseApp::drawOverlay() {}

bool BaseApp::saveScreenshot() { return false; }
