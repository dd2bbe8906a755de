// The pixel loops of PixelKernels.h: portable versions, x86 versions with byte shuffles, and the
// choice between them. The x86 versions are plain functions compiled for their instruction set by
// target attributes and picked by a processor check of our own, so the same source builds for
// every target (ifunc-based multiversioning does not exist on Windows); a compiler without those
// attributes builds the portable versions only.
#include "image/PixelKernels.h"

#include "image/Image.h"

#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && !defined(_MSC_VER)
#define ZD_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace imageio {

namespace {

// ---- portable -------------------------------------------------------------------------------

void swapRedBlue4Portable(uint8_t *dest, const uint8_t *src, size_t bytes) {
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        const uint8_t first = src[i], second = src[i + 1], third = src[i + 2], fourth = src[i + 3];
        dest[i] = third;
        dest[i + 1] = second;
        dest[i + 2] = first;
        dest[i + 3] = fourth;
    }
}

void widenRGB8Portable(uint8_t *dest, const uint8_t *src, size_t texels) {
    for (size_t i = 0; i < texels; i++, src += 3, dest += 4) {
        dest[0] = src[0];
        dest[1] = src[1];
        dest[2] = src[2];
        dest[3] = 255;
    }
}

// The halves of the 256 byte values, from the conversion's own helpers: the reference that every
// other version is held to.
struct HalfTable {
    uint16_t half[256];
    HalfTable() {
        for (int v = 0; v < 256; v++) half[v] = floatToHalf(float(v) * 0.003921569f);
    }
};

void unorm8ToHalfPortable(uint8_t *dest, const uint8_t *src, size_t values) {
    static const HalfTable table;
    for (size_t i = 0; i < values; i++) {
        const uint16_t h = table.half[src[i]];
        dest[2 * i] = uint8_t(h);
        dest[2 * i + 1] = uint8_t(h >> 8);
    }
}

constexpr PixelKernels portable = {"portable", swapRedBlue4Portable, widenRGB8Portable, unorm8ToHalfPortable};

#ifdef ZD_X86_KERNELS

// The halves without a table. For v = 1 .. 255 the float v x 0.003921569 is a normal number
// between 2^-8 and 1, so floatToHalf takes its normal path: rebias the exponent (subtract
// 112 << 23), add half a unit of the last place kept (0x1000; a carry out of the mantissa
// raises the exponent, as floatToHalf's does) and drop 13 bits. v = 0 gives 0.
constexpr int HALF_REBIAS_AND_ROUND = int(0x1000u - (112u << 23));

// ---- SSSE3 ----------------------------------------------------------------------------------

__attribute__((target("ssse3"))) void swapRedBlue4SSSE3(uint8_t *dest, const uint8_t *src, size_t bytes) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {  // all four loads before the stores: dest may be src
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + i), _mm_shuffle_epi8(a, order));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + i + 16), _mm_shuffle_epi8(b, order));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + i + 32), _mm_shuffle_epi8(c, order));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + i + 48), _mm_shuffle_epi8(d, order));
    }
    swapRedBlue4Portable(dest + i, src + i, bytes - i);
}

// Sixteen texels per step from exactly 48 source bytes: three loads, realigned so that each
// register starts with four texels, then one shuffle each that spreads them and leaves room
// for alpha.
__attribute__((target("ssse3"))) void widenRGB8SSSE3(uint8_t *dest, const uint8_t *src, size_t texels) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    size_t t = 0;
    for (; t + 16 <= texels; t += 16, src += 48, dest += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 32));
        const __m128i texels0 = a, texels1 = _mm_alignr_epi8(b, a, 12);
        const __m128i texels2 = _mm_alignr_epi8(c, b, 8), texels3 = _mm_srli_si128(c, 4);
        __m128i *out = reinterpret_cast<__m128i *>(dest);
        _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(texels0, spread), alpha));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(texels1, spread), alpha));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(texels2, spread), alpha));
        _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(texels3, spread), alpha));
    }
    widenRGB8Portable(dest, src, texels - t);
}

// Four bytes (as 32-bit lanes) to the bits of their halves.
__attribute__((target("ssse3"))) inline __m128i halfBits4(__m128i v) {
    const __m128i bits = _mm_castps_si128(_mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(0.003921569f)));
    const __m128i h = _mm_srli_epi32(_mm_add_epi32(bits, _mm_set1_epi32(HALF_REBIAS_AND_ROUND)), 13);
    return _mm_andnot_si128(_mm_cmpeq_epi32(v, _mm_setzero_si128()), h);
}

__attribute__((target("ssse3"))) void unorm8ToHalfSSSE3(uint8_t *dest, const uint8_t *src, size_t values) {
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= values; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
        // Halves of values in 0 .. 1 are below 0x8000: the signed pack keeps them as they are.
        const __m128i h0 =
            _mm_packs_epi32(halfBits4(_mm_unpacklo_epi16(low, zero)), halfBits4(_mm_unpackhi_epi16(low, zero)));
        const __m128i h1 =
            _mm_packs_epi32(halfBits4(_mm_unpacklo_epi16(high, zero)), halfBits4(_mm_unpackhi_epi16(high, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + 2 * i), h0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + 2 * i + 16), h1);
    }
    unorm8ToHalfPortable(dest + 2 * i, src + i, values - i);
}

constexpr PixelKernels ssse3 = {"ssse3", swapRedBlue4SSSE3, widenRGB8SSSE3, unorm8ToHalfSSSE3};

// ---- AVX2 -----------------------------------------------------------------------------------

__attribute__((target("avx2"))) void swapRedBlue4AVX2(uint8_t *dest, const uint8_t *src, size_t bytes) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {  // all four loads before the stores: dest may be src
        const __m256i *in = reinterpret_cast<const __m256i *>(src + i);
        __m256i *out = reinterpret_cast<__m256i *>(dest + i);
        const __m256i a = _mm256_loadu_si256(in), b = _mm256_loadu_si256(in + 1);
        const __m256i c = _mm256_loadu_si256(in + 2), d = _mm256_loadu_si256(in + 3);
        _mm256_storeu_si256(out, _mm256_shuffle_epi8(a, order));
        _mm256_storeu_si256(out + 1, _mm256_shuffle_epi8(b, order));
        _mm256_storeu_si256(out + 2, _mm256_shuffle_epi8(c, order));
        _mm256_storeu_si256(out + 3, _mm256_shuffle_epi8(d, order));
    }
    swapRedBlue4SSSE3(dest + i, src + i, bytes - i);
}

// Eight texels from 24 bytes: two 16-byte loads, 12 bytes apart, one per lane (the second reads
// 4 bytes past the texels, so the loop stops while two more texels follow).
__attribute__((target("avx2"))) inline __m256i eightTexels(const uint8_t *src) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
}

__attribute__((target("avx2"))) void widenRGB8AVX2(uint8_t *dest, const uint8_t *src, size_t texels) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                            -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    size_t t = 0;
    for (; t + 32 + 2 <= texels; t += 32, src += 96, dest += 128) {
        __m256i *out = reinterpret_cast<__m256i *>(dest);
        _mm256_storeu_si256(out, _mm256_or_si256(_mm256_shuffle_epi8(eightTexels(src), spread), alpha));
        _mm256_storeu_si256(out + 1, _mm256_or_si256(_mm256_shuffle_epi8(eightTexels(src + 24), spread), alpha));
        _mm256_storeu_si256(out + 2, _mm256_or_si256(_mm256_shuffle_epi8(eightTexels(src + 48), spread), alpha));
        _mm256_storeu_si256(out + 3, _mm256_or_si256(_mm256_shuffle_epi8(eightTexels(src + 72), spread), alpha));
    }
    widenRGB8SSSE3(dest, src, texels - t);
}

// Eight bytes to the bits of their halves, in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i halfBits8(const uint8_t *src) {
    const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(src)));
    const __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(0.003921569f));
    const __m256i rounded = _mm256_add_epi32(_mm256_castps_si256(x), _mm256_set1_epi32(HALF_REBIAS_AND_ROUND));
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(v, _mm256_setzero_si256()), _mm256_srli_epi32(rounded, 13));
}

__attribute__((target("avx2"))) void unorm8ToHalfAVX2(uint8_t *dest, const uint8_t *src, size_t values) {
    size_t i = 0;
    for (; i + 32 <= values; i += 32) {
        __m256i *out = reinterpret_cast<__m256i *>(dest + 2 * i);
        // The pack works per 128-bit lane; the permute puts the four quarters back in order.
        const __m256i h0 = _mm256_packus_epi32(halfBits8(src + i), halfBits8(src + i + 8));
        const __m256i h1 = _mm256_packus_epi32(halfBits8(src + i + 16), halfBits8(src + i + 24));
        _mm256_storeu_si256(out, _mm256_permute4x64_epi64(h0, 0xD8));
        _mm256_storeu_si256(out + 1, _mm256_permute4x64_epi64(h1, 0xD8));
    }
    unorm8ToHalfSSSE3(dest + 2 * i, src + i, values - i);
}

constexpr PixelKernels avx2 = {"avx2", swapRedBlue4AVX2, widenRGB8AVX2, unorm8ToHalfAVX2};

bool runs(const PixelKernels &kernels) {
    __builtin_cpu_init();
    if (&kernels == &avx2) return __builtin_cpu_supports("avx2");
    if (&kernels == &ssse3) return __builtin_cpu_supports("ssse3");
    return true;
}

const PixelKernels *const builtIn[] = {&portable, &ssse3, &avx2};

#else

bool runs(const PixelKernels &) { return true; }

const PixelKernels *const builtIn[] = {&portable};

#endif

}  // namespace

const PixelKernels &pixelKernels() {
    static const PixelKernels *const chosen = [] {
        const PixelKernels *best = &portable;
        for (const PixelKernels *k : builtIn) {
            if (runs(*k)) best = k;  // in order of preference, the widest last
        }
        return best;
    }();
    return *chosen;
}

int runnablePixelKernels(const PixelKernels *out[], int capacity) {
    int count = 0;
    for (const PixelKernels *k : builtIn) {
        if (count < capacity && runs(*k)) out[count++] = k;
    }
    return count;
}

}  // namespace imageio
