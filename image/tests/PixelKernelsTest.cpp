// The processor-specific pixel loops: every version this machine runs must write exactly what
// the portable one writes (the half floats of all 256 byte values included), over lengths that
// leave every kind of tail, at unaligned addresses, without touching a byte outside its buffers.
#include "image/Image.h"
#include "image/PixelKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using imageio::PixelKernels;

namespace {

std::vector<const PixelKernels *> runnable() {
    const PixelKernels *all[8];
    int n = imageio::runnablePixelKernels(all, 8);
    return std::vector<const PixelKernels *>(all, all + n);
}

std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        v[i] = uint8_t(seed >> 24);
    }
    return v;
}

// Lengths around every unrolled step of every version, and one large run.
const size_t lengths[] = {0,  1,  2,  3,  4,  5,  7,  8,  15,  16,  17,  31,  32,  33,  34,   35,  47,
                          48, 63, 64, 65, 66, 95, 96, 97, 127, 128, 129, 255, 256, 257, 1000, 4099};

// Output buffers carry a guard band on both sides, which must come out untouched.
constexpr size_t GUARD = 64;
constexpr uint8_t GUARD_BYTE = 0xA5;

bool guardsIntact(const std::vector<uint8_t> &out, size_t size) {
    for (size_t i = 0; i < GUARD; i++) {
        if (out[i] != GUARD_BYTE || out[GUARD + size + i] != GUARD_BYTE) return false;
    }
    return true;
}

}  // namespace

TEST(PixelKernels, ThePortableVersionComesFirstAndTheLastRunnableIsChosen) {
    std::vector<const PixelKernels *> kernels = runnable();
    ASSERT_FALSE(kernels.empty());
    EXPECT_STREQ(kernels.front()->name, "portable");
    EXPECT_EQ(&imageio::pixelKernels(), kernels.back());
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_STREQ(imageio::pixelKernels().name, "avx2");
    }
#endif
}

TEST(PixelKernels, HalvesOfEveryByteValueMatchTheScalarConversion) {
    // All 256 values, repeated at every offset within 64 bytes so that each lands in every lane.
    std::vector<uint8_t> src(256 * 3 + 63);
    for (size_t i = 0; i < src.size(); i++) src[i] = uint8_t(i * 7 + i / 256);
    for (const PixelKernels *k : runnable()) {
        for (size_t offset = 0; offset < 64; offset += 9) {
            SCOPED_TRACE(::testing::Message() << k->name << " offset " << offset);
            const size_t n = src.size() - offset;
            std::vector<uint8_t> out(2 * n + 2 * GUARD + 1, GUARD_BYTE);
            uint8_t *dest = out.data() + GUARD + 1;  // an odd address
            k->unorm8ToHalf(dest, src.data() + offset, n);
            for (size_t i = 0; i < n; i++) {
                const uint8_t v = src[offset + i];
                ASSERT_EQ(dest[2 * i] | dest[2 * i + 1] << 8, floatToHalf(float(v) * 0.003921569f))
                    << "value " << int(v);
            }
            EXPECT_EQ(out[GUARD], GUARD_BYTE);
            EXPECT_EQ(out[GUARD + 1 + 2 * n], GUARD_BYTE);
        }
    }
}

TEST(PixelKernels, EveryVersionWritesWhatThePortableOneWrites) {
    const PixelKernels &reference = *runnable().front();
    for (const PixelKernels *k : runnable()) {
        for (size_t n : lengths) {
            SCOPED_TRACE(::testing::Message() << k->name << " " << n);
            // Sources are exactly as long as the data, so an over-read shows under the sanitizer.
            const std::vector<uint8_t> rgb = noise(3 * n, uint32_t(n) + 1);
            const std::vector<uint8_t> rgba = noise(4 * n, uint32_t(n) + 2);

            std::vector<uint8_t> want(4 * n + 2 * GUARD, GUARD_BYTE), got = want;
            reference.widenRGB8(want.data() + GUARD, rgb.data(), n);
            k->widenRGB8(got.data() + GUARD, rgb.data(), n);
            EXPECT_EQ(got, want) << "widenRGB8";
            EXPECT_TRUE(guardsIntact(got, 4 * n));

            want.assign(4 * n + 2 * GUARD, GUARD_BYTE);
            got = want;
            reference.swapRedBlue4(want.data() + GUARD, rgba.data(), 4 * n);
            k->swapRedBlue4(got.data() + GUARD, rgba.data(), 4 * n);
            EXPECT_EQ(got, want) << "swapRedBlue4";
            EXPECT_TRUE(guardsIntact(got, 4 * n));
            // In place, as the DDS reader swaps.
            std::vector<uint8_t> inPlace(rgba.begin(), rgba.end());
            k->swapRedBlue4(inPlace.data(), inPlace.data(), inPlace.size());
            EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), want.begin() + GUARD));

            want.assign(8 * n + 2 * GUARD, GUARD_BYTE);
            got = want;
            reference.unorm8ToHalf(want.data() + GUARD, rgba.data(), 4 * n);
            k->unorm8ToHalf(got.data() + GUARD, rgba.data(), 4 * n);
            EXPECT_EQ(got, want) << "unorm8ToHalf";
            EXPECT_TRUE(guardsIntact(got, 8 * n));
        }
    }
}

TEST(PixelKernels, ConversionsThroughTheChosenVersion) {
    // A picture with a tail after every unrolled step: RGB8 widened, RGBA8 to halves.
    const int w = 37, h = 5;
    const std::vector<uint8_t> rgb = noise(size_t(w) * h * 3, 9);
    Image image;
    ASSERT_TRUE(image.createFromPixels(rgb.data(), FORMAT_RGB8, w, h));
    ASSERT_TRUE(image.convert(FORMAT_RGBA8));
    for (int t = 0; t < w * h; t++) {
        ASSERT_EQ(memcmp(image.pixels + 4 * t, rgb.data() + 3 * t, 3), 0) << "texel " << t;
        ASSERT_EQ(image.pixels[4 * t + 3], 255) << "texel " << t;
    }
    std::vector<uint8_t> rgba(image.pixels, image.pixels + 4 * w * h);
    ASSERT_TRUE(image.convert(FORMAT_RGBA16F));
    for (size_t i = 0; i < rgba.size(); i++) {
        ASSERT_EQ(image.pixels[2 * i] | image.pixels[2 * i + 1] << 8, floatToHalf(float(rgba[i]) * 0.003921569f))
            << "channel " << i;
    }
}
