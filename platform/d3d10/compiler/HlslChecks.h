// Checks on glslang's parse tree of what Direct3D's compiler refuses in a stage's interface and
// glslang lets through or words without a place (HlslChecks.cpp).
#pragma once

#include <string>

#include "shader_blob.h"

namespace glslang {
class TIntermediate;
}

namespace zd::d3d10 {

// False with "file:line: error: ..." in `errors` when the entry point's inputs or outputs use a
// system value the stage cannot have (SV_Depth written by a vertex stage, SV_Target8, ...) or a
// geometry stage has no maxvertexcount.
bool checkStageInterface(const glslang::TIntermediate &tree, ShaderStage stage, const char *profile,
                         const char *entryPoint, const char *fileName, std::string &errors);

// "file:line: " of the first call of the function glslang names `mangledName` ("f(f1;"), or
// nothing when the tree holds no such call.
std::string callLocation(const glslang::TIntermediate &tree, const std::string &mangledName, const char *fileName);

// Warnings, one a line ("WARNING: file:line: implicit truncation of vector type"), for each place
// where a vector is narrowed without being written as a constructor or a cast: `float2 a = v;`
// with v a float4, an argument or a return value narrowed the same way. `text` is the source the
// tree was parsed from, read for what stands before each narrowed value.
std::string truncationWarnings(const glslang::TIntermediate &tree, std::string_view text, const char *fileName);

}  // namespace zd::d3d10
