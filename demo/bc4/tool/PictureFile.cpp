// Picture reading for the quality tool: JPEG through libjpeg with the default decompression
// settings (what the demo's image library uses), and binary PPM/PGM with 8-bit samples. A broken
// file is an error message, never a crash: libjpeg's fatal errors come back through longjmp.
#include "demo/bc4/tool/PictureFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace bc4 {
namespace {

// Larger pictures are refused rather than allocated.
constexpr size_t kMaxTexels = size_t(1) << 28;

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    JpegError *err = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// No C++ object with a destructor lives in this frame across setjmp: the output belongs to the
// caller, and so does the file.
bool readJpeg(FILE *file, Channel &channel, std::string &error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegQuiet;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = std::string("JPEG: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width, height = cinfo.output_height;
    if (cinfo.output_components != 3 || width == 0 || height == 0 || width * height > kMaxTexels) {
        jpeg_destroy_decompress(&cinfo);
        error = "JPEG: unsupported size or layout";
        return false;
    }
    channel.width = width;
    channel.height = height;
    channel.texels.resize(width * height);
    // The scan line lives in libjpeg's pool, freed with the decompressor on every path.
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(width * 3), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
        for (size_t x = 0; x < width; x++) channel.texels[y * width + x] = row[0][x * 3];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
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
    File file(fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open: " + std::string(strerror(errno));
        return false;
    }
    int c0 = fgetc(file.get()), c1 = fgetc(file.get());
    if (c0 == 0xFF && c1 == 0xD8) {
        rewind(file.get());
        return readJpeg(file.get(), channel, error);
    }
    if (c0 == 'P' && (c1 == '5' || c1 == '6')) return readNetpbm(file.get(), c1, channel, error);
    error = "not a JPEG, binary PPM or PGM file";
    return false;
}

}  // namespace bc4
