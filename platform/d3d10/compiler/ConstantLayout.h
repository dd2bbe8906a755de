// Constant buffers in two layouts: Direct3D 10's packing, which reflection reports and callers
// write by, and std140, which the GLSL uniform block reads. Laying out a block rewrites its
// SPIR-V offsets and strides to std140 and returns the copy runs between the two.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <spirv_cross/spirv_glsl.hpp>

#include "shader_blob.h"

namespace zd::d3d10 {

struct BlockLayout {
    uint32_t d3dSize = 0;                      // end of the last variable in Direct3D packing
    uint32_t glSize = 0;                       // std140 size, a multiple of 16
    std::vector<ReflectedVariable> variables;  // top-level variables at their Direct3D offsets
    std::vector<ConstantRun> runs;
};

// Constant buffer variables the source places with packoffset(cN.x), by name, at their byte
// offsets. The SPIR-V does not tell them from the front end's own offsets, so they are read from
// the text, comments skipped.
using PackOffsets = std::unordered_map<std::string, uint32_t>;
PackOffsets findPackOffsets(std::string_view source);

// Lays out the uniform block whose struct type is `typeId`, its variables in Direct3D packing or
// where `packOffsets` puts them; false with a message in `errors` for a member type no constant
// buffer can hold.
bool layOutConstantBlock(spirv_cross::CompilerGLSL &c, uint32_t typeId, const PackOffsets &packOffsets,
                         BlockLayout &out, std::string &errors);

}  // namespace zd::d3d10
