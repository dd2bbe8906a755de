// bc4compress IN OUT.dds [compress.shd]: runs the demo's compression pass once on a 1024x1024
// picture, through the renderer and the graphics layer without a window, and saves the blocks
// it wrote as a one-level BC4 (ATI1) DDS file. Without the shader argument it takes the
// compress.shd beside its own executable, wherever it is started from, else the build's copy.
#include "demo/tools/Headless.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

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

}  // namespace

int main(int argc, char **argv) {
    // The renderer's messages go to standard error, named as this tool's: nobody clicks a box.
    zd::setErrorSink([](const char *text) { std::fprintf(stderr, "bc4compress: %s\n", text); });
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: bc4compress IN OUT.dds [compress.shd]\n");
        return 2;
    }
    const char *input = argv[1], *output = argv[2];
    const std::string shaderPath = argc == 4 ? std::string(argv[3]) : defaultShader();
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
