// The BC4 reference code: the decoder against blocks written by hand, the encoders' ordering
// (optimum <= shader copy <= min/max) on blocks that trip simple encoders, the shader copy's
// palette arithmetic and shortcuts, the pruned optimum against an unpruned search, and the
// whole-picture helpers.
#include "demo/bc4/Bc4.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using Block16 = std::array<uint8_t, 16>;

// Hand-packed blocks: indices t % 8 or 7 - t % 8, so every index value and the texel whose
// index straddles the two 32-bit words (texel 5, bits 31 to 33) appear.
TEST(Bc4Decode, HandMadeBlocks) {
    struct Case {
        const char *what;
        uint64_t block;
        Block16 texels;
    } cases[] = {
        // 10 > 0: rounded interpolants 9, 7, 6, 4, 3, 1 (truncation would give 8, 7, 5, 4, 2, 1).
        {"eight values, ascending indices", 0xfac688fac688000aull, {10, 0, 9, 7, 6, 4, 3, 1, 10, 0, 9, 7, 6, 4, 3, 1}},
        // 0 <= 7: interpolants 1, 3, 4, 6 (truncation: 1, 2, 4, 5), then 0 and 255.
        {"six values, descending indices", 0x0539770539770700ull, {255, 0, 6, 4, 3, 1, 7, 0, 255, 0, 6, 4, 3, 1, 7, 0}},
        // Equal endpoints are the six-value mode: four more copies of the endpoint, then 0 and 255.
        {"equal endpoints", 0xfac688fac6884d4dull, {77, 77, 77, 77, 77, 77, 0, 255, 77, 77, 77, 77, 77, 77, 0, 255}},
    };
    for (const Case &c : cases) {
        uint8_t decoded[16];
        bc4::decodeBlock(c.block, decoded);
        EXPECT_EQ(Block16(std::to_array(decoded)), c.texels) << c.what;
        EXPECT_EQ(bc4::blockSquaredError(c.block, c.texels.data()), 0u) << c.what;
    }
}

TEST(Bc4Decode, PackBlockMatchesLayout) {
    uint32_t indices[16];
    for (int t = 0; t < 16; t++) indices[t] = uint32_t(t % 8);
    EXPECT_EQ(bc4::packBlock(10, 0, indices), 0xfac688fac688000aull);
}

Block16 gradient(int from, int step) {
    Block16 b;
    for (int t = 0; t < 16; t++) b[t] = uint8_t(std::clamp(from + step * t, 0, 255));
    return b;
}

Block16 noise(unsigned seed, int lo, int hi) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(lo, hi);
    Block16 b;
    for (uint8_t &v : b) v = uint8_t(dist(rng));
    return b;
}

struct HardBlock {
    const char *what;
    Block16 texels;
    uint32_t optimalError;  // UINT32_MAX: not known in closed form
};

const HardBlock kHardBlocks[] = {
    {"flat", {77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}, 0},
    {"flat black", {}, 0},
    {"two values", {10, 200, 10, 200, 10, 10, 200, 200, 10, 10, 10, 200, 200, 10, 200, 10}, 0},
    {"only 0 and 255", {0, 255, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 255, 0}, 0},
    {"0 and 255 around a mid cluster",
     {0, 255, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 0, 255, 104},
     UINT32_MAX},
    {"full-range gradient", gradient(0, 17), UINT32_MAX},
    {"shallow gradient", gradient(60, 3), UINT32_MAX},
    {"clipped gradient", gradient(200, 9), UINT32_MAX},
    {"noise, full range", noise(1, 0, 255), UINT32_MAX},
    {"noise, narrow", noise(2, 120, 135), UINT32_MAX},
    {"single bright outlier", {40, 41, 42, 43, 40, 41, 42, 43, 40, 41, 42, 43, 40, 41, 42, 250}, UINT32_MAX},
    {"single dark outlier", {200, 201, 202, 203, 200, 201, 202, 203, 200, 201, 202, 203, 200, 201, 202, 3}, UINT32_MAX},
    {"range of one step", {8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9}, 0},
    {"top of the range", {254, 255, 255, 254, 253, 255, 255, 255, 254, 254, 253, 255, 255, 255, 254, 254}, 0},
};

TEST(Bc4Encode, ShaderCopyNeverWorseThanMinMaxAndOptimumNeverWorseThanEither) {
    for (const HardBlock &b : kHardBlocks) {
        const uint8_t *t = b.texels.data();
        uint32_t minMax = bc4::blockSquaredError(bc4::encodeBlockMinMax(t), t);
        uint32_t shader = bc4::blockSquaredError(bc4::encodeBlockLikeShader(t), t);
        uint32_t optimal = bc4::blockSquaredError(bc4::encodeBlockOptimal(t), t);
        EXPECT_LE(shader, minMax) << b.what;
        EXPECT_LE(optimal, shader) << b.what;
        if (b.optimalError != UINT32_MAX) {
            EXPECT_EQ(optimal, b.optimalError) << b.what;
        }
    }
}

// Blocks an 8-value min/max encoding handles badly, where the other mode or refitting must win.
TEST(Bc4Encode, ShaderCopyFindsWhatMinMaxMisses) {
    const Block16 cluster = kHardBlocks[4].texels;  // 0 and 255 around 100..110
    uint32_t minMax = bc4::blockSquaredError(bc4::encodeBlockMinMax(cluster.data()), cluster.data());
    uint64_t shader = bc4::encodeBlockLikeShader(cluster.data());
    EXPECT_LE((shader & 255), (shader >> 8 & 255)) << "the six-value mode covers 0 and 255 for free";
    EXPECT_LT(bc4::blockSquaredError(shader, cluster.data()), minMax / 10);

    const Block16 outlier = kHardBlocks[10].texels;
    EXPECT_LT(bc4::blockSquaredError(bc4::encodeBlockLikeShader(outlier.data()), outlier.data()),
              bc4::blockSquaredError(bc4::encodeBlockMinMax(outlier.data()), outlier.data()));
}

// The shader divides by 7 and 5 with multiplications; its entries must be the decoder's, or its
// errors would not be the errors of the blocks it writes.
TEST(Bc4ShaderCopy, RampEntriesAreTheDecodersPalette) {
    for (int32_t e0 = 0; e0 < 256; e0++) {
        for (int32_t e1 = 0; e1 < 256; e1++) {
            uint32_t p[8];
            bc4::blockPalette(uint32_t(e0), uint32_t(e1), p);
            if (e0 > e1) {
                // Ramp position j from e1 (j = 0) to e0 (j = 7): entries 1, 7, 6, ..., 2, 0.
                const uint32_t index[8] = {1, 7, 6, 5, 4, 3, 2, 0};
                for (int32_t j = 0; j < 8; j++)
                    ASSERT_EQ(uint32_t(bc4::shaderEntry8(e1, e0 - e1, j)), p[index[j]]) << e0 << " " << e1 << " " << j;
            } else {
                // Ramp position j from e0 (j = 0) to e1 (j = 5): entries 0, 2, 3, 4, 5, 1.
                const uint32_t index[6] = {0, 2, 3, 4, 5, 1};
                for (int32_t j = 0; j < 6; j++)
                    ASSERT_EQ(uint32_t(bc4::shaderEntry6(e0, e1 - e0, j)), p[index[j]]) << e0 << " " << e1 << " " << j;
            }
        }
    }
}

// The shader takes the entry at a texel's ramp position instead of comparing with all eight; the
// rounding of the entries must never make another one nearer, for any pair and any value.
TEST(Bc4ShaderCopy, RampPositionFindsTheNearestEntry) {
    for (int32_t lo = 0; lo < 256; lo++) {
        for (int32_t hi = lo; hi < 256; hi++) {
            for (bool eight : {true, false}) {
                if (eight && hi == lo) continue;
                uint32_t p[8];
                bc4::blockPalette(uint32_t(eight ? hi : lo), uint32_t(eight ? lo : hi), p);
                for (int32_t x = 0; x < 256; x++) {
                    int32_t nearest = 1 << 30;
                    for (uint32_t e : p) nearest = std::min(nearest, (x - int32_t(e)) * (x - int32_t(e)));
                    ASSERT_EQ(bc4::shaderNearestSquaredError(x, lo, hi, eight), nearest)
                        << (eight ? "eight" : "six") << " values, lo " << lo << " hi " << hi << " x " << x;
                }
            }
        }
    }
}

// A tile whose range is 7 or less skips the search: its own min/max must encode it exactly.
TEST(Bc4ShaderCopy, RangesOfSevenOrLessAreExact) {
    for (int range = 0; range <= 7; range++) {
        for (int low : {0, 1, 100, 128, 248 - range, 255 - range}) {
            Block16 b;
            for (int t = 0; t < 16; t++) b[t] = uint8_t(low + (t * 5 + t / 3) % (range + 1));
            b[3] = uint8_t(low);
            b[12] = uint8_t(low + range);
            const uint64_t block = bc4::encodeBlockLikeShader(b.data());
            EXPECT_EQ(bc4::blockSquaredError(block, b.data()), 0u) << "range " << range << " from " << low;
        }
    }
}

// Every start list begins with the min/max pair, so no tile of any range ends worse than it.
// Also the same blocks from the copy this processor runs (its AVX2 build where it has AVX2) and
// the portable one.
TEST(Bc4ShaderCopy, NeverWorseThanMinMaxOnRandomTilesAndTheSameOnEveryProcessor) {
    for (const HardBlock &h : kHardBlocks)
        EXPECT_EQ(bc4::encodeBlockLikeShader(h.texels.data()), bc4::encodeBlockLikeShaderPortable(h.texels.data()))
            << h.what;
    std::mt19937 rng(99);
    for (int i = 0; i < 4000; i++) {
        const int spread = 1 << (i % 9);  // ranges from 1 to 256, every start class
        const int centre = std::uniform_int_distribution<int>(0, 255)(rng);
        Block16 b;
        for (uint8_t &v : b)
            v = uint8_t(std::clamp(centre + std::uniform_int_distribution<int>(-spread / 2, spread / 2)(rng), 0, 255));
        const uint32_t minMax = bc4::blockSquaredError(bc4::encodeBlockMinMax(b.data()), b.data());
        const uint64_t block = bc4::encodeBlockLikeShader(b.data());
        ASSERT_LE(bc4::blockSquaredError(block, b.data()), minMax) << "tile " << i;
        ASSERT_EQ(block, bc4::encodeBlockLikeShaderPortable(b.data())) << "tile " << i;
    }
}

// Tiles of every kind the encoder treats apart: flat and exact ones (range 7 or less), ones that
// an endpoint pair fits exactly after some turns, ones with 0 and 255 or at the bounds of the
// six-value search, and noise of every range class, in a random order so that the lanes of one
// pass diverge.
std::vector<Block16> mixedTiles(unsigned seed, size_t count) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> any(0, 255);
    std::vector<Block16> tiles;
    for (const HardBlock &h : kHardBlocks) tiles.push_back(h.texels);
    while (tiles.size() < count) {
        Block16 b;
        const int kind = int(rng() % 7), centre = any(rng), spread = 1 << (rng() % 9);
        for (uint8_t &v : b) {
            int x = centre + std::uniform_int_distribution<int>(-spread / 2, spread / 2)(rng);
            if (kind == 1) x = centre + int(rng() % 8);                                   // exact
            if (kind == 2) x = rng() % 2 ? centre : centre / 2;                           // two values
            if (kind == 3 && rng() % 4 == 0) x = rng() % 2 ? 0 : 255;                     // 0 and 255
            if (kind == 4) x = int(rng() % 3 == 0 ? (rng() % 2) * 255 : 20 + rng() % 9);  // near 0 and 255
            v = uint8_t(std::clamp(x, 0, 255));
        }
        if (kind == 5) b.fill(uint8_t(centre));  // flat
        if (kind == 6) {  // extremes at the bounds of the six-value search, 16 and 239, or one past
            b[rng() % 16] = uint8_t(rng() % 2 ? 16 + rng() % 2 : 238 + rng() % 2);
            for (uint8_t &v : b) v = uint8_t(std::clamp(int(v), 16, 239));
        }
        tiles.push_back(b);
    }
    tiles.resize(count);
    return tiles;
}

// The copy this processor runs takes many tiles at once (on AVX2 sixteen to a pass, exact tiles
// apart from the others); whatever the count, the mix and the order, every block must be the one
// of the portable copy, which takes a tile at a time. Both palette modes must occur.
TEST(Bc4ShaderCopy, ManyTilesAtOnceGiveThePortableCopysBlocks) {
    const std::vector<Block16> tiles = mixedTiles(5, 30000);
    std::vector<uint64_t> expected(tiles.size());
    size_t sixValues = 0;
    for (size_t i = 0; i < tiles.size(); i++) {
        expected[i] = bc4::encodeBlockLikeShaderPortable(tiles[i].data());
        sixValues += (expected[i] & 255) <= (expected[i] >> 8 & 255) ? 1 : 0;
    }
    EXPECT_GT(sixValues, tiles.size() / 20);
    EXPECT_LT(sixValues, tiles.size() - tiles.size() / 20);

    const auto *texels = reinterpret_cast<const bc4::Texels *>(tiles.data());
    std::vector<uint64_t> blocks(tiles.size());
    bc4::encodeBlocksLikeShader(texels, tiles.size(), blocks.data());
    for (size_t i = 0; i < tiles.size(); i++) ASSERT_EQ(blocks[i], expected[i]) << "tile " << i;

    // Every count up to three passes and a bit, so each number of lanes left over, from several
    // places in the list; the blocks past the count stay untouched.
    for (size_t count = 0; count <= 52; count++) {
        for (size_t from : {size_t(0), size_t(7), size_t(1000) + count * 13}) {
            std::vector<uint64_t> some(count + 1, 0x5a5a5a5a5a5a5a5aull);
            bc4::encodeBlocksLikeShader(texels + from, count, some.data());
            for (size_t i = 0; i < count; i++) ASSERT_EQ(some[i], expected[from + i]) << count << " from " << from;
            ASSERT_EQ(some[count], 0x5a5a5a5a5a5a5a5aull) << count << " from " << from;
        }
    }
}

// The error of the best endpoint pair, found without any pruning.
uint32_t bruteForceError(const uint8_t texels[16]) {
    uint32_t best = UINT32_MAX;
    for (uint32_t e0 = 0; e0 < 256; e0++)
        for (uint32_t e1 = 0; e1 < 256; e1++) best = std::min(best, bc4::endpointSquaredError(texels, e0, e1));
    return best;
}

TEST(Bc4Encode, OptimumEqualsUnprunedSearch) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> any(0, 255);
    for (int i = 0; i < 48; i++) {
        // Narrow, wide and extreme-heavy blocks: the pruning bounds differ most between them.
        int centre = any(rng), spread = 1 + i * 5 % 128;
        Block16 b;
        for (uint8_t &v : b) {
            int x = centre + std::uniform_int_distribution<int>(-spread, spread)(rng);
            if (i % 4 == 3 && any(rng) < 64) x = any(rng) < 128 ? 0 : 255;
            v = uint8_t(std::clamp(x, 0, 255));
        }
        uint64_t block = bc4::encodeBlockOptimal(b.data());
        EXPECT_EQ(bc4::blockSquaredError(block, b.data()), bruteForceError(b.data())) << "block " << i;
    }
}

TEST(Bc4Image, BlocksComeInTargetOrder) {
    // 16 x 8 texels: tile (x, y) is flat with value 10 + 16 * y + x.
    const size_t w = 16, h = 8;
    std::vector<uint8_t> picture(w * h);
    for (size_t y = 0; y < h; y++)
        for (size_t x = 0; x < w; x++) picture[y * w + x] = uint8_t(10 + 16 * (y / 4) + x / 4);
    for (bc4::Encoder e : {bc4::Encoder::MinMax, bc4::Encoder::LikeShader, bc4::Encoder::Optimal}) {
        std::vector<uint64_t> blocks = bc4::encodeImage(picture.data(), w, h, e, 3);
        ASSERT_EQ(blocks.size(), 8u);
        for (size_t i = 0; i < blocks.size(); i++) {
            uint8_t texels[16];
            bc4::decodeBlock(blocks[i], texels);
            EXPECT_EQ(texels[0], 10 + 16 * (i / 4) + i % 4) << "block " << i;
        }
        EXPECT_EQ(bc4::imageSquaredError(picture.data(), w, h, blocks), 0u);
    }
}

TEST(Bc4Image, ThreadsDoNotChangeTheResult) {
    const size_t w = 64, h = 32;
    std::vector<uint8_t> picture(w * h);
    std::mt19937 rng(7);
    for (size_t i = 0; i < picture.size(); i++) picture[i] = uint8_t((i % w) * 3 + rng() % 24);
    EXPECT_EQ(bc4::encodeImage(picture.data(), w, h, bc4::Encoder::Optimal, 1),
              bc4::encodeImage(picture.data(), w, h, bc4::Encoder::Optimal, 8));
}

// Pictures of any size: the tiles past the right or bottom edge repeat the last column or row,
// the blocks come row by row, and neither the threads nor the bands of rows change a block.
// 1030 texels make rows of more blocks than a band hands the encoder at once.
TEST(Bc4Image, PicturesOfAnySizeEncodeTheirEdgeTilesAsRepeatedTexels) {
    const struct {
        size_t width, height;
    } sizes[] = {{1, 1}, {3, 2}, {4, 4}, {5, 9}, {37, 22}, {64, 1}, {1, 70}, {1030, 9}};
    std::mt19937 rng(3);
    for (const auto &size : sizes) {
        std::vector<uint8_t> picture(size.width * size.height);
        for (size_t i = 0; i < picture.size(); i++) picture[i] = uint8_t((i % size.width) * 5 + rng() % 40);
        const size_t blocksX = (size.width + 3) / 4, blocksY = (size.height + 3) / 4;
        // The shader copy reads the picture itself on AVX2; the other encoders take gathered tiles.
        std::vector<uint64_t> expected, minMax;
        for (size_t by = 0; by < blocksY; by++) {
            for (size_t bx = 0; bx < blocksX; bx++) {
                uint8_t tile[16];
                for (size_t t = 0; t < 16; t++)
                    tile[t] = picture[std::min(by * 4 + t / 4, size.height - 1) * size.width +
                                      std::min(bx * 4 + t % 4, size.width - 1)];
                expected.push_back(bc4::encodeBlockLikeShaderPortable(tile));
                minMax.push_back(bc4::encodeBlockMinMax(tile));
            }
        }
        for (unsigned threads : {1u, 4u}) {
            EXPECT_TRUE(bc4::encodePicture(picture.data(), size.width, size.height, bc4::Encoder::LikeShader,
                                           threads) == expected)
                << size.width << "x" << size.height << " on " << threads << " threads";
            EXPECT_TRUE(bc4::encodePicture(picture.data(), size.width, size.height, bc4::Encoder::MinMax, threads) ==
                        minMax)
                << size.width << "x" << size.height << " on " << threads << " threads, min/max";
        }
    }
    EXPECT_TRUE(bc4::encodePicture(nullptr, 4, 4, bc4::Encoder::LikeShader).empty());
    EXPECT_TRUE(bc4::encodePicture(std::vector<uint8_t>(4).data(), 0, 4, bc4::Encoder::LikeShader).empty());
}

// Each band runs once, whatever the number of threads asked for (more than there are bands,
// too); a call from inside a band, or while another call runs, runs its bands on its own thread.
TEST(Bc4Image, ForEachBandRunsEveryBandOnce) {
    for (unsigned threads : {0u, 1u, 3u, 16u, 300u}) {
        for (size_t bands : {size_t(0), size_t(1), size_t(2), size_t(257)}) {
            std::vector<std::atomic<int>> runs(bands);
            bc4::forEachBand(bands, threads, [&](size_t band) { runs[band]++; });
            for (size_t b = 0; b < bands; b++) ASSERT_EQ(runs[b], 1) << threads << " threads, band " << b;
        }
    }
    std::vector<std::atomic<int>> inner(8 * 8);
    bc4::forEachBand(8, 4,
                     [&](size_t outer) { bc4::forEachBand(8, 4, [&](size_t band) { inner[outer * 8 + band]++; }); });
    for (const std::atomic<int> &n : inner) EXPECT_EQ(n, 1);

    std::atomic<int> total{0};
    std::thread other([&] {
        for (int i = 0; i < 50; i++) bc4::forEachBand(20, 4, [&](size_t) { total++; });
    });
    for (int i = 0; i < 50; i++) bc4::forEachBand(20, 4, [&](size_t) { total++; });
    other.join();
    EXPECT_EQ(total, 2 * 50 * 20);
}

TEST(Bc4Image, SizesThatAreNotWholeTilesAreRefused) {
    std::vector<uint8_t> picture(6 * 8, 1);
    EXPECT_TRUE(bc4::encodeImageLikeShader(picture.data(), 6, 8).empty());
    EXPECT_TRUE(bc4::encodeImageLikeShader(picture.data(), 8, 6).empty());
    EXPECT_TRUE(bc4::encodeImageLikeShader(nullptr, 8, 8).empty());
    std::vector<uint64_t> blocks(3);
    EXPECT_EQ(bc4::imageSquaredError(picture.data(), 8, 4, blocks), UINT64_MAX);
}

TEST(Bc4Psnr, KnownValues) {
    EXPECT_TRUE(std::isinf(bc4::psnrFromSquaredError(0, 16)));
    EXPECT_NEAR(bc4::psnrFromSquaredError(16 * 255 * 255, 16), 0.0, 1e-9);
    EXPECT_NEAR(bc4::psnrFromSquaredError(16, 16), 48.1308, 1e-4);

    const uint8_t flat[16] = {};
    EXPECT_TRUE(std::isinf(bc4::blockPsnr(0, flat)));
    // Every texel of the all-zero block decodes to 0; texels of 1 are each one step off.
    const uint8_t ones[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_NEAR(bc4::blockPsnr(0, ones), 48.1308, 1e-4);
    EXPECT_TRUE(std::isnan(bc4::imagePsnr(ones, 4, 4, {})));
}

}  // namespace
