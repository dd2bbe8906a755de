// Bare OpenGL doing what d3d10-bench's GUI frame asks of the device, for the ratio between them.
// Its shaders are the GUI shaders written in GLSL by hand (the same inputs, the same work).
#include "RawGuiLoop.h"

// Draws a grid of blended, textured quads into an off-screen target and times it, on a GL context
// that the class makes and deletes itself. create() builds the objects and must have succeeded
// before measure(), which alternates frame() and present(). For each quad, frame() takes space
// from reserve(), which hands out the mapped buffer piece by piece and waits on a fence when it
// changes halves. The members hold GL state between frames, so create(), measure() and the
// destructor make this context current for their work and then restore the caller's. The macro
// must precede glcorearb.h, which declares the functions only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Bytes in one half of the streaming buffer. A quad takes 64 bytes, so a half holds 1024 quads,
// and a single reservation must not be larger than this.
constexpr unsigned kHalf = 65536;

const char *kVertexShader = R"(#version 450
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
uniform vec4 scaleBias;
out vec2 uv;
void main() {
    gl_Position = vec4(position * scaleBias.xy + scaleBias.zw, 0.0, 1.0);
    uv = texCoord;
})";

const char *kFragmentShader = R"(#version 450
in vec2 uv;
layout(binding = 0) uniform sampler2D Base;
uniform vec4 color;
out vec4 fragment;
void main() { fragment = texture(Base, uv) * color; })";

// The caller owns the returned shader and deletes it after linking. Errors go to stderr with the
// driver's log, cut to 1023 characters.
GLuint compileStage(GLenum stage, const char *source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d10-bench: raw GL shader: %s\n", log);
    }
    return shader;
}

}  // namespace

bool RawGuiLoop::create(SDL_Window *window, int width, int height) {
    // Saved first because SDL_GL_CreateContext makes the new context current in place of the
    // caller's.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window *previousWindow = SDL_GL_GetCurrentWindow();
    window_ = window, width_ = width, height_ = height;
    context_ = SDL_GL_CreateContext(window);
    if (!context_) {
        std::fprintf(stderr, "d3d10-bench: no raw GL context: %s\n", SDL_GetError());
        return false;
    }
    // With the default interval a swap could wait for the display's refresh, and measure() would
    // time that wait. The setting belongs to the current context, so it comes after the creation.
    SDL_GL_SetSwapInterval(0);
    GLuint vs = compileStage(GL_VERTEX_SHADER, kVertexShader), fs = compileStage(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion here. GL frees it when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    scaleBiasLocation_ = glGetUniformLocation(program_, "scaleBias");
    colourLocation_ = glGetUniformLocation(program_, "color");

    // Two halves, written through one persistent coherent mapping.
    glCreateBuffers(1, &buffer_);
    // Persistent lets draws read the buffer while it stays mapped, and coherent makes CPU writes
    // visible to later draws without a flush or barrier. The storage has to be created with the
    // same bits that the mapping asks for.
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glNamedBufferStorage(buffer_, 2 * kHalf, nullptr, flags);
    mapped_ = static_cast<uint8_t *>(glMapNamedBufferRange(buffer_, 0, 2 * kHalf, flags));
    glCreateVertexArrays(1, &vao_);
    glEnableVertexArrayAttrib(vao_, 0);
    glEnableVertexArrayAttrib(vao_, 1);
    glVertexArrayAttribFormat(vao_, 0, 2, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(vao_, 1, 2, GL_FLOAT, GL_FALSE, 8);
    // Both attributes read from binding 0, so one glVertexArrayVertexBuffer call per draw moves
    // position and texCoord together.
    glVertexArrayAttribBinding(vao_, 0, 0);
    glVertexArrayAttribBinding(vao_, 1, 0);

    // The font texture of the device's frame: white, 256 x 256, bilinear and clamped.
    std::vector<uint32_t> white(256 * 256, 0xffffffffu);
    glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
    glTextureStorage2D(texture_, 1, GL_RGBA8, 256, 256);
    glTextureSubImage2D(texture_, 0, 0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glCreateSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glCreateTextures(GL_TEXTURE_2D, 1, &target_);
    glTextureStorage2D(target_, 1, GL_RGBA8, width, height);
    glCreateFramebuffers(1, &fbo_);
    glNamedFramebufferTexture(fbo_, GL_COLOR_ATTACHMENT0, target_, 0);
    const bool ok = mapped_ && glCheckNamedFramebufferStatus(fbo_, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) std::fprintf(stderr, "d3d10-bench: the raw GL objects are incomplete\n");
    SDL_GL_MakeCurrent(previousWindow, previous);
    return ok;
}

RawGuiLoop::~RawGuiLoop() {
    // Without a context create() made no GL objects, and there is nothing to delete.
    if (!context_) return;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window *previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GL_MakeCurrent(window_, context_);
    for (void *&fence : fences_)
        if (fence) glDeleteSync(static_cast<GLsync>(fence)), fence = nullptr;
    glDeleteFramebuffers(1, &fbo_);
    const GLuint textures[2] = {texture_, target_};
    glDeleteTextures(2, textures);
    glDeleteSamplers(1, &sampler_);
    glDeleteVertexArrays(1, &vao_);
    // Deleting the buffer also ends its mapping, so mapped_ is not valid past this point.
    glDeleteBuffers(1, &buffer_);
    glDeleteProgram(program_);
    SDL_GL_MakeCurrent(previousWindow, previous);
    SDL_GL_DeleteContext(context_);
}

// Room for `bytes` in the current half, or at the start of the other one once its draws are done.
uint8_t *RawGuiLoop::reserve(unsigned bytes, unsigned &offset) {
    // A reservation that ends exactly at the limit still fits: at offset 65472, 64 more bytes make
    // 65536. The next quad moves to the other half.
    if (offset_ + bytes > kHalf) {
        // The fence follows every draw that reads this half, because frame() issues each quad's
        // draw before it reserves space for the next.
        fences_[half_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        half_ ^= 1;
        offset_ = 0;
        // Null the first time the second half is entered, since nothing has been drawn from it
        // yet.
        if (GLsync fence = static_cast<GLsync>(fences_[half_])) {
            // The flush bit sends the fence to the GPU. Without it the wait could be for a command
            // that was never submitted.
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(-1));
            glDeleteSync(fence);
            fences_[half_] = nullptr;
        }
    }
    // Counted from the start of the whole buffer, as the vertex binding needs: half 1 at 128 gives
    // 65664.
    offset = half_ * kHalf + offset_;
    offset_ += bytes;
    return mapped_ + offset;
}

void RawGuiLoop::frame(int draws) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glUseProgram(program_);
    // Maps pixels to clip space. With a width of 800 the x scale is 0.0025, so x = 0 gives -1 and
    // x = 800 gives 1, while y = 0 gives +1.
    glProgramUniform4f(program_, scaleBiasLocation_, 2.0f / float(width_), -2.0f / float(height_), -1, 1);
    glBindVertexArray(vao_);
    glBindTextureUnit(0, texture_);
    glBindSampler(0, sampler_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    for (int i = 0; i < draws; ++i) {
        // Forty quads to a row, 24 pixels apart: draw 41 lands at x = 24, y = 24.
        const float x = float(i % 40) * 24, y = float(i / 40) * 24;
        const float quad[16] = {x, y, 0, 0, x + 20, y, 1, 0, x, y + 20, 0, 1, x + 20, y + 20, 1, 1};
        unsigned offset = 0;
        std::memcpy(reserve(sizeof quad, offset), quad, sizeof quad);
        // Alpha changes every four draws: 1 for draws 0 to 3, 0.5 for 4 to 7, then 1 again.
        const float colour[4] = {1, 1, 1, (i / 4) % 2 ? 0.5f : 1.0f};
        // The uniform keeps its value in the program between frames, so lastColour_ does too. Its
        // starting value of -1 matches no colour used here, which forces the first upload.
        if (std::memcmp(colour, lastColour_, sizeof colour) != 0) {
            std::memcpy(lastColour_, colour, sizeof colour);
            glProgramUniform4fv(program_, colourLocation_, 1, colour);
        }
        glVertexArrayVertexBuffer(vao_, 0, buffer_, offset, 16);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_BLEND);
}

// As the device presents: the target flipped onto the window, then a swap.
void RawGuiLoop::present() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // The swapped destination rows, h to 0, do the flip. Equal sizes need no filtering, but the
    // drawable can differ from the target, on a high-DPI window for example.
    glBlitNamedFramebuffer(fbo_, 0, 0, 0, width_, height_, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                           w == width_ && h == height_ ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
}

double RawGuiLoop::measure(int frames, int draws) {
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window *previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GL_MakeCurrent(window_, context_);
    for (int i = 0; i < 5; ++i) frame(draws), present();  // warm up: programs, caches
    // Drains the warm-up work so that none of it falls into the timed part. The second glFinish
    // brings the GPU's remaining work into the time.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame(draws), present();
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    SDL_GL_MakeCurrent(previousWindow, previous);
    // An average over the timed frames only, so `frames` must be at least 1.
    return ms / frames;
}
