// UpdateSubresource and the copies: CopyResource and CopySubresourceRegion bit for bit between
// formats of equal block size, ResolveSubresource by blit.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Device.h"
#include "Resources.h"

namespace zd::d3d10::gl {

// Bytes between buffers, wherever each keeps them: GL storage, or memory (constant buffers, whose
// programs re-read them once touched).
void Device::copyBufferRange(Buffer &src, UINT srcOffset, Buffer &dst, UINT dstOffset, UINT size) {
    if (dst.name && src.name) {
        ZGL(copies, glCopyNamedBufferSubData)(src.name, dst.name, srcOffset, dstOffset, size);
    } else if (dst.name) {
        ZGL(uploads, glNamedBufferSubData)(dst.name, dstOffset, size, src.cpu.data() + srcOffset);
    } else {
        if (src.name) ZGL(copies, glGetNamedBufferSubData)(src.name, srcOffset, size, dst.cpu.data() + dstOffset);
        else std::memmove(dst.cpu.data() + dstOffset, src.cpu.data() + srcOffset, size);
        dst.touch();
    }
}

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
    // glCopyImageSubData takes every kind of slice in z, a 1D array's layers too (elsewhere GL
    // keeps those in y).
    if (isArrayTarget(src.target)) srcZ = srcLayer;
    if (isArrayTarget(dst.target)) dstZ = dstLayer;
    ZGL(copies, glCopyImageSubData)
    (src.name, src.target, srcLevel, sx, srcY, srcZ, dst.name, dst.target, dstLevel, x, dstY, dstZ, w, h, d);
}

// Direct3D copies within one format family; 10.1 adds a block-compressed format and an
// uncompressed one whose texel is as large as the block (the demo's R32G32_UINT into BC4_UNORM).
bool copyableFormats(const TextureData &a, const TextureData &b) {
    if (formatFamily(a.dxgiFormat) == formatFamily(b.dxgiFormat)) return true;
    return a.format->compressed() != b.format->compressed() && a.format->blockBytes == b.format->blockBytes;
}

}  // namespace

// GL copies no image between a depth and a colour format (D16_UNORM into R16_UNORM): those
// subresources go through memory, where both hold the same bytes.
void Device::copyThroughMemory(TextureData &src, UINT srcSub, TextureData &dst, UINT dstSub) {
    const UINT level = srcSub % src.mipLevels;
    copyStaging_.resize(size_t(rowPitch(*src.format, src.levelWidth(level))) *
                        blockRows(*src.format, src.levelHeight(level)) * src.levelDepth(level));
    readSubresource(src, srcSub, copyStaging_.data());
    uploadSubresource(dst, dstSub, nullptr, copyStaging_.data(), 0, 0);
}

void Device::CopyResource(ID3D10Resource *dst, ID3D10Resource *src) {
    countD3dCall();
    if (!dst || !src || dst == src || predicatedAway()) return;
    Buffer *bd = bufferOf(dst), *bs = bufferOf(src);
    if (bd || bs) {
        if (!bd || !bs || bd->desc.ByteWidth != bs->desc.ByteWidth || bd->desc.Usage == D3D10_USAGE_IMMUTABLE) return;
        const GLsizeiptr size = bd->desc.ByteWidth;
        copyBufferRange(*bs, 0, *bd, 0, size);
        return;
    }
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || td->dimension != ts->dimension || td->usage == D3D10_USAGE_IMMUTABLE ||
        td->mipLevels != ts->mipLevels || td->arraySize != ts->arraySize || td->samples != ts->samples ||
        !copyableFormats(*ts, *td))
        return;
    for (UINT level = 0; level < ts->mipLevels; ++level)
        if (!sameBlocks(*ts, level, *td, level)) return;
    if (ts->format->isDepth() != td->format->isDepth()) {
        if (ts->samples > 1) return;
        for (UINT sub = 0; sub < ts->subresourceCount(); ++sub) copyThroughMemory(*ts, sub, *td, sub);
        return;
    }
    // One copy per level covers every slice of an array.
    for (UINT level = 0; level < ts->mipLevels; ++level) {
        UINT layers = isArrayTarget(ts->target) ? ts->arraySize : 1;
        UINT w = ts->levelWidth(level), h = ts->levelHeight(level), d = ts->levelDepth(level);
        if (isArrayTarget(ts->target)) d = layers;  // 1D arrays too (copyLevel)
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
        if (!bd || !bs || dstSub || srcSub || bd->desc.Usage == D3D10_USAGE_IMMUTABLE) return;
        UINT begin = box ? box->left : 0, end = box ? box->right : bs->desc.ByteWidth;
        if (begin >= end || end > bs->desc.ByteWidth || x > bd->desc.ByteWidth || end - begin > bd->desc.ByteWidth - x)
            return;
        copyBufferRange(*bs, begin, *bd, x, end - begin);
        return;
    }
    TextureData *td = textureData(dst), *ts = textureData(src);
    if (!td || !ts || !td->name || !ts->name || srcSub >= ts->subresourceCount() || dstSub >= td->subresourceCount() ||
        ts->format->blockBytes != td->format->blockBytes || ts->samples != td->samples ||
        td->usage == D3D10_USAGE_IMMUTABLE || !copyableFormats(*ts, *td))
        return;
    const UINT sl = srcSub % ts->mipLevels, dl = dstSub % td->mipLevels;
    UINT sx, sy, sz, w = ts->levelWidth(sl), h = ts->levelHeight(sl), d = ts->levelDepth(sl);
    if (!boxRegion(box, sx, sy, sz, w, h, d)) return;
    // The destination region, in destination texels, must lie inside the destination level.
    const UINT scaleW = td->format->blockDim, srcDim = ts->format->blockDim;
    const UINT dw = w / srcDim * scaleW, dh = h / srcDim * scaleW;
    if (x + std::max(dw, 1u) > td->levelWidth(dl) + scaleW - 1 ||
        y + std::max(dh, 1u) > td->levelHeight(dl) + scaleW - 1 || z + d > td->levelDepth(dl))
        return;
    if (ts->format->isDepth() != td->format->isDepth()) {
        // Only whole subresources go through memory; depth is copied whole in Direct3D too.
        if (sx || sy || sz || x || y || z || w != td->levelWidth(dl) || h != td->levelHeight(dl) || ts->samples > 1)
            return;
        copyThroughMemory(*ts, srcSub, *td, dstSub);
        return;
    }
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
    allowRasterizing();
    ZGL(copies, glBlitNamedFramebuffer)(read, draw, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace zd::d3d10::gl
