// The generated GLSL on a real GL 4.5 driver (Mesa, surfaceless EGL, no window): stages compiled
// one by one become separable programs that link into one pipeline, and a row-major viewProj
// written as its bytes at the reflected offset transforms as clip = viewProj x position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "MachineNeeds.h"
#include "TestShaders.h"

namespace zd::test {
using namespace zd::d3d10;
namespace {

class GlContext : public ::testing::Test {
protected:
    void SetUp() override {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
            ZD_MACHINE_LACKS("an EGL display (Mesa's surfaceless platform, packages libegl-mesa0 libgl1-mesa-dri)");
        eglBindAPI(EGL_OPENGL_API);
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        eglChooseConfig(display, configAttribs, &config, 1, &count);
        const EGLint contextAttribs[] = {
            EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        context = eglCreateContext(display, count ? config : EGLConfig(nullptr), EGL_NO_CONTEXT, contextAttribs);
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
            ZD_MACHINE_LACKS("an OpenGL 4.5 core context through EGL");
    }
    void TearDown() override {
        if (context != EGL_NO_CONTEXT) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        if (display != EGL_NO_DISPLAY) eglTerminate(display);
    }

    // A separable program from one stage's GLSL, its inputs at the locations they were compiled
    // with; 0 with the driver's log as a test failure.
    GLuint program(const CompiledShader &s) {
        static const GLenum kTypes[] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
        const size_t body = s.glsl.find('\n') + 1;
        std::string text = s.glsl.substr(0, body);
        for (size_t k = 0; s.stage != ShaderStage::Vertex && k < s.inputs.size(); ++k)
            text += "#define ZD_IN_" + std::to_string(k) + " " + std::to_string(s.inputs[k].location) + "\n";
        text += s.glsl.substr(body);
        const char *source = text.c_str();
        GLuint p = glCreateShaderProgramv(kTypes[uint32_t(s.stage)], 1, &source);
        GLint linked = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &linked);
        char log[2048] = "";
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        EXPECT_TRUE(linked) << log << "\n" << s.glsl;
        return linked ? p : 0;
    }

    GLuint pipeline(std::initializer_list<const CompiledShader *> stages) {
        static const GLbitfield kBits[] = {GL_VERTEX_SHADER_BIT, GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT};
        GLuint pipe = 0;
        glGenProgramPipelines(1, &pipe);
        for (const CompiledShader *s : stages) glUseProgramStages(pipe, kBits[uint32_t(s->stage)], program(*s));
        glValidateProgramPipeline(pipe);
        GLint valid = 0;
        glGetProgramPipelineiv(pipe, GL_VALIDATE_STATUS, &valid);
        char log[2048] = "";
        glGetProgramPipelineInfoLog(pipe, sizeof log, nullptr, log);
        EXPECT_TRUE(valid) << log;
        return pipe;
    }

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

TEST_F(GlContext, RendererAndDemoStagesLinkIntoPipelines) {
    const std::string texturedVs = std::string(kTexturedHeader) + kTexturedVs;
    const std::string texturedPs = std::string(kTexturedHeader) + kTexturedPs;
    CompiledShader plainVs = compileOrFail(kPlainVs, "vs_4_1"), plainPs = compileOrFail(kPlainPs, "ps_4_1");
    CompiledShader texVs = compileOrFail(texturedVs, "vs_4_1"), texPs = compileOrFail(texturedPs, "ps_4_1");
    CompiledShader quadVs = compileOrFail(kQuadVs, "vs_4_1"), blockPs = compileOrFail(kBlockPs, "ps_4_1");
    CompiledShader gs = compileOrFail(kPassGs, "gs_4_1");
    pipeline({&plainVs, &plainPs});
    pipeline({&texVs, &texPs});
    pipeline({&quadVs, &blockPs});
    pipeline({&quadVs, &gs, &texPs});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Draws the quad vertex stage into a 1x1 float target; the pixel stage writes the interpolated
// texture coordinate, so the result shows where viewProj put the quad.
TEST_F(GlContext, RowMajorMatrixWrittenAtItsOffsetTransformsLikeDirect3D) {
    CompiledShader vs = compileOrFail(kQuadVs, "vs_4_1");
    const std::string ps =
        "struct PsIn { float4 position : SV_Position; float2 texCoord : TexCoord; };\n"
        "float4 main(PsIn In) : SV_Target { return float4(In.texCoord, 0, 1); }";
    CompiledShader fs = compileOrFail(ps, "ps_4_1");
    ASSERT_EQ(vs.constantBlocks.size(), 1u);
    ASSERT_EQ(vs.constantBuffers[0].variables[0].name, "viewProj");
    GLuint pipe = pipeline({&vs, &fs});

    // Row by row: scale x and y by 4 and move x by +2; the translation sits in row 0, column 3,
    // so it lands in x only if the rows arrive as rows.
    const float viewProj[16] = {4, 0, 0, 2, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    char d3d[64] = {}, block[64] = {};
    std::memcpy(d3d + vs.constantBuffers[0].variables[0].startOffset, viewProj, 64);
    ASSERT_EQ(vs.constantBlocks[0].glSize, 64u);
    for (const ConstantRun &run : vs.constantBlocks[0].runs)
        std::memcpy(block + run.glOffset, d3d + run.d3dOffset, run.size);
    GLuint vsProgram = 0, ubo = 0;
    glGetProgramPipelineiv(pipe, GL_VERTEX_SHADER, reinterpret_cast<GLint *>(&vsProgram));
    glUniformBlockBinding(vsProgram, glGetUniformBlockIndex(vsProgram, vs.constantBlocks[0].uniformName.c_str()), 0);
    glCreateBuffers(1, &ubo);
    glNamedBufferData(ubo, sizeof block, block, GL_STATIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);

    GLuint target = 0, fbo = 0, vao = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &target);
    glTextureStorage2D(target, 1, GL_RGBA32F, 1, 1);
    glCreateFramebuffers(1, &fbo);
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, 1, 1);
    glCreateVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindProgramPipeline(pipe);
    glClearColor(-1, -1, -1, -1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    float pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    // clip.x = 4 * (2u - 1) + 2 = 0 at u = 0.25; clip.y = 4 * (2v - 1) = 0 at v = 0.5. A
    // transposed matrix would put the 2 into w and move the quad elsewhere.
    EXPECT_NEAR(pixel[0], 0.25f, 0.01f);
    EXPECT_NEAR(pixel[1], 0.5f, 0.01f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace zd::test
