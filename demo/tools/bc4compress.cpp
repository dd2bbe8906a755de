// bc4compress IN OUT.dds [compress.shd]: runs the demo's compression pass once on a 1024x1024
// picture, through the renderer and the graphics layer without a window, and saves the blocks
// it wrote as a one-level BC4 (ATI1) DDS file.
#include "demo/tools/Headless.h"

#include <cstdio>
#include <cstring>

#include "image/Image.h"
#include "image/ImageIO.h"

#ifndef ZD_DEFAULT_COMPRESS_SHADER
#define ZD_DEFAULT_COMPRESS_SHADER "compress.shd"
#endif

// The renderer's messages go to standard error: there is nobody to click a box.
void showError(const char *text) { std::fprintf(stderr, "bc4compress: %s\n", text); }

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: bc4compress IN OUT.dds [compress.shd]\n");
        return 2;
    }
    const char *input = argv[1], *output = argv[2];
    const char *shader = argc == 4 ? argv[3] : ZD_DEFAULT_COMPRESS_SHADER;

    Image source;
    if (!source.loadImage(input, IMAGE_TOP_LEVEL_ONLY)) {
        imageio::OpenFailure failure;
        FILE *file = imageio::openForReading(input, &failure);
        const char *why = file                     ? "not a readable picture"
                          : failure.notRegularFile ? "not a regular file"
                                                   : std::strerror(failure.error);
        if (file) std::fclose(file);
        std::fprintf(stderr, "bc4compress: couldn't read the picture \"%s\": %s\n", input, why);
        return 1;
    }
    demo_tools::HeadlessCompressor compressor;
    std::string error;
    if (!compressor.create(shader, source, error)) {
        std::fprintf(stderr, "bc4compress: %s: %s\n", input, error.c_str());
        return 1;
    }
    compressor.run();
    std::vector<uint64_t> blocks = compressor.blocks();
    if (blocks.size() != size_t(kBlockTargetSize) * kBlockTargetSize) {
        std::fprintf(stderr, "bc4compress: couldn't read the blocks back from the device\n");
        return 1;
    }

    Image compressed;
    uint8_t *pixels = compressed.createEmpty(FORMAT_ATI1N, kSourceSize, kSourceSize);
    if (!pixels || compressed.getLevelRangeSize(0, 1) != int(blocks.size() * 8)) {
        std::fprintf(stderr, "bc4compress: out of memory\n");
        return 1;
    }
    std::memcpy(pixels, blocks.data(), blocks.size() * 8);
    Image::SaveFailure failure;
    if (!compressed.saveDDS(output, &failure)) {
        std::fprintf(stderr, "bc4compress: couldn't write \"%s\": %s\n", output, Image::describe(failure));
        return 1;
    }
    return 0;
}
