// The BC4 block format itself: palette, packing, decoding and error measures, plus the min/max
// encoder that every other encoder must never fall below.
#include "demo/bc4/Bc4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bc4 {

// The order of the endpoints alone picks the mode, so swapping them changes what the same indices
// decode to; equal endpoints take the six-value branch. Decoding, error measures and index choice
// all read this one palette, which keeps them in agreement.
void blockPalette(uint32_t e0, uint32_t e1, uint32_t palette[8]) {
    palette[0] = e0;
    palette[1] = e1;
    if (e0 > e1) {
        // Adding 3, half the divisor rounded down, rounds to nearest: e0 = 10, e1 = 0, i = 1 gives
        // (60 + 3) / 7 = 9, where plain division gives 8.
        for (uint32_t i = 1; i < 7; i++) palette[i + 1] = ((7 - i) * e0 + i * e1 + 3) / 7;
    } else {
        for (uint32_t i = 1; i < 5; i++) palette[i + 1] = ((5 - i) * e0 + i * e1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

uint64_t packBlock(uint32_t e0, uint32_t e1, const uint32_t indices[16]) {
    uint64_t block = uint64_t(e0 & 255) | uint64_t(e1 & 255) << 8;
    // Texel t's index starts at bit 16 + 3t, so texel 15 ends at bit 63; the mask stops a large
    // index spilling into its neighbour.
    for (int t = 0; t < 16; t++) block |= uint64_t(indices[t] & 7) << (16 + 3 * t);
    return block;
}

void decodeBlock(uint64_t block, uint8_t texels[16]) {
    uint32_t palette[8];
    blockPalette(uint32_t(block & 255), uint32_t(block >> 8 & 255), palette);
    for (int t = 0; t < 16; t++) texels[t] = uint8_t(palette[block >> (16 + 3 * t) & 7]);
}

uint32_t blockSquaredError(uint64_t block, const uint8_t texels[16]) {
    uint8_t decoded[16];
    decodeBlock(block, decoded);
    uint32_t error = 0;
    for (int t = 0; t < 16; t++) {
        int d = int(decoded[t]) - int(texels[t]);
        // The sum peaks at 16 * 255 * 255 = 1040400, well inside 32 bits.
        error += uint32_t(d * d);
    }
    return error;
}

// Nearest entry of each texel, the lowest index winning ties; returns the summed squared error.
static uint32_t assignIndices(const uint8_t texels[16], uint32_t e0, uint32_t e1, uint32_t indices[16]) {
    uint32_t palette[8];
    blockPalette(e0, e1, palette);
    uint32_t error = 0;
    for (int t = 0; t < 16; t++) {
        uint32_t best = std::numeric_limits<uint32_t>::max();
        for (uint32_t k = 0; k < 8; k++) {
            int d = int(texels[t]) - int(palette[k]);
            uint32_t e = uint32_t(d * d);
            // The strict comparison keeps the lowest index on ties.
            if (e < best) {
                best = e;
                indices[t] = k;
            }
        }
        error += best;
    }
    return error;
}

uint32_t endpointSquaredError(const uint8_t texels[16], uint32_t e0, uint32_t e1) {
    uint32_t indices[16];
    return assignIndices(texels, e0, e1, indices);
}

uint64_t encodeBlockMinMax(const uint8_t texels[16]) {
    uint32_t lo = *std::min_element(texels, texels + 16);
    uint32_t hi = *std::max_element(texels, texels + 16);
    uint32_t indices[16];
    // Passing hi first selects eight values. A flat tile of 90s falls into the six-value mode, yet
    // entry 0 is 90, so its error is zero.
    assignIndices(texels, hi, lo, indices);
    return packBlock(hi, lo, indices);
}

double psnrFromSquaredError(uint64_t squaredError, uint64_t texelCount) {
    if (squaredError == 0) return std::numeric_limits<double>::infinity();
    double mse = double(squaredError) / double(texelCount);
    // A mean squared error of 1 gives about 48.13 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

double blockPsnr(uint64_t block, const uint8_t texels[16]) {
    return psnrFromSquaredError(blockSquaredError(block, texels), 16);
}

}  // namespace bc4
