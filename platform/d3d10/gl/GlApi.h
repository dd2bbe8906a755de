// The OpenGL 4.5 core entry points the device uses, and the counting wrapper every call goes
// through: ZGL(glEnable)(GL_BLEND) bumps the call counter and calls, so "no redundant GL call" is
// a figure a benchmark reads rather than a hope.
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

inline void countCall() { ++glStats().glCalls; }

}  // namespace zd::d3d10::gl

#define ZGL(fn) (::zd::d3d10::gl::countCall(), fn)
