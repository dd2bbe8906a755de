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

// The region `box` names inside a w x h x d level: its origin, and its size in place of the
// level's. False when the box is empty or reaches past the level; no box is the whole level.
inline bool boxRegion(const D3D10_BOX *box, UINT &x, UINT &y, UINT &z, UINT &w, UINT &h, UINT &d) {
    x = y = z = 0;
    if (!box) return true;
    if (box->right <= box->left || box->bottom <= box->top || box->back <= box->front || box->right > w ||
        box->bottom > h || box->back > d)
        return false;
    x = box->left, y = box->top, z = box->front;
    w = box->right - box->left, h = box->bottom - box->top, d = box->back - box->front;
    return true;
}

}  // namespace zd::d3d10::gl
