// Fuzz target for the DDS reader.
#include "image/fuzz/FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzReader(data, size, [&](Image &image, FILE *file) {
        return imageio::readDDS(image, file, size % 2 ? IMAGE_TOP_LEVEL_ONLY : 0);
    });
}
