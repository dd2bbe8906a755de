// bc4-bench: the processor copy of the encoder (the blocks bc4compress --cpu writes) in Mpixel/s
// on one thread and on every processor, beside stb_dxt's BC4 encoder on the same pictures. Both
// take the same bands of rows of blocks on the same worker threads, edge tiles repeating the last
// column or row: the processor copy as bc4compress --cpu runs it, stb_dxt tile by tile, its tiles
// copied out of the picture (whole tiles row by row, edge tiles texel by texel). Interleaved rounds
// of one run, every other round in the opposite order; the best round of each counts. stb_dxt is
// only this bench's yardstick.
// Pictures: the files named (JPEG, binary PPM or PGM; red channel), else the demo's own picture.
#include "demo/bc4/Bc4.h"
#include "demo/bc4/tool/PictureFile.h"

#include <stb/stb_dxt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 61;

uint64_t stbBlock(const uint8_t tile[16]) {
    unsigned char block[8];
    stb_compress_bc4_block(block, tile);
    uint64_t out;
    std::memcpy(&out, block, 8);
    return out;
}

// The yardstick in the processor copy's bands of rows of blocks, on the same worker threads.
std::vector<uint64_t> stbPicture(const bc4::Channel &c, unsigned threads) {
    const size_t blocksX = (c.width + 3) / 4, blocksY = (c.height + 3) / 4;
    std::vector<uint64_t> blocks(blocksX * blocksY);
    const size_t rowsPerBand = std::max<size_t>(1, 256 / blocksX);
    const uint8_t *const texels = c.texels.data();
    const size_t w = c.width, h = c.height;
    bc4::forEachBand((blocksY + rowsPerBand - 1) / rowsPerBand, threads, [&](size_t band) {
        for (size_t by = band * rowsPerBand; by < std::min(blocksY, (band + 1) * rowsPerBand); by++) {
            for (size_t bx = 0; bx < blocksX; bx++) {
                uint8_t tile[16];
                if (bx * 4 + 4 <= w && by * 4 + 4 <= h) {
                    bc4::gatherTile(texels, w, bx * 4, by * 4, tile);
                } else {
                    for (size_t r = 0; r < 4; r++)
                        for (size_t k = 0; k < 4; k++)
                            tile[r * 4 + k] = texels[std::min(by * 4 + r, h - 1) * w + std::min(bx * 4 + k, w - 1)];
                }
                blocks[by * blocksX + bx] = stbBlock(tile);
            }
        }
    });
    return blocks;
}

std::vector<uint64_t> ourPicture(const bc4::Channel &c, unsigned threads) {
    return bc4::encodePicture(c.texels.data(), c.width, c.height, bc4::Encoder::LikeShader, threads);
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) files.push_back(argv[i]);
    if (files.empty()) files.push_back(ZD_DEMO_PICTURE);
    std::vector<bc4::Channel> pictures;
    double mpix = 0;
    for (const std::string &f : files) {
        bc4::Channel c;
        std::string error;
        if (!bc4::readRedChannel(f, c, error) || c.width == 0 || c.height == 0) {
            std::fprintf(stderr, "bc4-bench: %s: %s\n", f.c_str(), error.empty() ? "empty picture" : error.c_str());
            return 1;
        }
        mpix += double(c.width) * double(c.height) / 1e6;
        pictures.push_back(std::move(c));
    }
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());

    using PictureEncoder = std::vector<uint64_t> (*)(const bc4::Channel &, unsigned);
    struct Run {
        PictureEncoder encode;
        unsigned threads;
        double best = 1e300;
    };
    Run runs[4] = {{ourPicture, 1}, {ourPicture, all}, {stbPicture, 1}, {stbPicture, all}};
    std::vector<uint64_t> blocks;
    uint64_t ourError = 0, stbError = 0, texels = 0;
    for (int round = 0; round < kRounds; round++) {
        for (int i = 0; i < 4; i++) {
            Run &run = runs[round % 2 == 0 ? i : 3 - i];
            const Clock::time_point start = Clock::now();
            for (const bc4::Channel &c : pictures) blocks = run.encode(c, run.threads);
            run.best = std::min(run.best, std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    // The quality of both on the same pictures (edge tiles included, as encoded).
    for (const bc4::Channel &c : pictures) {
        for (int which = 0; which < 2; which++) {
            blocks = which == 0 ? ourPicture(c, all) : stbPicture(c, all);
            const size_t blocksX = (c.width + 3) / 4;
            uint64_t error = 0;
            for (size_t y = 0; y < c.height; y++)
                for (size_t x = 0; x < c.width; x++) {
                    uint8_t decoded[16];
                    bc4::decodeBlock(blocks[(y / 4) * blocksX + x / 4], decoded);
                    const int d = int(decoded[(y % 4) * 4 + x % 4]) - int(c.texels[y * c.width + x]);
                    error += uint64_t(d * d);
                }
            (which == 0 ? ourError : stbError) += error;
        }
        texels += uint64_t(c.width) * c.height;
    }
    const double ours1 = mpix / runs[0].best, oursAll = mpix / runs[1].best;
    const double stb1 = mpix / runs[2].best, stbAll = mpix / runs[3].best;
    std::printf("pictures                 %zu, %.2f Mpixel, best of %d interleaved rounds\n", pictures.size(), mpix,
                kRounds);
    std::printf("processor copy           %.1f Mpixel/s on one thread, %.1f on %u\n", ours1, oursAll, all);
    std::printf("stb_dxt BC4 (yardstick)  %.1f Mpixel/s on one thread, %.1f on %u\n", stb1, stbAll, all);
    std::printf(
        "bc4-bench: cpu_mpix_per_s=%.1f cpu_mpix_per_s_all=%.1f stb_mpix_per_s=%.1f stb_mpix_per_s_all=%.1f "
        "cpu_vs_stb=%.2f threads=%u cpu_db=%.3f stb_db=%.3f\n",
        ours1, oursAll, stb1, stbAll, oursAll / stbAll, all, bc4::psnrFromSquaredError(ourError, texels),
        bc4::psnrFromSquaredError(stbError, texels));
    return 0;
}
