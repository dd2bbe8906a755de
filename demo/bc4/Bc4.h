// BC4 blocks on the processor: the decoder, three encoders (a bit-exact copy of the demo's shader
// encoder, the exact per-block optimum, plain min/max endpoints) and the error measures used to
// judge them. Blocks are 64-bit values in the BC4_UNORM layout, byte 0 the first endpoint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace bc4 {

// Texels of one 4x4 tile, row by row, texel 0 at the top left.
using Texels = uint8_t[16];

// The eight palette entries of a block with endpoints e0 and e1, as an 8-bit target stores them:
// e0 > e1 gives e0, e1 and six rounded interpolants; e0 <= e1 gives e0, e1, four interpolants, 0, 255.
void blockPalette(uint32_t e0, uint32_t e1, uint32_t palette[8]);

// Block layout helpers.
uint64_t packBlock(uint32_t e0, uint32_t e1, const uint32_t indices[16]);
void decodeBlock(uint64_t block, uint8_t texels[16]);

// Squared error of a block against the texels it encodes.
uint32_t blockSquaredError(uint64_t block, const uint8_t texels[16]);

// Least squared error reachable with the endpoints (e0, e1), each texel taking its nearest entry.
uint32_t endpointSquaredError(const uint8_t texels[16], uint32_t e0, uint32_t e1);

// Endpoints e0 = max and e1 = min, each texel on its nearest palette entry (lowest index on ties).
uint64_t encodeBlockMinMax(const uint8_t texels[16]);

// The demo shader's encoder, same integer arithmetic, candidate order and tie-breaking; on a
// processor with AVX2 the copy compiled for it. The portable copy alone, for comparing the two.
uint64_t encodeBlockLikeShader(const uint8_t texels[16]);
uint64_t encodeBlockLikeShaderPortable(const uint8_t texels[16]);
// The same for count tiles at once, blocks[i] for tiles[i]: the AVX2 copy encodes sixteen tiles in
// one pass, so this is the fast way for many.
void encodeBlocksLikeShader(const Texels *tiles, size_t count, uint64_t *blocks);

// The shader's palette arithmetic: entry j of the eight-value ramp, lo + (j d + 3) / 7, and of the
// six-value ramp, lo + (j d + 2) / 5, where d = hi - lo, with the divisions done by multiplying.
int32_t shaderEntry8(int32_t lo, int32_t d, int32_t j);
int32_t shaderEntry6(int32_t lo, int32_t d, int32_t j);

// The shader's squared distance from x to the nearest entry of the pair's palette (eight values:
// lo < hi; six values: lo <= hi, with 0 and 255): the entry at x's ramp position, found through a
// fixed-point reciprocal, and in the six-value mode the nearer of that, 0 and 255.
int32_t shaderNearestSquaredError(int32_t x, int32_t lo, int32_t hi, bool eightValues);

// A block of least squared error over every endpoint pair of both palette modes.
uint64_t encodeBlockOptimal(const uint8_t texels[16]);

// Peak signal-to-noise ratio in dB for a squared error summed over `texelCount` 8-bit texels;
// infinity when the error is zero.
double psnrFromSquaredError(uint64_t squaredError, uint64_t texelCount);
double blockPsnr(uint64_t block, const uint8_t texels[16]);

// Whole single-channel pictures, `width` x `height` texels row by row; both must be multiples of 4,
// else the result is empty. Blocks come in the render target's order: block (x, y) at index
// y * (width / 4) + x encodes the tile whose top-left texel is (4x, 4y).
enum class Encoder { MinMax, LikeShader, Optimal };
std::vector<uint64_t> encodeImage(const uint8_t *texels, size_t width, size_t height, Encoder encoder,
                                  unsigned threads = 1);
std::vector<uint64_t> encodeImageLikeShader(const uint8_t *texels, size_t width, size_t height);

// A picture of any size, blocks in the same order with blocksX = ceil(width / 4) to a row: tiles
// that pass the right or bottom edge repeat the last column or row, as the device pass reads
// them. Empty for an empty picture.
std::vector<uint64_t> encodePicture(const uint8_t *texels, size_t width, size_t height, Encoder encoder,
                                    unsigned threads = 1);

// Runs work(band) for every band in [0, bands) on `threads` threads, the caller's among them, and
// returns when all are done. The worker threads are made at the first call and kept for later
// ones; a call made while another is running (or from inside work) runs its bands on the calling
// thread alone.
void forEachBand(size_t bands, unsigned threads, const std::function<void(size_t band)> &work);

// Squared error of a picture's blocks against the picture; blocks as encodeImage returns them.
// Returns UINT64_MAX when the block count does not match the size.
uint64_t imageSquaredError(const uint8_t *texels, size_t width, size_t height, const std::vector<uint64_t> &blocks);
// PSNR of a picture's blocks; NaN when the block count does not match the size.
double imagePsnr(const uint8_t *texels, size_t width, size_t height, const std::vector<uint64_t> &blocks);

// The 16 texels of the tile whose top-left texel is (x, y).
void gatherTile(const uint8_t *texels, size_t width, size_t x, size_t y, uint8_t tile[16]);

}  // namespace bc4
