// UpdateSubresource and the copies: CopyResource and CopySubresourceRegion bit for bit between
// formats of equal block size, ResolveSubresource by blit.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Device.h"
#include "Resources.h"

namespace zd::d3d10::gl {

void Device::UpdateSubresource(ID3D10Resource *dst, UINT sub, const D3D10_BOX *box, const void *data, UINT pitch,
                               UINT depthPitch) {
    countD3dCall();
    if (!data || predicatedAway()) return;
    if (Buffer *b = bufferOf(dst)) {
        if (sub != 0 || b->desc.Usage != D3D10_USAGE_DEFAULT) return;
        UINT begin = 0, end = b->desc.ByteWidth;
        if (box) {
            if (b->name == 0 || box->left >= box->right || box->right > end) return;  // constant buffers: whole only
            begin = box->left, end = box->right;
        }
        if (b->name) {
            ZGL(uploads, glNamedBufferSubData)(b->name, begin, end - begin, data);
        } else if (std::memcmp(b->cpu.data(), data, end) != 0) {
            std::memcpy(b->cpu.data(), data, end);
            b->touch();
        }
        return;
    }
    TextureData *t = textureData(dst);
    if (!t || !t->name || t->usage != D3D10_USAGE_DEFAULT) return;
    uploadSubresource(*t, sub, box, data, pitch, depthPitch);
}

namespace {

// Equal block grids and bytes per block: the condition for copying bits unchanged.
bool sameBlocks(const TextureData &a, UINT levelA, const TextureData &b, UINT levelB) {
    const FormatInfo &fa = *a.format, &fb = *b.format;
    return fa.blockBytes == fb.blockBytes &&
           (a.levelWidth(levelA) + fa.blockDim - 1) / fa.blockDim ==
               (b.levelWidth(levelB) + fb.blockDim - 1) / fb.blockDim &&
           (a.levelHeight(levelA) + fa.blockDim - 1) / fa.blockDim ==
               (b.levelHeight(levelB) + fb.blockDim - 1) / fb.blockDim &&
           a.levelDepth(levelA) == b.levelDepth(levelB);
}

void copyLevel(const TextureData &src, UINT srcSub, const TextureData &dst, UINT dstSub, UINT x, UINT y, UINT z,
               UINT sx, UINT sy, UINT sz, UINT w, UINT h, UINT d) {
    const GLint srcLevel = static_cast<GLint>(srcSub % src.mipLevels),
                dstLevel = static_cast<GLint>(dstSub % dst.mipLevels);
    const GLint srcLayer = static_cast<GLint>(srcSub / src.mipLevels),
                dstLayer = static_cast<GLint>(dstSub / dst.mipLevels);
    GLint srcY = sy, srcZ = sz, dstY = y, dstZ = z;
    if (src.target == GL_TEXTURE_1D_ARRAY) srcY = srcLayer;
    else if (isArrayTarget(src.target)) srcZ = srcLayer;
    if (dst.target == GL_TEXTURE_1D_ARRAY) dstY = dstLayer;
    else if (isArrayTarget(dst.target)) dstZ = dstLayer;
    ZGL(copies, glCopyImageSubData)
    (src.name, src.target, srcLevel, sx, srcY, srcZ, dst.name, dst.target, dstLevel, x, dstY, dstZ, w, h, d);
}

}  // namespace

void Device::CopyResource(ID3D10Resource *dst, ID3D10Resource *src) {
    countD3dCall();
    if (!dst || !src || dst == src || predicatedAway()) return;
    Buffer *bd = bufferOf(dst), *bs = bufferOf(src);
    if (bd || bs) {
        if (!bd || !bs || bd->desc.ByteWidth != bs->desc.ByteWidth || bd->desc.Usage == D3D10_USAGE_IMMUTABLE) return;
        const GLsizeiptr size = bd->desc.ByteWidth;
        if (bd->name && bs->name) ZGL(copies, glCopyNamedBufferSubData)(bs->name, bd->name, 0, 0, size);
        else if (bd->name) ZGL(uploads, glNamedBufferSubData)(bd->name, 0, size, bs->cpu.data());
        else if (bs->name) ZGL(copies, glGetNamedBufferSubData)(bs->name, 0, size, bd->cpu.data()), bd->touch();
        else std::memcpy(bd->cpu.data(), bs->cpu.data(), size), bd->touch();
        return;
    }
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || td->dimension != ts->dimension || td->usage == D3D10_USAGE_IMMUTABLE ||
        td->mipLevels != ts->mipLevels || td->arraySize != ts->arraySize || td->samples != ts->samples)
        return;
    for (UINT level = 0; level < ts->mipLevels; ++level)
        if (!sameBlocks(*ts, level, *td, level)) return;
    // One copy per level covers every slice of an array.
    for (UINT level = 0; level < ts->mipLevels; ++level) {
        UINT layers = isArrayTarget(ts->target) ? ts->arraySize : 1;
        UINT w = ts->levelWidth(level), h = ts->levelHeight(level), d = ts->levelDepth(level);
        if (ts->target == GL_TEXTURE_1D_ARRAY) h = layers;
        else if (isArrayTarget(ts->target)) d = layers;
        ZGL(copies, glCopyImageSubData)
        (ts->name, ts->target, level, 0, 0, 0, td->name, td->target, level, 0, 0, 0, w, h, d);
    }
}

void Device::CopySubresourceRegion(ID3D10Resource *dst, UINT dstSub, UINT x, UINT y, UINT z, ID3D10Resource *src,
                                   UINT srcSub, const D3D10_BOX *box) {
    countD3dCall();
    if (!dst || !src || predicatedAway()) return;
    Buffer *bd = bufferOf(dst), *bs = bufferOf(src);
    if (bd || bs) {
        if (!bd || !bs || !bd->name || !bs->name || dstSub || srcSub) return;
        UINT begin = box ? box->left : 0, end = box ? box->right : bs->desc.ByteWidth;
        if (begin >= end || end > bs->desc.ByteWidth || x > bd->desc.ByteWidth || end - begin > bd->desc.ByteWidth - x)
            return;
        ZGL(copies, glCopyNamedBufferSubData)(bs->name, bd->name, begin, x, end - begin);
        return;
    }
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || srcSub >= ts->subresourceCount() || dstSub >= td->subresourceCount() ||
        ts->format->blockBytes != td->format->blockBytes || ts->samples != td->samples)
        return;
    const UINT sl = srcSub % ts->mipLevels, dl = dstSub % td->mipLevels;
    UINT sx = 0, sy = 0, sz = 0, w = ts->levelWidth(sl), h = ts->levelHeight(sl), d = ts->levelDepth(sl);
    if (box) {
        if (box->right <= box->left || box->bottom <= box->top || box->back <= box->front || box->right > w ||
            box->bottom > h || box->back > d)
            return;
        sx = box->left, sy = box->top, sz = box->front;
        w = box->right - box->left, h = box->bottom - box->top, d = box->back - box->front;
    }
    // The destination region, in destination texels, must lie inside the destination level.
    const UINT scaleW = td->format->blockDim, srcDim = ts->format->blockDim;
    const UINT dw = w / srcDim * scaleW, dh = h / srcDim * scaleW;
    if (x + std::max(dw, 1u) > td->levelWidth(dl) + scaleW - 1 ||
        y + std::max(dh, 1u) > td->levelHeight(dl) + scaleW - 1 || z + d > td->levelDepth(dl))
        return;
    copyLevel(*ts, srcSub, *td, dstSub, x, y, z, sx, sy, sz, w, h, d);
}

// The levels below the view's most detailed one are made from it, for the view's slices only; a
// texture without D3D10_RESOURCE_MISC_GENERATE_MIPS is left as it is.
void Device::GenerateMips(ID3D10ShaderResourceView *view) {
    countD3dCall();
    if (!view || predicatedAway()) return;
    auto *srv = static_cast<ShaderResourceView *>(view);
    const TextureData *t = textureData(srv->resource.get());
    if (!t || !(t->miscFlags & D3D10_RESOURCE_MISC_GENERATE_MIPS)) {
        std::fprintf(stderr,
                     "d3d10: GenerateMips: the view's resource was not made with "
                     "D3D10_RESOURCE_MISC_GENERATE_MIPS\n");
        return;
    }
    if (srv->texture.name) ZGL(copies, glGenerateTextureMipmap)(srv->texture.name);
}

void Device::ResolveSubresource(ID3D10Resource *dst, UINT dstSub, ID3D10Resource *src, UINT srcSub, DXGI_FORMAT) {
    countD3dCall();
    if (predicatedAway()) return;
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || ts->samples <= 1 || td->samples != 1 ||
        td->dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D || srcSub >= ts->subresourceCount() ||
        dstSub >= td->subresourceCount() || ts->format->isDepth() || td->format->isDepth())
        return;
    const UINT level = dstSub % td->mipLevels;
    const UINT w = ts->width, h = ts->height;
    if (td->levelWidth(level) != w || td->levelHeight(level) != h) return;
    Attachment from;
    from.texture = ts->name;
    from.layer = isArrayTarget(ts->target) ? static_cast<GLint>(srcSub) : -1;
    from.width = w, from.height = h, from.format = ts->format, from.resource = ts;
    Attachment to;
    to.texture = td->name;
    to.level = static_cast<GLint>(level);
    to.layer = isArrayTarget(td->target) ? static_cast<GLint>(dstSub / td->mipLevels) : -1;
    to.width = w, to.height = h, to.format = td->format, to.resource = td;
    GLuint read = scratchFramebuffer(0, from, false), draw = scratchFramebuffer(1, to, false);
    setScissorTest(false);  // blits are scissored; a resolve is not
    ZGL(copies, glBlitNamedFramebuffer)(read, draw, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace zd::d3d10::gl
