// The process entry point of programs on this layer: hands the command line (the arguments after
// the program name, joined by spaces) to the application's WinMain, then shuts SDL down.
#include <windows.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool isSet(const char *name) {
    const char *value = std::getenv(name);
    return value && *value;
}

// A desktop program needs somewhere to show its window. Without an X server, a Wayland compositor
// or a video driver asked for by name, SDL would fall back to a driver nobody can see, and the
// program would run unseen until killed.
bool displayReachable() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("SDL_VIDEODRIVER"); }

}  // namespace

int main(int argc, char **argv) {
    if (!displayReachable()) {
        std::fprintf(stderr,
                     "%s: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (SDL_VIDEODRIVER=offscreen "
                     "runs without one)\n",
                     argc > 0 ? argv[0] : "zandoria");
        return 1;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
    SDL_Quit();
    return code;
}
