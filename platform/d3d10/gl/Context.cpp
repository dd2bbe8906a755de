// GL context creation through SDL: 4.5 core, swap interval 0, on a hidden window of our own.
// Under SDL's offscreen driver this is an EGL context on Mesa, so no X server is needed.
#include "Context.h"

#include <SDL.h>

#include <sched.h>

#include "GlApi.h"
#include "StartupProcessors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Quirks.h"

namespace zd::d3d10::gl {
namespace {

// The driver and its contexts start with the processors the process started with, and the thread
// gets its own binding back afterwards (Quirks.h: kDriverSizesWorkersFromFirstCaller).
class StartupProcessorsWhileCreating {
public:
    StartupProcessorsWhileCreating() {
        CPU_ZERO(&own_);
        if (!quirks::kDriverSizesWorkersFromFirstCaller || !startupProcessors.known ||
            sched_getaffinity(0, sizeof own_, &own_) != 0)
            return;
        if (CPU_EQUAL(&own_, &startupProcessors.set)) return;
        widened_ = sched_setaffinity(0, sizeof startupProcessors.set, &startupProcessors.set) == 0;
    }
    ~StartupProcessorsWhileCreating() {
        if (widened_) sched_setaffinity(0, sizeof own_, &own_);
    }
    StartupProcessorsWhileCreating(const StartupProcessorsWhileCreating &) = delete;
    StartupProcessorsWhileCreating &operator=(const StartupProcessorsWhileCreating &) = delete;

private:
    cpu_set_t own_;
    bool widened_ = false;
};

// ZANDORIA_GL_DEBUG=1 asks for a debug context and prints every message the driver sends
// through it on stderr, one line each. Off by default: a debug context may run slower.
bool debugContextAsked() {
    const char *setting = std::getenv("ZANDORIA_GL_DEBUG");
    return setting && std::strcmp(setting, "1") == 0;
}

const char *debugSeverityName(GLenum severity) {
    switch (severity) {
    case GL_DEBUG_SEVERITY_HIGH: return "high";
    case GL_DEBUG_SEVERITY_MEDIUM: return "medium";
    case GL_DEBUG_SEVERITY_LOW: return "low";
    default: return "note";
    }
}

void APIENTRY printDebugMessage(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar *message,
                                const void *) {
    std::fprintf(stderr, "gl debug (%s, type 0x%x, id %u): %s\n", debugSeverityName(severity), unsigned(type),
                 unsigned(id), message);
}

void startDebugOutput() {
    ZGL(state, glEnable)(GL_DEBUG_OUTPUT);
    ZGL(state, glEnable)(GL_DEBUG_OUTPUT_SYNCHRONOUS);  // the message comes inside the call that caused it
    ZGL(state, glDebugMessageCallback)(printDebugMessage, nullptr);
    ZGL(state, glDebugMessageControl)(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    GLint flags = 0;
    ZGL(queries, glGetIntegerv)(GL_CONTEXT_FLAGS, &flags);
    if (flags & GL_CONTEXT_FLAG_DEBUG_BIT)
        std::fprintf(stderr, "d3d10: GL debug context; the driver's messages follow on stderr\n");
    else std::fprintf(stderr, "d3d10: the driver made no GL debug context; what messages it sends follow on stderr\n");
}

}  // namespace

void Context::requestAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Pixel-format attributes stay at SDL's defaults: a window made before these calls (by the
    // window layer) then has the same format as ours, and our context can be made current on it
    // (Quirks.h: kContextNeedsTheWindowsPixelFormat).
    // The back buffer is an off-screen target anyway; the window only receives the final blit.
}

bool Context::loadDriver() {
    StartupProcessorsWhileCreating processors;
    return SDL_GL_LoadLibrary(nullptr) == 0;
}

void Context::unloadDriver() { SDL_GL_UnloadLibrary(); }

// Every device cycle ends with its context, and often with the last window: SDL would then shut
// its video down and unload the GL driver, to load it again for the next cycle. Mesa does not give
// back all it allocated when unloaded (about 14 KB a cycle, measured over 100 restarts), so the
// first context keeps video and the driver up for the life of the process.
void keepDriverLoaded() {
    static const bool kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void) kept;
}

bool Context::create() {
    StartupProcessorsWhileCreating processors;
    keepDriverLoaded();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "d3d10: no video driver: %s\n", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    requestAttributes();
    hidden_ = SDL_CreateWindow("zd-d3d10", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!hidden_) {
        std::fprintf(stderr, "d3d10: cannot create a GL surface: %s\n", SDL_GetError());
        return false;
    }
    // Robust buffer access: a draw that reads past a vertex buffer reads zeros instead of memory
    // it does not own, as Direct3D defines. Without it if the driver refuses.
    const int debug = debugContextAsked() ? SDL_GL_CONTEXT_DEBUG_FLAG : 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG | debug);
    context_ = SDL_GL_CreateContext(hidden_);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debug);
    if (!context_ && quirks::kRobustAccessMayBeRefused) context_ = SDL_GL_CreateContext(hidden_);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    if (!context_) {
        std::fprintf(stderr, "d3d10: cannot create a GL 4.5 core context: %s\n", SDL_GetError());
        return false;
    }
    current_ = hidden_;
    SDL_GL_SetSwapInterval(0);
    if (debug) startDebugOutput();
    return true;
}

bool Context::makeCurrent(SDL_Window *window) {
    SDL_Window *target = window ? window : hidden_;
    if (target == current_) return true;
    if (SDL_GL_MakeCurrent(target, static_cast<SDL_GLContext>(context_)) != 0) {
        SDL_GL_MakeCurrent(current_, static_cast<SDL_GLContext>(context_));
        return false;
    }
    current_ = target;
    if (quirks::kSwapIntervalPerSurface) SDL_GL_SetSwapInterval(0);
    return true;
}

void Context::swap() {
    if (current_ && current_ != hidden_) SDL_GL_SwapWindow(current_);
}

Context::~Context() {
    if (context_) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (hidden_) SDL_DestroyWindow(hidden_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace zd::d3d10::gl
