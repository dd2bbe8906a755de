// The demo's frame in bare OpenGL: clear, compression pass into the 256x256 block target, copy into
// the BC4 texture, the textured quad, the frame counter's glyphs blended over it, the flip onto the
// window and the swap. Everything that does not change between frames is set once.
#include "RawFrame.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "image/Image.h"

namespace demo_bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kTextRingBytes = 65536;

double nowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// The context current when the raw frame takes over, made current again when it hands back.
class KeepCurrent {
public:
    KeepCurrent() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}
    ~KeepCurrent() {
        if (context_) SDL_GL_MakeCurrent(window_, context_);
    }
    KeepCurrent(const KeepCurrent &) = delete;
    KeepCurrent &operator=(const KeepCurrent &) = delete;

private:
    SDL_Window *window_;
    SDL_GLContext context_;
};

// A stage of the layer's GLSL as a separable program. A later stage's inputs are at ZD_IN_<k>,
// which the device defines when the stages meet; for the demo's stages that is declaration order.
GLuint stageProgram(const std::string &source, GLenum type, std::string &error) {
    std::string glsl = source;
    std::string inputs;
    for (int i = 0; i < 32; ++i) inputs += "#define ZD_IN_" + std::to_string(i) + " " + std::to_string(i) + "\n";
    glsl.insert(glsl.find('\n') + 1, inputs);
    const char *text = glsl.c_str();
    const GLuint program = glCreateShaderProgramv(type, 1, &text);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = "";
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("a stage does not link: ") + log;
        return 0;
    }
    return program;
}

// The overlay's text as the renderer draws it: position and texture coordinates per vertex, the
// colour with each, the colour taken as it is.
const char kTextVertex[] = R"(#version 450
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 color;
layout(location = 0) uniform vec4 scaleBias;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 uv;
layout(location = 1) flat out vec4 tint;
void main() {
    gl_Position = vec4(position.xy * scaleBias.xy + scaleBias.zw, position.zw);
    uv = texCoord;
    tint = color;
}
)";
const char kTextPixel[] = R"(#version 450
layout(binding = 0) uniform sampler2D base;
layout(location = 0) in vec2 uv;
layout(location = 1) flat in vec4 tint;
layout(location = 0) out vec4 result;
void main() { result = texture(base, uv) * tint; }
)";

// A constant block of the layer's GLSL filled from Direct3D-packed bytes through its copy runs.
std::string blockBytes(const zd::d3d10::CompiledShader &stage, const void *d3d) {
    const zd::d3d10::ConstantBlock &block = stage.constantBlocks[0];
    std::string bytes(block.glSize, '\0');
    for (const zd::d3d10::ConstantRun &run : block.runs)
        std::memcpy(&bytes[run.glOffset], static_cast<const char *>(d3d) + run.d3dOffset, run.size);
    return bytes;
}

// The texture unit a pixel stage's one sampler uniform reads.
GLuint samplerUnit(GLuint program, const zd::d3d10::CompiledShader &stage) {
    GLint unit = 0;
    glGetUniformiv(program, glGetUniformLocation(program, stage.textures[0].uniformName.c_str()), &unit);
    return GLuint(unit);
}

GLuint texture2D(GLenum format, int width, int height) {
    GLuint t = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &t);
    glTextureStorage2D(t, 1, format, width, height);
    glTextureParameteri(t, GL_TEXTURE_MAX_LEVEL, 0);
    return t;
}

// An image file as an RGBA8 texture of one level; 0 when it cannot be read.
GLuint imageTexture(const std::string &file) {
    Image image;
    if (!image.loadImage(file.c_str(), IMAGE_TOP_LEVEL_ONLY)) return 0;
    if (image.format != FORMAT_RGBA8 && !image.convert(FORMAT_RGBA8)) return 0;
    const GLuint t = texture2D(GL_RGBA8, image.width, image.height);
    glTextureSubImage2D(t, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.getPixels(0));
    return t;
}

}  // namespace

RawFrame::~RawFrame() {
    if (!window_) return;
    {
        KeepCurrent keep;
        if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    SDL_DestroyWindow(window_);
}

// At the screen's origin, where the caller's X server leaves room beside the program's window,
// which is centred: a window over another's would make that one's presents cheaper (an X server
// copies only what shows). A context as the layer asks for one.
bool RawFrame::makeWindowAndContext(std::string &error) {
    window_ = SDL_CreateWindow("frame-vs-raw", 0, 0, width_, height_, SDL_WINDOW_OPENGL);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    context_ = SDL_GL_CreateContext(window_);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    if (!context_) {
        error = std::string("no GL 4.5 context: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool RawFrame::create(const RawFrameSetup &setup, std::string &error) {
    KeepCurrent keep;
    width_ = setup.width, height_ = setup.height;
    std::memcpy(viewProj_, setup.viewProj, sizeof viewProj_);
    // The driver starts a context's worker threads from the calling thread, and they keep its
    // processors: the layer widens the thread to the processors the process started with while it
    // makes its context, and so does this.
    cpu_set_t own;
    const bool widened = sched_getaffinity(0, sizeof own, &own) == 0 &&
                         sched_setaffinity(0, sizeof setup.driverProcessors, &setup.driverProcessors) == 0;
    const bool made = makeWindowAndContext(error);
    if (widened) sched_setaffinity(0, sizeof own, &own);
    if (!made) return false;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SDL_GL_SetSwapInterval(0);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);

    picture_ = imageTexture(setup.picture);
    font_ = imageTexture(setup.fontTexture);
    std::ifstream table(setup.fontTable, std::ios::binary);
    table.seekg(4);
    if (!picture_ || !font_ || !table.read(reinterpret_cast<char *>(glyphs_), sizeof glyphs_)) {
        error = "cannot read the picture or the interface font";
        return false;
    }
    blocks_ = texture2D(GL_RG32UI, 256, 256);
    bc4_ = texture2D(GL_COMPRESSED_RED_RGTC1, 1024, 1024);
    back_ = texture2D(GL_RGBA8, width_, height_);
    glCreateFramebuffers(1, &blockTarget_);
    glNamedFramebufferTexture(blockTarget_, GL_COLOR_ATTACHMENT0, blocks_, 0);
    glCreateFramebuffers(1, &backTarget_);
    glNamedFramebufferTexture(backTarget_, GL_COLOR_ATTACHMENT0, back_, 0);
    // The demo's one sampler, on every unit it is used on, as GL states what the program asks
    // for: bilinear with the nearest level, levels from 0 to 0 (the bias is the layer's, which
    // rounds a point mip filter's halves up as Direct3D does), clamped.
    glCreateSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameterf(sampler_, GL_TEXTURE_LOD_BIAS, 1.0f / 256.0f);
    glSamplerParameterf(sampler_, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(sampler_, GL_TEXTURE_MAX_LOD, 0.0f);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glSamplerParameteri(sampler_, wrap, GL_CLAMP_TO_EDGE);

    const struct {
        const std::string &glsl;
        GLenum type;
    } stages[6] = {{setup.compressVs.glsl, GL_VERTEX_SHADER}, {setup.compressPs.glsl, GL_FRAGMENT_SHADER},
                   {setup.viewVs.glsl, GL_VERTEX_SHADER},     {setup.viewPs.glsl, GL_FRAGMENT_SHADER},
                   {kTextVertex, GL_VERTEX_SHADER},           {kTextPixel, GL_FRAGMENT_SHADER}};
    for (int i = 0; i < 6; ++i)
        if (!(programs_[i] = stageProgram(stages[i].glsl, stages[i].type, error))) return false;
    GLuint pipelines[3];
    glCreateProgramPipelines(3, pipelines);
    for (int i = 0; i < 3; ++i) {
        glUseProgramStages(pipelines[i], GL_VERTEX_SHADER_BIT, programs_[2 * i]);
        glUseProgramStages(pipelines[i], GL_FRAGMENT_SHADER_BIT, programs_[2 * i + 1]);
    }
    compressPipeline_ = pipelines[0], viewPipeline_ = pipelines[1], textPipeline_ = pipelines[2];
    if (setup.compressPs.textures.empty() || setup.viewPs.textures.empty() || setup.compressPs.constantBlocks.empty() ||
        setup.viewVs.constantBlocks.empty()) {
        error = "the demo's shaders read no texture or no constants";
        return false;
    }
    compressUnit_ = samplerUnit(programs_[1], setup.compressPs);
    viewUnit_ = samplerUnit(programs_[3], setup.viewPs);
    glBindSampler(compressUnit_, sampler_);
    glBindSampler(viewUnit_, sampler_);
    glBindSampler(0, sampler_);
    glBindTextureUnit(0, font_);

    // invSize never changes; the matrix is written at the first frame and whenever it changes.
    const float invSize[4] = {1.0f / 1024, 1.0f / 1024, 0, 0};
    const std::string invSizeBlock = blockBytes(setup.compressPs, invSize);
    GLuint constants[2];
    glCreateBuffers(2, constants);
    glNamedBufferStorage(constants[0], GLsizeiptr(invSizeBlock.size()), invSizeBlock.data(), 0);
    const std::string viewBlock(setup.viewVs.constantBlocks[0].glSize, '\0');
    viewConstants_ = constants[1];
    viewBlockSize_ = unsigned(viewBlock.size());
    glNamedBufferStorage(viewConstants_, GLsizeiptr(viewBlock.size()), viewBlock.data(), GL_DYNAMIC_STORAGE_BIT);
    for (const zd::d3d10::ConstantRun &run : setup.viewVs.constantBlocks[0].runs)
        if (viewRunCount_ < 8) {
            unsigned *r = viewRuns_[viewRunCount_++];
            r[0] = run.d3dOffset, r[1] = run.glOffset, r[2] = run.size;
        }
    glUniformBlockBinding(
        programs_[1], glGetUniformBlockIndex(programs_[1], setup.compressPs.constantBlocks[0].uniformName.c_str()), 0);
    glUniformBlockBinding(programs_[2],
                          glGetUniformBlockIndex(programs_[2], setup.viewVs.constantBlocks[0].uniformName.c_str()), 1);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, constants[0]);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, viewConstants_);

    // The counter's glyphs: x, y, u, v and the colour per vertex, in window pixels.
    // Written through a lasting map, each frame's glyphs after the last frame's, so that no write
    // waits for a draw that still reads the buffer: a half is written again only once the fence
    // set when it was last left has passed.
    const GLbitfield mapBits = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glCreateBuffers(1, &textBuffer_);
    glNamedBufferStorage(textBuffer_, kTextRingBytes, nullptr, mapBits);
    textRing_ = static_cast<char *>(glMapNamedBufferRange(textBuffer_, 0, kTextRingBytes, mapBits));
    if (!textRing_) {
        error = "cannot map the text's vertex buffer";
        return false;
    }
    glCreateVertexArrays(1, &vertexArray_);
    glVertexArrayVertexBuffer(vertexArray_, 0, textBuffer_, 0, 8 * sizeof(float));
    const GLint sizes[3] = {2, 2, 4};
    const GLuint offsets[3] = {0, 2 * sizeof(float), 4 * sizeof(float)};
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexArrayAttrib(vertexArray_, a);
        glVertexArrayAttribFormat(vertexArray_, a, sizes[a], GL_FLOAT, GL_FALSE, offsets[a]);
        glVertexArrayAttribBinding(vertexArray_, a, 0);
    }
    glBindVertexArray(vertexArray_);
    const float scaleBias[4] = {2.0f / float(width_), -2.0f / float(height_), -1.0f, 1.0f};
    glProgramUniform4fv(programs_[4], 0, 1, scaleBias);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    lastFrame_ = nowMs();
    if (glGetError() != GL_NO_ERROR) {
        error = "GL refused a call while setting up";
        return false;
    }
    return true;
}

double RawFrame::run(int frames) {
    KeepCurrent keep;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    const double start = nowMs();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    return nowMs() - start;
}

void RawFrame::frame() {
    const float clear[4] = {0.2f, 0.4f, 0.3f, 0.0f};
    glClearNamedFramebufferfv(backTarget_, GL_COLOR, 0, clear);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blockTarget_);
    glViewport(0, 0, 256, 256);
    glBindProgramPipeline(compressPipeline_);
    glBindTextureUnit(compressUnit_, picture_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glCopyImageSubData(blocks_, GL_TEXTURE_2D, 0, 0, 0, 0, bc4_, GL_TEXTURE_2D, 0, 0, 0, 0, 256, 256, 1);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backTarget_);
    glViewport(0, 0, width_, height_);
    // The matrix is written when it changes (the renderer compares too): a write into a buffer
    // a draw still reads would wait for that draw.
    if (std::memcmp(viewProj_, uploadedViewProj_, sizeof viewProj_) != 0) {
        for (int r = 0; r < viewRunCount_; ++r)
            glNamedBufferSubData(viewConstants_, GLintptr(viewRuns_[r][1]), GLsizeiptr(viewRuns_[r][2]),
                                 reinterpret_cast<const char *>(viewProj_) + viewRuns_[r][0]);
        std::memcpy(uploadedViewProj_, viewProj_, sizeof viewProj_);
    }
    glBindProgramPipeline(viewPipeline_);
    glBindTextureUnit(viewUnit_, bc4_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    drawCounter();

    // The back buffer's row 0 is the top; the window's is the bottom.
    glBlitNamedFramebuffer(backTarget_, 0, 0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    SDL_GL_SwapWindow(window_);
}

// The frame counter as the overlay keeps and draws it: frames over more than a tenth of a second,
// "%d" at (8, 8) in glyphs of 30 x 38 pixels, blended over the picture.
void RawFrame::drawCounter() {
    const double now = nowMs();
    if (counterTime_ > 0.1f) {
        counterValue_ = int(float(counterFrames_) / counterTime_ + 0.5f);
        counterTime_ = 0;
        counterFrames_ = 0;
    }
    counterTime_ += float((now - lastFrame_) / 1000.0);
    lastFrame_ = now;
    counterFrames_++;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", counterValue_);
    float x = 8, *v = textVertices_;
    const float y = 8, y1 = y + 38;
    for (int i = 0; i < length; ++i) {
        const float *g = glyphs_[static_cast<unsigned char>(text[i])];
        const float x1 = x + g[4] * 30;
        const float quad[6][4] = {{x, y, g[0], g[1]},  {x1, y, g[2], g[1]}, {x, y1, g[0], g[3]},
                                  {x, y1, g[0], g[3]}, {x1, y, g[2], g[1]}, {x1, y1, g[2], g[3]}};
        for (const auto &corner : quad) {
            std::memcpy(v, corner, sizeof corner);
            v[4] = v[5] = v[6] = v[7] = 1.0f;
            v += 8;
        }
        x = x1;
    }
    const GLsizei vertices = GLsizei(length * 6);
    const size_t bytes = size_t(vertices) * 8 * sizeof(float), half = kTextRingBytes / 2;
    if ((textOffset_ < half) != (textOffset_ + bytes <= half) || textOffset_ + bytes > kTextRingBytes) {
        const int leaving = textOffset_ < half ? 0 : 1, entering = 1 - leaving;
        textFences_[leaving] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (textFences_[entering]) {
            GLsync fence = static_cast<GLsync>(textFences_[entering]);
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
            glDeleteSync(fence);
            textFences_[entering] = nullptr;
        }
        textOffset_ = entering * half;
    }
    std::memcpy(textRing_ + textOffset_, textVertices_, bytes);
    glEnable(GL_BLEND);
    glBindProgramPipeline(textPipeline_);
    glDrawArrays(GL_TRIANGLES, GLint(textOffset_ / (8 * sizeof(float))), vertices);
    glDisable(GL_BLEND);
    textOffset_ += bytes;
}

void RawFrame::readBackBuffer(unsigned char *out) {
    KeepCurrent keep;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    glGetTextureImage(back_, 0, GL_RGBA, GL_UNSIGNED_BYTE, width_ * height_ * 4, out);
}

}  // namespace demo_bench
