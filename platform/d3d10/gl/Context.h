// The GL 4.5 core context of one device. It starts on a hidden SDL window of its own (so a device
// without a window, and every headless test, renders for real) and is moved onto the application's
// window when a swap chain is made for it.
#pragma once

struct SDL_Window;

namespace zd::d3d10::gl {

class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    // False (and a message on stderr) when no GL 4.5 core context can be had.
    bool create();
    // Makes the context current on `window`, or on the hidden window when null; false when the
    // window cannot take this context (it was made without OpenGL, or with another pixel format).
    bool makeCurrent(SDL_Window *window);
    SDL_Window *currentWindow() const { return current_; }
    void swap();
    bool valid() const { return context_ != nullptr; }

    // Asks SDL for the attributes every window and context of the layer shares; called before the
    // first window exists, so windows the Win32 layer creates later take the same pixel format.
    static void requestAttributes();
    // Loads the GL driver (SDL's GL library) with the processors the process started with, so
    // that a driver that sizes its worker pool when it starts sees all of them even when the
    // calling thread is bound to one. False when it cannot be loaded; each true needs an unload.
    static bool loadDriver();
    static void unloadDriver();

private:
    SDL_Window *hidden_ = nullptr;
    SDL_Window *current_ = nullptr;
    void *context_ = nullptr;
    bool videoStarted_ = false;
};

}  // namespace zd::d3d10::gl
