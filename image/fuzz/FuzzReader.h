// Shared body of the reader fuzz targets: the input becomes a memory stream handed to one
// reader's stream entry; whatever loads is then sized, walked, unpacked and converted, so the
// sanitizers see every byte the reader claims to have filled.
#pragma once

#include "image/ImageIO.h"

#include <cstdint>
#include <cstdio>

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
    if (image.pixels == nullptr) __builtin_trap();  // success without a picture
    const size_t bytes = size_t(image.getLevelRangeSize(0, image.mipMapCount));
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i++) sum = uint8_t(sum + image.pixels[i]);
    for (uint32_t i = 0; i < image.extraDataSize; i++) sum = uint8_t(sum + image.extraData[i]);
    // Conversions of what the readers produce, on pictures small enough to keep the runs fast.
    if (image.getPixelCount(image.mipMapCount) <= (1 << 16)) {
        image.unpackFormat();
        image.convert(FORMAT_RGBA16F);
        image.convert(FORMAT_R8);
    }
    return 0;
}
