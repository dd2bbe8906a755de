// The GLSL the layer's compiler makes of one stage of a .shd file, for the bare-GL baselines the
// benchmarks measure the program against (startup-raw, frame-vs-raw), so that their shaders cost
// exactly what the program's do and a ratio measures only the framework and the layer.
#pragma once

#include <string>

#include "HlslCompiler.h"

namespace demo_bench {

// The stage of `shd` that follows `marker` ("[Vertex shader]"), after the file's header (what
// precedes the first section), compiled for `profile` with matrices packed row by row, as the
// renderer compiles it. False with `errors` set when the file or the stage cannot be compiled.
bool compileStage(const std::string &shd, const char *marker, const char *profile, zd::d3d10::CompiledShader &out,
                  std::string &errors);

}  // namespace demo_bench
