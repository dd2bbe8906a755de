// The processor's copy of the block encoder in demo/data/compress.shd. It must produce the very
// blocks the shader writes, so each function here mirrors one function of the shader: the same
// integer arithmetic, the same order of candidates, the same tie-breaking (first one wins).
// Change both together.
#include "demo/bc4/Bc4.h"

#include <algorithm>
#include <cstdlib>

namespace bc4 {
namespace {

struct Pair {
    uint32_t e0, e1;
};

// Shader: palette(). Same entries as blockPalette, written the way the shader writes them.
void shaderPalette(uint32_t e0, uint32_t e1, uint32_t p[8])
{
    blockPalette(e0, e1, p);
}

uint32_t absDiff(uint32_t a, uint32_t b)
{
    return std::max(a, b) - std::min(a, b);
}

// Shader: pairError(). Each texel on its nearest entry; the error is what the pair can reach.
uint32_t pairError(const uint32_t v[16], uint32_t e0, uint32_t e1)
{
    uint32_t p[8];
    shaderPalette(e0, e1, p);
    uint32_t err = 0;
    for (uint32_t t = 0; t < 16; t++) {
        uint32_t d = 255;
        for (uint32_t k = 0; k < 8; k++)
            d = std::min(d, absDiff(v[t], p[k]));
        err += d * d;
    }
    return err;
}

// Shader: roundedQuotient(). num / den rounded to nearest, clamped to 0..255; den > 0.
int32_t roundedQuotient(int32_t num, int32_t den)
{
    return num <= 0 ? 0 : std::min(255, (2 * num + den) / (2 * den));
}

// Shader: refit(). Returns the error of (e0, e1) and, in `fit`, the endpoints that fit the same
// index assignment best in the least-squares sense. Ramp position w runs from 0 (e0) to n (e1),
// n = 7 in the eight-value mode, 5 in the six-value mode, whose 0 and 255 entries take no part.
// Magnitudes: aa, ab, bb <= 784 and xa, xb <= 28560, so every product stays below 2^31.
uint32_t refit(const uint32_t v[16], uint32_t e0, uint32_t e1, int32_t fit[2])
{
    uint32_t p[8];
    shaderPalette(e0, e1, p);
    int32_t n = e0 > e1 ? 7 : 5;
    int32_t aa = 0, ab = 0, bb = 0, xa = 0, xb = 0;
    uint32_t err = 0;
    for (uint32_t t = 0; t < 16; t++) {
        uint32_t d = 256;
        uint32_t k = 0;
        for (uint32_t j = 0; j < 8; j++) {
            uint32_t dj = absDiff(v[t], p[j]);
            if (dj < d) {
                d = dj;
                k = j;
            }
        }
        err += d * d;
        int32_t w = k == 0 ? 0 : (k == 1 ? n : int32_t(k) - 1);
        if (k < 6 || n == 7) {
            int32_t wa = n - w;
            int32_t x = int32_t(v[t]);
            aa += wa * wa;
            ab += wa * w;
            bb += w * w;
            xa += wa * x;
            xb += w * x;
        }
    }
    int32_t det = aa * bb - ab * ab;
    fit[0] = int32_t(e0);
    fit[1] = int32_t(e1);
    if (det > 0) {
        fit[0] = roundedQuotient(n * (bb * xa - ab * xb), det);
        fit[1] = roundedQuotient(n * (aa * xb - ab * xa), det);
    }
    return err;
}

// Shader: eightValuePair(). The same line as an eight-value pair (e0 > e1): swapping the
// endpoints reverses the ramp but keeps every entry, so only equal endpoints need a nudge.
Pair eightValuePair(const int32_t f[2])
{
    uint32_t hi = uint32_t(std::max(f[0], f[1]));
    uint32_t lo = uint32_t(std::min(f[0], f[1]));
    if (hi == lo) {
        if (hi < 255)
            hi++;
        else
            lo--;
    }
    return {hi, lo};
}

// Shader: sixValuePair(). The same line as a six-value pair (e0 <= e1).
Pair sixValuePair(const int32_t f[2])
{
    return {uint32_t(std::min(f[0], f[1])), uint32_t(std::max(f[0], f[1]))};
}

// Shader: descend(). Two least-squares refits from `c`, then the last fit itself; `best` and
// `bestErr` keep the first pair of least error seen.
void descend(const uint32_t v[16], Pair c, bool eightValues, Pair& best, uint32_t& bestErr)
{
    for (int it = 0; it < 2; it++) {
        int32_t fit[2];
        uint32_t e = refit(v, c.e0, c.e1, fit);
        if (e < bestErr) {
            bestErr = e;
            best = c;
        }
        c = eightValues ? eightValuePair(fit) : sixValuePair(fit);
    }
    uint32_t e = pairError(v, c.e0, c.e1);
    if (e < bestErr) {
        bestErr = e;
        best = c;
    }
}

// Shader: polish(). The eight neighbours of the best pair, one step on either endpoint.
void polish(const uint32_t v[16], Pair& best, uint32_t& bestErr)
{
    const Pair centre = best;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            if (dx == 0 && dy == 0)
                continue;
            Pair q = {uint32_t(std::clamp(int32_t(centre.e0) + dx, 0, 255)),
                      uint32_t(std::clamp(int32_t(centre.e1) + dy, 0, 255))};
            uint32_t e = pairError(v, q.e0, q.e1);
            if (e < bestErr) {
                bestErr = e;
                best = q;
            }
        }
    }
}

// Shader: kStarts. Starting pairs of the eight-value search: the maximum moved up by a and the
// minimum down by b, in steps of a fourteenth of the block's range. Refitting from one start
// settles in one local optimum; the rounded palette has many, and these reach most good ones.
const int32_t kStarts[9][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {2, 0}, {0, 2}, {-2, 0}, {0, -2}};

// Shader: offset(). a * r / 14 rounded toward zero, dividing only non-negative numbers.
int32_t offset(int32_t a, int32_t r)
{
    int32_t m = (std::abs(a) * r) / 14;
    return a < 0 ? -m : m;
}

}  // namespace

uint64_t encodeBlockLikeShader(const uint8_t texels[16])
{
    uint32_t v[16];
    uint32_t mn = 255, mx = 0, mnIn = 255, mxIn = 0;
    for (int t = 0; t < 16; t++) {
        v[t] = texels[t];
        mn = std::min(mn, v[t]);
        mx = std::max(mx, v[t]);
        if (v[t] > 0 && v[t] < 255) {
            mnIn = std::min(mnIn, v[t]);
            mxIn = std::max(mxIn, v[t]);
        }
    }

    // Eight values: the first start is the min/max pair itself, so the result is never worse
    // than it (equal extremes are nudged apart, which keeps the flat block exact). Once a pair
    // is exact nothing can replace it, and the shader skips the rest of the search.
    const int32_t r = int32_t(mx - mn);
    Pair bestA = {mx, mn};
    uint32_t errA = 0xffffffffu;
    for (int s = 0; s < 9 && errA > 0; s++) {
        int32_t f[2] = {std::clamp(int32_t(mx) + offset(kStarts[s][0], r), 0, 255),
                        std::clamp(int32_t(mn) - offset(kStarts[s][1], r), 0, 255)};
        descend(v, eightValuePair(f), true, bestA, errA);
    }
    if (errA > 0)
        polish(v, bestA, errA);

    // Six values plus 0 and 255: start from the texels that those two entries do not already hold.
    int32_t inner[2] = {int32_t(mnIn), int32_t(mxIn)};
    Pair bestB = sixValuePair(inner);
    uint32_t errB = 0xffffffffu;
    if (errA > 0) {
        descend(v, bestB, false, bestB, errB);
        polish(v, bestB, errB);
    }

    const Pair best = errB < errA ? bestB : bestA;

    uint32_t p[8];
    shaderPalette(best.e0, best.e1, p);
    uint32_t indices[16];
    for (uint32_t t = 0; t < 16; t++) {
        uint32_t d = 256;
        uint32_t k = 0;
        for (uint32_t j = 0; j < 8; j++) {
            uint32_t dj = absDiff(v[t], p[j]);
            if (dj < d) {
                d = dj;
                k = j;
            }
        }
        indices[t] = k;
    }
    return packBlock(best.e0, best.e1, indices);
}

}  // namespace bc4
