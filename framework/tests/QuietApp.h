// An application with no device and an empty frame, for tests where only the framework's own part
// counts: the settings it reads and writes, or what its frame loop does around nothing.
#pragma once

#include "framework/BaseApp.h"
#include "image/Image.h"

class QuietApp : public BaseApp {
public:
    const char *getTitle() const override { return "Quiet"; }
    bool checkCapabilities() override { return true; }
    bool createDevice() override { return true; }
    void destroyDevice() override {}
    void beginFrame() override {}
    void renderFrame() override {}
    void endFrame() override {}
    bool captureScreenshot(Image &) override { return false; }
};
