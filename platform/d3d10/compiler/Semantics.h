// Direct3D semantics as the compiler sees them ("TEXCOORD1", "SV_TARGET0"). Stages link by them:
// the device matches a stage's inputs to the previous stage's outputs by name and index.
#pragma once

#include <cstdint>
#include <string>

namespace zd::d3d10 {

// Splits "TEXCOORD12" into "TEXCOORD" and 12, upper-casing the name (Direct3D matches semantics
// without regard to case). A semantic without trailing digits has index 0.
void splitSemantic(const std::string &semantic, std::string &name, uint32_t &index);

// Varyings of one stage fit below this: the vec4 slot count every GL 4.5 driver we run offers.
inline constexpr uint32_t kVaryingLocationCount = 32;

}  // namespace zd::d3d10
