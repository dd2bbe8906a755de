// Unpacking of the packed formats, conversion between plain formats, and the numeric helpers
// (half floats, RGBE, RGB9E5, clamp) they are built on.
#include "image/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Copies the bits out through memcpy, so -0.0f and 0.0f, which compare equal as floats, can be
// told apart.
uint32_t bitsOf(float x) {
    uint32_t b;
    memcpy(&b, &x, 4);
    return b;
}

// Copies the first count values out of the image's byte buffer. The caller must make sure that
// count * sizeof(T) bytes are there, since nothing here checks it. The result is a copy and so
// stays usable after a later convert().
template <typename T>
std::vector<T> texels(const Image &image, size_t count) {
    std::vector<T> out(count);
    memcpy(out.data(), image.pixels, count * sizeof(T));
    return out;
}

}  // namespace

// The table pins the rounding at its edges. 65504 is the largest finite half; 65520 lies midway
// between it and 65536 and goes up to infinity. 1.00048828125 is 1 + 2^-11, midway between 0x3C00
// and 0x3C01: half up gives 0x3C01, where ties-to-even would give 0x3C00.
TEST(HalfFloat, EncodingTable) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},           {-2.0f, 0xC000},    {0.0f, 0x0000},           {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},       {65520.0f, 0x7C00}, {1e6f, 0x7C00},           {inf, 0x7C00},
        {-inf, 0xFC00},           {0.5f, 0x3800},     {5.9604645e-08f, 0x0001},  // smallest denormal
        {6.1035156e-05f, 0x0400},                                                // smallest normal
        {1e-9f, 0x0000},          {-1e-9f, 0x8000},   {1.00048828125f, 0x3C01},  // round half up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(floatToHalf(c.value), c.half);
        // The way back is compared where the half holds the value exactly. Infinities, overflowing
        // values, zeros (tiny inputs end there too) and the rounded tie are left out, as is 65504
        // itself because the test is strict.
        if (std::isfinite(c.value) && std::fabs(c.value) < 65504.0f && c.half != 0 && c.half != 0x8000 &&
            c.value != 1.00048828125f) {
            EXPECT_EQ(halfToFloat(c.half), c.value);
        }
    }
    // A NaN stays a NaN even when its mantissa bits sit below what a half keeps.
    float nan;
    // The one mantissa bit set is the lowest of 23. Keeping the top 10 bits alone would drop it
    // and leave 0x7C00, which is infinity.
    uint32_t nanBits = 0x7F800001;
    memcpy(&nan, &nanBits, 4);
    uint16_t h = floatToHalf(nan);
    EXPECT_EQ(h & 0x7C00, 0x7C00);
    EXPECT_NE(h & 0x3FF, 0);
    EXPECT_TRUE(std::isnan(halfToFloat(0x7E00)));
    EXPECT_EQ(halfToFloat(0x7C00), inf);
    // Compared as bits because an EXPECT_EQ on the floats would also accept +0.
    EXPECT_EQ(bitsOf(halfToFloat(0x8000)), 0x80000000u);
    EXPECT_EQ(halfToFloat(0x0001), 5.9604645e-08f);
    // 1023 steps of 2^-24, the step that 0x0001 stands for.
    EXPECT_EQ(halfToFloat(0x03FF), 6.0975552e-05f);  // largest denormal

    // Every half survives the trip through float.
    for (uint32_t v = 0; v < 0x10000; v++) {
        if ((v & 0x7C00) == 0x7C00 && (v & 0x3FF) != 0) continue;  // NaN payloads
        // ASSERT rather than EXPECT: the first mismatch ends the test instead of printing up to
        // 65536 failures. Both zeros, the denormals and the infinities are part of the loop.
        ASSERT_EQ(floatToHalf(halfToFloat(uint16_t(v))), v) << std::hex << v;
    }
}

TEST(SharedExponent, RGBEAndRGB9E5) {
    // Exponent 136 makes the scale 2^(136 - 136) = 1, so the mantissa bytes come out as they are.
    const uint8_t rgbe[4] = {128, 64, 32, 136};
    float rgb[3];
    rgbeToFloat(rgbe, rgb);
    EXPECT_EQ(rgb[0], 128.0f);
    EXPECT_EQ(rgb[1], 64.0f);
    EXPECT_EQ(rgb[2], 32.0f);
    // A zero exponent means black whatever the mantissas hold.
    const uint8_t black[4] = {200, 100, 50, 0};
    rgbeToFloat(black, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f);

    // A word has 9 bits each for red, green and blue from the bottom, then 5 for the exponent; a
    // channel is m * 2^(e - 24). So 1.0 is 256 * 2^(16 - 24), and 0.5 under the same exponent is
    // 128. 1e6 is held at 511 * 2^7 = 65408, where 256 becomes 2.
    struct Case {
        float r, g, b;
        uint32_t word;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 256u | 128u << 9 | 0u << 18 | 16u << 27},
        {0.0f, 0.0f, 0.0f, 0},
        {1e-6f, 0.0f, 0.0f, 0},                            // below 2^-16
        {1e6f, 256.0f, 0.0f, 511u | 2u << 9 | 31u << 27},  // beyond the range
        {-1.0f, 1.0f, 0.0f, 0u | 256u << 9 | 16u << 27},   // negatives become 0
        {std::nanf(""), 1.0f, 0.0f, 0u | 256u << 9 | 16u << 27},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << " " << c.g << " " << c.b);
        EXPECT_EQ(floatToRGB9E5(c.r, c.g, c.b), c.word);
    }
}

// A NaN compares false with everything, so what it becomes depends on how the clamp orders its
// comparisons. The lower bound is the expected result.
TEST(Clamp, OrderAndNaN) {
    EXPECT_EQ(clampFloat(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(clampFloat(-3.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(clampFloat(7.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(clampFloat(std::nanf(""), 0.0f, 1.0f), 0.0f);
}

// The expected values fix both bit order and scaling. 0x1234 as RGBA4 has alpha in the top nibble,
// then red, green and blue, each times 17. 0x8410 holds 16, 32 and 16: 16 * 255 / 31 rounded down
// is 131 and 32 * 255 / 63 is 129, where repeating the top bits would give 132 and 130. In
// RGB10A2, alpha 1 of 3 is 21845.
TEST(Unpack, PackedWordsTable) {
    struct Case {
        Format from;
        uint32_t word;
        Format to;
        std::vector<uint32_t> channels;
    } cases[] = {
        {FORMAT_RGB565, 0xF800, FORMAT_RGB8, {255, 0, 0}},
        {FORMAT_RGB565, 0x07E0, FORMAT_RGB8, {0, 255, 0}},
        {FORMAT_RGB565, 0x8410, FORMAT_RGB8, {131, 129, 131}},  // top bit of each channel
        {FORMAT_RGBA4, 0xF00F, FORMAT_RGBA8, {0, 0, 255, 255}},
        {FORMAT_RGBA4, 0x1234, FORMAT_RGBA8, {34, 51, 68, 17}},
        {FORMAT_RGB10A2, 0xFFFFFFFF, FORMAT_RGBA16, {65535, 65535, 65535, 65535}},
        {FORMAT_RGB10A2, 0x40000000, FORMAT_RGBA16, {0, 0, 0, 21845}},
        {FORMAT_RGB10A2, 0x3FF, FORMAT_RGBA16, {65535, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.from) << " 0x" << std::hex << c.word);
        Image image;
        // Low byte first; for the 16-bit formats the word fills the first two bytes and the rest
        // are zero.
        uint8_t word[4] = {uint8_t(c.word), uint8_t(c.word >> 8), uint8_t(c.word >> 16), uint8_t(c.word >> 24)};
        image.createFromPixels(word, c.from, 1, 1);
        ASSERT_TRUE(image.unpackFormat());
        EXPECT_EQ(image.format, c.to);
        for (size_t i = 0; i < c.channels.size(); i++) {
            uint32_t got =
                c.to == FORMAT_RGBA16 ? uint32_t(image.pixels[2 * i] | image.pixels[2 * i + 1] << 8) : image.pixels[i];
            EXPECT_EQ(got, c.channels[i]) << "channel " << i;
        }
    }

    // The second texel has exponent 0, so its mantissas 1, 2, 3 must vanish. The result has three
    // floats a texel and no alpha, hence six values for two texels.
    Image hdr;
    const uint8_t rgbe[8] = {128, 64, 32, 136, 1, 2, 3, 0};
    hdr.createFromPixels(rgbe, FORMAT_RGBE8, 2, 1);
    ASSERT_TRUE(hdr.unpackFormat());
    EXPECT_EQ(hdr.format, FORMAT_RGB32F);
    std::vector<float> f = texels<float>(hdr, 6);
    EXPECT_EQ(f, (std::vector<float>{128, 64, 32, 0, 0, 0}));

    // For a plain format, false means that there was nothing to unpack, and the format stays as it
    // was.
    Image plain;
    const uint8_t px[3] = {1, 2, 3};
    plain.createFromPixels(px, FORMAT_RGB8, 1, 1);
    EXPECT_FALSE(plain.unpackFormat());
    EXPECT_EQ(plain.format, FORMAT_RGB8);
}

// Multi-byte channels are written low byte first. The luminance case fits a red weight of 0.3:
// 76.5 rounds up to 77, while 0.299 would give 76. The half inputs are 0x4000 (2.0) and 0xBC00
// (-1.0), which clamp to 255 and 0. The shared-exponent bytes form 0x80000100, mantissa 256 with
// exponent 16.
TEST(Convert, PlainFormatTable) {
    struct Case {
        const char *what;
        Format from;
        std::vector<uint8_t> source;
        Format to;
        std::vector<uint8_t> expect;
    } cases[] = {
        {"grey spreads", FORMAT_R8, {200}, FORMAT_RGBA8, {200, 200, 200, 255}},
        {"luminance rounds half up", FORMAT_RGBA8, {255, 0, 0, 255}, FORMAT_R8, {77}},
        {"alpha added", FORMAT_RGB8, {1, 2, 3}, FORMAT_RGBA8, {1, 2, 3, 255}},
        {"8-bit 255 to half 1.0", FORMAT_R8, {255}, FORMAT_R16F, {0x00, 0x3C}},
        {"16-bit to 8-bit", FORMAT_RG16, {0xFF, 0xFF, 0x80, 0x80}, FORMAT_RGBA8, {255, 128, 0, 255}},
        {"two channels have no blue", FORMAT_RG8, {255, 255}, FORMAT_RGB8, {255, 255, 0}},
        {"8-bit to 16-bit", FORMAT_RGBA8, {0, 255, 128, 1}, FORMAT_RGBA16, {0, 0, 0xFF, 0xFF, 0x80, 0x80, 0x01, 0x01}},
        {"half clamps into 8 bits", FORMAT_RG16F, {0x00, 0x40, 0x00, 0xBC}, FORMAT_RG8, {255, 0}},
        {"to shared exponent", FORMAT_RGB8, {255, 0, 0}, FORMAT_RGB9E5, {0x00, 0x01, 0x00, 0x80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        image.createFromPixels(c.source.data(), c.from, 1, 1);
        ASSERT_TRUE(image.convert(c.to));
        EXPECT_EQ(image.format, c.to);
        EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + c.expect.size()), c.expect);
    }
}

TEST(Convert, FloatDestinationsAndEveryLevelAndFace) {
    // A 4x4 cube map with 3 levels: 6 x 21 texels, all converted.
    Image cube;
    cube.format = FORMAT_R8;
    cube.width = cube.height = 4;
    // Depth 0 marks a cube map, so the pixel count takes in six faces of 16 + 4 + 1 texels.
    cube.depth = 0;
    cube.mipMapCount = 3;
    const int n = cube.getPixelCount(3);
    ASSERT_EQ(n, 6 * 21);
    cube.pixels = static_cast<uint8_t *>(malloc(size_t(n)));
    for (int i = 0; i < n; i++) cube.pixels[i] = uint8_t(i);
    ASSERT_TRUE(cube.convert(FORMAT_RGBA32F));
    std::vector<float> f = texels<float>(cube, size_t(n) * 4);
    // The last texel is the one checked, since a conversion that stopped after one level or face
    // would not reach it. Exact equality holds when the conversion multiplies by this same float
    // factor; dividing by 255 could differ in the last bit.
    EXPECT_EQ(f[4 * (n - 1) + 0], float(n - 1) * 0.003921569f);
    EXPECT_EQ(f[4 * (n - 1) + 2], float(n - 1) * 0.003921569f);
    EXPECT_EQ(f[4 * (n - 1) + 3], 1.0f);
    // Starts from the RGBA32F result above, so this also covers a float source over all levels and
    // faces.
    ASSERT_TRUE(cube.convert(FORMAT_RGBA16F));
    EXPECT_EQ(cube.getLevelRangeSize(0, 3), n * 8);
    EXPECT_EQ(cube.pixels[8 * (n - 1) + 6] | cube.pixels[8 * (n - 1) + 7] << 8, 0x3C00);

    Image hdr;
    const uint8_t rgbe[4] = {128, 64, 32, 136};
    hdr.createFromPixels(rgbe, FORMAT_RGBE8, 1, 1);
    ASSERT_TRUE(hdr.convert(FORMAT_RGBA32F));
    EXPECT_EQ(texels<float>(hdr, 4), (std::vector<float>{128, 64, 32, 1}));
}

// Each refused pair must return false and keep both the format and the very same buffer, so a
// caller can go on using the image after a failed conversion.
TEST(Convert, RefusalsLeaveTheImageUnchanged) {
    struct Case {
        const char *what;
        Format from, to;
    } cases[] = {
        {"block-compressed source", FORMAT_DXT1, FORMAT_RGBA8},
        {"packed source", FORMAT_RGB565, FORMAT_RGB8},
        {"RGBE to anything but RGBA32F", FORMAT_RGBE8, FORMAT_RGB32F},
        {"integer source", FORMAT_R32UI, FORMAT_R32F},
        {"integer destination", FORMAT_RGBA8, FORMAT_RGBA16UI},
        {"signed integer destination", FORMAT_R16F, FORMAT_R16I},
        {"packed destination", FORMAT_RGBA8, FORMAT_RGB565},
        {"block-compressed destination", FORMAT_RGBA8, FORMAT_DXT5},
        {"depth destination", FORMAT_R32F, FORMAT_D32F},
        {"no format", FORMAT_RGBA8, FORMAT_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        uint8_t px[4 * 4 * 4];  // a 4 x 4 picture of the widest source format here, 4 bytes a texel
        for (size_t i = 0; i < sizeof(px); ++i) px[i] = uint8_t(i + 1);
        image.createFromPixels(px, c.from, 4, 4);
        uint8_t *before = image.pixels;
        EXPECT_FALSE(image.convert(c.to));
        EXPECT_EQ(image.format, c.from);
        EXPECT_EQ(image.pixels, before);
    }
    // Converting to the format already held counts as success and keeps the buffer.
    Image same;
    const uint8_t px[4] = {1, 2, 3, 4};
    same.createFromPixels(px, FORMAT_RGBA8, 1, 1);
    uint8_t *before = same.pixels;
    EXPECT_TRUE(same.convert(FORMAT_RGBA8));
    EXPECT_EQ(same.pixels, before);
}

TEST(Convert, TablePathsAgreeWithTheFloatIntermediate) {
    // Every 8-bit value through each half destination, against the helpers applied by hand.
    const Format sources[] = {FORMAT_R8, FORMAT_RG8, FORMAT_RGB8, FORMAT_RGBA8};
    const Format destinations[] = {FORMAT_RG16F, FORMAT_RGB16F, FORMAT_RGBA16F};
    for (Format from : sources) {
        for (Format to : destinations) {
            SCOPED_TRACE(::testing::Message() << int(from) << " -> " << int(to));
            const int sc = Image::getChannelCount(from), dc = Image::getChannelCount(to);
            std::vector<uint8_t> px(size_t(256) * sc);
            // Texel t holds t + 85 * c in channel c, modulo 256: texel 200 of RGBA8 is 200, 29,
            // 114, 199. Each channel thus runs through all 256 values, and swapped channels show
            // up as a mismatch.
            for (size_t i = 0; i < px.size(); i++) px[i] = uint8_t(i / sc + i % sc * 85);
            Image image;
            image.createFromPixels(px.data(), from, 256, 1);
            ASSERT_TRUE(image.convert(to));
            for (int t = 0; t < 256; t++) {
                // Defaults for channels the source lacks: colour 0, alpha 1. A single channel is
                // then spread over green and blue as grey, which has to come after the loop that
                // fills f[0].
                float f[4] = {0, 0, 0, 1};
                for (int c = 0; c < sc; c++) f[c] = float(px[size_t(t) * sc + c]) * 0.003921569f;
                if (sc == 1) f[1] = f[2] = f[0];
                for (int c = 0; c < dc; c++) {
                    size_t at = (size_t(t) * dc + c) * 2;
                    // No tolerance: the stored half must equal floatToHalf of the scaled value bit
                    // for bit.
                    ASSERT_EQ(image.pixels[at] | image.pixels[at + 1] << 8, floatToHalf(f[c]))
                        << "texel " << t << " channel " << c;
                }
            }
        }
    }
}
