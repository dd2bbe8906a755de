// Picture reading for the quality tool: JPEG through the demo's image library, and binary PPM/PGM
// with 8-bit samples. A broken file is an error message, never a crash.
#include "demo/bc4/tool/PictureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "image/Files.h"
#include "image/Image.h"

namespace bc4 {
namespace {

// Larger pictures are refused rather than allocated.
constexpr size_t kMaxTexels = size_t(1) << 28;

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// JPEG through the image library, which decodes it as the demo's picture is decoded; each of
// its 8-bit formats keeps red (or grey) in the first byte of a texel.
bool readJpeg(const std::string &path, Channel &channel, std::string &error) {
    Image image;
    if (!image.loadJPEG(path.c_str())) {
        error = "JPEG: damaged, truncated or an unsupported variant";
        return false;
    }
    if (image.format != FORMAT_R8 && image.format != FORMAT_RGB8 && image.format != FORMAT_RGBA8) {
        error = "JPEG: unsupported layout";
        return false;
    }
    const size_t width = size_t(image.width), height = size_t(image.height);
    if (width == 0 || height == 0 || width * height > kMaxTexels) {
        error = "JPEG: unsupported size";
        return false;
    }
    const size_t stride = size_t(Image::getBytesPerPixel(image.format));
    const uint8_t *pixels = image.getPixels(0);
    channel.width = width;
    channel.height = height;
    channel.texels.resize(width * height);
    for (size_t i = 0; i < width * height; i++) channel.texels[i] = pixels[i * stride];
    return true;
}

// One header field of a PPM/PGM: skips white space and '#' comments, reads a decimal number.
bool readHeaderNumber(FILE *file, size_t &value) {
    int c = fgetc(file);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF) c = fgetc(file);
        c = fgetc(file);
    }
    if (c < '0' || c > '9') return false;
    value = 0;
    for (; c >= '0' && c <= '9'; c = fgetc(file)) {
        value = value * 10 + size_t(c - '0');
        if (value > 1000000) return false;
    }
    // Exactly one white-space character ends the field; after maxval the samples follow it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool readNetpbm(FILE *file, int kind, Channel &channel, std::string &error) {
    size_t width, height, maxval;
    if (!readHeaderNumber(file, width) || !readHeaderNumber(file, height) || !readHeaderNumber(file, maxval)) {
        error = "PPM: malformed header";
        return false;
    }
    if (maxval != 255 || width == 0 || height == 0 || width * height > kMaxTexels) {
        error = "PPM: only 8-bit samples and sizes up to 2^28 texels are read";
        return false;
    }
    const size_t components = kind == '6' ? 3 : 1;
    std::vector<uint8_t> samples(width * height * components);
    if (fread(samples.data(), 1, samples.size(), file) != samples.size()) {
        error = "PPM: file ends before its samples do";
        return false;
    }
    channel.width = width;
    channel.height = height;
    channel.texels.resize(width * height);
    for (size_t i = 0; i < width * height; i++) channel.texels[i] = samples[i * components];
    return true;
}

}  // namespace

bool readRedChannel(const std::string &path, Channel &channel, std::string &error) {
    // Regular files only, as the image library opens them: a FIFO would wait for a writer.
    imageio::OpenFailure failure;
    File file(imageio::openForReading(path.c_str(), &failure));
    if (!file) {
        error = failure.notRegularFile ? "not a regular file" : "cannot open: " + std::string(strerror(failure.error));
        return false;
    }
    int c0 = fgetc(file.get()), c1 = fgetc(file.get());
    if (c0 == 0xFF && c1 == 0xD8) {
        file.reset();
        return readJpeg(path, channel, error);
    }
    if (c0 == 'P' && (c1 == '5' || c1 == '6')) return readNetpbm(file.get(), c1, channel, error);
    error = "not a JPEG, binary PPM or PGM file";
    return false;
}

}  // namespace bc4
