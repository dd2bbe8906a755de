// Radiance HDR pictures: a text header, the resolution line ("-Y H +X W"), then RGBE pixels,
// either flat or run-length encoded scanline by scanline, channel by channel. The result stays
// in FORMAT_RGBE8; unpackFormat turns it into floats.
#include "image/ImageIO.h"

#include <cstdlib>
#include <cstring>

using namespace imageio;

namespace {

constexpr size_t HEADER_SCAN = 256;

// Decodes one run-length encoded scanline. Every count is checked against the row and every
// read against the data; false on either.
bool decodeScanline(const uint8_t *&src, const uint8_t *end, uint8_t *row, int width) {
    if (end - src < 4) return false;
    // A new-style scanline starts 2, 2 and the row width; anything else cannot be decoded here.
    if (src[0] != 2 || src[1] != 2 || ((src[2] << 8) | src[3]) != width) return false;
    src += 4;
    for (int channel = 0; channel < 4; channel++) {
        int x = 0;
        while (x < width) {
            if (src >= end) return false;
            int n = *src++;
            if (n > 128) {
                n -= 128;
                if (n > width - x || src >= end) return false;
                uint8_t value = *src++;
                for (int i = 0; i < n; i++) row[(x + i) * 4 + channel] = value;
            } else {
                if (n == 0 || n > width - x || end - src < n) return false;
                for (int i = 0; i < n; i++) row[(x + i) * 4 + channel] = src[i];
                src += n;
            }
            x += n;
        }
    }
    return true;
}

// A decimal count; values outside the int range come out as -1 and are refused later.
int parseCount(const char *s) {
    long v = strtol(s, nullptr, 10);
    return v < 0 || v > INT32_MAX ? -1 : int(v);
}

// Parses the resolution line out of the first bytes; returns the offset of the pixel data or -1.
long parseResolution(char *text, size_t length, int &width, int &height) {
    const size_t last = length < HEADER_SCAN ? length : HEADER_SCAN - 1;
    // Only the bytes before the last one are searched; the last one is remembered, because a
    // header may end exactly there with the resolution line's line end. A file that stops
    // before it counts as a digit there: the line does not end within the file.
    const char lastByte = last < length ? text[last] : '0';
    text[last] = '\0';
    const char *y = strstr(text, "-Y ");
    const char *x = strstr(text, "+X ");
    if (y == nullptr || x == nullptr) return -1;
    height = parseCount(y + 3);
    width = parseCount(x + 3);
    const char *p = x + 3;
    while (*p == ' ') p++;
    while (*p >= '0' && *p <= '9') p++;
    // Stopped at the end of the scanned bytes: the line ends there only if the byte that the
    // terminator replaced is not a digit (and the file went on that far).
    if (size_t(p - text) == last && lastByte >= '0' && lastByte <= '9') return -1;
    return long(p + 1 - text);
}

}  // namespace

namespace imageio {

bool readHDR(Image &image, FILE *file) {
    char text[HEADER_SCAN];
    size_t got = fread(text, 1, HEADER_SCAN, file);
    int width = 0, height = 0;
    long dataStart = parseResolution(text, got, width, height);
    if (dataStart < 0) return false;
    image.width = width;
    image.height = height;
    image.depth = 1;
    image.mipMapCount = 1;
    image.format = FORMAT_RGBE8;
    int64_t size = checkedImageSize(image);
    if (size < 0) return false;

    Buffer data;
    if (fseek(file, dataStart, SEEK_SET) != 0 || !readRest(file, data)) return false;

    const bool rle =
        width >= 8 && width <= 32767 && data.size >= 3 && data.data[0] == 2 && data.data[1] == 2 && data.data[2] < 128;
    if (!rle) {
        // Flat quadruples: the data itself becomes the picture, when there is enough of it.
        if (data.size < size_t(size)) return false;
        image.pixels = data.release();
        return true;
    }

    // A run covers at most 127 values in 2 bytes; a file that cannot hold the picture even at
    // that rate is truncated, and is refused before the buffer is allocated.
    if (int64_t(data.size) * 64 < size) return false;
    image.pixels = static_cast<uint8_t *>(malloc(size_t(size)));
    if (image.pixels == nullptr) return false;
    const uint8_t *src = data.data;
    const uint8_t *end = data.data + data.size;
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; y++) {
        if (!decodeScanline(src, end, image.pixels + y * rowBytes, width)) return fail(image);
    }
    return true;
}

}  // namespace imageio

bool Image::loadHDR(const char *fileName) {
    return withFile(fileName, [&](FILE *file) { return readHDR(*this, file); });
}
