// The demo's frame in bare OpenGL 4.5, the baseline frame-vs-raw measures the whole program's frame
// against: the same GPU work with nothing between the loop and GL. Its own window and context of
// the kind the layer makes (4.5 core, robust buffer access, swap interval 0), at the program's
// window size, on the same driver in the same process; the demo's shaders in the GLSL the layer's
// compiler makes of them, so the encoder costs the same on both sides.
#pragma once

#include <sched.h>

#include <string>

#include "DemoStages.h"

struct SDL_Window;

namespace demo_bench {

// What one raw frame draws, taken from the program's own files and camera.
struct RawFrameSetup {
    int width = 0, height = 0;  // the window's client size
    float viewProj[16] = {};    // the display pass's matrix, row by row, as the demo sets it
    zd::d3d10::CompiledShader compressVs, compressPs, viewVs, viewPs;
    std::string picture;                 // "Image.jpg"
    std::string fontTable, fontTexture;  // the interface font's .font and .dds
    cpu_set_t driverProcessors;          // where the driver's threads run (as the layer makes its context)
};

class RawFrame {
public:
    ~RawFrame();

    // Window, context and resources; the context current on entry is current again on return.
    // False with `error` set when any of it cannot be made.
    bool create(const RawFrameSetup &setup, std::string &error);

    // `frames` frames, each presented, then waited for on the device; the milliseconds they took.
    // The caller's context is current again on return.
    double run(int frames);

    // The back buffer's pixels (RGBA8, row 0 the top) as the last frame left them, into `out`
    // (width x height x 4 bytes).
    void readBackBuffer(unsigned char *out);

private:
    bool makeWindowAndContext(std::string &error);
    void frame();
    void drawCounter();

    SDL_Window *window_ = nullptr;
    void *context_ = nullptr;
    int width_ = 0, height_ = 0;
    float viewProj_[16] = {};
    unsigned picture_ = 0, blocks_ = 0, bc4_ = 0, back_ = 0, font_ = 0;
    unsigned blockTarget_ = 0, backTarget_ = 0;
    unsigned sampler_ = 0, vertexArray_ = 0, textBuffer_ = 0, viewConstants_ = 0;
    unsigned programs_[6] = {};
    unsigned compressPipeline_ = 0, viewPipeline_ = 0, textPipeline_ = 0;
    unsigned compressUnit_ = 0, viewUnit_ = 0;
    unsigned viewBlockSize_ = 0;
    unsigned viewRuns_[8][3] = {};  // the matrix's copy runs into its GL block: D3D offset, GL offset, size
    int viewRunCount_ = 0;
    float glyphs_[256][5] = {};  // uLeft, vTop, uRight, vBottom, widthRatio
    // The frame counter, kept as the overlay keeps it, and its glyph quads.
    float counterTime_ = 0.1f;
    int counterFrames_ = 0, counterValue_ = 0;
    double lastFrame_ = 0;
    float textVertices_[16 * 6 * 8] = {};
    char *textRing_ = nullptr;
    size_t textOffset_ = 0;
    void *textFences_[2] = {};
    float uploadedViewProj_[16] = {};
};

}  // namespace demo_bench
