// The exact per-block optimum: every endpoint pair of both palette modes, skipping only pairs that
// a lower bound proves cannot beat the best error found so far. It is the yardstick the shader's
// encoder is measured against, so it trades speed for certainty.
#include "demo/bc4/Bc4.h"

#include <algorithm>

namespace bc4 {
namespace {

// The block as distinct values with counts, in the order the early exit tests them: the
// extremes first, since a pair that fails is most likely to fail there.
struct Values {
    uint32_t value[16];
    uint32_t count[16];
    int size = 0;
};

Values distinctValues(const uint8_t texels[16]) {
    uint8_t sorted[16];
    std::copy(texels, texels + 16, sorted);
    std::sort(sorted, sorted + 16);
    Values ascending;
    for (int t = 0; t < 16; t++) {
        if (ascending.size > 0 && ascending.value[ascending.size - 1] == sorted[t]) {
            ascending.count[ascending.size - 1]++;
        } else {
            ascending.value[ascending.size] = sorted[t];
            ascending.count[ascending.size] = 1;
            ascending.size++;
        }
    }
    Values ordered;
    int lo = 0, hi = ascending.size - 1;
    while (lo <= hi) {
        for (int i : {lo, hi}) {
            ordered.value[ordered.size] = ascending.value[i];
            ordered.count[ordered.size] = ascending.count[i];
            ordered.size++;
            if (lo == hi) break;
        }
        lo++;
        hi--;
    }
    return ordered;
}

struct Search {
    const Values &values;
    uint32_t bestErr;
    uint32_t bestE0, bestE1;

    // Exact error of (e0, e1), abandoned as soon as it reaches the best one.
    void tryPair(uint32_t e0, uint32_t e1) {
        uint32_t p[8];
        blockPalette(e0, e1, p);
        uint32_t acc = 0;
        for (int i = 0; i < values.size; i++) {
            uint32_t v = values.value[i];
            uint32_t d = 255;
            for (uint32_t k = 0; k < 8; k++) d = std::min(d, std::max(v, p[k]) - std::min(v, p[k]));
            acc += values.count[i] * d * d;
            if (acc >= bestErr) return;
        }
        bestErr = acc;
        bestE0 = e0;
        bestE1 = e1;
    }

    // Eight-value entries all lie in [e1, e0]: texels outside pay at least their distance to it.
    uint32_t eightValueBound(uint32_t hi, uint32_t lo) const {
        uint32_t bound = 0;
        for (int i = 0; i < values.size; i++) {
            uint32_t v = values.value[i];
            uint32_t d = v < lo ? lo - v : (v > hi ? v - hi : 0);
            bound += values.count[i] * d * d;
        }
        return bound;
    }

    // Six-value entries lie in [e0, e1] or are 0 or 255.
    uint32_t sixValueBound(uint32_t e0, uint32_t e1) const {
        uint32_t bound = 0;
        for (int i = 0; i < values.size; i++) {
            uint32_t v = values.value[i];
            uint32_t d = v < e0 ? e0 - v : (v > e1 ? v - e1 : 0);
            d = std::min({d, v, 255 - v});
            bound += values.count[i] * d * d;
        }
        return bound;
    }

    // Each bound only grows as lo rises or hi falls (as e0 rises or e1 falls), so both loops
    // stop at the first pair whose bound reaches the best error.
    void searchEightValues() {
        for (uint32_t lo = 0; lo < 255 && bestErr > 0; lo++) {
            if (eightValueBound(255, lo) >= bestErr) break;
            for (uint32_t hi = 255; hi > lo && bestErr > 0; hi--) {
                if (eightValueBound(hi, lo) >= bestErr) break;
                tryPair(hi, lo);
            }
        }
    }

    void searchSixValues() {
        for (uint32_t e0 = 0; e0 < 256 && bestErr > 0; e0++) {
            if (sixValueBound(e0, 255) >= bestErr) break;
            for (uint32_t e1 = 255; e1 + 1 > e0 && bestErr > 0; e1--) {
                if (sixValueBound(e0, e1) >= bestErr) break;
                tryPair(e0, e1);
            }
        }
    }
};

}  // namespace

uint64_t encodeBlockOptimal(const uint8_t texels[16]) {
    // Start from the shader's block: a good bound makes the pruning bite from the first pair.
    uint64_t start = encodeBlockLikeShader(texels);
    Values values = distinctValues(texels);
    Search search{values, blockSquaredError(start, texels), uint32_t(start & 255), uint32_t(start >> 8 & 255)};
    search.searchEightValues();
    search.searchSixValues();

    uint32_t p[8];
    blockPalette(search.bestE0, search.bestE1, p);
    uint32_t indices[16];
    for (int t = 0; t < 16; t++) {
        uint32_t best = 256;
        for (uint32_t k = 0; k < 8; k++) {
            uint32_t d = std::max<uint32_t>(texels[t], p[k]) - std::min<uint32_t>(texels[t], p[k]);
            if (d < best) {
                best = d;
                indices[t] = k;
            }
        }
    }
    return packBlock(search.bestE0, search.bestE1, indices);
}

}  // namespace bc4
