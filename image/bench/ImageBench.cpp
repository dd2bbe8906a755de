// image-bench: what the library's readers and conversions cost next to the plain work they
// wrap, on a 1024 x 1024 picture: loadJPEG against libjpeg decoding alone, loadDDS against
// fread of the same file, and two conversions against a memcpy of the bytes they write.
// Figures are the best of several repetitions, as ratios measured in this one run.
#include "image/Image.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int SIZE = 1024;
constexpr int REPEATS = 15;

double bestSeconds(const std::function<void()> &work) {
    double best = 1e30;
    for (int i = 0; i < REPEATS; i++) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    return best;
}

// A photo-like picture: smooth gradients with some texture, so the JPEG has realistic content.
std::vector<uint8_t> makePicture() {
    std::vector<uint8_t> rgb(size_t(SIZE) * SIZE * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            noise = noise * 1103515245u + 12345u;
            uint8_t *p = &rgb[(size_t(y) * SIZE + x) * 3];
            int n = int(noise >> 28);
            p[0] = uint8_t((x / 4 + n) & 255);
            p[1] = uint8_t((y / 4 + ((x * y) >> 12) + n) & 255);
            p[2] = uint8_t(((x + y) / 8 + n * 2) & 255);
        }
    }
    return rgb;
}

bool writeJPEG(const std::string &path, const std::vector<uint8_t> &rgb) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = SIZE;
    cinfo.image_height = SIZE;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t *>(&rgb[size_t(cinfo.next_scanline) * SIZE * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return fclose(f) == 0;
}

// The baseline: the library's own decoder into a buffer, nothing else.
void decodeWithLibjpeg(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
    uint8_t *out = static_cast<uint8_t *>(malloc(stride * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    free(out);
}

void readWithFread(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    uint8_t *buffer = static_cast<uint8_t *>(malloc(size_t(size)));
    size_t got = fread(buffer, 1, size_t(size), f);
    fclose(f);
    if (got != size_t(size)) fprintf(stderr, "image-bench: short read\n");
    free(buffer);
}

// convert() timed alone; the image it starts from is made outside the timed span.
double convertSeconds(const std::vector<uint8_t> &source, Format from, Format to) {
    double best = 1e30;
    for (int i = 0; i < REPEATS; i++) {
        Image image;
        image.createFromPixels(source.data(), from, SIZE, SIZE);
        auto start = std::chrono::steady_clock::now();
        if (!image.convert(to)) fprintf(stderr, "image-bench: convert failed\n");
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    return best;
}

double memcpySeconds(size_t bytes) {
    std::vector<uint8_t> from(bytes, 1);
    return bestSeconds([&] {
        uint8_t *to = static_cast<uint8_t *>(malloc(bytes));
        memcpy(to, from.data(), bytes);
        // Keep the copy from being optimised away.
        volatile uint8_t sink = to[bytes / 2];
        (void)sink;
        free(to);
    });
}

}  // namespace

int main() {
    char dirTemplate[] = "/tmp/zd-image-bench.XXXXXX";
    const char *dir = mkdtemp(dirTemplate);
    if (dir == nullptr) {
        fprintf(stderr, "image-bench: cannot make a temporary folder\n");
        return 1;
    }
    const std::string jpegPath = std::string(dir) + "/picture.jpg";
    const std::string ddsPath = std::string(dir) + "/picture.dds";
    const std::string halfPath = std::string(dir) + "/picture-half.dds";
    const std::vector<uint8_t> rgb = makePicture();

    if (!writeJPEG(jpegPath, rgb)) {
        fprintf(stderr, "image-bench: cannot write %s\n", jpegPath.c_str());
        return 1;
    }
    Image rgba;
    rgba.createFromPixels(rgb.data(), FORMAT_RGB8, SIZE, SIZE);
    rgba.convert(FORMAT_RGBA8);
    if (!rgba.saveDDS(ddsPath.c_str())) {
        fprintf(stderr, "image-bench: cannot write %s\n", ddsPath.c_str());
        return 1;
    }
    std::vector<uint8_t> rgbaBytes(rgba.pixels, rgba.pixels + size_t(SIZE) * SIZE * 4);
    // The same picture in a format whose bytes go to memory as they are stored.
    Image half;
    half.createFromPixels(rgbaBytes.data(), FORMAT_RGBA8, SIZE, SIZE);
    half.convert(FORMAT_RGBA16F);
    if (!half.saveDDS(halfPath.c_str())) {
        fprintf(stderr, "image-bench: cannot write %s\n", halfPath.c_str());
        return 1;
    }

    double jpegLoad = bestSeconds([&] {
        Image image;
        if (!image.loadJPEG(jpegPath.c_str())) fprintf(stderr, "image-bench: loadJPEG failed\n");
    });
    double jpegAlone = bestSeconds([&] { decodeWithLibjpeg(jpegPath); });
    auto loadDDS = [](const std::string &path) {
        return bestSeconds([&] {
            Image image;
            if (!image.loadDDS(path.c_str())) fprintf(stderr, "image-bench: loadDDS failed\n");
        });
    };
    double ddsLoad = loadDDS(halfPath);
    double ddsFread = bestSeconds([&] { readWithFread(halfPath); });
    // RGBA8 files store blue first; the reader swaps every pixel back to red first.
    double swapLoad = loadDDS(ddsPath);
    double swapFread = bestSeconds([&] { readWithFread(ddsPath); });
    double rgb8ToRgba8 = convertSeconds(rgb, FORMAT_RGB8, FORMAT_RGBA8);
    double rgb8Memcpy = memcpySeconds(size_t(SIZE) * SIZE * 4);
    double rgba8ToHalf = convertSeconds(rgbaBytes, FORMAT_RGBA8, FORMAT_RGBA16F);
    double halfMemcpy = memcpySeconds(size_t(SIZE) * SIZE * 8);

    printf("loadJPEG            %8.3f ms   libjpeg alone %8.3f ms\n", jpegLoad * 1e3, jpegAlone * 1e3);
    printf("loadDDS (RGBA16F)   %8.3f ms   fread         %8.3f ms\n", ddsLoad * 1e3, ddsFread * 1e3);
    printf("loadDDS (RGBA8)     %8.3f ms   fread         %8.3f ms   ratio %.3f (with red/blue swap)\n",
           swapLoad * 1e3, swapFread * 1e3, swapLoad / swapFread);
    printf("RGB8 -> RGBA8       %8.3f ms   memcpy 4 MiB  %8.3f ms\n", rgb8ToRgba8 * 1e3, rgb8Memcpy * 1e3);
    printf("RGBA8 -> RGBA16F    %8.3f ms   memcpy 8 MiB  %8.3f ms\n", rgba8ToHalf * 1e3, halfMemcpy * 1e3);
    printf("image-bench: jpeg_ratio=%.3f dds_ratio=%.3f rgb8_to_rgba8_vs_memcpy=%.3f "
           "rgba8_to_rgba16f_vs_memcpy=%.3f\n",
           jpegLoad / jpegAlone, ddsLoad / ddsFread, rgb8ToRgba8 / rgb8Memcpy, rgba8ToHalf / halfMemcpy);

    remove(jpegPath.c_str());
    remove(ddsPath.c_str());
    remove(halfPath.c_str());
    rmdir(dir);
    return 0;
}
