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
bool signatureOf(const spirv_cross::Compiler &compiler, const spirv_cross::Resource &r, Signature &sig);

}  // namespace zd::d3d10
