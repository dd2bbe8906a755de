// Windows bitmaps with 8 (palette), 24 or 32 bits per pixel, uncompressed. Rows are blue-first,
// padded to four bytes and stored bottom-up unless the height is negative.
#include "image/ImageIO.h"

#include <cstdlib>
#include <cstring>

using namespace imageio;

namespace {

constexpr size_t HEADER_SIZE = 54;
constexpr uint16_t SIGNATURE = 0x4D42;  // "BM"
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

struct BmpHeader {
    uint32_t dataOffset, infoSize, colorsUsed, compression;
    int32_t width, height;
    int bits;
};

// 32-bit files with bit fields are read when the fields describe the usual blue-first order.
bool standardMasks(const uint8_t *data, size_t size) {
    if (size < HEADER_SIZE + 12) return false;
    return le32(data + 54) == 0x00FF0000 && le32(data + 58) == 0x0000FF00 && le32(data + 62) == 0x000000FF;
}

// Palette of up to 256 entries (blue, green, red, reserved) behind the information header,
// as red, green, blue; indices the file does not define are black.
bool readPalette(const uint8_t *data, size_t size, const BmpHeader &h, uint8_t palette[256][3]) {
    memset(palette, 0, 256 * 3);
    uint32_t count = h.colorsUsed == 0 || h.colorsUsed > 256 ? 256 : h.colorsUsed;
    size_t start = 14 + size_t(h.infoSize);
    if (start + count * 4 > size) return false;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *p = data + start + i * 4;
        palette[i][0] = p[2];
        palette[i][1] = p[1];
        palette[i][2] = p[0];
    }
    return true;
}

}  // namespace

namespace imageio {

bool readBMP(Image &image, FILE *file) {
    Buffer data;
    if (!readRest(file, data) || data.size < HEADER_SIZE) return false;
    const uint8_t *d = data.data;
    if (le16(d) != SIGNATURE) return false;
    BmpHeader h;
    h.dataOffset = le32(d + 10);
    h.infoSize = le32(d + 14);
    h.width = int32_t(le32(d + 18));
    h.height = int32_t(le32(d + 22));
    h.bits = le16(d + 28);
    h.compression = le32(d + 30);
    h.colorsUsed = le32(d + 46);

    if (h.infoSize < 40 || h.height == INT32_MIN) return false;
    const bool topDown = h.height < 0;
    image.width = h.width;
    image.height = topDown ? -h.height : h.height;
    image.depth = 1;
    image.mipMapCount = 1;

    uint8_t palette[256][3];
    if (h.bits == 8) {
        if ((h.compression & 0xFFFF) != BI_RGB || !readPalette(d, data.size, h, palette)) return false;
        image.format = FORMAT_RGB8;
    } else if (h.bits == 24) {
        if (h.compression != BI_RGB) return false;
        image.format = FORMAT_RGB8;
    } else if (h.bits == 32) {
        if (h.compression != BI_RGB && !(h.compression == BI_BITFIELDS && standardMasks(d, data.size))) return false;
        image.format = FORMAT_RGBA8;
    } else {
        return false;
    }
    int64_t size = checkedImageSize(image);
    if (size < 0) return false;

    const size_t fileBpp = size_t(h.bits / 8);
    const size_t stride = (size_t(image.width) * fileBpp + 3) & ~size_t(3);
    const size_t rows = size_t(image.height);
    // The last row needs only its pixels, not its padding.
    const size_t needed = stride * (rows - 1) + size_t(image.width) * fileBpp;
    if (h.dataOffset > data.size || data.size - h.dataOffset < needed) return false;

    image.pixels = static_cast<uint8_t *>(malloc(size_t(size)));
    if (image.pixels == nullptr) return false;
    const int outBpp = Image::getBytesPerPixel(image.format);
    const size_t outRow = size_t(image.width) * size_t(outBpp);
    for (size_t y = 0; y < rows; y++) {
        const uint8_t *src = d + h.dataOffset + y * stride;
        uint8_t *out = image.pixels + (topDown ? y : rows - 1 - y) * outRow;
        for (int x = 0; x < image.width; x++, out += outBpp) {
            if (h.bits == 8) {
                memcpy(out, palette[src[x]], 3);
            } else {
                const uint8_t *p = src + size_t(x) * fileBpp;
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                if (h.bits == 32) out[3] = p[3];
            }
        }
    }
    return true;
}

}  // namespace imageio

bool Image::loadBMP(const char *fileName) {
    return withFile(fileName, [&](FILE *file) { return readBMP(*this, file); });
}
