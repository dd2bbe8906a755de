// Direct3D enumeration values to GL enums (see GlMapping.h).
#include "GlMapping.h"

namespace zd::d3d10::gl {

// Maps one factor at a time, so the same switch serves colour and alpha slots: a GL colour factor
// used in an alpha slot reads that colour's alpha. The switch has no default, which lets a
// compiler warn about an enumerator left out.
GLenum glBlendFactor(D3D10_BLEND b) {
    switch (b) {
        case D3D10_BLEND_ZERO: return GL_ZERO;
        case D3D10_BLEND_ONE: return GL_ONE;
        case D3D10_BLEND_SRC_COLOR: return GL_SRC_COLOR;
        case D3D10_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3D10_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
        case D3D10_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3D10_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
        case D3D10_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3D10_BLEND_DEST_COLOR: return GL_DST_COLOR;
        case D3D10_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3D10_BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
        // Both constant factors read the colour set by glBlendColor, so that colour must be
        // current before a draw using them.
        case D3D10_BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
        case D3D10_BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        // The SRC1 factors read the pixel stage's second colour output (dual-source blending), not
        // a second render target's contents.
        case D3D10_BLEND_SRC1_COLOR: return GL_SRC1_COLOR;
        case D3D10_BLEND_INV_SRC1_COLOR: return GL_ONE_MINUS_SRC1_COLOR;
        case D3D10_BLEND_SRC1_ALPHA: return GL_SRC1_ALPHA;
        case D3D10_BLEND_INV_SRC1_ALPHA: return GL_ONE_MINUS_SRC1_ALPHA;
    }
    // Reached only by a value outside the enumeration, which validBlend refuses.
    return GL_ONE;
}

// Two ranges, because the enumeration has a hole: 1 to 11 and 14 to 19 are factors, while 12 and
// 13 name nothing. Zero fails too, so a zero-filled description is refused.
bool validBlend(D3D10_BLEND b) { return (b >= D3D10_BLEND_ZERO && b <= D3D10_BLEND_SRC_ALPHA_SAT) || (b >= 14 && b <= 19); }

GLenum glBlendOp(D3D10_BLEND_OP op) {
    switch (op) {
        case D3D10_BLEND_OP_ADD: return GL_FUNC_ADD;
        // GL_FUNC_SUBTRACT is source minus destination; the reverse form is destination minus
        // source.
        case D3D10_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3D10_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        // GL ignores the blend factors for MIN and MAX.
        case D3D10_BLEND_OP_MIN: return GL_MIN;
        case D3D10_BLEND_OP_MAX: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

bool validBlendOp(D3D10_BLEND_OP op) { return op >= D3D10_BLEND_OP_ADD && op <= D3D10_BLEND_OP_MAX; }

GLenum glCompare(D3D10_COMPARISON_FUNC f) {
    switch (f) {
        case D3D10_COMPARISON_NEVER: return GL_NEVER;
        case D3D10_COMPARISON_LESS: return GL_LESS;
        case D3D10_COMPARISON_EQUAL: return GL_EQUAL;
        case D3D10_COMPARISON_LESS_EQUAL: return GL_LEQUAL;
        case D3D10_COMPARISON_GREATER: return GL_GREATER;
        case D3D10_COMPARISON_NOT_EQUAL: return GL_NOTEQUAL;
        case D3D10_COMPARISON_GREATER_EQUAL: return GL_GEQUAL;
        case D3D10_COMPARISON_ALWAYS: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

// The functions run from 1 to 8 without a gap, so two bounds suffice and 0 is refused.
bool validCompare(D3D10_COMPARISON_FUNC f) { return f >= D3D10_COMPARISON_NEVER && f <= D3D10_COMPARISON_ALWAYS; }

GLenum glStencilOp(D3D10_STENCIL_OP op) {
    switch (op) {
        case D3D10_STENCIL_OP_KEEP: return GL_KEEP;
        case D3D10_STENCIL_OP_ZERO: return GL_ZERO;
        case D3D10_STENCIL_OP_REPLACE: return GL_REPLACE;
        // The names cross over: GL_INCR and GL_DECR are the saturating forms, so 255 stays 255,
        // while Direct3D's plain INCR needs GL_INCR_WRAP, which takes 255 to 0.
        case D3D10_STENCIL_OP_INCR_SAT: return GL_INCR;
        case D3D10_STENCIL_OP_DECR_SAT: return GL_DECR;
        case D3D10_STENCIL_OP_INVERT: return GL_INVERT;
        case D3D10_STENCIL_OP_INCR: return GL_INCR_WRAP;
        case D3D10_STENCIL_OP_DECR: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

bool validStencilOp(D3D10_STENCIL_OP op) { return op >= D3D10_STENCIL_OP_KEEP && op <= D3D10_STENCIL_OP_DECR; }

GLenum glAddress(D3D10_TEXTURE_ADDRESS_MODE m) {
    switch (m) {
        case D3D10_TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
        case D3D10_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3D10_TEXTURE_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3D10_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        // Mirrors once around zero, then clamps: -0.3 samples at 0.3, and -1.7 samples the far
        // edge.
        case D3D10_TEXTURE_ADDRESS_MIRROR_ONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return GL_CLAMP_TO_EDGE;
}

bool validAddress(D3D10_TEXTURE_ADDRESS_MODE m) {
    return m >= D3D10_TEXTURE_ADDRESS_WRAP && m <= D3D10_TEXTURE_ADDRESS_MIRROR_ONCE;
}

// Accepts just the listed combinations once the comparison bit is masked off: 0x94 becomes 0x14
// and passes, while 0x40 fails because the anisotropic bit counts only together with all three
// linear bits, as 0x55.
bool validFilter(D3D10_FILTER f) {
    const unsigned v = f & ~0x80u;  // the comparison bit may go with any filter
    switch (v) {
        case 0x00: case 0x01: case 0x04: case 0x05: case 0x10: case 0x11: case 0x14: case 0x15: case 0x55:
            return (static_cast<unsigned>(f) & ~0xd5u) == 0;
        default: return false;
    }
}

GLenum glTopology(D3D10_PRIMITIVE_TOPOLOGY t) {
    switch (t) {
        case D3D10_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
        case D3D10_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
        case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        // Adjacency modes consume extra vertices for a geometry stage: four per line and six per
        // triangle in the list forms.
        case D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ: return GL_LINES_ADJACENCY;
        case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ: return GL_LINE_STRIP_ADJACENCY;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ: return GL_TRIANGLES_ADJACENCY;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ: return GL_TRIANGLE_STRIP_ADJACENCY;
        default: return 0;
    }
}

}  // namespace zd::d3d10::gl
