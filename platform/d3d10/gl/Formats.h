// How each DXGI format lives in OpenGL: internal format, upload format and type, block size, and
// the kind of data it holds. One table, so textures, views, copies and input layouts agree.
#pragma once

#include <cstdint>

#include <dxgiformat.h>

#include "GlApi.h"

namespace zd::d3d10::gl {

enum class FormatKind : uint8_t { Float, Uint, Sint, Depth, DepthStencil };

struct FormatInfo {
    GLenum internalFormat = 0;  // 0: no GL equivalent
    GLenum format = 0;          // client format of uploads and read-backs
    GLenum type = 0;            // client type; 0 for compressed formats
    uint8_t blockBytes = 0;     // bytes per pixel, or per 4x4 block when compressed
    uint8_t blockDim = 1;       // 4 for block-compressed formats
    FormatKind kind = FormatKind::Float;
    bool srgb = false;
    bool alphaOnly = false;  // A8_UNORM: stored as GL's one red channel, read as alpha
    bool compressed() const { return blockDim == 4; }
    bool isDepth() const { return kind == FormatKind::Depth || kind == FormatKind::DepthStencil; }
};

// The GL form of a resource format. Typeless formats resolve to a member of their family; the
// depth families (R16, R32, R24G8, R32G8X24 typeless) become depth formats when the resource can
// be bound as a depth target. Null for formats the device does not offer.
const FormatInfo *resourceFormat(DXGI_FORMAT format, bool depthBinding);

// The GL form of a view format over a resource of `resource`'s GL form; null when the view format
// cannot read or write that resource (a view must keep the resource's bits per block).
const FormatInfo *viewFormat(DXGI_FORMAT format, const FormatInfo &resource);

// Direct3D's format families: the members that share one typeless format (R8G8B8A8_TYPELESS with
// its UNORM, SRGB, UINT, SNORM and SINT). Views of a typeless resource pick a typed member of its
// family; a typed resource is viewed in its own format.
bool isTypeless(DXGI_FORMAT format);
DXGI_FORMAT formatFamily(DXGI_FORMAT format);  // the family's typeless format, or `format` alone

// A vertex attribute format: component count, GL type, and how the shader sees it.
struct VertexFormatInfo {
    GLint size = 0;  // 0: not a vertex format
    GLenum type = 0;
    bool normalized = false;
    bool integer = false;
    uint8_t bytes = 0;
};
VertexFormatInfo vertexFormat(DXGI_FORMAT format);

// Bytes of one row of blocks and the number of block rows of a w x h level.
inline uint32_t rowPitch(const FormatInfo &f, uint32_t width) {
    return ((width + f.blockDim - 1) / f.blockDim) * f.blockBytes;
}
inline uint32_t blockRows(const FormatInfo &f, uint32_t height) { return (height + f.blockDim - 1) / f.blockDim; }

}  // namespace zd::d3d10::gl
