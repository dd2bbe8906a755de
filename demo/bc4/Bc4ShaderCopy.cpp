// The processor's copy of the block encoder in demo/data/compress.shd. It must produce the very
// blocks the shader writes, so each function here mirrors one function of the shader: the same
// integer arithmetic, the same order of candidates, the same tie-breaking (first one wins).
// Where the shader makes a float estimate exact with integer tests, this copy divides exactly.
// Change both together.
//
// This copy takes one tile at a time (namespace bc4::portable). On x86-64 processors with AVX2,
// Bc4ShaderCopyAvx2.cpp runs the same steps on sixteen tiles at once; encodeBlockLikeShader() and
// encodeBlocksLikeShader() take the one the processor runs.
#include "demo/bc4/Bc4ShaderCopy.h"

#include <algorithm>
#include <cstdlib>

namespace bc4::portable {

namespace {

struct Pair {
    int32_t a, b;  // (hi, lo) in the eight-value mode, (lo, hi) in the six-value mode
    bool operator==(const Pair &) const = default;
};

// Shader: quotient(). floor(n / d), d > 0.
int32_t quotient(int32_t n, int32_t d) { return n / d; }

}  // namespace

// Shader: entry() on ramp8() and ramp6(). The multiplications stand for divisions by 7 and 5.
int32_t shaderEntry8(int32_t lo, int32_t d, int32_t j) { return lo + (((j * d + 3) * 9363) >> 16); }

int32_t shaderEntry6(int32_t lo, int32_t d, int32_t j) { return lo + (((j * d + 2) * 13108) >> 16); }

namespace {

// Shader: position(), with the pair's offset k = 2^17 - lo r written out. Nearest ramp position of
// x through the reciprocal r = 2^18 n / d.
int32_t position(int32_t x, int32_t lo, int32_t r, int32_t n) {
    return std::clamp(((x - lo) * r + 131072) >> 18, 0, n);
}

// Shader: error8(). Eight-value pair (hi, lo), hi > lo.
int32_t error8(const int32_t v[16], Pair e) {
    const int32_t lo = e.b, d = std::max(e.a - lo, 1);
    const int32_t r = quotient(1835008, d);
    int32_t err = 0;
    for (int t = 0; t < 16; t++) {
        const int32_t q = shaderEntry8(lo, d, position(v[t], lo, r, 7));
        err += (v[t] - q) * (v[t] - q);
    }
    return err;
}

// Shader: the error refit6() finds. Six-value pair (lo, hi), lo <= hi.
int32_t error6(const int32_t v[16], Pair e) {
    const int32_t lo = e.a, d = e.b - lo;
    const int32_t r = quotient(1310720, std::max(d, 1));
    int32_t err = 0;
    for (int t = 0; t < 16; t++) {
        const int32_t x = v[t];
        const int32_t q = shaderEntry6(lo, d, position(x, lo, r, 5));
        err += std::min((x - q) * (x - q), std::min(x * x, (255 - x) * (255 - x)));
    }
    return err;
}

}  // namespace

int32_t shaderNearestSquaredError(int32_t x, int32_t lo, int32_t hi, bool eightValues) {
    const int32_t d = hi - lo;
    if (eightValues) {
        const int32_t q = shaderEntry8(lo, d, position(x, lo, quotient(1835008, std::max(d, 1)), 7));
        return (x - q) * (x - q);
    }
    const int32_t q = shaderEntry6(lo, d, position(x, lo, quotient(1310720, std::max(d, 1)), 5));
    return std::min((x - q) * (x - q), std::min(x * x, (255 - x) * (255 - x)));
}

namespace {

// Shader: roundedQuotient(). num / den rounded to nearest, clamped to 0..255; den > 0.
int32_t roundedQuotient(int32_t num, int32_t den) { return num <= 0 ? 0 : std::min(255, (2 * num + den) / (2 * den)); }

// Shader: lineFit(). Least-squares line (lo, hi) through texels at ramp positions 0 to n.
Pair lineFit(int32_t n, int32_t cnt, int32_t sj, int32_t sjj, int32_t sx, int32_t sjx, Pair keep) {
    const int32_t aa = n * n * cnt - 2 * n * sj + sjj;
    const int32_t ab = n * sj - sjj;
    const int32_t bb = sjj;
    const int32_t xa = n * sx - sjx;
    const int32_t xb = sjx;
    const int32_t det = aa * bb - ab * ab;
    if (det <= 0) return keep;
    return {roundedQuotient(n * (bb * xa - ab * xb), det), roundedQuotient(n * (aa * xb - ab * xa), det)};
}

// Shader: refit8(). Error of (hi, lo) and the line fitted to its texels' positions.
int32_t refit8(const int32_t v[16], int32_t sum, Pair e, Pair &fit) {
    const int32_t lo = e.b, d = std::max(e.a - lo, 1);
    const int32_t r = quotient(1835008, d);
    int32_t err = 0, sj = 0, sjj = 0, sjx = 0;
    for (int t = 0; t < 16; t++) {
        const int32_t x = v[t];
        const int32_t j = position(x, lo, r, 7);
        const int32_t q = shaderEntry8(lo, d, j);
        err += (x - q) * (x - q);
        sj += j;
        sjj += j * j;
        sjx += j * x;
    }
    fit = lineFit(7, 16, sj, sjj, sum, sjx, {lo, e.a});
    return err;
}

// Shader: refit6(). Error of (lo, hi) and the line through the texels on its ramp.
int32_t refit6(const int32_t v[16], Pair e, Pair &fit) {
    const int32_t lo = e.a, d = e.b - lo;
    const int32_t r = quotient(1310720, std::max(d, 1));
    int32_t err = 0, cnt = 0, sj = 0, sjj = 0, sx = 0, sjx = 0;
    for (int t = 0; t < 16; t++) {
        const int32_t x = v[t];
        const int32_t j = position(x, lo, r, 5);
        const int32_t q = shaderEntry6(lo, d, j);
        const int32_t er = (x - q) * (x - q);
        const int32_t ex = std::min(x * x, (255 - x) * (255 - x));
        if (er <= ex) {
            err += er;
            cnt += 1;
            sj += j;
            sjj += j * j;
            sx += x;
            sjx += j * x;
        } else {
            err += ex;
        }
    }
    fit = lineFit(5, cnt, sj, sjj, sx, sjx, e);
    return err;
}

// Shader: eightValuePair(), sixValuePair().
Pair eightValuePair(Pair f) {
    int32_t hi = std::max(f.a, f.b), lo = std::min(f.a, f.b);
    if (hi == lo) {
        if (hi < 255) hi++;
        else lo--;
    }
    return {hi, lo};
}

Pair sixValuePair(Pair f) { return {std::min(f.a, f.b), std::max(f.a, f.b)}; }

// Shader: the turns of the search loops in main(), one descent. Refits while the fit moves, at
// most twice, then the last fit.
void descend(const int32_t v[16], int32_t sum, Pair c, bool eight, Pair &best, int32_t &bestErr) {
    auto consider = [&](Pair p, int32_t e) {
        if (e < bestErr) {
            bestErr = e;
            best = p;
        }
    };
    Pair fit;
    consider(c, eight ? refit8(v, sum, c, fit) : refit6(v, c, fit));
    const Pair c1 = eight ? eightValuePair(fit) : sixValuePair(fit);
    if (c1 == c) return;
    consider(c1, eight ? refit8(v, sum, c1, fit) : refit6(v, c1, fit));
    const Pair c2 = eight ? eightValuePair(fit) : sixValuePair(fit);
    if (c2 == c1) return;
    consider(c2, eight ? error8(v, c2) : error6(v, c2));
}

// Shader: neighbour() and the turns after the descents. The eight neighbours of the best pair
// that stay in its mode.
void polish(const int32_t v[16], bool eight, Pair &best, int32_t &bestErr) {
    const Pair centre = best;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            if (dx == 0 && dy == 0) continue;
            const Pair q = {std::clamp(centre.a + dx, 0, 255), std::clamp(centre.b + dy, 0, 255)};
            if (eight ? q.a <= q.b : q.a > q.b) continue;
            const int32_t e = eight ? error8(v, q) : error6(v, q);
            if (e < bestErr) {
                bestErr = e;
                best = q;
            }
        }
    }
}

// a * r / 14 rounded toward zero, dividing only non-negative numbers, as the shader does.
int32_t stepOffset(int32_t a, int32_t r) {
    const int32_t m = (std::abs(a) * r) / 14;
    return a < 0 ? -m : m;
}

}  // namespace

uint64_t encodeBlockLikeShaderOn(const uint8_t texels[16]) {
    int32_t v[16];
    int32_t mn = 255, mx = 0, mnIn = 255, mxIn = 0, sum = 0;
    for (int t = 0; t < 16; t++) {
        v[t] = texels[t];
        mn = std::min(mn, v[t]);
        mx = std::max(mx, v[t]);
        sum += v[t];
        if (v[t] > 0 && v[t] < 255) {
            mnIn = std::min(mnIn, v[t]);
            mxIn = std::max(mxIn, v[t]);
        }
    }

    // A range of 7 or less is exact with its own min/max; exact blocks skip the search.
    const int32_t r = mx - mn;
    Pair bestA = eightValuePair({mx, mn});
    int32_t errA = r <= 7 ? 0 : 0x7fffffff;
    const int cls = r < 16 ? 0 : (r < 32 ? 1 : (r < 64 ? 2 : 3));
    for (int s = 0; s < 9 && errA > 0; s++) {
        const Pair f = {std::clamp(mx + stepOffset(kStartSteps[cls][s][0], r), 0, 255),
                        std::clamp(mn - stepOffset(kStartSteps[cls][s][1], r), 0, 255)};
        descend(v, sum, eightValuePair(f), true, bestA, errA);
    }
    if (errA > 0) polish(v, true, bestA, errA);

    // Six values plus 0 and 255, for tiles that reach near 0 or 255.
    Pair bestB = sixValuePair({mnIn, mxIn});
    int32_t errB = 0x7fffffff;
    if (errA > 0 && (mn <= 16 || mx >= 239)) {
        descend(v, sum, bestB, false, bestB, errB);
        polish(v, false, bestB, errB);
    }

    const Pair best = errB < errA ? bestB : bestA;

    // Each texel on its nearest entry, the lowest index on ties.
    uint32_t p[8];
    blockPalette(uint32_t(best.a), uint32_t(best.b), p);
    uint32_t indices[16];
    for (int t = 0; t < 16; t++) {
        uint32_t d = 256, k = 0;
        for (uint32_t j = 0; j < 8; j++) {
            const uint32_t dj = uint32_t(std::abs(v[t] - int32_t(p[j])));
            if (dj < d) {
                d = dj;
                k = j;
            }
        }
        indices[t] = k;
    }
    return packBlock(uint32_t(best.a), uint32_t(best.b), indices);
}

}  // namespace bc4::portable

namespace bc4 {

#ifdef ZD_BC4_HAVE_AVX2_COPY
// Read while the program's constructors run, so the processor's features are read first here.
static const bool kUseAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

int32_t shaderEntry8(int32_t lo, int32_t d, int32_t j) { return portable::shaderEntry8(lo, d, j); }
int32_t shaderEntry6(int32_t lo, int32_t d, int32_t j) { return portable::shaderEntry6(lo, d, j); }
int32_t shaderNearestSquaredError(int32_t x, int32_t lo, int32_t hi, bool eightValues) {
    return portable::shaderNearestSquaredError(x, lo, hi, eightValues);
}

void encodeBlocksLikeShader(const Texels *tiles, size_t count, uint64_t *blocks) {
#ifdef ZD_BC4_HAVE_AVX2_COPY
    if (kUseAvx2) return avx2::encodeBlocksLikeShader(tiles, count, blocks);
#endif
    for (size_t i = 0; i < count; i++) blocks[i] = portable::encodeBlockLikeShaderOn(tiles[i]);
}

bool encodePictureBlocksLikeShader(const uint8_t *texels, size_t width, size_t height, size_t first, size_t end,
                                   uint64_t *blocks) {
#ifdef ZD_BC4_HAVE_AVX2_COPY
    if (kUseAvx2) {
        avx2::encodePictureLikeShader(texels, width, height, first, end, blocks);
        return true;
    }
#endif
    (void) texels, (void) width, (void) height, (void) first, (void) end, (void) blocks;
    return false;
}

uint64_t encodeBlockLikeShader(const uint8_t texels[16]) {
    uint64_t block;
    encodeBlocksLikeShader(reinterpret_cast<const Texels *>(texels), 1, &block);
    return block;
}

uint64_t encodeBlockLikeShaderPortable(const uint8_t texels[16]) { return portable::encodeBlockLikeShaderOn(texels); }

}  // namespace bc4
