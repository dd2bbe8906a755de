// Direct3D 10's arithmetic where C++ and GLSL differ from it or leave it undefined, one scalar at a
// time: what the constant folder puts in (HlslFold.cpp). The code SpirvArithmetic.cpp writes
// computes the same at run time.
#pragma once

#include <cmath>
#include <cstdint>

namespace zd::d3d10::d3d {

// Shader model 4 converts with saturation, and NaN to 0.
inline int32_t floatToInt(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return int32_t(x);
}
inline uint32_t floatToUint(float x) {
    if (std::isnan(x) || x <= 0) return 0;
    if (x >= 4294967296.0f) return UINT32_MAX;
    return uint32_t(x);
}

// udiv by zero gives all ones for the quotient and the remainder.
inline uint32_t unsignedQuotient(uint32_t a, uint32_t b) { return b ? a / b : UINT32_MAX; }
inline uint32_t unsignedRemainder(uint32_t a, uint32_t b) { return b ? a % b : UINT32_MAX; }

// Shader model 4 has no signed division: the magnitudes go through udiv, the quotient takes the
// sign of a ^ b and the remainder the sign of a. So x / 0 is -1 for x >= 0 and 1 below, and
// INT_MIN / -1 is INT_MIN.
inline uint32_t magnitude(int32_t a) { return a < 0 ? 0u - uint32_t(a) : uint32_t(a); }
inline int32_t signedQuotient(int32_t a, int32_t b) {
    const uint32_t q = unsignedQuotient(magnitude(a), magnitude(b));
    return int32_t((a ^ b) < 0 ? 0u - q : q);
}
inline int32_t signedRemainder(int32_t a, int32_t b) {
    const uint32_t r = unsignedRemainder(magnitude(a), magnitude(b));
    return int32_t(a < 0 ? 0u - r : r);
}

// Shifts use the low five bits of the count.
inline int32_t arithmeticShiftRight(int32_t a, uint32_t count) {
    const uint32_t s = count & 31;
    const uint32_t u = uint32_t(a) >> s;
    return int32_t(a < 0 && s ? u | ~(UINT32_MAX >> s) : u);
}

// Float % (and fmod) keep the dividend's sign: x - y * trunc(x / y), in single precision.
inline float floatRemainder(float x, float y) { return x - y * std::trunc(x / y); }

// min and max give the other operand when one is NaN; clamp is max, then min; step(y, x) is
// x >= y, so 0 when either is NaN.
inline float minimum(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : a < b ? a : b; }
inline float maximum(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : a > b ? a : b; }
inline float clamp(float x, float low, float high) { return minimum(maximum(x, low), high); }
inline float step(float y, float x) { return x >= y ? 1.0f : 0.0f; }

}  // namespace zd::d3d10::d3d
