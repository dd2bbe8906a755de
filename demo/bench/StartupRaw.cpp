// startup-raw: the demo's start-up done with bare OpenGL, as the baseline startup-bench measures
// the program against: a 4.5 core context on a 640x480 window, Image.jpg decoded and uploaded, the
// 256x256 RG32UI target and the 1024x1024 BC4 texture, the four shader stages (the GLSL our compiler
// makes of the demo's shaders, given as files), one frame (compress pass, copy, textured quad into
// an off-screen back buffer blitted to the window), one present, and the end of the process.
//   startup-raw IMAGE.jpg DIR   (DIR holds compress.vs/.ps and view.vs/.ps and their .meta files)
#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "startup-raw: %s\n", what);
    std::exit(1);
}

std::string readText(const std::string &path) {
    std::ifstream in(path);
    if (!in) fail(("cannot read " + path).c_str());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stage's program and what the meta file names: its constant array and its sampler uniform.
struct Stage {
    GLuint program = 0;
    std::string block, sampler;
};

Stage loadStage(const std::string &dir, const std::string &name, GLenum type) {
    Stage s;
    std::string glsl = readText(dir + "/" + name + ".glsl");
    // A later stage's inputs read the locations the device gives them when the stages meet: for
    // these stages, in declaration order (what the layer does when the layouts agree).
    std::string inputs;
    for (int i = 0; i < 32; ++i) inputs += "#define ZD_IN_" + std::to_string(i) + " " + std::to_string(i) + "\n";
    glsl.insert(glsl.find('\n') + 1, inputs);
    const char *text = glsl.c_str();
    s.program = glCreateShaderProgramv(type, 1, &text);
    GLint linked = 0;
    glGetProgramiv(s.program, GL_LINK_STATUS, &linked);
    if (!linked) fail(("cannot link " + name).c_str());
    std::istringstream meta(readText(dir + "/" + name + ".meta"));
    std::string word, value;
    while (meta >> word >> value) (word == "block" ? s.block : s.sampler) = value;
    return s;
}

// A stage's constants: one uniform buffer on the block's own binding point.
void setBlock(const Stage &stage, GLuint binding, const void *data, GLsizeiptr size) {
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, size, data, 0);
    const GLuint index = glGetUniformBlockIndex(stage.program, stage.block.c_str());
    if (index == GL_INVALID_INDEX) fail("no constant block");
    glUniformBlockBinding(stage.program, index, binding);
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
}

std::vector<uint8_t> decodeJpeg(const char *path, int &width, int &height) {
    FILE *file = std::fopen(path, "rb");
    if (!file) fail("cannot open the picture");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    width = int(cinfo.output_width), height = int(cinfo.output_height);
    const int channels = cinfo.output_components;
    std::vector<uint8_t> row(size_t(width) * channels), rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                rgba[(size_t(y) * width + x) * 4 + c] =
                    c == 3 ? 255 : row[size_t(x) * channels + (channels == 3 ? c : 0)];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return rgba;
}

GLuint texture2D(GLenum format, int width, int height) {
    GLuint t = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &t);
    glTextureStorage2D(t, 1, format, width, height);
    return t;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) fail("usage: startup-raw IMAGE.jpg DIR");
    const std::string dir = argv[2];
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail(SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window *window = SDL_CreateWindow("startup-raw (640x480)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                          480, SDL_WINDOW_OPENGL);
    if (!window) fail(SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) fail(SDL_GetError());
    SDL_GL_SetSwapInterval(0);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);

    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = decodeJpeg(argv[1], width, height);
    GLuint picture = texture2D(GL_RGBA8, width, height);
    glTextureSubImage2D(picture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLuint blocks = texture2D(GL_RG32UI, width / 4, height / 4);
    GLuint bc4 = texture2D(GL_COMPRESSED_RED_RGTC1, width, height);
    GLuint back = texture2D(GL_SRGB8_ALPHA8, 640, 480);
    GLuint targets[2];
    glCreateFramebuffers(2, targets);
    glNamedFramebufferTexture(targets[0], GL_COLOR_ATTACHMENT0, blocks, 0);
    glNamedFramebufferTexture(targets[1], GL_COLOR_ATTACHMENT0, back, 0);
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    Stage compressVs = loadStage(dir, "compress.vs", GL_VERTEX_SHADER);
    Stage compressPs = loadStage(dir, "compress.ps", GL_FRAGMENT_SHADER);
    Stage viewVs = loadStage(dir, "view.vs", GL_VERTEX_SHADER);
    Stage viewPs = loadStage(dir, "view.ps", GL_FRAGMENT_SHADER);
    GLuint pipelines[2], vao = 0;
    glCreateProgramPipelines(2, pipelines);
    glUseProgramStages(pipelines[0], GL_VERTEX_SHADER_BIT, compressVs.program);
    glUseProgramStages(pipelines[0], GL_FRAGMENT_SHADER_BIT, compressPs.program);
    glUseProgramStages(pipelines[1], GL_VERTEX_SHADER_BIT, viewVs.program);
    glUseProgramStages(pipelines[1], GL_FRAGMENT_SHADER_BIT, viewPs.program);
    glCreateVertexArrays(1, &vao);
    glBindVertexArray(vao);

    // The compress pass: invSize in the stage's constant block, the picture on the sampler's unit.
    const float invSize[4] = {1.0f / float(width), 1.0f / float(height), 0, 0};
    setBlock(compressPs, 0, invSize, sizeof invSize);
    GLint unit = 0;
    glGetUniformiv(compressPs.program, glGetUniformLocation(compressPs.program, compressPs.sampler.c_str()), &unit);
    glBindTextureUnit(GLuint(unit), picture);
    glBindSampler(GLuint(unit), sampler);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets[0]);
    glViewport(0, 0, width / 4, height / 4);
    glBindProgramPipeline(pipelines[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glCopyImageSubData(blocks, GL_TEXTURE_2D, 0, 0, 0, 0, bc4, GL_TEXTURE_2D, 0, 0, 0, 0, width / 4, height / 4, 1);

    // The quad: a view-projection of the start camera (identity is as much work), the BC4 texture.
    const float viewProj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    setBlock(viewVs, 1, viewProj, sizeof viewProj);
    glGetUniformiv(viewPs.program, glGetUniformLocation(viewPs.program, viewPs.sampler.c_str()), &unit);
    glBindTextureUnit(GLuint(unit), bc4);
    glBindSampler(GLuint(unit), sampler);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets[1]);
    glViewport(0, 0, 640, 480);
    const float clear[4] = {0.2f, 0.5f, 0.3f, 1};
    glClearNamedFramebufferfv(targets[1], GL_COLOR, 0, clear);
    glBindProgramPipeline(pipelines[1]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBlitNamedFramebuffer(targets[1], 0, 0, 0, 640, 480, 0, 480, 640, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::fflush(stdout);
    _exit(0);
}
