// The last GL state the device set, one field per value, so every setter can skip a call whose
// value GL already holds; and the GL-ready forms of the state objects, decoded once when each is
// made (Decode.cpp). Values start at GL's defaults (or at "unknown" where GL's default depends on
// the surface), and objects being deleted are forgotten through the device's forget*().
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "GlApi.h"

namespace zd::d3d10::gl {

inline constexpr int kTextureUnits = 48;  // three stages of 16 (shader_blob.h's unit bases)
inline constexpr GLuint kUnknown = 0xffffffffu;
// A texture unit holding the zero textures of every target (no view bound there).
inline constexpr GLuint kZeroTextures = 0xfffffffeu;
inline constexpr int kViewports = 16;
inline constexpr int kUniformBindings = 96;  // at most this many binding points are used

// ---- Values that one GL call sets together ----

using Rect = std::array<GLint, 4>;        // glViewport, glScissor: x, y, width, height
using DepthRange = std::array<float, 2>;  // glDepthRangef
using Colour = std::array<float, 4>;      // glBlendColor

struct BlendFunc {  // glBlendFuncSeparate
    GLenum src = GL_ONE, dst = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
};
struct BlendEquation {  // glBlendEquationSeparate
    GLenum rgb = GL_FUNC_ADD, alpha = GL_FUNC_ADD;
};
struct StencilFunc {  // glStencilFuncSeparate
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint readMask = 0xffffffffu;
};
struct StencilOps {  // glStencilOpSeparate
    GLenum fail = GL_KEEP, depthFail = GL_KEEP, pass = GL_KEEP;
};
struct PolygonOffset {  // glPolygonOffset
    float factor = 0.0f, units = 0.0f;
};

using FeedbackBinding = std::array<int64_t, 3>;  // glBindBufferRange: buffer id, offset, size

// update() compares bytes, so these hold 32-bit fields alone: no padding to compare.
static_assert(sizeof(BlendFunc) == 16 && sizeof(BlendEquation) == 8 && sizeof(StencilFunc) == 12 &&
              sizeof(StencilOps) == 12 && sizeof(PolygonOffset) == 8);

// Calls `apply` only when `value` differs from what the cache holds, then records it: the one
// pattern for scalars, arrays and the tuples above. Values are compared by their bytes, so a
// float is the same only when its bits are (a NaN set once is not set again at every draw).
template <class T, class F>
inline void update(T &cached, const T &value, F &&apply) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::memcmp(&cached, &value, sizeof(T)) != 0) {
        cached = value;
        apply();
    }
}

// ---- The cache ----

struct StencilFace {
    StencilFunc func;
    StencilOps ops;
    GLuint writeMask = 0xffffffffu;
};

struct GlState {
    GLuint programs[3] = {0, 0, 0};  // vertex, geometry, fragment stage of the pipeline
    GLuint vertexArray = kUnknown;
    GLuint drawFramebuffer = 0;
    GLuint readFramebuffer = 0;
    GLuint textures[kTextureUnits] = {};
    GLuint samplers[kTextureUnits] = {};
    GLuint uniformBuffers[kUniformBindings] = {};

    // Viewport and scissor 0, and the further ones a geometry stage can pick.
    Rect viewport = {-1, -1, -1, -1};
    DepthRange depthRange = {0.0f, 1.0f};
    bool scissorTest = false;
    Rect scissor = {-1, -1, -1, -1};
    Rect viewports[kViewports] = {};
    DepthRange depthRanges[kViewports] = {};
    Rect scissors[kViewports] = {};

    bool blend[8] = {};
    BlendFunc blendFunc[8];  // per target: a 10.1 state may blend each its own way
    BlendEquation blendEquation[8];
    uint8_t colorMask[8] = {15, 15, 15, 15, 15, 15, 15, 15};
    Colour blendColor = {0, 0, 0, 0};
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
    PolygonOffset offset;
    float offsetClamp = 0.0f;
    bool clipDistance[8] = {};  // GL_CLIP_DISTANCE0 + i

    // Stream output: the transform-feedback ranges by the Direct3D buffer's id (never reused, so
    // a deleted buffer needs no forgetting), and whether rasterisation is off for a draw that
    // only streams.
    FeedbackBinding feedbackBuffers[4] = {};
    bool rasterizerDiscard = false;
};

// ---- The state objects in GL's terms ----

struct GlBlend {
    bool enable[8] = {};
    uint8_t writeMask[8] = {};  // red, green, blue, alpha in bits 0 to 3
    bool anyEnabled = false;
    bool independent = false;  // the targets blend each their own way (func and equation per target)
    BlendFunc func[8];
    BlendEquation equation[8];
    bool usesFactor = false;  // a factor reads the blend factor of OMSetBlendState
    bool alphaToCoverage = false;
};

struct GlDepthStencil {
    bool depthTest = false;
    bool depthWrite = false;
    GLenum depthFunc = GL_LESS;
    bool stencilTest = false;
    GLuint readMask = 0xff, writeMask = 0xff;
    struct Face {
        GLenum func = GL_ALWAYS;
        StencilOps ops;
    } front, back;
};

struct GlRasterizer {
    GLenum polygonMode = GL_FILL;
    bool cull = false;
    GLenum cullFace = GL_BACK;
    GLenum frontFace = GL_CW;
    bool depthClamp = false;
    bool multisample = false;
    bool polygonOffset = false;
    PolygonOffset offset;  // units in Direct3D's steps of the depth format
    float offsetClamp = 0.0f;
    bool scissor = false;
};

// A sampler's parameters; the sampler state makes its GL sampler from them once.
struct GlSampler {
    GLenum minFilter = GL_NEAREST_MIPMAP_NEAREST, magFilter = GL_NEAREST;
    GLenum wrap[3] = {GL_REPEAT, GL_REPEAT, GL_REPEAT};  // S, T, R
    float lodBias = 0.0f, minLod = 0.0f, maxLod = 0.0f;
    float borderColour[4] = {};
    float maxAnisotropy = 0.0f;  // 0: not anisotropic
    GLenum compareFunc = 0;      // 0: no comparison
};

}  // namespace zd::d3d10::gl
