// Test entry for the SDL layer: SDL runs on its off-screen driver with a private runtime folder,
// so no test needs a display, whatever the environment says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static std::string dir = "/tmp/zd-win32-test.XXXXXX";
        if (mkdtemp(dir.data())) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
