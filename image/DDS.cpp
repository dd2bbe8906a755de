// DirectDraw Surface files: "DDS ", a 124-byte header, the optional 20-byte DX10 extension, then
// the pixel data. In memory a cube map keeps the six faces of a level together; the file keeps
// each face with all its levels, so both directions reorder.
#include "image/ImageIO.h"
#include "image/PixelKernels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace imageio;

namespace {

constexpr uint32_t DDS_MAGIC = 0x20534444;
constexpr int HEADER_SIZE = 128;
constexpr int DX10_SIZE = 20;

constexpr uint32_t makeFourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t FOURCC_DX10 = makeFourCC("DX10");

// Header field offsets.
enum : int {
    OFS_SIZE = 4,
    OFS_FLAGS = 8,
    OFS_HEIGHT = 12,
    OFS_WIDTH = 16,
    OFS_DEPTH = 24,
    OFS_MIPS = 28,
    OFS_PF_SIZE = 76,
    OFS_PF_FLAGS = 80,
    OFS_FOURCC = 84,
    OFS_BITCOUNT = 88,
    OFS_RMASK = 92,
    OFS_GMASK = 96,
    OFS_BMASK = 100,
    OFS_AMASK = 104,
    OFS_CAPS = 108,
    OFS_CAPS2 = 112,
    // DX10 extension, relative to its start
    OFS_DXGI = 0,
    OFS_DIMENSION = 4,
    OFS_MISC = 8,
    OFS_ARRAY = 12,
};

constexpr uint32_t CAPS2_CUBEMAP = 0x200;

// Formats named by a code: the FourCC (a Direct3D 9 format number or four characters) and the
// DXGI value of the DX10 extension. writeDX10 marks the formats the writer saves through DX10.
struct CodedFormat {
    Format format;
    uint32_t fourCC;  // 0: not written or accepted as a FourCC
    uint32_t dxgi;    // 0: not accepted in the extension
    bool writeDX10;
};

constexpr CodedFormat codedFormats[] = {
    {FORMAT_R8, 0, 61, false},
    {FORMAT_RG8, 0, 49, false},
    {FORMAT_RGBA8, 0, 28, false},
    {FORMAT_R16, 0, 56, false},
    {FORMAT_RG16, 34, 35, false},
    {FORMAT_RGBA16, 36, 11, false},
    {FORMAT_R16F, 111, 54, false},
    {FORMAT_RG16F, 112, 34, false},
    {FORMAT_RGBA16F, 113, 10, false},
    {FORMAT_R32F, 114, 41, false},
    {FORMAT_RG32F, 115, 16, false},
    {FORMAT_RGB32F, 0, 6, true},
    {FORMAT_RGBA32F, 116, 2, false},
    {FORMAT_RGB9E5, 0, 67, true},
    {FORMAT_RG11B10F, 0, 26, true},
    {FORMAT_RGB10A2, 0, 24, false},
    {FORMAT_DXT1, makeFourCC("DXT1"), 71, false},
    {FORMAT_DXT3, makeFourCC("DXT3"), 74, false},
    {FORMAT_DXT5, makeFourCC("DXT5"), 77, false},
    {FORMAT_ATI1N, makeFourCC("ATI1"), 80, false},
    {FORMAT_ATI2N, makeFourCC("ATI2"), 83, false},
};

// The formats saved with channel masks instead of a code.
struct MaskFormat {
    Format format;
    uint32_t bitCount, r, g, b, a;
};

constexpr MaskFormat maskFormats[] = {
    {FORMAT_R8, 8, 0xFF, 0, 0, 0},
    {FORMAT_RG8, 16, 0xFF, 0xFF00, 0xFF, 0xFF00},
    {FORMAT_RGB8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {FORMAT_RGBA8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {FORMAT_R16, 16, 0xFFFF, 0, 0, 0},
    {FORMAT_RGB10A2, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
};

Format formatFromFourCC(uint32_t code) {
    for (const CodedFormat &c : codedFormats)
        if (c.fourCC != 0 && c.fourCC == code) return c.format;
    return FORMAT_NONE;
}

Format formatFromDXGI(uint32_t dxgi) {
    for (const CodedFormat &c : codedFormats)
        if (c.dxgi == dxgi) return c.format;
    return FORMAT_NONE;
}

Format formatFromMasks(const uint8_t *h) {
    uint32_t bits = le32(h + OFS_BITCOUNT);
    uint32_t rMask = le32(h + OFS_RMASK), bMask = le32(h + OFS_BMASK), aMask = le32(h + OFS_AMASK);
    switch (bits) {
    case 8: return FORMAT_R8;
    case 16:
        if (aMask == 0xF000) return FORMAT_RGBA4;
        if (aMask == 0xFF00) return FORMAT_RG8;
        if (bMask == 0x1F) return FORMAT_RGB565;
        return FORMAT_R16;
    case 24: return FORMAT_RGB8;
    case 32: return rMask == 0x3FF00000 ? FORMAT_RGB10A2 : FORMAT_RGBA8;
    default: return FORMAT_NONE;
    }
}

// Copies size bytes (whole pixels) with the first and third byte of every pixel swapped. For
// 4-byte pixels that is the whole cost of loading a blue-first file beyond the read itself: one
// byte shuffle per register, in the version for this processor (PixelKernels.h).
void copySwapped(uint8_t *dest, const uint8_t *src, size_t size, int stride) {
    if (stride == 4) {
        pixelKernels().swapRedBlue4(dest, src, size);
        return;
    }
    for (size_t i = 0; i + 3 <= size; i += 3) {
        dest[i] = src[i + 2];
        dest[i + 1] = src[i + 1];
        dest[i + 2] = src[i];
    }
}

// Swaps the first and third byte of every pixel where it stands.
void swapInPlace(uint8_t *pixels, size_t size, int stride) {
    if (stride == 4) {
        copySwapped(pixels, pixels, size, 4);  // each register is read before it is written
        return;
    }
    for (size_t i = 0; i + 3 <= size; i += 3) {
        uint8_t first = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = first;
    }
}

// Reads size bytes, swapping red and blue on the way: each chunk is read straight into its place
// and swapped there while it is still in cache, so the pixels are copied from the file once.
bool readSwapped(FILE *file, uint8_t *dest, size_t size, int swapStride) {
    if (swapStride == 0) return readExact(file, dest, size);
    const size_t chunk = 12 * 32768;  // a multiple of both strides; few reads, and it stays in L2
    for (size_t done = 0; done < size; done += chunk) {
        size_t n = size - done < chunk ? size - done : chunk;
        if (!readExact(file, dest + done, n)) return false;
        swapInPlace(dest + done, n, swapStride);
    }
    return true;
}

void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Fills the header (and the extension, whose DXGI value stays 0 when it is not written).
// False for the formats the writer has no form for.
bool buildHeader(const Image &image, uint8_t header[HEADER_SIZE], uint8_t ext[DX10_SIZE]) {
    memset(header, 0, HEADER_SIZE);
    memset(ext, 0, DX10_SIZE);
    const bool mips = image.mipMapCount > 1;
    put32(header, DDS_MAGIC);
    put32(header + OFS_SIZE, 124);
    put32(header + OFS_FLAGS, 0x1007 | (mips ? 0x20000 : 0) | (image.depth > 1 ? 0x800000 : 0));
    put32(header + OFS_HEIGHT, uint32_t(image.height));
    put32(header + OFS_WIDTH, uint32_t(image.width));
    put32(header + OFS_DEPTH, image.depth > 1 ? uint32_t(image.depth) : 0);
    put32(header + OFS_MIPS, mips ? uint32_t(image.mipMapCount) : 0);
    put32(header + OFS_PF_SIZE, 32);
    put32(header + OFS_CAPS, 0x1000 | (mips ? 0x400008 : 0) | (image.depth != 1 ? 0x8 : 0));
    put32(header + OFS_CAPS2, image.depth > 1 ? 0x200000 : image.depth == 0 ? 0xFE00 : 0);

    for (const MaskFormat &m : maskFormats) {
        if (m.format != image.format) continue;
        int channels = Image::getChannelCount(m.format);
        uint32_t flags = (channels >= 3 ? 0x40 : 0x20000) | (channels % 2 == 0 ? 0x1 : 0);
        put32(header + OFS_PF_FLAGS, flags);
        put32(header + OFS_BITCOUNT, m.bitCount);
        put32(header + OFS_RMASK, m.r);
        put32(header + OFS_GMASK, m.g);
        put32(header + OFS_BMASK, m.b);
        put32(header + OFS_AMASK, m.a);
        return true;
    }
    for (const CodedFormat &c : codedFormats) {
        if (c.format != image.format) continue;
        if (c.writeDX10) {
            put32(header + OFS_PF_FLAGS, 0x4);
            put32(header + OFS_FOURCC, FOURCC_DX10);
            put32(ext + OFS_DXGI, c.dxgi);
            uint32_t dimension = image.depth > 1 ? 4 : (image.depth == 1 && image.height == 1) ? 2 : 3;
            put32(ext + OFS_DIMENSION, dimension);
            put32(ext + OFS_MISC, image.depth == 0 ? 4 : 0);
            put32(ext + OFS_ARRAY, 1);
            return true;
        }
        if (c.fourCC != 0) {
            put32(header + OFS_PF_FLAGS, 0x4);
            put32(header + OFS_FOURCC, c.fourCC);
            return true;
        }
    }
    return false;
}

// Writes size bytes; with swapStride 3 or 4 the first and third byte of every pixel are swapped
// on the way out, through a staging buffer, so the image itself is never modified.
bool writeBytes(FILE *file, const uint8_t *src, size_t size, int swapStride) {
    if (swapStride == 0) return size == 0 || fwrite(src, 1, size, file) == size;
    uint8_t staging[12 * 4096];  // a multiple of both strides
    while (size > 0) {
        size_t n = size < sizeof(staging) ? size : sizeof(staging);
        copySwapped(staging, src, n, swapStride);
        if (fwrite(staging, 1, n, file) != n) return false;
        src += n;
        size -= n;
    }
    return true;
}

bool writePixels(const Image &image, FILE *file) {
    int swapStride = image.format == FORMAT_RGB8 ? 3 : image.format == FORMAT_RGBA8 ? 4 : 0;
    if (image.depth != 0)
        return writeBytes(file, image.pixels, size_t(image.getLevelRangeSize(0, image.mipMapCount)), swapStride);
    for (int face = 0; face < 6; face++) {
        for (int level = 0; level < image.mipMapCount; level++) {
            size_t faceSize = size_t(image.getLevelRangeSize(level, 1)) / 6;
            if (!writeBytes(file, image.getPixels(level) + face * faceSize, faceSize, swapStride)) return false;
        }
    }
    return true;
}

bool readCubeFaces(Image &image, FILE *file, uint32_t fileMips, bool topOnly, int swapStride) {
    for (int face = 0; face < 6; face++) {
        for (int level = 0; level < image.mipMapCount; level++) {
            size_t faceSize = size_t(image.getLevelRangeSize(level, 1)) / 6;
            if (!readSwapped(file, image.getPixels(level) + face * faceSize, faceSize, swapStride)) return false;
        }
        if (topOnly && fileMips > 1 && face < 5) {
            int64_t skip = levelRangeSize(image.width, image.height, 0, image.format, 1, int(fileMips) - 1) / 6;
            if (fseek(file, long(skip), SEEK_CUR) != 0) return false;
        }
    }
    return true;
}

}  // namespace

namespace imageio {

bool readDDS(Image &image, FILE *file, uint32_t flags) {
    uint8_t h[HEADER_SIZE];
    if (!readExact(file, h, HEADER_SIZE) || le32(h) != DDS_MAGIC) return false;

    image.width = int32_t(le32(h + OFS_WIDTH));
    image.height = int32_t(le32(h + OFS_HEIGHT));
    const bool cube = (le32(h + OFS_CAPS2) & CAPS2_CUBEMAP) != 0;
    uint32_t fileDepth = le32(h + OFS_DEPTH);
    image.depth = cube ? 0 : fileDepth == 0 ? 1 : int32_t(fileDepth);
    const bool topOnly = (flags & IMAGE_TOP_LEVEL_ONLY) != 0;
    uint32_t fileMips = le32(h + OFS_MIPS);
    if (fileMips == 0) fileMips = 1;
    image.mipMapCount = topOnly ? 1 : int32_t(fileMips);

    uint32_t code = le32(h + OFS_FOURCC);
    Format format = formatFromFourCC(code);
    if (format == FORMAT_NONE && code == FOURCC_DX10) {
        uint8_t ext[DX10_SIZE];
        if (!readExact(file, ext, DX10_SIZE)) return false;
        format = formatFromDXGI(le32(ext + OFS_DXGI));
        if (format == FORMAT_NONE) return false;
    } else if (format == FORMAT_NONE) {
        format = formatFromMasks(h);
        if (format == FORMAT_NONE) return false;
    }
    image.format = format;

    // A level count beyond the full chain, or a size past what the file holds, is a corrupt
    // header: refuse it before allocating.
    int64_t size = checkedImageSize(image);
    if (size < 0) return false;
    if (fileMips > uint32_t(fullChainLength(image.width, image.height, image.depth))) return false;
    if (remainingBytes(file) < size) return false;

    // Blue stored first: swap to red first, every pixel of every level and face.
    int swapStride = 0;
    if ((format == FORMAT_RGB8 || format == FORMAT_RGBA8) && le32(h + OFS_BMASK) == 0xFF)
        swapStride = format == FORMAT_RGB8 ? 3 : 4;
    image.pixels = static_cast<uint8_t *>(malloc(size_t(size)));
    if (image.pixels == nullptr) return false;
    bool ok = cube ? readCubeFaces(image, file, fileMips, topOnly, swapStride)
                   : readSwapped(file, image.pixels, size_t(size), swapStride);
    return ok ? true : fail(image);
}

}  // namespace imageio

bool Image::loadDDS(const char *fileName, uint32_t flags) {
    return withFile(fileName, [&](FILE *file) { return readDDS(*this, file, flags); });
}

bool Image::saveDDS(FILE *file) {
    if (file == nullptr || pixels == nullptr || checkedImageSize(*this) < 0) return false;
    uint8_t header[HEADER_SIZE], ext[DX10_SIZE];
    if (!buildHeader(*this, header, ext)) return false;
    bool ok = fwrite(header, 1, HEADER_SIZE, file) == HEADER_SIZE;
    if (ok && le32(ext + OFS_DXGI) != 0) ok = fwrite(ext, 1, DX10_SIZE, file) == DX10_SIZE;
    return ok && writePixels(*this, file) && fflush(file) == 0;
}

bool Image::saveDDS(const char *fileName) {
    if (fileName == nullptr || pixels == nullptr || checkedImageSize(*this) < 0) return false;
    uint8_t header[HEADER_SIZE], ext[DX10_SIZE];
    if (!buildHeader(*this, header, ext)) return false;

    FILE *file = fopen(fileName, "wb");
    if (file == nullptr) return false;
    bool ok = saveDDS(file);
    ok = (fclose(file) == 0) && ok;
    // A torn file would read back as a picture with garbage in it: do not leave one behind.
    if (!ok) remove(fileName);
    return ok;
}
