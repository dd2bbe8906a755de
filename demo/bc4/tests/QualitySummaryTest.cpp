// The quality tool's means: a picture encoded without loss has an infinite PSNR, and must be
// reported and left out of the dB means rather than turn them into inf or nan.
#include "demo/bc4/tool/QualitySummary.h"

#include "demo/bc4/Bc4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool printsNoInfOrNan(const std::string &text) {
    return text.find("inf") == std::string::npos && text.find("nan") == std::string::npos;
}

TEST(QualitySummary, LosslessPicturesAreCountedApartFromTheMeans) {
    // 1024 texels each; errors as squared sums.
    const std::vector<bc4::PictureErrors> pictures = {
        {"flat.ppm", 1024, 0, 0, 0, 0},          // lossless for every encoder
        {"posterised.ppm", 1024, 0, 0, 512, 0},  // lossless for the shader and the optimum
        {"missed.ppm", 1024, 64, 0, 640, 0},     // only the optimum is lossless
        {"a.ppm", 1024, 2048, 1024, 4096, 0},    // gap 3.01 dB, lead 3.01 dB
        {"b.ppm", 1024, 1024, 1024, 8192, 0},    // gap 0, lead 9.03 dB
    };
    const bc4::QualitySummary s = bc4::summarize(pictures);
    EXPECT_EQ(s.pictures, 5);
    EXPECT_EQ(s.lossless, 2);
    EXPECT_EQ(s.missedLossless, 1);
    EXPECT_EQ(s.measured, 2);
    const double psnrA = bc4::psnrFromSquaredError(2048, 1024), psnrB = bc4::psnrFromSquaredError(1024, 1024);
    EXPECT_NEAR(s.shaderDb, (psnrA + psnrB) / 2, 1e-9);
    EXPECT_NEAR(s.gapDb, 10 * std::log10(2.0) / 2, 1e-9);
    EXPECT_NEAR(s.worstGapDb, 10 * std::log10(2.0), 1e-9);
    EXPECT_EQ(s.worstGap, "a.ppm");
    EXPECT_NEAR(s.leastLeadDb, 10 * std::log10(2.0), 1e-9);
    EXPECT_EQ(s.leastLead, "a.ppm");
    // Summed over all five: 64 + 2048 + 1024 against 1024 + 1024.
    EXPECT_NEAR(s.pooledGapDb, 10 * std::log10(3136.0 / 2048.0), 1e-9);

    for (const std::string &line : {bc4::tableMean(s), bc4::summaryLine(s)})
        EXPECT_TRUE(printsNoInfOrNan(line)) << line;
    EXPECT_NE(bc4::tableMean(s).find("2 lossless, 1 where only the optimum is lossless"), std::string::npos);
    EXPECT_NE(bc4::tableRow(pictures[0]).find("lossless"), std::string::npos);
    EXPECT_NE(bc4::tableRow(pictures[2]).find("missed"), std::string::npos);
    for (const bc4::PictureErrors &p : pictures) EXPECT_TRUE(printsNoInfOrNan(bc4::tableRow(p))) << bc4::tableRow(p);
}

TEST(QualitySummary, ASetOfLosslessPicturesHasNoMeansAndPrintsNumbers) {
    const bc4::QualitySummary s = bc4::summarize({{"flat.ppm", 16, 0, 0, 0, 0}, {"two.ppm", 16, 0, 0, 0, 0}});
    EXPECT_EQ(s.measured, 0);
    EXPECT_EQ(s.lossless, 2);
    EXPECT_EQ(s.gapDb, 0);
    EXPECT_EQ(s.pooledGapDb, 0);
    EXPECT_TRUE(printsNoInfOrNan(bc4::summaryLine(s))) << bc4::summaryLine(s);
    EXPECT_TRUE(printsNoInfOrNan(bc4::tableMean(s))) << bc4::tableMean(s);
}

// A row names the picture by its file name; on Windows a path may use either separator.
TEST(QualitySummary, RowsNameThePictureWithoutItsFolders) {
    struct {
        const char *path, *name;
    } cases[] = {
        {"Image.jpg", "Image.jpg"},     {"in/Image.jpg", "Image.jpg"},          {"/data/set/in/Image.jpg", "Image.jpg"},
#ifdef _WIN32
        {"in\\Image.jpg", "Image.jpg"}, {"C:\\set\\in/Image.jpg", "Image.jpg"}, {"C:/set\\Image.jpg", "Image.jpg"},
#else
        {"in\\Image.jpg", "in\\Image.jpg"},
#endif
    };
    for (const auto &c : cases) EXPECT_EQ(bc4::pictureName(c.path), c.name) << c.path;
}

}  // namespace
