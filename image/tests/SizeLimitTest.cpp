// The library's size limit, 2^31 - 1 bytes for all levels and faces of one image: sizes are
// computed in 64 bits, and every way an image comes to be (created, loaded, unpacked, converted)
// refuses what would pass the limit instead of allocating a truncated size and writing past it.
#include "image/Image.h"
#include "image/ImageIO.h"
#include "image/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace zd::test;

namespace {

// An image that claims a geometry its buffer does not hold: the refusals must come before a
// single texel is read, so a small buffer is all these cases need.
void claim(Image &image, Format format, int width, int height, int depth, int levels) {
    image.releaseData();
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.mipMapCount = levels;
    image.pixels = static_cast<uint8_t *>(calloc(64, 1));
}

}  // namespace

TEST(SizeLimit, SizesAreExactOrMinusOneNeverCapped) {
    struct Case {
        const char *what;
        Format format;
        int width, height, depth, levels;
        int bytes;      // getLevelRangeSize(0, levels)
        int64_t exact;  // the 64-bit size
    } cases[] = {
        {"cube chain 7 bytes under the limit", FORMAT_RGBA8, 8192, 8192, 0, 14, 2147483640, 2147483640},
        {"one byte over", FORMAT_R8, 65536, 32768, 1, 1, -1, int64_t(1) << 31},
        {"blocks: 2^30 bytes", FORMAT_ATI1N, 65536, 32768, 1, 1, 1 << 30, int64_t(1) << 30},
        {"largest 16-bit header volume", FORMAT_RGBA32F, 65535, 65535, 65535, 1, -1,
         int64_t(65535) * 65535 * 65535 * 16},
        {"int32 fields at their largest", FORMAT_RGBA32F, INT32_MAX, INT32_MAX, INT32_MAX, 40, -1,
         imageio::SIZE_SATURATED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        image.format = c.format;
        image.width = c.width;
        image.height = c.height;
        image.depth = c.depth;
        image.mipMapCount = c.levels;
        EXPECT_EQ(image.getLevelRangeSize(0, c.levels), c.bytes);
        EXPECT_EQ(imageio::levelRangeSize(c.width, c.height, c.depth, c.format, 0, c.levels), c.exact);
    }
    // Texel counts follow the same rule: a block-compressed level of 2^31 texels takes 2^30 bytes.
    Image blocks;
    blocks.format = FORMAT_ATI1N;
    blocks.width = 65536;
    blocks.height = 32768;
    blocks.depth = 1;
    EXPECT_EQ(blocks.getPixelCount(1), -1);
    EXPECT_EQ(imageio::pixelCount(65536, 32768, 1, 1), int64_t(1) << 31);
    blocks.height = 16384;
    EXPECT_EQ(blocks.getPixelCount(1), 1 << 30);
}

TEST(SizeLimit, ConversionsThatWouldPassTheLimitAreRefused) {
    enum Operation { CONVERT, UNPACK };
    struct Case {
        const char *what;
        Format from;
        int width, height, depth, levels;
        Operation operation;
        Format to;  // for CONVERT
    } cases[] = {
        // A 9 MB black JPEG of 24000 x 24000 loads as 1.73e9 bytes of RGB8; as RGBA8 it is 2.3e9.
        {"RGB8 24000 x 24000 widened for a texture", FORMAT_RGB8, 24000, 24000, 1, 1, CONVERT, FORMAT_RGBA8},
        {"RGB8 widened to exactly 2^31 bytes", FORMAT_RGB8, 32768, 16384, 1, 1, CONVERT, FORMAT_RGBA8},
        {"R8 to sixteen times the bytes", FORMAT_R8, 16384, 8192, 1, 1, CONVERT, FORMAT_RGBA32F},
        {"cube chain just under the limit, doubled", FORMAT_RGBA8, 8192, 8192, 0, 14, CONVERT, FORMAT_RGBA16F},
        {"RGBE8 to RGBA32F", FORMAT_RGBE8, 16384, 8192, 1, 1, CONVERT, FORMAT_RGBA32F},
        // An 11 MB run-length HDR of 16384 x 10923 unpacks to 2.15e9 bytes of floats.
        {"run-length HDR unpacked to floats", FORMAT_RGBE8, 16384, 10923, 1, 1, UNPACK, FORMAT_NONE},
        {"RGB10A2 unpacked to RGBA16", FORMAT_RGB10A2, 32768, 8192, 1, 1, UNPACK, FORMAT_NONE},
        {"RGB565 unpacked to RGB8", FORMAT_RGB565, 32768, 21846, 1, 1, UNPACK, FORMAT_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        claim(image, c.from, c.width, c.height, c.depth, c.levels);
        ASSERT_LE(imageio::levelRangeSize(c.width, c.height, c.depth, c.from, 0, c.levels),
                  imageio::MAX_IMAGE_BYTES);  // the source itself is within the limit
        const uint8_t *before = image.pixels;
        EXPECT_FALSE(c.operation == CONVERT ? image.convert(c.to) : image.unpackFormat());
        EXPECT_EQ(image.format, c.from);
        EXPECT_EQ(image.pixels, before);
    }
}

TEST(SizeLimit, CreationRefusesWhatNoImageCanHold) {
    struct Case {
        const char *what;
        Format format;
        int width, height;
    } cases[] = {
        {"exactly 2^31 bytes", FORMAT_RGBA8, 32768, 16384},
        {"16-bit channels", FORMAT_RGBA16, 65536, 4096},
        {"wider than any image", FORMAT_R8, 65537, 1},
        {"no width", FORMAT_RGBA8, 0, 4},
        {"negative height", FORMAT_RGB8, 4, -4},
        {"depth format", FORMAT_D24S8, 4, 4},
        {"no format", FORMAT_NONE, 4, 4},
    };
    const uint8_t kept[4] = {1, 2, 3, 4};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image empty;
        EXPECT_EQ(empty.createEmpty(c.format, c.width, c.height), nullptr);
        EXPECT_EQ(empty.pixels, nullptr);

        Image held;
        ASSERT_TRUE(held.createFromPixels(kept, FORMAT_RGBA8, 1, 1));
        const uint8_t *before = held.pixels;
        EXPECT_FALSE(held.createFromPixels(kept, c.format, c.width, c.height));
        EXPECT_EQ(held.pixels, before);  // a refusal changes nothing
        EXPECT_EQ(held.format, FORMAT_RGBA8);
        EXPECT_EQ(held.width, 1);
    }
}

TEST(SizeLimit, HeaderOnlyBombsAreRefusedOnBothSidesOfTheLimit) {
    for (const HeaderBomb &bomb : headerBombs(imageio::MAX_IMAGE_BYTES)) {
        SCOPED_TRACE(::testing::Message() << bomb.target << "/" << bomb.name);
        const bool over = bomb.name.find("-over") != std::string::npos;
        EXPECT_EQ(bomb.claimedBytes > imageio::MAX_IMAGE_BYTES, over);
        EXPECT_GT(bomb.claimedBytes, imageio::MAX_IMAGE_BYTES - imageio::MAX_IMAGE_BYTES / 1000);
        const std::string path = tempPath(std::string("bomb.") + bomb.ext);
        ASSERT_TRUE(writeFile(path, bomb.file));
        Image image;
        EXPECT_FALSE(image.loadImage(path.c_str()));
        EXPECT_EQ(image.pixels, nullptr);
    }
}
