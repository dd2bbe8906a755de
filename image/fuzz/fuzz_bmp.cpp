// Fuzz target for the BMP reader.
#include "image/fuzz/FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzReader(data, size, [&](Image &image, FILE *file) { return imageio::readBMP(image, file); });
}
