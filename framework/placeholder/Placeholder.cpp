// A stand-in application until the demo exists: the framework's lifecycle on a real window with
// no graphics device. The window opens at the configured client size and the program runs until
// the window is closed.
#include "framework/BaseApp.h"

namespace {

class PlaceholderApp : public BaseApp {
public:
    const char *getTitle() const override { return "Zandoria"; }

    bool checkCapabilities() override {
        renderer = nullptr;
        return true;
    }

    bool createDevice() override {
        DWORD style = WS_OVERLAPPEDWINDOW;
        RECT rect = {0, 0, width, height};
        AdjustWindowRect(&rect, style, FALSE);
        hwnd = CreateWindowExA(0, "Tarvo", getTitle(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                               rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, hInstance, nullptr);
        if (!hwnd) {
            showError("Couldn't create window");
            return false;
        }
        onSize(width, height);
        return true;
    }

    void destroyDevice() override {
        if (hwnd) DestroyWindow(hwnd);
        hwnd = nullptr;
    }

    void beginFrame() override {}
    void renderFrame() override {}
    // Nothing is presented, so nothing paces the loop: rest a little instead of spinning a core.
    void endFrame() override { Sleep(10); }

    bool captureScreenshot(Image &) override { return false; }
};

}  // namespace

BaseApp *app = new PlaceholderApp();
