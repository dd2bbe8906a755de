// Whole pictures: tiles in, blocks out in the order of the demo's 256x256 block target, so the
// blocks the shader writes can be compared with these word for word.
#include "demo/bc4/Bc4.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace bc4 {

void gatherTile(const uint8_t *texels, size_t width, size_t x, size_t y, uint8_t tile[16]) {
    for (size_t r = 0; r < 4; r++)
        for (size_t c = 0; c < 4; c++) tile[r * 4 + c] = texels[(y + r) * width + x + c];
}

static uint64_t encodeOne(const uint8_t tile[16], Encoder encoder) {
    switch (encoder) {
    case Encoder::MinMax: return encodeBlockMinMax(tile);
    case Encoder::LikeShader: return encodeBlockLikeShader(tile);
    case Encoder::Optimal: return encodeBlockOptimal(tile);
    }
    return 0;
}

// The tile whose top-left texel is (x, y), texels past the right or bottom edge taken from the
// last column or row.
static void gatherEdgeTile(const uint8_t *texels, size_t width, size_t height, size_t x, size_t y, uint8_t tile[16]) {
    for (size_t r = 0; r < 4; r++)
        for (size_t c = 0; c < 4; c++)
            tile[r * 4 + c] = texels[std::min(y + r, height - 1) * width + std::min(x + c, width - 1)];
}

std::vector<uint64_t> encodePicture(const uint8_t *texels, size_t width, size_t height, Encoder encoder,
                                    unsigned threads) {
    if (texels == nullptr || width == 0 || height == 0) return {};
    const size_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    std::vector<uint64_t> blocks(blocksX * blocksY);

    // Rows of blocks are handed out one at a time; each block is written by exactly one thread.
    std::atomic<size_t> nextRow{0};
    auto work = [&] {
        for (size_t by; (by = nextRow.fetch_add(1)) < blocksY;) {
            for (size_t bx = 0; bx < blocksX; bx++) {
                uint8_t tile[16];
                gatherEdgeTile(texels, width, height, bx * 4, by * 4, tile);
                blocks[by * blocksX + bx] = encodeOne(tile, encoder);
            }
        }
    };
    threads = std::clamp(threads, 1u, 256u);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; i++) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();
    return blocks;
}

std::vector<uint64_t> encodeImage(const uint8_t *texels, size_t width, size_t height, Encoder encoder,
                                  unsigned threads) {
    if (width % 4 != 0 || height % 4 != 0) return {};
    return encodePicture(texels, width, height, encoder, threads);
}

std::vector<uint64_t> encodeImageLikeShader(const uint8_t *texels, size_t width, size_t height) {
    return encodeImage(texels, width, height, Encoder::LikeShader);
}

uint64_t imageSquaredError(const uint8_t *texels, size_t width, size_t height, const std::vector<uint64_t> &blocks) {
    if (texels == nullptr || width % 4 != 0 || height % 4 != 0 || blocks.size() != (width / 4) * (height / 4))
        return UINT64_MAX;
    uint64_t error = 0;
    for (size_t by = 0; by < height / 4; by++) {
        for (size_t bx = 0; bx < width / 4; bx++) {
            uint8_t tile[16];
            gatherTile(texels, width, bx * 4, by * 4, tile);
            error += blockSquaredError(blocks[by * (width / 4) + bx], tile);
        }
    }
    return error;
}

double imagePsnr(const uint8_t *texels, size_t width, size_t height, const std::vector<uint64_t> &blocks) {
    uint64_t error = imageSquaredError(texels, width, height, blocks);
    if (error == UINT64_MAX) return std::numeric_limits<double>::quiet_NaN();
    return psnrFromSquaredError(error, uint64_t(width) * height);
}

}  // namespace bc4
