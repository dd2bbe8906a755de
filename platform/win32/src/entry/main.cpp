// The process entry point of programs on this layer: hands the command line (the arguments after
// the program name, joined by spaces) to the application's WinMain, then shuts SDL down.
#include <windows.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <string>

int main(int argc, char **argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
    SDL_Quit();
    return code;
}
