// Shared body of the reader fuzz targets: the input becomes a memory stream handed to one
// reader's stream entry; whatever loads is then sized, walked, unpacked and converted, so the
// sanitizers see every byte the reader claims to have filled. Loads and conversions are held to
// the library's size limit, which fuzzing builds lower for both alike (ImageIO.h): a conversion
// that outgrows the limit is reached here with small inputs and must be refused.
#pragma once

#include "image/ImageIO.h"

#include <cstdint>
#include <cstdio>

// An image that holds pixels must be within the limit, with a 32-bit size that is exact, and a
// buffer that reaches its last byte.
inline void checkHeld(const Image &image) {
    const int64_t bytes =
        imageio::levelRangeSize(image.width, image.height, image.depth, image.format, 0, image.mipMapCount);
    if (image.pixels == nullptr || bytes <= 0 || bytes > imageio::MAX_IMAGE_BYTES ||
        image.getLevelRangeSize(0, image.mipMapCount) != bytes)
        __builtin_trap();
    volatile uint8_t last = image.pixels[bytes - 1];
    (void) last;
}

template <typename Read>
int fuzzReader(const uint8_t *data, size_t size, Read read) {
    if (size == 0) return 0;
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (file == nullptr) return 0;
    Image image;
    bool ok = read(image, file);
    fclose(file);
    if (!ok) {
        if (image.pixels != nullptr || image.extraData != nullptr) __builtin_trap();  // leaked half-read
        return 0;
    }
    checkHeld(image);  // also: success without a picture
    const size_t bytes = size_t(image.getLevelRangeSize(0, image.mipMapCount));
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i++) sum = uint8_t(sum + image.pixels[i]);
    for (uint32_t i = 0; i < image.extraDataSize; i++) sum = uint8_t(sum + image.extraData[i]);
    // Conversions of what the readers produce, at every size: the widest destination first, so
    // that pictures near the limit meet the refusal.
    if (image.unpackFormat()) checkHeld(image);
    const Format destinations[] = {FORMAT_RGBA32F, FORMAT_RGBA16F, FORMAT_R8};
    for (Format to : destinations) {
        if (image.convert(to)) checkHeld(image);
    }
    return 0;
}
