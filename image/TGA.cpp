// Truevision TGA pictures: grey, true-colour and 8-bit colour-mapped, raw or run-length encoded.
// Files are blue-first and normally bottom-up; the result is red-first with the top row first.
#include "image/ImageIO.h"

#include <cstdlib>
#include <cstring>

using namespace imageio;

namespace {

constexpr size_t HEADER_SIZE = 18;

struct TgaHeader {
    int idLength, type, mapFirst, mapLength, mapEntryBits, width, height, pixelBits;
    bool topDown;
};

TgaHeader parseHeader(const uint8_t *h) {
    TgaHeader t;
    t.idLength = h[0];
    t.type = h[2];
    t.mapFirst = le16(h + 3);
    t.mapLength = le16(h + 5);
    t.mapEntryBits = h[7];
    t.width = le16(h + 12);
    t.height = le16(h + 14);
    t.pixelBits = h[16];
    t.topDown = (h[17] & 0x20) != 0;  // descriptor bit 5: the first stored row is the top one
    return t;
}

// A colour map of up to 256 entries as RGBA; entries the file does not define stay black.
struct Palette {
    uint8_t rgba[256][4] = {};
    bool alpha = false;
};

void decode16(uint16_t v, bool hasAlpha, uint8_t *out) {
    out[0] = uint8_t(((v >> 10) & 31) << 3);
    out[1] = uint8_t(((v >> 5) & 31) << 3);
    out[2] = uint8_t((v & 31) << 3);
    out[3] = !hasAlpha || (v & 0x8000) ? 255 : 0;
}

bool readPalette(const TgaHeader &t, const uint8_t *map, Palette &palette) {
    int entryBytes = (t.mapEntryBits + 7) / 8;
    if (entryBytes < 2 || entryBytes > 4) return false;
    palette.alpha = entryBytes == 4;
    for (int e = 0; e < t.mapLength; e++) {
        int index = t.mapFirst + e;
        if (index > 255) break;
        const uint8_t *p = map + e * entryBytes;
        uint8_t *out = palette.rgba[index];
        if (entryBytes == 2) {
            decode16(le16(p), t.mapEntryBits == 16, out);
        } else {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = entryBytes == 4 ? p[3] : 255;
        }
    }
    return true;
}

// Run-length decoding into exactly size bytes of pixels of b bytes; false when a packet runs
// past the picture or the data ends first.
bool decodeRLE(const uint8_t *src, size_t srcSize, uint8_t *dest, size_t size, int b) {
    const uint8_t *end = src + srcSize;
    size_t done = 0;
    while (done < size) {
        if (src >= end) return false;
        uint8_t p = *src++;
        size_t n = size_t(p & 127) + 1;
        if (n * b > size - done) return false;
        if (p & 128) {
            if (size_t(end - src) < size_t(b)) return false;
            for (size_t i = 0; i < n; i++) memcpy(dest + done + i * b, src, b);
            src += b;
        } else {
            if (size_t(end - src) < n * b) return false;
            memcpy(dest + done, src, n * b);
            src += n * b;
        }
        done += n * b;
    }
    return true;
}

// Writes one source row into one output row in the image's format.
void convertRow(const uint8_t *src, uint8_t *out, int width, int b, const TgaHeader &t, const Palette *palette) {
    for (int x = 0; x < width; x++, src += b) {
        if (palette != nullptr) {
            const uint8_t *c = palette->rgba[src[0]];
            int n = palette->alpha ? 4 : 3;
            memcpy(out, c, n);
            out += n;
        } else if (b == 1) {
            *out++ = src[0];
        } else if (b == 2) {
            decode16(le16(src), t.pixelBits == 16, out);
            out += 4;
        } else {
            out[0] = src[2];
            out[1] = src[1];
            out[2] = src[0];
            if (b == 4) out[3] = src[3];
            out += b;
        }
    }
}

}  // namespace

namespace imageio {

bool readTGA(Image &image, FILE *file) {
    Buffer data;
    if (!readRest(file, data) || data.size < HEADER_SIZE) return false;
    const TgaHeader t = parseHeader(data.data);
    image.width = t.width;
    image.height = t.height;
    image.depth = 1;
    image.mipMapCount = 1;

    const bool indexed = t.type == 1 || t.type == 9;
    const bool grey = t.type == 3 || t.type == 11;
    if (!indexed && !grey && t.type != 2 && t.type != 10) return false;
    const int b = (t.pixelBits + 7) / 8;
    // Accepted depths: 8 (grey or colour-mapped), 15 and 16 (5-5-5 words), 24 and 32.
    if (indexed || grey) {
        if (t.pixelBits != 8) return false;
    } else if (t.pixelBits != 8 && t.pixelBits != 15 && t.pixelBits != 16 && t.pixelBits != 24 && t.pixelBits != 32) {
        return false;
    }

    const size_t mapBytes = size_t(t.mapLength) * size_t((t.mapEntryBits + 7) / 8);
    const size_t dataStart = HEADER_SIZE + size_t(t.idLength) + mapBytes;
    if (dataStart > data.size) return false;
    Palette palette;
    if (indexed && !readPalette(t, data.data + HEADER_SIZE + t.idLength, palette)) return false;

    image.format = indexed            ? (palette.alpha ? FORMAT_RGBA8 : FORMAT_RGB8)
                   : b == 1           ? FORMAT_R8
                   : b == 2 || b == 4 ? FORMAT_RGBA8
                                      : FORMAT_RGB8;
    int64_t size = checkedImageSize(image);
    if (size < 0) return false;

    const uint8_t *src = data.data + dataStart;
    const size_t srcSize = data.size - dataStart;
    const size_t sourceBytes = size_t(t.width) * size_t(t.height) * size_t(b);
    Buffer decoded;
    if (t.type & 8) {
        // A packet yields at most 128 pixels: a shorter file cannot hold the picture.
        if (sourceBytes > srcSize * 128) return false;
        decoded.data = static_cast<uint8_t *>(malloc(sourceBytes));
        if (decoded.data == nullptr || !decodeRLE(src, srcSize, decoded.data, sourceBytes, b)) return false;
        src = decoded.data;
    } else if (srcSize < sourceBytes) {
        return false;
    }

    image.pixels = static_cast<uint8_t *>(malloc(size_t(size)));
    if (image.pixels == nullptr) return false;
    const size_t outRow = size_t(size) / size_t(t.height);
    const size_t srcRow = size_t(t.width) * size_t(b);
    for (int y = 0; y < t.height; y++) {
        int from = t.topDown ? y : t.height - 1 - y;
        convertRow(src + size_t(from) * srcRow, image.pixels + size_t(y) * outRow, t.width, b, t,
                   indexed ? &palette : nullptr);
    }
    return true;
}

}  // namespace imageio

bool Image::loadTGA(const char *fileName) {
    return withFile(fileName, [&](FILE *file) { return readTGA(*this, file); });
}
