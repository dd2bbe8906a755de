// The processor copy of the block encoder in demo/data/compress.shd for processors with AVX2:
// sixteen tiles at once, one in each 32-bit lane of two registers, so that every lane follows its
// own tile through the shader's search. The shader's loops are loops here too, running while any
// lane still has turns; a lane that is done takes no more updates, as a pixel of the rasterizer's
// group that is done does. Each function is named after the shader function it mirrors and does
// the same integer arithmetic (the float estimates made exact by the same integer tests), so the
// blocks are those of the shader and of the portable copy in Bc4ShaderCopy.cpp, bit for bit.
// Change all three together.
//
// Compiled with -mavx2 and chosen at run time. It uses no inline function of the standard library:
// a weak symbol built for AVX2 here could be the one the linker keeps for the portable code.
#include "demo/bc4/Bc4ShaderCopy.h"

#include <immintrin.h>

namespace bc4::avx2 {

namespace {

// A lane vector: 16 tiles in the 32-bit lanes of two registers. Each operation below is done on
// both registers, so every step of the search has two independent chains of instructions for the
// processor to overlap: a turn of the search is one long chain of dependent steps (a reciprocal,
// the texels, a division, the next pair), too long for a single register's worth of lanes.
constexpr int kRegs = 2;
constexpr int kLanes = 8 * kRegs;

struct V {
    __m256i r[kRegs];
};

// Every helper and step is inlined into the search: a lane vector is two registers, which a call
// would pass through memory.
#define ZD_STEP inline __attribute__((always_inline))

// Lane helpers, 32-bit lanes unless named 16 (16-bit halves). Masks are all ones (true) or all
// zeros per lane.
#define ZD_LANEWISE(name, op)                                        \
    ZD_STEP V name(V a, V b) {                                       \
        V o;                                                         \
        for (int i = 0; i < kRegs; i++) o.r[i] = op(a.r[i], b.r[i]); \
        return o;                                                    \
    }
#define ZD_SHIFT(name, op)                                      \
    ZD_STEP V name(V a, int n) {                                \
        V o;                                                    \
        for (int i = 0; i < kRegs; i++) o.r[i] = op(a.r[i], n); \
        return o;                                               \
    }
ZD_LANEWISE(add, _mm256_add_epi32)
ZD_LANEWISE(sub, _mm256_sub_epi32)
ZD_LANEWISE(mul, _mm256_mullo_epi32)
ZD_LANEWISE(vmin, _mm256_min_epi32)
ZD_LANEWISE(vmax, _mm256_max_epi32)
ZD_LANEWISE(gt, _mm256_cmpgt_epi32)
ZD_LANEWISE(eq, _mm256_cmpeq_epi32)
ZD_LANEWISE(sign, _mm256_sign_epi32)
ZD_LANEWISE(vand, _mm256_and_si256)
ZD_LANEWISE(vor, _mm256_or_si256)
ZD_LANEWISE(vxor, _mm256_xor_si256)
ZD_LANEWISE(andNot, _mm256_andnot_si256)  // andNot(mask, a): a where mask is false
ZD_LANEWISE(add16, _mm256_add_epi16)
ZD_LANEWISE(sub16, _mm256_sub_epi16)
ZD_LANEWISE(subSat16, _mm256_subs_epu16)  // unsigned, saturating at 0
ZD_LANEWISE(mul16, _mm256_mullo_epi16)
ZD_LANEWISE(mulHigh16, _mm256_mulhi_epu16)  // unsigned, the high 16 bits
ZD_LANEWISE(min16, _mm256_min_epi16)
ZD_LANEWISE(minUnsigned16, _mm256_min_epu16)
ZD_LANEWISE(eq16, _mm256_cmpeq_epi16)
ZD_LANEWISE(madd16, _mm256_madd_epi16)  // products of the two halves, summed into the lane
ZD_LANEWISE(subSat8, _mm256_subs_epu8)
ZD_LANEWISE(minUnsigned8, _mm256_min_epu8)
ZD_LANEWISE(maxUnsigned8, _mm256_max_epu8)
ZD_LANEWISE(eq8, _mm256_cmpeq_epi8)
ZD_LANEWISE(maddBytes, _mm256_maddubs_epi16)  // unsigned bytes of a times signed bytes of b, in pairs
ZD_SHIFT(srli, _mm256_srli_epi32)
ZD_SHIFT(slli, _mm256_slli_epi32)
ZD_SHIFT(srli16, _mm256_srli_epi16)
#undef ZD_LANEWISE
#undef ZD_SHIFT

ZD_STEP V splat(__m256i x) {
    V o;
    for (int i = 0; i < kRegs; i++) o.r[i] = x;
    return o;
}
ZD_STEP V k(int32_t x) { return splat(_mm256_set1_epi32(x)); }
ZD_STEP V k16(int16_t x) { return splat(_mm256_set1_epi16(x)); }
ZD_STEP V k8(int8_t x) { return splat(_mm256_set1_epi8(x)); }
ZD_STEP V zero() { return splat(_mm256_setzero_si256()); }
ZD_STEP V abs32(V a) {
    for (int i = 0; i < kRegs; i++) a.r[i] = _mm256_abs_epi32(a.r[i]);
    return a;
}
ZD_STEP V sel(V mask, V a, V b) {  // mask ? a : b
    V o;
    for (int i = 0; i < kRegs; i++) o.r[i] = _mm256_blendv_epi8(b.r[i], a.r[i], mask.r[i]);
    return o;
}
ZD_STEP bool anyLane(V mask) {
    __m256i m = mask.r[0];
    for (int i = 1; i < kRegs; i++) m = _mm256_or_si256(m, mask.r[i]);
    return _mm256_movemask_epi8(m) != 0;
}
// n / d truncated, as floats: the estimate the shader makes exact.
ZD_STEP V floatQuotient(V n, V d) {
    V o;
    for (int i = 0; i < kRegs; i++)
        o.r[i] = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n.r[i]), _mm256_cvtepi32_ps(d.r[i])));
    return o;
}

struct Pairs {
    V a, b;  // (hi, lo) in the eight-value mode, (lo, hi) in the six-value mode
};

ZD_STEP V differ(Pairs p, Pairs q) { return vxor(vand(eq(p.a, q.a), eq(p.b, q.b)), k(-1)); }
ZD_STEP Pairs sel(V mask, Pairs p, Pairs q) { return {sel(mask, p.a, q.a), sel(mask, p.b, q.b)}; }

// The tiles of the lanes: row r of every lane's tile in rows[r] (texel c of the row in byte c),
// and what main() gathers from them. The loops over a tile's texels take two texels of a lane at
// once in its two 16-bit halves: texels t and t + 8 in w[t], and ex[t] for them.
struct Lanes {
    V rows[4];
    V w[8];
    V ex[8];  // min(x^2, (255 - x)^2), the error of a texel on the entries 0 and 255
    V mn, mx, mnIn, mxIn, sum;
};

// 16-bit halves: x (below 2^16) in both halves of its lane; the sum of the two halves.
ZD_STEP V both(V x) { return vor(x, slli(x, 16)); }
ZD_STEP V halves(V x) { return madd16(x, k16(1)); }

// Shader: quotient(). floor(n / d) for 0 < d, 0 <= n < 2^22: the float estimate, then the two
// integer tests.
ZD_STEP V quotient(V n, V d) {
    const V q = floatQuotient(n, d);
    const V qd = mul(q, d);
    // q - (q d > n) + ((q + 1) d <= n); a true test is -1.
    return add(add(q, gt(qd, n)), add(gt(add(qd, d), n), k(1)));
}

// What position() and entry8() / entry6() need of a pair, in both 16-bit halves of each lane: lo,
// d and the reciprocal r = 2^18 n / d as rh 2^16 + rl.
struct Ramp {
    V lo, d, rh, rl;
};

ZD_STEP Ramp ramp(V lo, V d, V r) { return {both(lo), both(d), both(srli(r, 16)), both(vand(r, k(0xffff)))}; }

// Shader: position(), for the two texels x of a lane. x below lo gives 0 in the shader too (its
// product stays under 2^17, as r >= 2^18 n / 255), so from u = max(x - lo, 0):
// (u r + 2^17) >> 18 = ((u r >> 16) + 2) >> 2, with u r >> 16 = u rh + (u rl >> 16).
ZD_STEP V position(V x, const Ramp &m, int16_t n) {
    const V u = subSat16(x, m.lo);
    const V p = add16(mul16(u, m.rh), mulHigh16(u, m.rl));
    return min16(srli16(add16(p, k16(2)), 2), k16(n));
}

// Shader: entry() on ramp8() and ramp6(), less lo: (j d + 3) 9363 >> 16 and (j d + 2) 13108 >> 16, with j d + 3
// below 2^11.
ZD_STEP V entry8(const Ramp &m, V j) { return mulHigh16(add16(mul16(j, m.d), k16(3)), k16(9363)); }
ZD_STEP V entry6(const Ramp &m, V j) { return mulHigh16(add16(mul16(j, m.d), k16(2)), k16(13108)); }

// x - q for the entry q = lo + e, between -255 and 255.
ZD_STEP V offset(V x, const Ramp &m, V e) { return sub16(sub16(x, m.lo), e); }

// The eight-value ramp of pairs (hi, lo), hi > lo (d at least 1, as in the shader).
ZD_STEP Ramp ramp8(Pairs e) {
    const V d = vmax(sub(e.a, e.b), k(1));
    return ramp(e.b, d, quotient(k(1835008), d));
}

// The six-value ramp of pairs (lo, hi), lo <= hi.
ZD_STEP Ramp ramp6(Pairs e) {
    const V d = sub(e.b, e.a);
    return ramp(e.a, d, quotient(k(1310720), vmax(d, k(1))));
}

// Shader: error8(). Eight-value pairs (hi, lo), hi > lo.
ZD_STEP V error8(const Lanes &L, Pairs e) {
    const Ramp m = ramp8(e);
    V err = zero();
    for (int t = 0; t < 8; t++) {
        const V diff = offset(L.w[t], m, entry8(m, position(L.w[t], m, 7)));
        err = add(err, madd16(diff, diff));
    }
    return err;
}

// The texels' errors in the six-value mode: the nearer of the ramp entry and of 0 and 255, and
// whether it is the ramp entry.
ZD_STEP V nearer6(V diff, V ex, V &onRamp) {
    const V er = mul16(diff, diff);  // below 2^16, exact as unsigned
    const V e = minUnsigned16(er, ex);
    onRamp = eq16(e, er);
    return e;  // at most ex, below 2^14
}

// Shader: the error refit6() finds. Six-value pairs (lo, hi), lo <= hi.
ZD_STEP V error6(const Lanes &L, Pairs e) {
    const Ramp m = ramp6(e);
    V err = zero();
    for (int t = 0; t < 8; t++) {
        V onRamp;
        const V diff = offset(L.w[t], m, entry6(m, position(L.w[t], m, 5)));
        err = add(err, halves(nearer6(diff, L.ex[t], onRamp)));
    }
    return err;
}

// Shader: roundedQuotient(). num / den rounded to nearest, clamped to 0..255, den > 0.
ZD_STEP V roundedQuotient(V num, V den) {
    const V n2 = add(add(num, num), den);
    const V d2 = add(den, den);
    V q = floatQuotient(n2, d2);
    const V rest = sub(n2, mul(q, d2));
    // q += rest < 0 ? -1 : (rest >= d2 ? 1 : 0)
    q = sub(add(q, gt(zero(), rest)), gt(rest, sub(d2, k(1))));
    const V top = gt(n2, sub(slli(d2, 8), k(1)));       // n2 >= 256 d2
    return andNot(gt(k(1), num), sel(top, k(255), q));  // num <= 0 gives 0
}

// Shader: lineFit(). The line (lo, hi) through texels at ramp positions 0 to n, or keep.
ZD_STEP Pairs lineFit(int32_t n, V cnt, V sj, V sjj, V sx, V sjx, Pairs keep) {
    const V vn = k(n);
    const V aa = add(sub(mul(k(n * n), cnt), mul(k(2 * n), sj)), sjj);
    const V ab = sub(mul(vn, sj), sjj);
    const V bb = sjj;
    const V xa = sub(mul(vn, sx), sjx);
    const V xb = sjx;
    const V det = sub(mul(aa, bb), mul(ab, ab));
    const V lo = roundedQuotient(mul(vn, sub(mul(bb, xa), mul(ab, xb))), det);
    const V hi = roundedQuotient(mul(vn, sub(mul(aa, xb), mul(ab, xa))), det);
    const V fits = gt(det, zero());
    return {sel(fits, lo, keep.a), sel(fits, hi, keep.b)};
}

// Shader: refit8(). Error of (hi, lo) and in fit the line (lo, hi) fitted to its texels' positions.
ZD_STEP V refit8(const Lanes &L, Pairs e, Pairs &fit) {
    const Ramp m = ramp8(e);
    // sjj + 1024 sj in one sum, from j (j + 1024): sjj is at most 16 * 49, below 1024.
    V err = zero(), sjAndSjj = err, sjx = err;
    for (int t = 0; t < 8; t++) {
        const V x = L.w[t];
        const V j = position(x, m, 7);
        const V diff = offset(x, m, entry8(m, j));
        err = add(err, madd16(diff, diff));
        sjAndSjj = add(sjAndSjj, madd16(j, add16(j, k16(1024))));
        sjx = add(sjx, madd16(j, x));
    }
    fit = lineFit(7, k(16), srli(sjAndSjj, 10), vand(sjAndSjj, k(1023)), L.sum, sjx, {e.b, e.a});
    return err;
}

// Shader: refit6(). Error of (lo, hi) and in fit the line through the texels on its ramp.
ZD_STEP V refit6(const Lanes &L, Pairs e, Pairs &fit) {
    const Ramp m = ramp6(e);
    // sjj + 1024 sj in one sum, as in refit8().
    V err = zero(), cnt = err, sjAndSjj = err, sx = err, sjx = err;
    for (int t = 0; t < 8; t++) {
        const V x = L.w[t];
        V onRamp;
        const V j = position(x, m, 5);
        err = add(err, halves(nearer6(offset(x, m, entry6(m, j)), L.ex[t], onRamp)));
        const V jr = vand(onRamp, j);
        cnt = sub16(cnt, onRamp);
        sjAndSjj = add(sjAndSjj, madd16(jr, add16(jr, k16(1024))));
        sx = add16(sx, vand(onRamp, x));
        sjx = add(sjx, madd16(jr, x));
    }
    fit = lineFit(5, halves(cnt), srli(sjAndSjj, 10), vand(sjAndSjj, k(1023)), halves(sx), sjx, e);
    return err;
}

// Shader: eightValuePair(), sixValuePair().
ZD_STEP Pairs eightValuePair(Pairs f) {
    V hi = vmax(f.a, f.b), lo = vmin(f.a, f.b);
    const V same = eq(hi, lo), top = eq(hi, k(255));
    hi = sub(hi, andNot(top, same));  // hi + 1 where equal below 255
    lo = add(lo, vand(top, same));    // lo - 1 where equal at 255
    return {hi, lo};
}

ZD_STEP Pairs sixValuePair(Pairs f) { return {vmin(f.a, f.b), vmax(f.a, f.b)}; }

// Shader: startPair(). Start s of each lane's range class cls.
ZD_STEP Pairs startPair(V cls, int s, V mn, V mx) {
    V a = k(kStartSteps[0][s][0]), b = k(kStartSteps[0][s][1]);
    for (int c = 1; c < 4; c++) {
        const V in = eq(cls, k(c));
        a = sel(in, k(kStartSteps[c][s][0]), a);
        b = sel(in, k(kStartSteps[c][s][1]), b);
    }
    const V r = sub(mx, mn);
    // x / 14 as (x * 4682) >> 16, exact for the x here (below 13 * 256).
    const V oa = srli(mul(mul(abs32(a), r), k(4682)), 16);
    const V ob = srli(mul(mul(abs32(b), r), k(4682)), 16);
    const V none = zero(), top = k(255);
    return eightValuePair({vmin(vmax(add(mx, sign(oa, a)), none), top), vmin(vmax(sub(mn, sign(ob, b)), none), top)});
}

// Shader: neighbour(). Neighbour kk (0..7, per lane) of the centre, row by row from (-1, -1)
// without (0, 0).
ZD_STEP Pairs neighbour(Pairs centre, V kk) {
    const V n = sub(kk, gt(kk, k(3)));
    const V row = srli(mul(n, k(11)), 5);
    const V dx = sub(sub(n, mul(row, k(3))), k(1)), dy = sub(row, k(1));
    const V none = zero(), top = k(255);
    return {vmin(vmax(add(centre.a, dx), none), top), vmin(vmax(add(centre.b, dy), none), top)};
}

// The first part of main(): the texels of the tiles and their extremes and sum.
ZD_STEP void gatherLanes(const V rows[4], Lanes &L) {
    const V byte = k(255), none = zero();
    L.mn = byte, L.mx = none, L.mnIn = byte, L.mxIn = none, L.sum = none;
    V v[16];
    for (int t = 0; t < 16; t++) {
        const V x = vand(srli(rows[t >> 2], 8 * (t & 3)), byte);
        v[t] = x;
        L.mn = vmin(L.mn, x);
        L.mx = vmax(L.mx, x);
        L.sum = add(L.sum, x);
        const V inside = vand(gt(x, none), gt(byte, x));
        L.mnIn = sel(inside, vmin(L.mnIn, x), L.mnIn);
        L.mxIn = sel(inside, vmax(L.mxIn, x), L.mxIn);
    }
    for (int r = 0; r < 4; r++) L.rows[r] = rows[r];
    for (int t = 0; t < 8; t++) {
        L.w[t] = vor(v[t], slli(v[t + 8], 16));
        const V y = sub16(k16(255), L.w[t]);
        L.ex[t] = minUnsigned16(mul16(L.w[t], L.w[t]), mul16(y, y));
    }
}

// The eight-value search of main(): the descents from the nine starts, one candidate a turn,
// then the eight neighbours of the best pair.
void searchEightValues(const Lanes &L, Pairs &bestA, V &errA) {
    const V r = sub(L.mx, L.mn);
    bestA = eightValuePair({L.mx, L.mn});
    errA = sel(gt(r, k(7)), k(0x7fffffff), zero());
    const V cls = sub(sub(k(0), gt(r, k(15))), add(gt(r, k(31)), gt(r, k(63))));
    // The nine starts of every lane, made once, packed as hi | lo << 16: a restart picks its
    // lane's start s among them.
    V starts[9];
    for (int i = 0; i < 9; i++) {
        const Pairs p = startPair(cls, i, L.mn, L.mx);
        starts[i] = vor(p.a, slli(p.b, 16));
    }
    V s = zero(), step = s;
    Pairs c = {vand(starts[0], k(0xffff)), srli(starts[0], 16)};
    V active = gt(errA, zero());
    while (anyLane(active)) {
        // Some lane is nearly always at step 0 or 1 and needs the fit: every turn is a refit.
        Pairs fit;
        const V e = refit8(L, c, fit);
        const V better = vand(active, vand(gt(errA, e), gt(c.a, c.b)));
        errA = sel(better, e, errA);
        bestA = sel(better, c, bestA);
        Pairs next = eightValuePair(fit);
        const V descend = vand(gt(k(2), step), differ(next, c));
        const V restart = andNot(descend, vand(gt(k(3), step), gt(k(8), s)));
        s = sub(s, restart);
        step = sel(descend, add(step, k(1)), sel(restart, zero(), k(11)));
        if (anyLane(restart)) {
            V start = starts[1];
            for (int i = 2; i < 9; i++) start = sel(eq(s, k(i)), starts[i], start);
            next = sel(restart, Pairs{vand(start, k(0xffff)), srli(start, 16)}, next);
        }
        c = next;
        active = vand(gt(k(11), step), gt(errA, zero()));
    }
    const V polish = gt(errA, zero());
    if (!anyLane(polish)) return;
    const Pairs centre = bestA;
    for (int n = 0; n < 8; n++) {
        const Pairs q = neighbour(centre, k(n));
        const V e = error8(L, q);
        const V better = vand(polish, vand(gt(q.a, q.b), gt(errA, e)));
        errA = sel(better, e, errA);
        bestA = sel(better, q, bestA);
    }
}

// Shader: the test before the six-value search. Tiles not yet exact that reach near 0 or 255.
ZD_STEP V wantsSixValues(const Lanes &L, V errA) {
    return vand(gt(errA, zero()), vor(gt(k(17), L.mn), gt(L.mx, k(238))));
}

// The six-value search of main() for the lanes wanted: a descent from the texels off 0 and 255,
// then the neighbours of its best pair (steps 3 + n for neighbour n), in one loop.
void searchSixValues(const Lanes &L, V wanted, Pairs &bestB, V &errB) {
    bestB = sixValuePair({L.mnIn, L.mxIn});
    errB = k(0x7fffffff);
    V step = andNot(wanted, k(11));
    Pairs c = bestB, centre = c;
    V active = wanted;
    while (anyLane(active)) {
        // The neighbours (steps 3 on) need the error alone.
        Pairs fit = c;
        const V e = anyLane(vand(active, gt(k(2), step))) ? refit6(L, c, fit) : error6(L, c);
        const V better = vand(active, vand(gt(errB, e), vxor(gt(c.a, c.b), k(-1))));
        errB = sel(better, e, errB);
        bestB = sel(better, c, bestB);
        Pairs next = sixValuePair(fit);
        const V descend = vand(gt(k(2), step), differ(next, c));
        const V first = andNot(descend, gt(k(3), step));  // the descent ends: the neighbours next
        centre = sel(first, bestB, centre);
        step = sel(descend, add(step, k(1)), sel(first, k(3), add(step, k(1))));
        next = sel(descend, next, neighbour(centre, sub(step, k(3))));
        c = next;
        active = vand(gt(k(11), step), gt(errB, zero()));
    }
}

// Shader: packBlock(). Each texel on its nearest entry of best's palette, the lowest index on
// ties; the block's low and high 32 bits.
ZD_STEP void packBlock(const Lanes &L, Pairs best, V &low, V &high) {
    V p[8];
    p[0] = best.a;
    p[1] = best.b;
    const V eight = gt(p[0], p[1]);
    for (int i = 1; i < 7; i++) {
        const V e8 = srli(mul(add(add(mul(k(7 - i), p[0]), mul(k(i), p[1])), k(3)), k(9363)), 16);
        V e6 =
            i < 5 ? srli(mul(add(add(mul(k(5 - i), p[0]), mul(k(i), p[1])), k(2)), k(13108)), 16) : k(i == 5 ? 0 : 255);
        p[i + 1] = sel(eight, e8, e6);
    }
    // The nearest entry in bytes: four texels of a lane at once, a row of its tile.
    V entries[8];
    for (int j = 0; j < 8; j++) entries[j] = mul(p[j], k(0x01010101));
    low = vor(p[0], slli(p[1], 8));
    high = zero();
    for (int r = 0; r < 4; r++) {
        const V x = L.rows[r];
        V d = vor(subSat8(x, entries[0]), subSat8(entries[0], x)), idx = zero();
        for (int j = 1; j < 8; j++) {
            const V dj = vor(subSat8(x, entries[j]), subSat8(entries[j], x));
            const V notNearer = eq8(minUnsigned8(dj, d), d);
            d = minUnsigned8(d, dj);
            idx = sel(notNearer, idx, k8(int8_t(j)));
        }
        // The row's four indices as 12 bits, texel c at bit 3c, for bits 16 + 12 r of the block.
        const V bits = madd16(maddBytes(idx, k(0x08010801)), k(0x00400001));
        if (r == 0) low = vor(low, slli(bits, 16));
        if (r == 1) low = vor(low, slli(bits, 28)), high = vor(high, srli(bits, 4));
        if (r == 2) high = vor(high, slli(bits, 8));
        if (r == 3) high = vor(high, slli(bits, 20));
    }
}

// A lane vector from memory, lane i from p[i]; and back.
ZD_STEP V load(const uint32_t *p) {
    V o;
    for (int i = 0; i < kRegs; i++) o.r[i] = _mm256_load_si256(reinterpret_cast<const __m256i *>(p + 8 * i));
    return o;
}
ZD_STEP void store(uint32_t *p, V x) {
    for (int i = 0; i < kRegs; i++) _mm256_store_si256(reinterpret_cast<__m256i *>(p + 8 * i), x.r[i]);
}

// Tiles waiting for a full set of lanes: row r of lane i in rows[r][i], the tile's index in at[i].
// Room for a full set and eight more, which the sorting below may add at once.
struct Queue {
    alignas(32) uint32_t rows[4][kLanes + 8];
    alignas(32) uint32_t at[kLanes + 8];
    alignas(32) uint32_t hi[kLanes] = {}, lo[kLanes] = {}, err[kLanes] = {};  // the six-value queue's: see encodeSix
    int count = 0;

    void push(const uint32_t tile[4], uint32_t index) {
        for (int r = 0; r < 4; r++) rows[r][count] = tile[r];
        at[count++] = index;
    }

    // The first kLanes queued tiles in lanes (when fewer, the free lanes repeat the first tile).
    void load(V lanes[4]) {
        for (int i = count; i < kLanes; i++) {
            for (int r = 0; r < 4; r++) rows[r][i] = rows[r][0];
            hi[i] = hi[0], lo[i] = lo[0], err[i] = err[0];
        }
        for (int r = 0; r < 4; r++) lanes[r] = avx2::load(rows[r]);
    }

    // The blocks of the lanes (low and high 32 bits) for those tiles, which leave the queue; but
    // for the lanes of the bit mask passedOn, which another queue finishes.
    void finish(V low, V high, uint64_t *blocks, unsigned passedOn = 0) {
        alignas(32) uint32_t lo32[kLanes], hi32[kLanes];
        store(lo32, low);
        store(hi32, high);
        const int done = count < kLanes ? count : kLanes;
        for (int i = 0; i < done; i++)
            if (!(passedOn >> i & 1)) blocks[at[i]] = uint64_t(lo32[i]) | uint64_t(hi32[i]) << 32;
        count -= done;
        for (int i = 0; i < count; i++) {
            for (int r = 0; r < 4; r++) rows[r][i] = rows[r][kLanes + i];
            at[i] = at[kLanes + i];
        }
    }
};

// For each set of 8 lanes (a byte of mask bits), the lanes whose bit is set, in order, then the
// others: the indices that _mm256_permutevar8x32_epi32 takes to move the set lanes to the front.
struct Compaction {
    alignas(32) int32_t order[256][8];
    constexpr Compaction() : order() {
        for (int mask = 0; mask < 256; mask++) {
            int n = 0;
            for (int lane = 0; lane < 8; lane++)
                if (mask >> lane & 1) order[mask][n++] = lane;
            for (int lane = 0; lane < 8; lane++)
                if (!(mask >> lane & 1)) order[mask][n++] = lane;
        }
    }
};
constexpr Compaction kCompaction;

// Eight tiles from 128 bytes (tile i at bytes 16 i to 16 i + 15) as rows[r] = row r of each, in
// the lane order 0, 2, 4, 6, 1, 3, 5, 7 that the in-lane transposition leaves.
void transposeTiles(const uint8_t *tiles, __m256i rows[4]) {
    const __m256i *p = reinterpret_cast<const __m256i *>(tiles);
    const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1);
    const __m256i c = _mm256_loadu_si256(p + 2), d = _mm256_loadu_si256(p + 3);
    const __m256i ab0 = _mm256_unpacklo_epi32(a, b), ab1 = _mm256_unpackhi_epi32(a, b);
    const __m256i cd0 = _mm256_unpacklo_epi32(c, d), cd1 = _mm256_unpackhi_epi32(c, d);
    rows[0] = _mm256_unpacklo_epi64(ab0, cd0);
    rows[1] = _mm256_unpackhi_epi64(ab0, cd0);
    rows[2] = _mm256_unpacklo_epi64(ab1, cd1);
    rows[3] = _mm256_unpackhi_epi64(ab1, cd1);
}

// Moves the lanes of mask (eight bits) of rows and index to the end of the queue.
void append(Queue &q, const __m256i rows[4], __m256i index, unsigned mask) {
    const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i *>(kCompaction.order[mask]));
    for (int r = 0; r < 4; r++)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(q.rows[r] + q.count),
                            _mm256_permutevar8x32_epi32(rows[r], order));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(q.at + q.count), _mm256_permutevar8x32_epi32(index, order));
    q.count += __builtin_popcount(mask);
}

// main() for tiles of a range of 7 or less, which end at their min/max pair without a search.
void encodeExact(Queue &q, uint64_t *blocks) {
    V rows[4];
    q.load(rows);
    Lanes L;
    // Only the extremes are needed: over the rows' bytes, then over the four bytes of a lane.
    V mn = minUnsigned8(minUnsigned8(rows[0], rows[1]), minUnsigned8(rows[2], rows[3]));
    V mx = maxUnsigned8(maxUnsigned8(rows[0], rows[1]), maxUnsigned8(rows[2], rows[3]));
    mn = minUnsigned8(mn, srli(mn, 16)), mx = maxUnsigned8(mx, srli(mx, 16));
    mn = minUnsigned8(mn, srli(mn, 8)), mx = maxUnsigned8(mx, srli(mx, 8));
    for (int r = 0; r < 4; r++) L.rows[r] = rows[r];
    V low, high;
    packBlock(L, eightValuePair({vand(mx, k(255)), vand(mn, k(255))}), low, high);
    q.finish(low, high, blocks);
}

// The lanes of a mask as bits, lane i at bit i.
ZD_STEP unsigned laneBits(V mask) {
    unsigned bits = 0;
    for (int i = 0; i < kRegs; i++) bits |= unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(mask.r[i]))) << (8 * i);
    return bits;
}

// The end of main() for tiles that want the six-value search, which the queue holds with the
// pair and error of their eight-value search: the better pair of the two.
void encodeSix(Queue &q, uint64_t *blocks) {
    V rows[4];
    q.load(rows);
    Lanes L;
    gatherLanes(rows, L);
    const Pairs bestA = {load(q.hi), load(q.lo)};
    const V errA = load(q.err);
    Pairs bestB;
    V errB;
    searchSixValues(L, k(-1), bestB, errB);
    V low, high;
    packBlock(L, sel(gt(errA, errB), bestB, bestA), low, high);
    q.finish(low, high, blocks);
}

// main() for the other tiles up to the six-value search. The tiles that want it go on to the
// queue six, so that it runs on full sets of lanes (few tiles reach near 0 or 255); the others
// are finished here.
void encodeSearch(Queue &q, Queue &six, uint64_t *blocks) {
    V rows[4];
    q.load(rows);
    Lanes L;
    gatherLanes(rows, L);
    Pairs bestA;
    V errA;
    searchEightValues(L, bestA, errA);
    const int done = q.count < kLanes ? q.count : kLanes;
    const unsigned wanted = laneBits(wantsSixValues(L, errA)) & ((1u << done) - 1);
    if (wanted != 0) {
        alignas(32) uint32_t hi[kLanes], lo[kLanes], err[kLanes];
        store(hi, bestA.a);
        store(lo, bestA.b);
        store(err, errA);
        for (int i = 0; i < done; i++) {
            if (!(wanted >> i & 1)) continue;
            const uint32_t tile[4] = {q.rows[0][i], q.rows[1][i], q.rows[2][i], q.rows[3][i]};
            six.hi[six.count] = hi[i], six.lo[six.count] = lo[i], six.err[six.count] = err[i];
            six.push(tile, q.at[i]);
            if (six.count == kLanes) encodeSix(six, blocks);
        }
    }
    V low, high;
    packBlock(L, bestA, low, high);
    q.finish(low, high, blocks, wanted);
}

// The queues of one call: the tiles of a range of 7 or less end at their min/max pair (the
// shader's first test), so they fill lanes of their own, and the searches run on full sets of
// lanes that need them. Indices count from the first tile of the call.
struct Sorter {
    Queue exact, search, six;
    uint64_t *blocks;

    // Eight tiles, rows[r] holding row r of each and index their indices; only the lanes of the
    // bit mask lanes are tiles.
    void sort(const __m256i rows[4], __m256i index, unsigned lanes) {
        __m256i mn = _mm256_min_epu8(_mm256_min_epu8(rows[0], rows[1]), _mm256_min_epu8(rows[2], rows[3]));
        __m256i mx = _mm256_max_epu8(_mm256_max_epu8(rows[0], rows[1]), _mm256_max_epu8(rows[2], rows[3]));
        mn = _mm256_min_epu8(mn, _mm256_srli_epi32(mn, 16)), mx = _mm256_max_epu8(mx, _mm256_srli_epi32(mx, 16));
        mn = _mm256_min_epu8(mn, _mm256_srli_epi32(mn, 8)), mx = _mm256_max_epu8(mx, _mm256_srli_epi32(mx, 8));
        const __m256i range = _mm256_sub_epi32(_mm256_and_si256(mx, _mm256_set1_epi32(255)),
                                               _mm256_and_si256(mn, _mm256_set1_epi32(255)));
        const unsigned small =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(8), range))));
        append(exact, rows, index, small & lanes);
        append(search, rows, index, ~small & lanes);
        if (exact.count >= kLanes) encodeExact(exact, blocks);
        if (search.count >= kLanes) encodeSearch(search, six, blocks);
    }

    void finish() {
        while (exact.count > 0) encodeExact(exact, blocks);
        while (search.count > 0) encodeSearch(search, six, blocks);
        if (six.count > 0) encodeSix(six, blocks);
    }
};

// The lane order that transposeTiles() leaves: the tiles' indices from i, lane by lane; the lane
// of tile t.
ZD_STEP __m256i transposedIndex(uint32_t i) {
    return _mm256_add_epi32(_mm256_set1_epi32(int32_t(i)), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}
ZD_STEP unsigned transposedLane(uint32_t t) { return t % 2 == 0 ? t / 2 : 4 + t / 2; }

// Calls of up to 2^30 tiles, so that the queues' indices fit.
constexpr size_t kMostTiles = size_t(1) << 30;

#undef ZD_STEP

}  // namespace

void encodeBlocksLikeShader(const Texels *tiles, size_t count, uint64_t *blocks) {
    for (size_t first = 0; first < count; first += kMostTiles) {
        const uint32_t n = uint32_t(count - first < kMostTiles ? count - first : kMostTiles);
        const uint8_t *texels = tiles[first];
        Sorter sorter;
        sorter.blocks = blocks + first;
        uint32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            __m256i rows[4];
            transposeTiles(texels + 16 * size_t(i), rows);
            sorter.sort(rows, transposedIndex(i), 255u);
        }
        if (i < n) {
            alignas(32) uint8_t rest[8][16] = {};
            __builtin_memcpy(rest, texels + 16 * size_t(i), 16 * size_t(n - i));
            __m256i rows[4];
            transposeTiles(rest[0], rows);
            unsigned lanes = 0;  // the lanes of the n - i tiles
            for (uint32_t t = 0; t < n - i; t++) lanes |= 1u << transposedLane(t);
            sorter.sort(rows, transposedIndex(i), lanes);
        }
        sorter.finish();
    }
}

void encodePictureLikeShader(const uint8_t *texels, size_t width, size_t height, size_t first, size_t end,
                             uint64_t *blocks) {
    const size_t blocksX = (width + 3) / 4;
    for (size_t base = first; base < end; base += kMostTiles) {
        const size_t stop = end - base < kMostTiles ? end : base + kMostTiles;
        Sorter sorter;
        sorter.blocks = blocks + (base - first);
        for (size_t at = base; at < stop;) {
            const size_t by = at / blocksX, bx = at % blocksX;
            size_t n = stop - at < 8 ? stop - at : 8;
            if (n > blocksX - bx) n = blocksX - bx;  // eight at the most, in one row of blocks
            __m256i rows[4];
            if (n == 8 && 4 * bx + 32 <= width && 4 * by + 4 <= height) {
                // Eight whole tiles side by side: row r of all eight is 32 bytes of the picture.
                for (size_t r = 0; r < 4; r++)
                    rows[r] =
                        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(texels + (4 * by + r) * width + 4 * bx));
                sorter.sort(
                    rows,
                    _mm256_add_epi32(_mm256_set1_epi32(int32_t(at - base)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
                    255u);
            } else {
                // At the picture's edges: texels past the right or bottom edge repeat the last
                // column or row, as the device pass reads them.
                alignas(32) uint8_t tiles[8][16] = {};
                for (size_t t = 0; t < n; t++)
                    for (size_t r = 0; r < 4; r++)
                        for (size_t c = 0; c < 4; c++) {
                            const size_t y = 4 * by + r, x = 4 * (bx + t) + c;
                            tiles[t][4 * r + c] =
                                texels[(y < height ? y : height - 1) * width + (x < width ? x : width - 1)];
                        }
                transposeTiles(tiles[0], rows);
                unsigned lanes = 0;
                for (size_t t = 0; t < n; t++) lanes |= 1u << transposedLane(uint32_t(t));
                sorter.sort(rows, transposedIndex(uint32_t(at - base)), lanes);
            }
            at += n;
        }
        sorter.finish();
    }
}

}  // namespace bc4::avx2
