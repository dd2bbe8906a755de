// Rewriting every texel of an image (all levels, all cube faces) into another format: unpacking
// of the packed formats the readers produce, and conversion between plain formats through a
// four-float intermediate. Also the half-float, RGBE and RGB9E5 helpers.
#include "image/ImageIO.h"
#include "image/PixelKernels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Copies the bit pattern, not the value: 1.0f gives 0x3F800000. memcpy avoids the undefined
// behaviour of reading a float through an integer pointer.
uint32_t floatBits(float x) {
    uint32_t b;
    memcpy(&b, &x, 4);
    return b;
}

float bitsFloat(uint32_t b) {
    float x;
    memcpy(&x, &b, 4);
    return x;
}

// Assembled byte by byte, low byte first, so neither the alignment of p nor the host's byte order
// matters.
uint16_t load16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t load32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Bits above the low 16 are dropped, which lets store32 pass its whole value for the lower half.
void store16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void store32(uint8_t *p, uint32_t v) {
    store16(p, v);
    store16(p + 2, v >> 16);
}

// How one channel is stored, whatever the channel count. RGB9E5 packs a whole texel and serves as
// a destination; convert refuses it as a source.
enum class Kind { Unorm8, Unorm16, Half, Float, RGB9E5, None };

// The range tests depend on the order of the Format enum: a format inserted between the ends of a
// range takes on that range's kind.
Kind kindOf(Format f) {
    if (f >= FORMAT_R8 && f <= FORMAT_RGBA8) return Kind::Unorm8;
    if (f >= FORMAT_R16 && f <= FORMAT_RGBA16) return Kind::Unorm16;
    if (f >= FORMAT_R16F && f <= FORMAT_RGBA16F) return Kind::Half;
    if (f >= FORMAT_R32F && f <= FORMAT_RGBA32F) return Kind::Float;
    if (f == FORMAT_RGB9E5) return Kind::RGB9E5;
    return Kind::None;  // integer, packed, depth and block-compressed formats have no rule
}

// 8-bit channel values as floats (channel x the single-precision 1/255), built once.
struct Unorm8Table {
    float value[256];
    Unorm8Table() {
        for (int i = 0; i < 256; i++) value[i] = float(i) * 0.003921569f;
    }
};
const Unorm8Table unorm8;

// f arrives as (0, 0, 0, 1), so a two-channel source reads blue as 0 rather than whatever an
// earlier texel left there.
template <Kind kind>
inline void readTexel(const uint8_t *src, int channels, float f[4]) {
    for (int i = 0; i < channels; i++) {
        if constexpr (kind == Kind::Half) f[i] = halfToFloat(load16(src + 2 * i));
        else if constexpr (kind == Kind::Float) memcpy(&f[i], src + 4 * i, 4);
        else if constexpr (kind == Kind::Unorm16) f[i] = float(load16(src + 2 * i)) * 1.5259022e-05f;
        else f[i] = unorm8.value[src[i]];
    }
    // Missing alpha becomes opaque, and a single channel is spread as grey over red, green and
    // blue. unorm8ToHalf repeats these rules, so change both together.
    if (channels < 4) f[3] = 1.0f;
    if (channels == 1) f[1] = f[2] = f[0];
}

// Overwrites f[0] when the destination has one channel, so f must be set up afresh for each texel.
template <Kind kind>
inline void writeTexel(uint8_t *dest, int channels, float f[4]) {
    // The weights add up to 1, so a grey keeps its brightness apart from rounding. Pure green
    // gives 0.59, stored in 8 bits as 150.
    if (channels == 1) f[0] = 0.11f * f[2] + 0.59f * f[1] + 0.3f * f[0];
    if constexpr (kind == Kind::RGB9E5) {
        store32(dest, floatToRGB9E5(f[0], f[1], f[2]));
    } else {
        for (int i = 0; i < channels; i++) {
            if constexpr (kind == Kind::Half) {
                store16(dest + 2 * i, floatToHalf(f[i]));
            } else if constexpr (kind == Kind::Float) {
                memcpy(dest + 4 * i, &f[i], 4);
            } else if constexpr (kind == Kind::Unorm16) {
                // Clamping comes first because converting a negative, too large or NaN float to an
                // integer is undefined. Adding 0.5 rounds to nearest: 0.5 becomes 32767.5 + 0.5 =
                // 32768.
                store16(dest + 2 * i, uint32_t(clampFloat(f[i], 0.0f, 1.0f) * 65535.0f + 0.5f));
            } else {
                dest[i] = uint8_t(clampFloat(f[i], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }
    }
}

// The texel loop, instantiated per source and destination kind so that no per-channel
// decision is left inside it.
template <Kind from, Kind to>
void convertTexels(const uint8_t *s, uint8_t *d, size_t n, Format sf, Format df) {
    const int sc = Image::getChannelCount(sf), dc = Image::getChannelCount(df);
    const size_t sb = size_t(Image::getBytesPerPixel(sf)), db = size_t(Image::getBytesPerPixel(df));
    for (size_t i = 0; i < n; i++, s += sb, d += db) {
        float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        readTexel<from>(s, sc, f);
        writeTexel<to>(d, dc, f);
    }
}

// 8-bit channels to half floats: the same values the float intermediate gives, since each half
// depends on one byte only. Destinations of one channel take the luminance path.
void unorm8ToHalf(const uint8_t *s, uint8_t *d, size_t n, Format sf, Format df) {
    const int sc = Image::getChannelCount(sf), dc = Image::getChannelCount(df);
    // With equal counts nothing has to be filled in or dropped, so the texels are handled as one
    // flat run of n * sc bytes.
    if (sc == dc) {  // channel for channel
        imageio::pixelKernels().unorm8ToHalf(d, s, n * size_t(sc));
        return;
    }
    // Half of every possible byte value, so the loop below does lookups instead of float
    // conversions.
    uint16_t table[256];
    for (int i = 0; i < 256; i++) table[i] = floatToHalf(unorm8.value[i]);
    for (size_t t = 0; t < n; t++, s += sc, d += 2 * dc) {
        for (int i = 0; i < dc; i++) {
            // Same fill rules as readTexel, with 0x3C00 being 1.0 as a half. Two channels widened
            // to four give red, green, 0, 1.0; a single channel repeats into green and blue.
            uint16_t h = i < sc ? table[s[i]] : sc == 1 && i < 3 ? table[s[0]] : i == 3 ? 0x3C00 : 0;
            store16(d + 2 * i, h);
        }
    }
}

// Second half of the dispatch: convert picks the source kind and this switch the destination, so
// each pair reaches its own convertTexels loop.
template <Kind from>
void convertFrom(Kind to, const uint8_t *s, uint8_t *d, size_t n, Format sf, Format df) {
    switch (to) {
    case Kind::Unorm8: convertTexels<from, Kind::Unorm8>(s, d, n, sf, df); break;
    case Kind::Unorm16: convertTexels<from, Kind::Unorm16>(s, d, n, sf, df); break;
    case Kind::Half: convertTexels<from, Kind::Half>(s, d, n, sf, df); break;
    case Kind::Float: convertTexels<from, Kind::Float>(s, d, n, sf, df); break;
    case Kind::RGB9E5: convertTexels<from, Kind::RGB9E5>(s, d, n, sf, df); break;
    case Kind::None: break;
    }
}

// Texels of every level and face, counted in 64 bits like the sizes below.
size_t texelCount(const Image &image) {
    return size_t(imageio::pixelCount(image.width, image.height, image.depth, image.mipMapCount));
}

// The new buffer for every texel in format f; null when the result would pass the library's
// size limit (the loops below write every texel, so the buffer must hold all of them).
uint8_t *allocateFor(const Image &image, Format f) {
    // The buffer comes from malloc because the image's pixels are released with free. It is not
    // cleared.
    const int64_t size = imageio::convertedSize(image, f);
    return size < 0 ? nullptr : static_cast<uint8_t *>(malloc(size_t(size)));
}

// Called after the last texel is written, since the loops still read the old pixels. Until then a
// failure leaves the image as it was.
void replacePixels(Image &image, uint8_t *fresh, Format f) {
    free(image.pixels);
    image.pixels = fresh;
    image.format = f;
}

}  // namespace

float clampFloat(float x, float low, float high) {
    // Infinity as high leaves large values alone, which floatToRGB9E5 uses to strip just negatives
    // and NaN.
    float v = x > low ? x : low;  // low when equal or unordered (NaN)
    return v < high ? v : high;
}

// Moves the exponent from bias 15 to bias 127 by adding 112: 0x3C00 has exponent 15, which becomes
// 127, that is 1.0.
float halfToFloat(uint16_t h) {
    uint32_t sign = uint32_t(h & 0x8000) << 16;
    int e = (h >> 10) & 31;
    uint32_t m = h & 1023;
    if (e == 0) {
        if (m == 0) return bitsFloat(sign);
        // Subnormal half: shift until the leading one reaches the implicit-bit position, lowering
        // the exponent each time. It ends because m is not 0 here. For h = 1, ten shifts give e =
        // -10 and a float exponent of 103, which is 2^-24.
        while ((m & 0x400) == 0) {
            m <<= 1;
            e--;
        }
        m &= 1023;
        return bitsFloat(sign | uint32_t(e + 1 + 112) << 23 | m << 13);
    }
    // Infinity and NaN: the mantissa is carried over, so zero stays infinity and anything else
    // stays NaN.
    if (e == 31) return bitsFloat(sign | 255u << 23 | m << 13);
    return bitsFloat(sign | uint32_t(e + 112) << 23 | m << 13);
}

uint16_t floatToHalf(float x) {
    uint32_t bits = floatBits(x);
    uint32_t sign = (bits >> 16) & 0x8000;
    // Exponent already in the half's bias: 1 to 30 are normal halves, 0 and below become subnormal
    // or zero, and 143 (255 - 112) marks infinity or NaN.
    int e = int((bits >> 23) & 255) - 112;
    uint32_t m = bits & 0x7FFFFF;
    if (e <= 0) {
        int shift = 1 - e;
        // Makes the implicit bit explicit, then shifts the value to the subnormal scale. From 24
        // on no bit would remain, and shifts of 32 or more would be undefined. For 2^-24, e is -9
        // and the shift 10, leaving 0x2000, which rounds to 1.
        m = shift >= 24 ? 0 : (m | 0x800000) >> shift;
        // Rounding may carry into bit 10, which is then the exponent field and correctly reads as
        // the smallest normal half.
        return uint16_t(sign | ((m + 0x1000) >> 13));
    }
    if (e == 143) {
        uint32_t h = sign | 0x7C00 | (m >> 13);
        if (m != 0 && (m >> 13) == 0) h |= 1;  // keep a NaN a NaN
        return uint16_t(h);
    }
    m += 0x1000;  // round half up
    // Rounding overflowed the mantissa, so the value is the next power of two.
    if (m & 0x800000) {
        m = 0;
        e++;
    }
    // Tested after rounding, as the carry can reach 31: 65520 becomes infinity, while 65519 still
    // rounds down to 65504.
    if (e >= 31) return uint16_t(sign | 0x7C00);
    return uint16_t(sign | uint32_t(e) << 10 | m >> 13);
}

// A zero exponent byte means black whatever the other bytes hold. Otherwise 136 is the bias of 128
// plus 8 for the mantissa bits: bytes of 128 with exponent 129 give 128 / 128 = 1.0.
void rgbeToFloat(const uint8_t rgbe[4], float rgb[3]) {
    if (rgbe[3] == 0) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        return;
    }
    float scale = ldexpf(1.0f, int(rgbe[3]) - 136);
    for (int i = 0; i < 3; i++) rgb[i] = float(rgbe[i]) * scale;
}

uint32_t floatToRGB9E5(float r, float g, float b) {
    // The format holds no negative values: negatives and NaN become 0 rather than spilling
    // their sign bits into the neighbouring fields.
    r = clampFloat(r, 0.0f, INFINITY);
    g = clampFloat(g, 0.0f, INFINITY);
    b = clampFloat(b, 0.0f, INFINITY);
    // One exponent serves all three channels, so the largest has to choose it; smaller ones lose
    // precision.
    float m = r > g ? r : g;
    m = m > b ? m : b;
    // Below 2^-16 the exponent field x + 15 would turn negative. At 2^-16 itself x is -15 and the
    // field 0.
    if (m < 1.52587890625e-05f) return 0;
    if (m < 65536.0f) {
        int x;
        float fraction = frexpf(m, &x);
        // fraction / m is a power of two, and fraction is below 1, so the largest channel stays
        // under 512 and fits nine bits. For m = 1, fraction is 0.5 and x is 1: mantissa 256,
        // exponent field 16. The casts truncate.
        float scale = fraction / m * 512.0f;
        uint32_t R = uint32_t(r * scale), G = uint32_t(g * scale), B = uint32_t(b * scale);
        return R | G << 9 | B << 18 | uint32_t(x + 15) << 27;
    }
    // At the top exponent, 31, one mantissa step is worth 128. 65536 would need 512 steps, so it
    // and everything above, infinity included, saturates at 511.
    auto big = [](float v) { return v >= 65536.0f ? 511u : uint32_t(v / 128.0f); };
    return big(r) | big(g) << 9 | big(b) << 18 | 31u << 27;
}

// True means the pixels were rewritten. False covers formats that are not packed as well as
// missing pixels and failed allocation, with the image unchanged.
bool Image::unpackFormat() {
    Format to;
    switch (format) {
    case FORMAT_RGBE8: to = FORMAT_RGB32F; break;
    case FORMAT_RGB565: to = FORMAT_RGB8; break;
    case FORMAT_RGBA4: to = FORMAT_RGBA8; break;
    case FORMAT_RGB10A2: to = FORMAT_RGBA16; break;
    default: return false;
    }
    if (pixels == nullptr) return false;
    uint8_t *fresh = allocateFor(*this, to);
    if (fresh == nullptr) return false;
    const size_t n = texelCount(*this);
    const uint8_t *src = pixels;
    uint8_t *dest = fresh;
    for (size_t i = 0; i < n; i++) {
        if (format == FORMAT_RGBE8) {
            float rgb[3];
            rgbeToFloat(src + 4 * i, rgb);
            memcpy(dest + 12 * i, rgb, 12);
        } else if (format == FORMAT_RGB565) {
            uint32_t v = load16(src + 2 * i);
            uint8_t *o = dest + 3 * i;
            // Widens 5 bits to 8 by fixed-point multiplication, about 255 / 31 in 1/256 units: 31
            // * 2106 >> 8 is 255. Green does the same from 6 bits with 1037.
            o[0] = uint8_t(((v >> 11) * 2106) >> 8);
            o[1] = uint8_t((((v >> 5) & 63) * 1037) >> 8);
            o[2] = uint8_t(((v & 31) * 2106) >> 8);
        } else if (format == FORMAT_RGBA4) {
            uint32_t v = load16(src + 2 * i);
            uint8_t *o = dest + 4 * i;
            // Times 17 repeats the nibble, so 0xA becomes 0xAA and 15 becomes 255. Alpha sits in
            // the top nibble.
            o[0] = uint8_t(((v >> 8) & 15) * 17);
            o[1] = uint8_t(((v >> 4) & 15) * 17);
            o[2] = uint8_t((v & 15) * 17);
            o[3] = uint8_t((v >> 12) * 17);
        } else {
            uint32_t v = load32(src + 4 * i);
            uint8_t *o = dest + 8 * i;
            // Scales 10 bits to 16: 1023 * 4198340 is 4294901820, which still fits 32 bits, and
            // its upper half is 65535. A larger factor could overflow.
            store16(o, ((v & 1023) * 4198340u) >> 16);
            store16(o + 2, (((v >> 10) & 1023) * 4198340u) >> 16);
            store16(o + 4, (((v >> 20) & 1023) * 4198340u) >> 16);
            // Two-bit alpha has four levels, and 3 * 21845 is 65535.
            store16(o + 6, (v >> 30) * 21845u);
        }
    }
    replacePixels(*this, fresh, to);
    return true;
}

bool Image::convert(Format newFormat) {
    // Handled ahead of the plain-format test, going straight to four floats with alpha set to 1,
    // as RGBE stores none.
    if (format == FORMAT_RGBE8 && newFormat == FORMAT_RGBA32F) {
        if (pixels == nullptr) return false;
        uint8_t *fresh = allocateFor(*this, newFormat);
        if (fresh == nullptr) return false;
        const size_t n = texelCount(*this);
        for (size_t i = 0; i < n; i++) {
            float f[4];
            rgbeToFloat(pixels + 4 * i, f);
            f[3] = 1.0f;
            memcpy(fresh + 16 * i, f, 16);
        }
        replacePixels(*this, fresh, newFormat);
        return true;
    }
    if (!isPlainFormat(format)) return false;
    // Success without touching anything, even when there are no pixels. The test above comes
    // first, so a format that is not plain fails even when asked for itself.
    if (format == newFormat) return true;
    const Kind from = kindOf(format), to = kindOf(newFormat);
    if (from == Kind::None || from == Kind::RGB9E5 || to == Kind::None || pixels == nullptr) return false;

    uint8_t *fresh = allocateFor(*this, newFormat);
    if (fresh == nullptr) return false;
    const size_t n = texelCount(*this);
    if (format == FORMAT_RGB8 && newFormat == FORMAT_RGBA8) {
        imageio::pixelKernels().widenRGB8(fresh, pixels, n);
    } else if (from == Kind::Unorm8 && to == Kind::Half && getChannelCount(newFormat) > 1) {
        // One-channel destinations are kept out because they need the luminance mix in writeTexel,
        // which a per-byte table cannot give.
        unorm8ToHalf(pixels, fresh, n, format, newFormat);
    } else {
        switch (from) {
        case Kind::Unorm8: convertFrom<Kind::Unorm8>(to, pixels, fresh, n, format, newFormat); break;
        case Kind::Unorm16: convertFrom<Kind::Unorm16>(to, pixels, fresh, n, format, newFormat); break;
        case Kind::Half: convertFrom<Kind::Half>(to, pixels, fresh, n, format, newFormat); break;
        case Kind::Float: convertFrom<Kind::Float>(to, pixels, fresh, n, format, newFormat); break;
        default: break;
        }
    }
    replacePixels(*this, fresh, newFormat);
    return true;
}
