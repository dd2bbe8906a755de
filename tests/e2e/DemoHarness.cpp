// The end-to-end harness: data folders, the headless session and the scripted run.
#include "DemoHarness.h"

#include "demo/tools/Headless.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace zd::test {

namespace fs = std::filesystem;

// Files land in the tree under their own names; a missing source makes copy_file throw, which ends
// the constructor before the destructor can apply.
DataFolder::DataFolder(const std::vector<std::string> &dataFiles, bool withFont) {
    previous_ = fs::current_path().string();
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/zd_demo_test.XXXXXX";
    root_ = mkdtemp(pattern) ? pattern : "";
    fs::create_directories(root_ + "/Zandoria");
    for (const std::string &f : dataFiles)
        fs::copy_file(std::string(ZD_DEMO_DATA_DIR) + "/" + f, root_ + "/Zandoria/" + f);
    if (withFont) {
        fs::create_directories(root_ + "/Textures/Fonts");
        for (const char *f : {"Future.font", "Future.dds"})
            fs::copy_file(std::string(ZD_FONT_DIR) + "/" + f, root_ + "/Textures/Fonts/" + f);
    }
    // Comes last, so relative source paths still resolve against the starting folder.
    fs::current_path(root_ + "/Zandoria");
}

DataFolder::~DataFolder() {
    std::error_code ignored;
    // Leaves the tree before deleting it. The error_code overloads keep a failure from throwing
    // out of the destructor.
    fs::current_path(previous_, ignored);
    if (!root_.empty()) fs::remove_all(root_, ignored);
}

void useHeadlessVideo() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A runtime folder that is already set stays in use.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        char pattern[] = "/tmp/zd_demo_xdg.XXXXXX";
        if (mkdtemp(pattern)) setenv("XDG_RUNTIME_DIR", pattern, 1);
    }
}

void startScriptedRun() {
    useHeadlessVideo();
    // Clears registry values too, so a case sets its own after this call and before constructing
    // the app.
    zd::test::scripted::reset();
    zd::test::scripted::setCounterStepPerQuery(1000);
    zd::test::scripted::setIdleHook([](int pumps) {
        // A count of 400 still passes; 401 asks to close, if a window exists.
        if (pumps > 400 && zd::test::scripted::currentWindow()) zd::test::scripted::closeRequest();
    });
}

std::vector<uint8_t> readBack(ID3D10Device1 *device, ID3D10Resource *resource) {
    return demo_tools::readTexture(device, resource);
}

}  // namespace zd::test
