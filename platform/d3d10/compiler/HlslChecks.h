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

}  // namespace zd::d3d10
