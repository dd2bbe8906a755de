// What the readers share inside the image library: the stream entry of every reader (the file
// entries open the file and call these; the fuzz targets feed them memory streams), bounds-checked
// size arithmetic, and whole-stream reading. Not for use outside image/; how files are opened and
// replaced, which the renderer, the framework and the tools share, is image/Files.h.
#pragma once

#include "image/Files.h"
#include "image/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace imageio {

// Largest width, height or depth any reader accepts; larger headers are taken as corrupt.
constexpr int MAX_DIMENSION = 65536;

// The library's size limit: the bytes of all levels and faces of one image, in whatever format it
// is created, loaded, unpacked or converted into. 2^31 - 1 keeps every size and offset exact in the
// 32-bit results of Image's interface (getLevelRangeSize, getPixelCount); larger images are
// refused, never truncated. Fuzzing builds lower the limit for every one of those operations
// alike, so that a tiny input cannot ask for gigabytes and a conversion that outgrows the limit
// is still reached, at a size the fuzzer can afford.
constexpr int64_t LIBRARY_MAX_IMAGE_BYTES = INT32_MAX;
constexpr int64_t FUZZING_MAX_IMAGE_BYTES = int64_t(64) << 20;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t MAX_IMAGE_BYTES = FUZZING_MAX_IMAGE_BYTES;
#else
constexpr int64_t MAX_IMAGE_BYTES = LIBRARY_MAX_IMAGE_BYTES;
#endif

// Stream entries. Each leaves the stream open; on failure it frees what it allocated.
bool readDDS(Image &image, FILE *file, uint32_t flags);
bool readQTEX(Image &image, FILE *file);
bool readHDR(Image &image, FILE *file);
bool readJPEG(Image &image, FILE *file);
bool readTGA(Image &image, FILE *file);
bool readBMP(Image &image, FILE *file);
bool readPCX(Image &image, FILE *file);

// 64-bit forms of Image::getLevelRangeSize and Image::getPixelCount for the given geometry. Any
// int32 dimensions are safe: results saturate at SIZE_SATURATED, far beyond every limit.
constexpr int64_t SIZE_SATURATED = int64_t(1) << 61;
int64_t levelRangeSize(int width, int height, int depth, Format format, int firstLevel, int levelCount);
int64_t pixelCount(int width, int height, int depth, int levelCount);
// Number of levels of a full chain down to 1x1x1.
int fullChainLength(int width, int height, int depth);

// Checks the geometry an image header declared, in the image's format or in another one, and
// returns the byte size of all its levels; -1 when the dimensions are absurd, the level count is
// outside the chain, the format has no byte size, or the size passes MAX_IMAGE_BYTES.
int64_t checkedImageSize(const Image &image, Format format = FORMAT_NONE);
// The byte size of all levels of an image that holds pixels, rewritten into format; -1 when the
// result would pass MAX_IMAGE_BYTES or hold no bytes. The conversions size their output with it.
int64_t convertedSize(const Image &image, Format format);

// Bytes from the current position to the end, or -1 when the stream cannot seek.
int64_t remainingBytes(FILE *file);
// Reads exactly size bytes; false on a short read.
bool readExact(FILE *file, void *dest, size_t size);

// Whole-stream buffer (malloc'd, so it can become an Image's pixels).
struct Buffer {
    uint8_t *data = nullptr;
    size_t size = 0;
    Buffer() = default;
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer();
    uint8_t *release();
};
// Reads from the current position to the end of the stream.
bool readRest(FILE *file, Buffer &buffer);

// Little-endian field access into a byte buffer the caller has bounds-checked.
inline uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The stream entry of the reader that fileName's extension chooses (the text from the last dot,
// compared without regard to case), or null when no reader matches.
using StreamReader = bool (*)(Image &image, FILE *file, uint32_t flags);
StreamReader readerForFileName(const char *fileName);

// Opens fileName for binary reading, runs the stream entry and closes the file.
template <typename Read>
bool withFile(const char *fileName, Read read) {
    FILE *file = openForReading(fileName);
    if (file == nullptr) return false;
    bool ok = read(file);
    fclose(file);
    return ok;
}

// Drops both buffers after a failed read, so a failure never leaves half-filled memory behind.
inline bool fail(Image &image) {
    image.releaseData();
    return false;
}

}  // namespace imageio
