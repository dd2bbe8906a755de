// The byte loops that loading and converting pictures spend their time in, each in a portable
// version and, on x86 with GCC or clang, in versions for SSSE3 and AVX2 chosen once at run time
// for the processor the program runs on. Every version writes exactly the bytes of the portable
// one. Not for use outside image/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imageio {

struct PixelKernels {
    const char *name;
    // Copies whole 4-byte pixels with the first and third byte of each swapped; dest may be src.
    void (*swapRedBlue4)(uint8_t *dest, const uint8_t *src, size_t bytes);
    // RGB8 texels to RGBA8 texels with alpha 255.
    void (*widenRGB8)(uint8_t *dest, const uint8_t *src, size_t texels);
    // 8-bit normalised values to little-endian halves, value for value: the half of the float
    // value x 0.003921569 (the single-precision 1/255), rounded as floatToHalf rounds.
    void (*unorm8ToHalf)(uint8_t *dest, const uint8_t *src, size_t values);
};

// The fastest versions this processor runs.
const PixelKernels &pixelKernels();

// Every set of versions built in and runnable on this processor, the portable one first; for
// the tests, which hold each to the portable one, and for the benchmark.
int runnablePixelKernels(const PixelKernels *out[], int capacity);

}  // namespace imageio
