// Direct3D semantics as the compiler sees them ("TEXCOORD1", "SV_TARGET0") and the GL locations
// they map to. Stage-to-stage locations come from the semantic alone, so a vertex, a geometry and
// a pixel stage compiled one by one agree on them without ever seeing each other.
#pragma once

#include <cstdint>
#include <string>

namespace zd::d3d10 {

// Splits "TEXCOORD12" into "TEXCOORD" and 12, upper-casing the name (Direct3D matches semantics
// without regard to case). A semantic without trailing digits has index 0.
void splitSemantic(const std::string &semantic, std::string &name, uint32_t &index);

// Varyings get locations below this; it is the vec4 slot count every GL 4.5 driver we run offers.
inline constexpr uint32_t kVaryingLocationCount = 32;

// The location of a stage-to-stage varying: TEXCOORDn -> n (n < 16), COLORn -> 16 + n (n < 8),
// POSITION, NORMAL, TANGENT, BINORMAL, BLENDWEIGHT, BLENDINDICES, PSIZE, FOG -> 24 to 31, any other
// semantic 24 to 31 by a fixed hash of it. Two semantics of one stage may land on one location;
// the caller rejects that, and TEXCOORDn semantics never collide.
uint32_t varyingLocation(const std::string &name, uint32_t index);

}  // namespace zd::d3d10
