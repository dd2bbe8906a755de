// bc4-quality: how close the demo's shader encoder comes to the best possible BC4 encoding.
// For each picture it prints the PSNR of the red channel after the shader's encoder (its
// processor copy), the exact per-block optimum and plain min/max endpoints, then the mean gaps.
#include "demo/bc4/Bc4.h"
#include "demo/bc4/tool/PictureFile.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

struct Figures {
    double shader, optimal, minMax;
};

double picturePsnr(const bc4::Channel& c, bc4::Encoder encoder, unsigned threads, double& seconds)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<uint64_t> blocks = bc4::encodeImage(c.texels.data(), c.width, c.height, encoder, threads);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return bc4::imagePsnr(c.texels.data(), c.width, c.height, blocks);
}

// The tool measures whole tiles only: a picture whose sides are not multiples of 4 loses the
// last one to three columns and rows.
bc4::Channel cropToTiles(const bc4::Channel& in)
{
    bc4::Channel out;
    out.width = in.width & ~size_t(3);
    out.height = in.height & ~size_t(3);
    out.texels.resize(out.width * out.height);
    for (size_t y = 0; y < out.height; y++)
        for (size_t x = 0; x < out.width; x++)
            out.texels[y * out.width + x] = in.texels[y * in.width + x];
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bc4-quality PICTURE...  (JPEG, binary PPM or PGM; red channel)\n");
        return 2;
    }
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    printf("%-40s %9s %9s %9s %8s %8s %9s\n", "picture", "shader", "optimum", "min/max", "opt-sh",
           "sh-mm", "shader s");
    double sumShader = 0, sumOptimal = 0, sumMinMax = 0, worstGap = 0, leastLead = 1e9;
    int count = 0, failures = 0;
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
        double shaderSeconds, seconds;
        Figures f;
        f.shader = picturePsnr(picture, bc4::Encoder::LikeShader, 1, shaderSeconds);
        f.optimal = picturePsnr(picture, bc4::Encoder::Optimal, threads, seconds);
        f.minMax = picturePsnr(picture, bc4::Encoder::MinMax, threads, seconds);
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        printf("%-40s %9.3f %9.3f %9.3f %8.3f %8.3f %9.3f\n", name.c_str(), f.shader, f.optimal,
               f.minMax, f.optimal - f.shader, f.shader - f.minMax, shaderSeconds);
        sumShader += f.shader;
        sumOptimal += f.optimal;
        sumMinMax += f.minMax;
        worstGap = std::max(worstGap, f.optimal - f.shader);
        leastLead = std::min(leastLead, f.shader - f.minMax);
        count++;
    }
    if (count == 0)
        return 1;
    printf("mean %35s %9.3f %9.3f %9.3f %8.3f %8.3f\n", "", sumShader / count, sumOptimal / count,
           sumMinMax / count, (sumOptimal - sumShader) / count, (sumShader - sumMinMax) / count);
    printf("bc4-quality: pictures=%d shader_db=%.3f optimal_db=%.3f minmax_db=%.3f gap_db=%.3f "
           "worst_gap_db=%.3f least_lead_over_minmax_db=%.3f\n",
           count, sumShader / count, sumOptimal / count, sumMinMax / count,
           (sumOptimal - sumShader) / count, worstGap, leastLead);
    return failures == 0 ? 0 : 1;
}
