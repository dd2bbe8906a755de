// The last GL state the device set, one field per value, so every setter can skip a call whose
// value GL already holds. Values start at GL's defaults (or at "unknown" where GL's default
// depends on the surface), and objects being deleted are forgotten through forget*().
#pragma once

#include <cstdint>

#include "GlApi.h"

namespace zd::d3d10::gl {

inline constexpr int kTextureUnits = 48;  // three stages of 16 (shader_blob.h's unit bases)
inline constexpr GLuint kUnknown = 0xffffffffu;
inline constexpr int kUniformBindings = 96;  // at most this many binding points are used

struct StencilFace {
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint readMask = 0xffffffffu;
    GLuint writeMask = 0xffffffffu;
    GLenum fail = GL_KEEP, depthFail = GL_KEEP, pass = GL_KEEP;
};

struct GlState {
    GLuint programs[3] = {0, 0, 0};  // vertex, geometry, fragment stage of the pipeline
    GLuint vertexArray = kUnknown;
    GLuint drawFramebuffer = 0;
    GLuint readFramebuffer = 0;
    GLuint textures[kTextureUnits] = {};
    GLuint samplers[kTextureUnits] = {};
    GLuint uniformBuffers[kUniformBindings] = {};

    GLint viewport[4] = {-1, -1, -1, -1};
    float depthRange[2] = {0.0f, 1.0f};
    bool scissorTest = false;
    GLint scissor[4] = {-1, -1, -1, -1};

    bool blend[8] = {};
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
    GLenum blendOp = GL_FUNC_ADD, blendOpAlpha = GL_FUNC_ADD;
    uint8_t colorMask[8] = {15, 15, 15, 15, 15, 15, 15, 15};
    float blendColor[4] = {0, 0, 0, 0};
    bool sampleMaskEnabled = false;
    GLuint sampleMask = 0xffffffffu;
    bool alphaToCoverage = false;

    bool depthTest = false;
    bool depthWrite = true;
    GLenum depthFunc = GL_LESS;
    bool stencilTest = false;
    StencilFace front, back;

    bool cull = false;
    GLenum cullFace = GL_BACK;
    GLenum frontFace = GL_CCW;
    GLenum polygonMode = GL_FILL;
    bool depthClamp = false;
    bool multisample = true;
    bool polygonOffset = false;
    float offsetFactor = 0.0f, offsetUnits = 0.0f;
};

// Calls `apply` only when `value` differs from what the cache holds, then records it.
template <class T, class F>
inline void update(T &cached, const T &value, F &&apply) {
    if (!(cached == value)) {
        cached = value;
        apply();
    }
}

}  // namespace zd::d3d10::gl
