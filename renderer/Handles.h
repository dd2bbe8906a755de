// Resource handles: 32-bit signed indices into the renderer's tables, given out from 0 in creation
// order and never reused. Kept apart from Renderer.h so that code holding handles (the framework's
// default draw states, the widgets) needs no renderer declarations.
#pragma once

#include <cstdint>

typedef int32_t TextureID;
typedef int32_t ShaderID;
typedef int32_t VertexFormatID;
typedef int32_t VertexBufferID;
typedef int32_t IndexBufferID;
typedef int32_t SamplerStateID;
typedef int32_t BlendStateID;
typedef int32_t DepthStateID;
typedef int32_t RasterizerStateID;
typedef int32_t FontID;

enum : int32_t {
    HANDLE_NONE = -1,
    HANDLE_UNCHANGED = -2,
    TARGET_BACK_BUFFER = -2,
    TARGET_DEPTH_BUFFER = -2,
};
