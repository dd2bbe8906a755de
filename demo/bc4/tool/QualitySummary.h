// The figures of the quality tool: per picture the squared errors of the shader's encoder, the
// exact optimum and min/max endpoints, and over a set of pictures the mean PSNR gaps. A picture
// encoded without loss has no finite PSNR; it is reported as such and left out of the dB means.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bc4 {

struct PictureErrors {
    std::string name;
    uint64_t texels = 0;
    uint64_t shader = 0, optimal = 0, minMax = 0;  // squared errors summed over the picture
    double shaderSeconds = 0;
};

struct QualitySummary {
    int pictures = 0;
    // Left out of the dB means: the shader's encoding is lossless (so is the optimum's), or only
    // the optimum's is (the shader missed a lossless encoding: an infinite gap, counted apart).
    int lossless = 0, missedLossless = 0;
    int measured = 0;                                  // pictures in the dB means
    double shaderDb = 0, optimalDb = 0, minMaxDb = 0;  // means over the measured pictures
    double gapDb = 0, worstGapDb = 0, leastLeadDb = 0;
    std::string worstGap, leastLead;  // the pictures they come from
    // 10 log10 of the shader's over the optimum's squared errors summed over every picture: the
    // gap of the set as one picture (0 when both sums are zero).
    double pooledGapDb = 0;
};

// The name a row shows for a picture's path: what follows the last folder separator. Windows
// takes '\\' as a separator as well as '/'; elsewhere '\\' is a character of file names.
std::string pictureName(const std::string &path);

QualitySummary summarize(const std::vector<PictureErrors> &pictures);

// One table row and the closing lines; `lossless` in place of a PSNR that is infinite.
std::string tableHeader();
std::string tableRow(const PictureErrors &picture);
std::string tableMean(const QualitySummary &summary);
std::string summaryLine(const QualitySummary &summary);

}  // namespace bc4
