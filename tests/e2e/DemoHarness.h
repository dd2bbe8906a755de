// The demo as the program runs it, for end-to-end tests and the benchmark: the real App on the
// real OpenGL layer (headless on llvmpipe) with the scripted Windows layer, run from a folder of
// its own that holds the data files a case asks for.
#pragma once

#include "demo/App.h"
#include "tests/support/TestApp.h"

#include <scripted_win32.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zd::test {

// A temporary tree laid out like the runnable one: <root>/Zandoria holds the chosen data files
// and becomes the working directory; <root>/Textures/Fonts holds the font when asked for.
// The previous working directory comes back and the tree is removed on destruction.
class DataFolder {
public:
    DataFolder(const std::vector<std::string> &dataFiles, bool withFont);
    ~DataFolder();
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    static std::vector<std::string> allDataFiles() { return {"compress.shd", "viewTex.shd", "Image.jpg"}; }

private:
    std::string root_;
    std::string previous_;
};

// The App with the test hooks: onFrame after each frame's drawing (before the overlay and the
// present), onResize in onSize, inside the dispatch of a window message, where input handlers act.
using ProbeApp = zd::test::WithTestHooks<App>;

// Sets up a headless session (offscreen SDL, a private runtime folder) once per process.
void useHeadlessVideo();

// What every case starts from: the headless session, a fresh scripted layer whose clock advances
// 1 ms a query, and a window closed once the loop has idled for 400 pumps, so a case whose
// program would never end fails instead of hanging.
void startScriptedRun();

// Runs the whole program with a ProbeApp as the application object (the entry point deletes it).
using zd::test::runProgram;

// Bytes of a texture's level 0, rows packed, read through a staging copy on the device. Block
// formats come back as rows of blocks.
std::vector<uint8_t> readBack(ID3D10Device1 *device, ID3D10Resource *resource);

}  // namespace zd::test
