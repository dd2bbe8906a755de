// Direct3D values in GL's terms, as switch functions in one place: enumerations one by one, and
// the four state objects whole, decoded once when each is made so the draws apply GL values
// without translating anything. Also what Direct3D accepts of each enumeration. Callers decode
// values that creation has already validated.
#pragma once

#include <d3d10_1.h>

#include "GlApi.h"
#include "GlState.h"

namespace zd::d3d10::gl {

GLenum decodeBlendFactor(D3D10_BLEND blend);
GLenum decodeBlendOp(D3D10_BLEND_OP op);
GLenum decodeCompare(D3D10_COMPARISON_FUNC func);
GLenum decodeStencilOp(D3D10_STENCIL_OP op);
GLenum decodeAddress(D3D10_TEXTURE_ADDRESS_MODE mode);
// What a topology draws as; kNoDrawMode for topologies that draw nothing (not 0: GL_POINTS is 0).
inline constexpr GLenum kNoDrawMode = 0xffffffffu;
GLenum decodeTopology(D3D10_PRIMITIVE_TOPOLOGY topology);
GLenum decodeIndexFormat(DXGI_FORMAT format);  // 0 for formats that index nothing
GLenum decodeFrontFace(BOOL frontCounterClockwise);
GLbitfield decodeMapAccess(D3D10_MAP type);   // glMapNamedBufferRange's access bits (staging)
GLenum decodeBufferUsage(D3D10_USAGE usage);  // glNamedBufferData's usage hint

GlBlend decodeState(const D3D10_BLEND_DESC &desc);
GlBlend decodeState(const D3D10_BLEND_DESC1 &desc);
GlDepthStencil decodeState(const D3D10_DEPTH_STENCIL_DESC &desc);
GlRasterizer decodeState(const D3D10_RASTERIZER_DESC &desc);
GlSampler decodeState(const D3D10_SAMPLER_DESC &desc);

bool validBlend(D3D10_BLEND blend);
bool validBlendOp(D3D10_BLEND_OP op);
bool validCompare(D3D10_COMPARISON_FUNC func);
bool validStencilOp(D3D10_STENCIL_OP op);
bool validAddress(D3D10_TEXTURE_ADDRESS_MODE mode);
bool validFilter(D3D10_FILTER filter);

}  // namespace zd::d3d10::gl
