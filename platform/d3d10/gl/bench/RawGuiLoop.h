// The baseline of d3d10-bench's GUI frame: bare OpenGL 4.5 with the same call pattern as the
// device's immediate draws (per draw: write one quad into a streaming buffer, set the colour when
// it changed, bind the buffer at the quad's offset, draw four vertices), on a context of its own on
// the same window, drawing into an off-screen target that is flipped onto the window at present.
// It is what a careful GL program does for that pattern: a persistently mapped, coherent buffer
// of two 64 KiB halves, a fence per half so that a half is written again only once the draws that
// read it are done.
#pragma once

#include <cstdint>

struct SDL_Window;

class RawGuiLoop {
public:
    // Makes a 4.5 core context on `window` and its objects, then makes the previous context
    // current again; false (with a message) when it cannot.
    bool create(SDL_Window *window, int width, int height);
    ~RawGuiLoop();

    // Milliseconds per frame of `frames` frames of `draws` quads each, each frame presented, the
    // last one waited for; on this loop's context, the caller's made current again afterwards.
    double measure(int frames, int draws);

private:
    void frame(int draws);
    void present();
    uint8_t *reserve(unsigned bytes, unsigned &offset);

    SDL_Window *window_ = nullptr;
    void *context_ = nullptr;
    int width_ = 0, height_ = 0;
    unsigned program_ = 0, vao_ = 0, buffer_ = 0, texture_ = 0, sampler_ = 0, target_ = 0, fbo_ = 0;
    int scaleBiasLocation_ = -1, colourLocation_ = -1;
    uint8_t *mapped_ = nullptr;
    void *fences_[2] = {nullptr, nullptr};
    unsigned half_ = 0, offset_ = 0;
    float lastColour_[4] = {-1, -1, -1, -1};
};
