// bc4-quality: how close the demo's shader encoder comes to the best possible BC4 encoding.
// For each picture it prints the PSNR of the red channel after the shader's encoder (its
// processor copy), the exact per-block optimum and plain min/max endpoints, then the mean gaps.
// demo/bc4/tool/photographs.sh runs it over the photograph set the encoder is judged on.
#include "demo/bc4/Bc4.h"
#include "demo/bc4/tool/PictureFile.h"
#include "demo/bc4/tool/QualitySummary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

uint64_t pictureError(const bc4::Channel &c, bc4::Encoder encoder, unsigned threads, double &seconds) {
    auto start = std::chrono::steady_clock::now();
    std::vector<uint64_t> blocks = bc4::encodeImage(c.texels.data(), c.width, c.height, encoder, threads);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return bc4::imageSquaredError(c.texels.data(), c.width, c.height, blocks);
}

// The tool measures whole tiles only: a picture whose sides are not multiples of 4 loses the
// last one to three columns and rows.
bc4::Channel cropToTiles(const bc4::Channel &in) {
    bc4::Channel out;
    out.width = in.width & ~size_t(3);
    out.height = in.height & ~size_t(3);
    out.texels.resize(out.width * out.height);
    for (size_t y = 0; y < out.height; y++)
        for (size_t x = 0; x < out.width; x++) out.texels[y * out.width + x] = in.texels[y * in.width + x];
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bc4-quality PICTURE...  (JPEG, binary PPM or PGM; red channel)\n");
        return 2;
    }
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    printf("%s\n", bc4::tableHeader().c_str());
    std::vector<bc4::PictureErrors> rows;
    int failures = 0;
    for (int i = 1; i < argc; i++) {
        bc4::Channel picture;
        std::string error;
        if (!bc4::readRedChannel(argv[i], picture, error)) {
            fprintf(stderr, "bc4-quality: %s: %s\n", argv[i], error.c_str());
            failures++;
            continue;
        }
        picture = cropToTiles(picture);
        if (picture.width == 0 || picture.height == 0) {
            fprintf(stderr, "bc4-quality: %s: smaller than one 4x4 tile\n", argv[i]);
            failures++;
            continue;
        }
        bc4::PictureErrors row;
        row.name = bc4::pictureName(argv[i]);
        row.texels = uint64_t(picture.width) * picture.height;
        double seconds;
        row.shader = pictureError(picture, bc4::Encoder::LikeShader, 1, row.shaderSeconds);
        row.optimal = pictureError(picture, bc4::Encoder::Optimal, threads, seconds);
        row.minMax = pictureError(picture, bc4::Encoder::MinMax, threads, seconds);
        printf("%s\n", bc4::tableRow(row).c_str());
        rows.push_back(row);
    }
    if (rows.empty()) return 1;
    const bc4::QualitySummary summary = bc4::summarize(rows);
    printf("%s\n%s\n", bc4::tableMean(summary).c_str(), bc4::summaryLine(summary).c_str());
    return failures == 0 ? 0 : 1;
}
