// The system's own texture container (".qtex"): a small header naming the format as text, pixel
// data in the Image memory layout, and, from version 2 on, an opaque block of extra data.
// Block-compressed data is stored planar (all first endpoints, all second endpoints, all index
// bits) so that like bytes lie together; the reader interleaves it back into standard blocks.
#include "image/ImageIO.h"

#include <cstdlib>
#include <cstring>

using namespace imageio;

namespace {

constexpr uint32_t QTEX_MAGIC = 0x58455451;  // "QTEX", first character in the first byte
constexpr int HEADER_SIZE = 32;
constexpr int V2_EXTRA = 8;

// Reads count values of valueSize bytes into dest + i * stride for i = 0 .. count - 1.
bool readPlane(FILE *file, uint8_t *dest, size_t count, size_t valueSize, size_t stride, uint8_t *scratch) {
    if (!readExact(file, scratch, count * valueSize)) return false;
    for (size_t i = 0; i < count; i++) memcpy(dest + i * stride, scratch + i * valueSize, valueSize);
    return true;
}

// Blocks of level L. A cube map level holds its six faces one after another, so its blocks run
// face by face exactly as the slices of a volume do.
size_t levelBlocks(const Image &image, int level) {
    int w = image.width >> level, h = image.height >> level;
    int d = image.depth == 0 ? 6 : image.depth >> level;
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    d = d < 1 ? 1 : d;
    return size_t((w + 3) >> 2) * size_t((h + 3) >> 2) * size_t(d);
}

// Colour section: per level, first endpoints (2 bytes), second endpoints (2), index bits (4).
bool readColourSection(Image &image, FILE *file, size_t colourOffset, uint8_t *scratch) {
    const size_t stride = size_t(Image::getBytesPerBlock(image.format));
    for (int level = 0; level < image.mipMapCount; level++) {
        uint8_t *base = image.getPixels(level) + colourOffset;
        size_t blocks = levelBlocks(image, level);
        if (!readPlane(file, base, blocks, 2, stride, scratch) ||
            !readPlane(file, base + 2, blocks, 2, stride, scratch) ||
            !readPlane(file, base + 4, blocks, 4, stride, scratch))
            return false;
    }
    return true;
}

// Alpha (or single-channel) section: per level, first endpoints (1 byte), second endpoints (1),
// index bits (6); a two-channel format stores the second channel's plane after each of the
// first channel's. Two-channel blocks are interleaved in memory, each block's first channel
// followed by its second, which is what DDS files hold and what the texture upload expects.
bool readAlphaSection(Image &image, FILE *file, uint8_t *scratch) {
    const size_t stride = size_t(Image::getBytesPerBlock(image.format));
    const int channels = image.format == FORMAT_ATI2N ? 2 : 1;
    struct Plane {
        size_t offset, size;
    };
    constexpr Plane planes[] = {{0, 1}, {1, 1}, {2, 6}};
    for (int level = 0; level < image.mipMapCount; level++) {
        uint8_t *base = image.getPixels(level);
        size_t blocks = levelBlocks(image, level);
        for (const Plane &plane : planes) {
            for (int c = 0; c < channels; c++) {
                if (!readPlane(file, base + c * 8 + plane.offset, blocks, plane.size, stride, scratch)) return false;
            }
        }
    }
    return true;
}

bool readPixelData(Image &image, FILE *file, size_t size) {
    if (isPlainFormat(image.format)) return readExact(file, image.pixels, size);
    // Planar sections hold no more bytes than the level itself; one scratch buffer of the
    // largest level serves every plane.
    uint8_t *scratch = static_cast<uint8_t *>(malloc(size_t(image.getLevelRangeSize(0, 1))));
    if (scratch == nullptr) return false;
    bool ok = true;
    if (image.format == FORMAT_DXT1 || image.format == FORMAT_DXT5)
        ok = readColourSection(image, file, image.format == FORMAT_DXT5 ? 8 : 0, scratch);
    if (ok && image.format != FORMAT_DXT1) ok = readAlphaSection(image, file, scratch);
    free(scratch);
    return ok;
}

}  // namespace

namespace imageio {

bool readQTEX(Image &image, FILE *file) {
    uint8_t h[HEADER_SIZE + V2_EXTRA];
    if (!readExact(file, h, HEADER_SIZE) || le32(h) != QTEX_MAGIC) return false;
    uint32_t version = le32(h + 4);
    if (version > 2) return false;
    uint32_t extraSize = 0;
    if (version == 2) {
        if (!readExact(file, h + HEADER_SIZE, V2_EXTRA)) return false;
        extraSize = le32(h + 36);
    }

    char name[9];
    memcpy(name, h + 8, 8);
    name[8] = '\0';
    image.format = Image::findFormatByName(name);
    image.width = int32_t(le32(h + 16));
    image.height = int32_t(le32(h + 20));
    image.depth = int32_t(le32(h + 24));
    image.mipMapCount = int32_t(le32(h + 28));
    image.extraDataSize = extraSize;

    // The container defines storage for the plain and the DXT1, DXT5, ATI1N and ATI2N formats
    // only; anything else (an unknown name, DXT3, the packed formats) cannot give a picture.
    Format f = image.format;
    bool stored = isPlainFormat(f) || f == FORMAT_DXT1 || f == FORMAT_DXT5 || f == FORMAT_ATI1N || f == FORMAT_ATI2N;
    if (!stored) return false;
    int64_t size = checkedImageSize(image);
    if (size < 0 || remainingBytes(file) < size + int64_t(extraSize)) return false;

    image.pixels = static_cast<uint8_t *>(malloc(size_t(size)));
    if (image.pixels == nullptr || !readPixelData(image, file, size_t(size))) return fail(image);

    if (extraSize != 0) {
        image.extraData = static_cast<uint8_t *>(malloc(extraSize));
        if (image.extraData == nullptr || !readExact(file, image.extraData, extraSize)) return fail(image);
    }
    return true;
}

}  // namespace imageio

bool Image::loadQTEX(const char *fileName) {
    return withFile(fileName, [&](FILE *file) { return readQTEX(*this, file); });
}
