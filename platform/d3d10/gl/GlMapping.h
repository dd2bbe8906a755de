// Direct3D enumeration values to GL enums, as switch functions in one place. Callers pass values
// that creation has already validated.
#pragma once

#include <d3d10.h>

#include "GlApi.h"

namespace zd::d3d10::gl {

GLenum glBlendFactor(D3D10_BLEND blend);
GLenum glBlendOp(D3D10_BLEND_OP op);
GLenum glCompare(D3D10_COMPARISON_FUNC func);
GLenum glStencilOp(D3D10_STENCIL_OP op);
GLenum glAddress(D3D10_TEXTURE_ADDRESS_MODE mode);
GLenum glTopology(D3D10_PRIMITIVE_TOPOLOGY topology);  // 0 for topologies that draw nothing

bool validBlend(D3D10_BLEND blend);
bool validBlendOp(D3D10_BLEND_OP op);
bool validCompare(D3D10_COMPARISON_FUNC func);
bool validStencilOp(D3D10_STENCIL_OP op);
bool validAddress(D3D10_TEXTURE_ADDRESS_MODE mode);
bool validFilter(D3D10_FILTER filter);

}  // namespace zd::d3d10::gl
