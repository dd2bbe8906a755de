// One frame of the framework: the camera, the device's frame around the application's drawing,
// the overlay on top (widgets and the frame counter), the benchmark log, and screenshots of the
// back buffer onto the desktop.
#include "framework/BaseApp.h"
#include "framework/Internal.h"

#include "image/Image.h"
#include "renderer/Renderer.h"

#include <shlobj.h>

#include <cstring>

namespace {

// The frame counter: frames and time gathered since the number on screen was last updated. The
// time starts at a tenth of a second, which is not above the update threshold, so the first frame
// shows 0 instead of a rate measured over nothing.
float fpsTime = 0.1f;
int fpsFrames = 0;
int fpsValue = 0;

// Frame time and frames gathered for the next line of the benchmark file.
float benchTime = 0;
int benchFrames = 0;

}  // namespace

void resetOverlayCounters() {
    fpsTime = 0.1f;
    fpsFrames = 0;
    fpsValue = 0;
    benchTime = 0;
    benchFrames = 0;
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

void BaseApp::drawOverlay() {
    // Client pixels, origin at the top left. Without a renderer (no device) nothing is drawn, but
    // dead widgets still go and the counter keeps time.
    if (renderer) renderer->setOrtho2D(0, (float) width, 0, (float) height);

    // Back to front, so the head of the list ends up on top.
    for (bool more = widgets.goToLast(); more; more = widgets.goToPrev()) {
        Widget *w = widgets.getCurrent();
        if (w->isDead()) {
            // The dialog field that names it is cleared first, so no pointer to it survives.
            forgetDialog(*this, w);
            delete w;
            // The cursor stays on the removed node, so the walk continues with the one before it.
            widgets.removeCurrent();
        } else if (w->isVisible() && renderer) {
            w->draw(renderer, uiFont, bilinearClampSampler, translucentBlend, depthDisabled);
        }
    }

    if (showFPS) {
        if (fpsTime > 0.1f) {
            fpsValue = (int) (fpsFrames / fpsTime + 0.5f);
            fpsTime = 0;
            fpsFrames = 0;
        }
        fpsTime += frameTime;
        fpsFrames++;
        if (renderer) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", fpsValue);
            renderer->drawText(uiFont, text, 8, 8, 30, 38, bilinearClampSampler, translucentBlend, depthDisabled);
        }
    }
}

void toggleBenchmark(BaseApp &app) {
    if (app.benchmarkFile) {
        std::fclose(app.benchmarkFile);
        app.benchmarkFile = nullptr;
        return;
    }
    // An existing file is replaced. One that cannot be opened leaves benchmarking off, silently.
    app.benchmarkFile = std::fopen("Benchmark.xls", "w");
    if (app.benchmarkFile) std::fputs("Frames/s\n", app.benchmarkFile);
}

void BaseApp::saveRequestedScreenshots() {
    for (; screenshotsRequested > 0; screenshotsRequested--) {
        if (!saveScreenshot()) showError("Couldn't save screenshot");
    }
}

bool BaseApp::saveScreenshot() {
    static const char suffix[] = "/Screenshot00.dds";
    char name[MAX_PATH + sizeof suffix];
    // Without a desktop folder there is no name to try; the buffer would hold nothing defined.
    if (!SHGetSpecialFolderPathA(nullptr, name, CSIDL_DESKTOPDIRECTORY, FALSE)) return false;
    size_t folderLength = strnlen(name, MAX_PATH);
    if (folderLength >= MAX_PATH) return false;
    std::memcpy(name + folderLength, suffix, sizeof suffix);
    char *digits = name + folderLength + std::strlen("/Screenshot");

    // The first of Screenshot00.dds to Screenshot99.dds that does not exist yet; a gap left by a
    // deleted file is filled first.
    for (int n = 0; n < 100; n++) {
        digits[0] = char('0' + n / 10);
        digits[1] = char('0' + n % 10);
        if (FILE *existing = std::fopen(name, "rb")) {
            std::fclose(existing);
            continue;
        }
        Image image;
        if (!captureScreenshot(image)) return false;
        return image.saveDDS(name);
    }
    return false;
}
