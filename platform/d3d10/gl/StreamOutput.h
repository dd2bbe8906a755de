// Stream-output declarations in GL's terms: a declaration checked against the outputs of the stage
// that writes them, and that stage's GLSL with one transform-feedback output per element.
#pragma once

#include <string>

#include "Objects.h"

namespace zd::d3d10::gl {

// Reads `count` entries written by the stage `shader` (with OutputStreamStride `stride`) into
// `out`; the rule a declaration breaks, or an empty text. `glComponents` is the most components
// GL captures into one interleaved buffer.
std::string readDeclaration(const CompiledShader &shader, const D3D10_SO_DECLARATION_ENTRY *entries, UINT count,
                            UINT stride, int glComponents, StreamOutput &out);

// `glsl`, the code of `shader`, with the declaration's outputs added and written wherever the
// stage's outputs are complete (before each EmitVertex, or at the end of a vertex stage's main).
// False when the stage lacks an output an element names.
bool addStreamOutputs(const CompiledShader &shader, const StreamOutput &so, std::string &glsl);

// What a geometry stage's GLSL emits, as the primitive transform feedback begins with;
// kNoDrawMode if unknown.
GLenum emittedPrimitive(const std::string &glsl);

}  // namespace zd::d3d10::gl
