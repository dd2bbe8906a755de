// bc4compress [--cpu] IN OUT.dds [compress.shd]: encodes the first channel of a picture of any
// size as BC4 and saves the blocks as a one-level BC4 (ATI1) DDS file of the picture's size. By
// default the demo's compression pass runs once on the device, through the renderer and the
// graphics layer without a window; --cpu runs the pass's bit-exact processor copy on every
// processor instead, for the same blocks. Blocks at a right or bottom edge that is not a multiple
// of 4 repeat the last column or row. Without the shader argument it takes the compress.shd beside
// its own executable, wherever it is started from, else the build's copy.
#include "demo/tools/Headless.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#endif

#include "demo/bc4/Bc4.h"
#include "error/ShowError.h"
#include "image/Image.h"
#include "image/Files.h"

#ifndef ZD_DEFAULT_COMPRESS_SHADER
#define ZD_DEFAULT_COMPRESS_SHADER "compress.shd"
#endif

namespace {

// The full path of this program's executable; empty when the system does not say.
std::filesystem::path executablePath() {
#ifdef _WIN32
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::filesystem::path(std::string(path, length));
#else
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
#endif
}

// The shader file used when none is named: compress.shd beside the executable (a package's
// layout), else the build's default.
std::string defaultShader() {
    std::filesystem::path executable = executablePath();
    if (!executable.empty()) {
        std::filesystem::path beside = executable.parent_path() / "compress.shd";
        std::error_code error;
        if (std::filesystem::is_regular_file(beside, error)) return beside.string();
    }
    return ZD_DEFAULT_COMPRESS_SHADER;
}

// The blocks of the pass on the device; empty with a message on failure.
std::vector<uint64_t> deviceBlocks(const char *input, const char *shader, Image &source) {
    demo_tools::HeadlessCompressor compressor;
    std::string error;
    if (!compressor.create(shader, source, error)) {
        std::fprintf(stderr, "bc4compress: %s: %s\n", input, error.c_str());
        return {};
    }
    compressor.run();
    std::vector<uint64_t> blocks = compressor.blocks();
    if (blocks.size() != size_t(blocksAlong(source.width)) * size_t(blocksAlong(source.height))) {
        std::fprintf(stderr, "bc4compress: couldn't read the blocks back from the device\n");
        return {};
    }
    return blocks;
}

// The blocks of the processor copy of the pass; empty with a message for a picture it cannot read.
std::vector<uint64_t> processorBlocks(const char *input, const Image &source) {
    if (source.format < FORMAT_R8 || source.format > FORMAT_RGBA8) {
        std::fprintf(stderr, "bc4compress: %s: --cpu encodes pictures of 8-bit channels, this one is %s\n", input,
                     Image::getFormatName(source.format));
        return {};
    }
    const size_t step = size_t(Image::getBytesPerPixel(source.format));
    std::vector<uint8_t> first(size_t(source.width) * size_t(source.height));
    for (size_t i = 0; i < first.size(); i++) first[i] = source.pixels[i * step];
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    return bc4::encodePicture(first.data(), size_t(source.width), size_t(source.height), bc4::Encoder::LikeShader,
                              threads);
}

}  // namespace

int main(int argc, char **argv) {
    // The renderer's messages go to standard error, named as this tool's: nobody clicks a box.
    zd::setErrorSink([](const char *text) { std::fprintf(stderr, "bc4compress: %s\n", text); });
    bool cpu = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--cpu") == 0) cpu = true, first = 2;
    const int rest = argc - first;
    if (rest < 2 || rest > 3 || (cpu && rest != 2)) {
        std::fprintf(stderr, "usage: bc4compress IN OUT.dds [compress.shd]\n       bc4compress --cpu IN OUT.dds\n");
        return 2;
    }
    const char *input = argv[first], *output = argv[first + 1];
    const std::string shaderPath = rest == 3 ? std::string(argv[first + 2]) : defaultShader();
    const char *shader = shaderPath.c_str();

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
    if (source.width < 1 || source.height < 1 || source.width > demo_tools::kMaxSourceSide ||
        source.height > demo_tools::kMaxSourceSide) {
        std::fprintf(stderr, "bc4compress: %s: the picture is %dx%d, the encoder takes 1 to %d texels a side\n", input,
                     source.width, source.height, demo_tools::kMaxSourceSide);
        return 1;
    }
    const std::vector<uint64_t> blocks = cpu ? processorBlocks(input, source) : deviceBlocks(input, shader, source);
    if (blocks.empty()) return 1;

    Image compressed;
    uint8_t *pixels = compressed.createEmpty(FORMAT_ATI1N, source.width, source.height);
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
