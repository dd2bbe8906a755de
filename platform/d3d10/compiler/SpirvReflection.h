// Reflection of one stage's SPIR-V into the compiled-shader record (see SpirvReflection.cpp).
#pragma once

#include <string>

#include <spirv_cross/spirv_cross.hpp>

#include "shader_blob.h"

namespace zd::d3d10 {

// Fills constantBuffers, resources, inputs and outputs of `out`; false with a message in `errors`
// when a resource sits outside Direct3D 10's slot ranges or the stage uses what it cannot have.
bool reflectSpirv(const spirv_cross::Compiler &compiler, CompiledShader &out, std::string &errors);

// A stage input or output by its semantic; false for variables without one.
// Locations one varying occupies: a matrix takes one per column, an array one per element. A
// geometry stage's inputs carry an outer per-vertex array that does not count.
uint32_t locationCount(const spirv_cross::SPIRType &type, bool perVertexArray);

// An array in a struct reaches the signature as one variable per element, each with the array's
// semantic; Direct3D names element k with the semantic index plus k. Renumbers such repeats, in
// the list's order (locations, or declaration order).
void numberSplitElements(std::vector<Signature> &list);

bool signatureOf(const spirv_cross::Compiler &compiler, const spirv_cross::Resource &r, Signature &sig);

}  // namespace zd::d3d10
