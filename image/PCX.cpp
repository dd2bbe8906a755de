// ZSoft PCX pictures: 8-bit with a 256-colour palette at the end of the file, or 24-bit as three
// planes (red, green, blue) per scanline; always run-length encoded. The result is RGB8.
#include "image/ImageIO.h"

#include <cstdlib>
#include <cstring>

using namespace imageio;

namespace {

constexpr size_t HEADER_SIZE = 128;
constexpr size_t PALETTE_SIZE = 768;

// Decodes one scanline of lineBytes bytes. Runs may cross from one plane into the next, as the
// format allows, but never past the end of the scanline or of the data.
bool decodeScanline(const uint8_t *&src, const uint8_t *end, uint8_t *line, size_t lineBytes) {
    size_t done = 0;
    while (done < lineBytes) {
        if (src >= end) return false;
        uint8_t v = *src++;
        size_t n = 1;
        if (v >= 0xC0) {
            n = v - 0xC0u;  // a count of 0 writes nothing
            if (src >= end || n > lineBytes - done) return false;
            v = *src++;
        }
        memset(line + done, v, n);
        done += n;
    }
    return true;
}

}  // namespace

namespace imageio {

bool readPCX(Image &image, FILE *file) {
    Buffer data;
    if (!readRest(file, data) || data.size < HEADER_SIZE) return false;
    const uint8_t *h = data.data;
    const int bits = h[3], planes = h[65];
    const int xMin = le16(h + 4), yMin = le16(h + 6), xMax = le16(h + 8), yMax = le16(h + 10);
    const size_t bytesPerLine = le16(h + 66);
    image.width = xMax - xMin + 1;
    image.height = yMax - yMin + 1;
    image.depth = 1;
    image.mipMapCount = 1;
    image.format = FORMAT_RGB8;
    // One byte per pixel per plane: 8-bit indices, or three 8-bit colour planes. Fewer bits in
    // more planes are other pictures altogether and are refused.
    if (bits != 8 || (planes != 1 && planes != 3)) return false;
    int64_t size = checkedImageSize(image);
    if (size < 0) return false;
    // A plane line holds at least the row; writers pad it to an even length.
    const size_t width = size_t(image.width);
    const size_t planeLine = bytesPerLine >= width ? bytesPerLine : width;

    const uint8_t *src = data.data + HEADER_SIZE;
    const uint8_t *end = data.data + data.size;
    const uint8_t *palette = nullptr;
    if (planes == 1) {
        if (data.size < HEADER_SIZE + PALETTE_SIZE) return false;
        palette = end - PALETTE_SIZE;
        end = palette;
    }
    const size_t lineBytes = planeLine * size_t(planes);
    // A run covers at most 63 bytes in 2 data bytes.
    if (int64_t(lineBytes) * image.height > int64_t(end - src) * 32) return false;

    uint8_t *line = static_cast<uint8_t *>(malloc(lineBytes));
    image.pixels = static_cast<uint8_t *>(malloc(size_t(size)));
    bool ok = line != nullptr && image.pixels != nullptr;
    for (int y = 0; ok && y < image.height; y++) {
        ok = decodeScanline(src, end, line, lineBytes);
        uint8_t *out = image.pixels + size_t(y) * width * 3;
        for (size_t x = 0; ok && x < width; x++, out += 3) {
            if (palette != nullptr) {
                memcpy(out, palette + size_t(line[x]) * 3, 3);
            } else {
                out[0] = line[x];
                out[1] = line[planeLine + x];
                out[2] = line[2 * planeLine + x];
            }
        }
    }
    free(line);
    return ok ? true : fail(image);
}

}  // namespace imageio

bool Image::loadPCX(const char *fileName) {
    return withFile(fileName, [&](FILE *file) { return readPCX(*this, file); });
}
