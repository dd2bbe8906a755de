// The OpenGL 4.5 core entry points the device uses, and the counting wrapper every call goes
// through: ZGL(state, glEnable)(GL_BLEND) counts one state call and calls, so "no redundant GL
// call" is a figure a benchmark reads rather than a hope. The kinds are GlCalls' fields. Every GL
// entry point the device calls goes through it, its start-up and teardown included; SDL's calls on
// the context (making it current, the swap interval) are the window system's and not counted, but
// the swap that ends a present is, as one submit.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <zd_d3d10_gl_stats.h>

// Compressed formats from extensions llvmpipe exposes (S3TC and its sRGB forms).
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT 0x8C4D
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT 0x8C4E
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT 0x8C4F
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

namespace zd::d3d10::gl {

// One Direct3D call of the system served (the device's operations and the swap chain's).
inline void countD3dCall() { ++glStats().d3dCalls; }

}  // namespace zd::d3d10::gl

#define ZGL(kind, fn) (++::zd::d3d10::glStats().gl.kind, fn)

namespace zd::d3d10::gl {

// GL keeps an error until someone reads it, so a check after a call first drains what earlier
// calls left behind, or it blames this call for them (a refused upload once made the next,
// unrelated texture creation fail). Only creation paths check; the frame loop never does.
inline void drainGlErrors() {
    for (int i = 0; i < 16 && ZGL(queries, glGetError)() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace zd::d3d10::gl
