// The overlay drawn over every frame, in window pixels: the top-level widgets back to front (dead
// ones are deleted on the way) and the frame counter.
#include "framework/BaseApp.h"
#include "framework/Internal.h"

#include "renderer/Renderer.h"

#include <cstdio>

namespace {

// The frame counter: frames and time gathered since the number on screen was last updated. The
// time starts at a tenth of a second, which is not above the update threshold, so the first frame
// shows 0 instead of a rate measured over nothing.
float fpsTime = 0.1f;
int fpsFrames = 0;
int fpsValue = 0;

}  // namespace

void resetOverlayCounters() {
    fpsTime = 0.1f;
    fpsFrames = 0;
    fpsValue = 0;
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
