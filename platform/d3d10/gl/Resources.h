// What the resource files (Buffers, Textures, Maps, Copies) and the views share: the usage rule
// of every resource and the GL targets that hold array slices.
#pragma once

#include <d3d10_1.h>

#include "GlApi.h"

namespace zd::d3d10::gl {

// Usage, CPU access and bind flags must agree as Direct3D requires: the rule they break, or null.
const char *usageRefusal(D3D10_USAGE usage, UINT cpu, UINT bind);

// Targets whose slices are layers (GL keeps a 1D array's layers in the second coordinate).
inline bool isArrayTarget(GLenum target) {
    return target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

}  // namespace zd::d3d10::gl
