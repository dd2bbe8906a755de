// Means and table text of the quality tool. Only finite PSNRs enter a mean, so no figure it
// prints is inf or nan: lossless pictures are counted and named instead.
#include "demo/bc4/tool/QualitySummary.h"

#include "demo/bc4/Bc4.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bc4 {

namespace {

// The buffer bounds the text at 63 characters, and snprintf cuts a longer number instead of
// overrunning it.
std::string fixed3(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Tests the integer error for exact zero before any PSNR is computed, so the infinite value never
// reaches fixed3.
std::string psnrText(uint64_t error, uint64_t texels) {
    return error == 0 ? "lossless" : fixed3(psnrFromSquaredError(error, texels));
}

}  // namespace

std::string pictureName(const std::string &path) {
#ifdef _WIN32
    const char *separators = "/\\";
#else
    const char *separators = "/";
#endif
    // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, which keeps the
    // whole path. For "in/Image.jpg" the separator is at 2, so the name starts at 3.
    return path.substr(path.find_last_of(separators) + 1);
}

QualitySummary summarize(const std::vector<PictureErrors> &pictures) {
    QualitySummary s;
    double sumShader = 0, sumOptimal = 0, sumMinMax = 0, sumGap = 0;
    uint64_t pooledShader = 0, pooledOptimal = 0;
    // Starting values beyond any real difference make the first measured picture replace both and
    // set both names.
    s.worstGapDb = -1e300;
    s.leastLeadDb = 1e300;
    for (const PictureErrors &p : pictures) {
        s.pictures++;
        // Pooled before the lossless checks skip a picture, so these sums cover the whole set,
        // unlike the dB means.
        pooledShader += p.shader;
        pooledOptimal += p.optimal;
        // This test has to come first: a picture where both errors are zero counts as lossless,
        // not as missed.
        if (p.shader == 0) {
            s.lossless++;
            continue;
        }
        if (p.optimal == 0) {
            s.missedLossless++;
            continue;
        }
        const double shader = psnrFromSquaredError(p.shader, p.texels);
        const double optimal = psnrFromSquaredError(p.optimal, p.texels);
        // The shader is never worse than min/max, so min/max is lossy here too.
        const double minMax = psnrFromSquaredError(p.minMax, p.texels);
        s.measured++;
        sumShader += shader;
        sumOptimal += optimal;
        sumMinMax += minMax;
        sumGap += optimal - shader;
        // With errors 2048 for the shader and 1024 for the optimum the gap is 10 log10(2), about
        // 3.01 dB. The strict comparison keeps the earlier picture on a tie.
        if (optimal - shader > s.worstGapDb) {
            s.worstGapDb = optimal - shader;
            s.worstGap = p.name;
        }
        if (shader - minMax < s.leastLeadDb) {
            s.leastLeadDb = shader - minMax;
            s.leastLead = p.name;
        }
    }
    if (s.measured > 0) {
        s.shaderDb = sumShader / s.measured;
        s.optimalDb = sumOptimal / s.measured;
        s.minMaxDb = sumMinMax / s.measured;
        s.gapDb = sumGap / s.measured;
    } else {
        // Nothing was measured, so the starting values of 1e300 must not reach the printed lines.
        s.worstGapDb = s.leastLeadDb = 0;
    }
    // A zero sum on either side leaves the default 0, which keeps the division and the logarithm
    // finite. Sums of 3136 and 2048 give about 1.85 dB.
    if (pooledShader > 0 && pooledOptimal > 0)
        s.pooledGapDb = 10.0 * std::log10(double(pooledShader) / double(pooledOptimal));
    return s;
}

std::string tableHeader() {
    char text[256];
    // The column widths are repeated in tableRow and tableMean; change them together or the
    // columns no longer line up.
    std::snprintf(text, sizeof text, "%-40s %9s %9s %9s %8s %8s %9s", "picture", "shader", "optimum", "min/max",
                  "opt-sh", "sh-mm", "shader s");
    return text;
}

std::string tableRow(const PictureErrors &p) {
    std::string gap = "-", lead = "-";
    if (p.shader > 0 && p.optimal > 0) {
        gap = fixed3(psnrFromSquaredError(p.optimal, p.texels) - psnrFromSquaredError(p.shader, p.texels));
        lead = fixed3(psnrFromSquaredError(p.shader, p.texels) - psnrFromSquaredError(p.minMax, p.texels));
    } else if (p.shader > 0) {
        gap = "missed";  // the optimum is lossless, the shader is not
    }
    char text[512];
    std::snprintf(text, sizeof text, "%-40s %9s %9s %9s %8s %8s %9.3f", p.name.c_str(),
                  psnrText(p.shader, p.texels).c_str(), psnrText(p.optimal, p.texels).c_str(),
                  psnrText(p.minMax, p.texels).c_str(), gap.c_str(), lead.c_str(), p.shaderSeconds);
    return text;
}

std::string tableMean(const QualitySummary &s) {
    char text[256];
    // "mean of " with a three-character count, a space and 28 blanks fill the 40 columns of the
    // picture name. The last difference equals the mean lead, as both means cover the same
    // pictures.
    std::snprintf(text, sizeof text, "mean of %-3d %28s %9.3f %9.3f %9.3f %8.3f %8.3f", s.measured, "", s.shaderDb,
                  s.optimalDb, s.minMaxDb, s.gapDb, s.shaderDb - s.minMaxDb);
    std::string out = text;
    if (s.lossless > 0 || s.missedLossless > 0) {
        std::snprintf(text, sizeof text, "\nleft out of the means: %d lossless, %d where only the optimum is lossless",
                      s.lossless, s.missedLossless);
        out += text;
    }
    return out;
}

std::string summaryLine(const QualitySummary &s) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "bc4-quality: pictures=%d measured=%d lossless=%d missed_lossless=%d shader_db=%.3f optimal_db=%.3f "
                  "minmax_db=%.3f gap_db=%.3f worst_gap_db=%.3f least_lead_over_minmax_db=%.3f pooled_gap_db=%.3f",
                  s.pictures, s.measured, s.lossless, s.missedLossless, s.shaderDb, s.optimalDb, s.minMaxDb, s.gapDb,
                  s.worstGapDb, s.leastLeadDb, s.pooledGapDb);
    std::string out = text;
    // Both names are set by the first measured picture, so testing one is enough. They are
    // appended outside the fixed buffer, so their length cannot cut the figures.
    if (!s.worstGap.empty()) out += " worst_gap=" + s.worstGap + " least_lead=" + s.leastLead;
    return out;
}

}  // namespace bc4
