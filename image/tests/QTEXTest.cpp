// The .qtex container: plain data, planar block data interleaved back into standard blocks
// (two-channel blocks included), cube maps, extra data, and the files it refuses.
#include "image/Image.h"
#include "image/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zd::test;

namespace {

// Builds small containers in memory, sends them through a temporary file and Image::loadImage, and
// compares the loaded pixels with bytes worked out by hand. A test starts with a header from
// qtexHeader, appends its payload as plain bytes or through plane, and hands the result to load.
// plane gives neighbouring blocks different values, so a byte that lands in the wrong block or
// comes from the wrong plane breaks the comparison. load uses the same file name on each call, so
// a file lasts only until the next one is written.
bool load(Image &image, const Bytes &file) {
    std::string path = tempPath("t.qtex");
    return writeFile(path, file) && image.loadImage(path.c_str());
}

// Appends B values of n bytes: value i of the plane is filled with base + i.
void plane(Bytes &file, size_t blocks, size_t n, uint8_t base) {
    // plane(file, 4, 2, 0x10) appends 10 10 11 11 12 12 13 13 in hex. Bases within one test must
    // lie at least the block count apart, or two planes would share values and a mix-up could go
    // unseen.
    for (size_t i = 0; i < blocks; i++) file.insert(file.end(), n, uint8_t(base + i));
}

}  // namespace

TEST(QTEXRead, PlainLevelsWithLowerCaseName) {
    Bytes file = qtexHeader(0, "rgba8", 4, 4, 1, 3);
    // The three levels take 64 + 16 + 4 = 84 bytes. The 1x1 level starts at byte 80, so its fourth
    // byte is 83.
    for (int i = 0; i < 84; i++) file.push_back(uint8_t(i));
    Image image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image.format, FORMAT_RGBA8);
    EXPECT_EQ(image.mipMapCount, 3);
    EXPECT_EQ(image.getLevelRangeSize(0, 3), 84);
    EXPECT_EQ(image.getPixels(2)[3], 83);
    EXPECT_EQ(image.extraDataSize, 0u);
    EXPECT_EQ(image.extraData, nullptr);
}

TEST(QTEXRead, VersionTwoCarriesExtraDataAndVersionThreeIsRefused) {
    Bytes file = qtexHeader(2, "R8", 2, 2, 1, 1, 12);
    // Pixels come before the extra data; the two value ranges do not overlap, which shows where
    // the reader drew the border.
    for (int i = 0; i < 4; i++) file.push_back(uint8_t(0xA0 + i));
    for (int i = 0; i < 12; i++) file.push_back(uint8_t(i + 1));
    Image image;
    ASSERT_TRUE(load(image, file));
    ASSERT_EQ(image.extraDataSize, 12u);
    ASSERT_NE(image.extraData, nullptr);
    EXPECT_EQ(image.extraData[0], 1);
    EXPECT_EQ(image.extraData[11], 12);
    EXPECT_EQ(image.pixels[3], 0xA3);

    // Only the version at byte 4 changes, so the refusal cannot come from the sizes or the
    // payload.
    put32(file, 4, 3);
    EXPECT_FALSE(load(image, file));
}

TEST(QTEXRead, DXT1PlanesBecomeInterleavedBlocks) {
    // 8x8 texels: 4 blocks; 8 + 8 + 16 bytes in the file.
    Bytes file = qtexHeader(1, "DXT1", 8, 8, 1, 1);
    // A DXT1 block is two end colours of 2 bytes and 4 bytes of index bits. The file stores each
    // part for all four blocks in a row, so block 1 must come out as 11 11 21 21 31 31 31 31.
    plane(file, 4, 2, 0x10);
    plane(file, 4, 2, 0x20);
    plane(file, 4, 4, 0x30);
    ASSERT_EQ(file.size(), 32u + 32u);
    Image image;
    ASSERT_TRUE(load(image, file));
    for (int b = 0; b < 4; b++) {
        const uint8_t expect[8] = {uint8_t(0x10 + b), uint8_t(0x10 + b), uint8_t(0x20 + b), uint8_t(0x20 + b),
                                   uint8_t(0x30 + b), uint8_t(0x30 + b), uint8_t(0x30 + b), uint8_t(0x30 + b)};
        EXPECT_EQ(memcmp(image.pixels + b * 8, expect, 8), 0) << b;
    }
}

TEST(QTEXRead, DXT5ColourSectionOfAllLevelsPrecedesTheAlphaSection) {
    // 8x4, 2 levels: 2 blocks, then 1 block.
    Bytes file = qtexHeader(0, "DXT5", 8, 4, 1, 2);
    // A finished DXT5 block begins with its alpha half, but here the alpha starts only behind the
    // colour of both levels, 16 + 8 = 24 bytes into the payload.
    plane(file, 2, 2, 0x10), plane(file, 2, 2, 0x20), plane(file, 2, 4, 0x30);  // colour, level 0
    plane(file, 1, 2, 0x40), plane(file, 1, 2, 0x50), plane(file, 1, 4, 0x60);  // colour, level 1
    plane(file, 2, 1, 0x70), plane(file, 2, 1, 0x80), plane(file, 2, 6, 0x90);  // alpha, level 0
    plane(file, 1, 1, 0xA0), plane(file, 1, 1, 0xB0), plane(file, 1, 6, 0xC0);  // alpha, level 1
    Image image;
    ASSERT_TRUE(load(image, file));
    // Second block of level 0, so every value is its plane's base plus 1.
    const uint8_t block1[16] = {0x71, 0x81, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91,
                                0x11, 0x11, 0x21, 0x21, 0x31, 0x31, 0x31, 0x31};
    EXPECT_EQ(memcmp(image.pixels + 16, block1, 16), 0);
    // Level 1 has a single block, which holds the bare bases.
    const uint8_t level1[16] = {0xA0, 0xB0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0,
                                0x40, 0x40, 0x50, 0x50, 0x60, 0x60, 0x60, 0x60};
    EXPECT_EQ(memcmp(image.getPixels(1), level1, 16), 0);
}

TEST(QTEXRead, TwoChannelBlocksInterleaveLikeDDSData) {
    // 8x4: 2 blocks. Each plane of the first channel is followed by the second channel's.
    Bytes file = qtexHeader(0, "ATI2N", 8, 4, 1, 1);
    plane(file, 2, 1, 0x10), plane(file, 2, 1, 0x50);  // first endpoints, channel 1 then 2
    plane(file, 2, 1, 0x20), plane(file, 2, 1, 0x60);  // second endpoints
    plane(file, 2, 6, 0x30), plane(file, 2, 6, 0x70);  // index bits
    Image image;
    ASSERT_TRUE(load(image, file));
    ASSERT_EQ(image.getLevelRangeSize(0, 1), 32);
    // The planes alternate between the channels, but a block keeps the eight bytes of channel 1
    // together before those of channel 2.
    const uint8_t block1[16] = {0x11, 0x21, 0x31, 0x31, 0x31, 0x31, 0x31, 0x31,
                                0x51, 0x61, 0x71, 0x71, 0x71, 0x71, 0x71, 0x71};
    EXPECT_EQ(memcmp(image.pixels + 16, block1, 16), 0);
}

TEST(QTEXRead, BlockCompressedCubeMapsFillAllSixFaces) {
    // 4x4 cube, one level: one block per face, faces in order.
    Bytes file = qtexHeader(0, "ATI1N", 4, 4, 0, 1);
    // The planes run across all six faces instead of starting anew for each, so the face number is
    // also the block number.
    plane(file, 6, 1, 0x10), plane(file, 6, 1, 0x20), plane(file, 6, 6, 0x30);
    Image image;
    ASSERT_TRUE(load(image, file));
    ASSERT_EQ(image.getLevelRangeSize(0, 1), 48);
    for (int face = 0; face < 6; face++) {
        EXPECT_EQ(image.pixels[face * 8], 0x10 + face);
        EXPECT_EQ(image.pixels[face * 8 + 7], 0x30 + face);
    }
}

TEST(QTEXRead, RefusedFiles) {
    Bytes plain = qtexHeader(0, "RG8", 4, 4, 1, 1);
    plain.resize(plain.size() + 32, 9);
    struct Case {
        const char *what;
        Bytes file;
    };
    std::vector<Case> cases;
    cases.push_back({"header cut", Bytes(plain.begin(), plain.begin() + 20)});
    cases.push_back({"pixels cut", Bytes(plain.begin(), plain.end() - 1)});
    Bytes magic = plain;
    magic[0] = 'X';
    cases.push_back({"wrong magic", magic});
    Bytes unknown = qtexHeader(0, "RGBX", 4, 4, 1, 1);
    // The payloads of this case and the next two are as long as their formats would need, which
    // leaves the format name as the reason to refuse.
    unknown.resize(unknown.size() + 64, 0);
    cases.push_back({"unknown format name", unknown});
    Bytes dxt3 = qtexHeader(0, "DXT3", 4, 4, 1, 1);
    dxt3.resize(dxt3.size() + 16, 0);
    cases.push_back({"DXT3 has no stored layout", dxt3});
    Bytes packed = qtexHeader(0, "RGB565", 4, 4, 1, 1);
    packed.resize(packed.size() + 32, 0);
    cases.push_back({"packed formats have no stored layout", packed});
    Bytes extra = qtexHeader(2, "R8", 2, 2, 1, 1, 100);
    // The 4 pixel bytes are complete; only 50 of the 100 promised extra bytes follow.
    extra.resize(extra.size() + 4 + 50, 0);
    cases.push_back({"extra data cut", extra});
    // 65536 * 65536 * 16 is 2^36, which wraps to 0 in 32 bits. No payload follows, so a wrapped
    // size would seem to fit the file.
    Bytes huge = qtexHeader(0, "RGBA32F", 65536, 65536, 1, 1);
    cases.push_back({"size overflows 32 bits", huge});
    Bytes levels = qtexHeader(0, "R8", 4, 4, 1, 0);
    levels.resize(levels.size() + 16, 0);
    cases.push_back({"no levels", levels});
    Bytes blocks = qtexHeader(0, "DXT1", 8, 8, 1, 1);
    // Four blocks need 32 bytes, so the last index plane is one byte short.
    blocks.resize(blocks.size() + 31, 0);
    cases.push_back({"block planes cut", blocks});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        EXPECT_FALSE(load(image, c.file));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.extraData, nullptr);
    }
}
