// Private folders of the real-layer benchmarks.
#include "BenchFolders.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace demo_bench {

// mkdtemp replaces the X's in place, hence the writable string. On failure neither `folder` nor
// the environment has changed. Call it before SDL starts, which reads these variables.
bool privateFolders(const char *prefix, std::string &folder, bool onDisplay) {
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    folder = pattern;
    setenv("ZANDORIA_REGISTRY_FILE", (folder + "/registry.reg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (onDisplay) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return true;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    return true;
}

// rmdir removes only an empty folder, so any other file left inside keeps it on disk; both results
// are ignored.
void removePrivateFolders(const std::string &folder) {
    std::remove((folder + "/registry.reg").c_str());
    rmdir(folder.c_str());
}

}  // namespace demo_bench
