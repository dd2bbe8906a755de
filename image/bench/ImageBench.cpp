// image-bench: what the library's readers and conversions cost next to the plain work they
// wrap, on a 1024 x 1024 picture: loadJPEG against libjpeg decoding alone, loadDDS against
// fread of the same file (and a blue-first file against the same bytes stored red first, which
// need no swap), and two conversions against a memcpy of the bytes they write.
// Every figure is the best of several interleaved rounds (each round runs every case, each
// right after its baseline), so that a busy machine slows both sides of a ratio alike.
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
constexpr int ROUNDS = 16;
constexpr int RUNS_PER_ROUND = 3;

// One timed case: run() does the work once and returns the seconds of the part that counts.
struct Case {
    const char *name;
    std::function<double()> run;
    double best = 1e30;
};

double timed(const std::function<void()> &work) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

int currentRound = 0;

void runRounds(std::vector<Case> &cases) {
    for (currentRound = 0; currentRound < ROUNDS; currentRound++) {
        for (Case &c : cases) {
            for (int i = 0; i < RUNS_PER_ROUND; i++) {
                double seconds = c.run();
                if (seconds < c.best) c.best = seconds;
            }
        }
    }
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

// The kernel's copy of file data into memory (rep movsb on current AMD processors) runs several
// times slower when the destination lies a few bytes ahead of the file offset within a page, so
// the address a buffer happens to get can decide a figure. The baseline therefore reads at a
// different place within its page in every round, and keeps its best: the reader is measured
// against fread at its fastest.
void readWithFread(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    uint8_t *buffer = static_cast<uint8_t *>(malloc(size_t(size) + 4096));
    const size_t shift = size_t(16 * (currentRound * 37 % 256));
    size_t got = fread(buffer + shift, 1, size_t(size), f);
    fclose(f);
    if (got != size_t(size)) fprintf(stderr, "image-bench: short read\n");
    free(buffer);
}

// convert() timed alone; the image it starts from is made outside the timed span.
double convertSeconds(const std::vector<uint8_t> &source, Format from, Format to) {
    Image image;
    image.createFromPixels(source.data(), from, SIZE, SIZE);
    return timed([&] {
        if (!image.convert(to)) fprintf(stderr, "image-bench: convert failed\n");
    });
}

// The baseline of a conversion: a fresh buffer of its output size, filled by memcpy.
double memcpySeconds(const std::vector<uint8_t> &from) {
    return timed([&] {
        uint8_t *to = static_cast<uint8_t *>(malloc(from.size()));
        memcpy(to, from.data(), from.size());
        // Keep the copy from being optimised away.
        volatile uint8_t sink = to[from.size() / 2];
        (void) sink;
        free(to);
    });
}

// The benchmark's files, written once into a private folder.
struct Files {
    std::string dir, jpeg, rgba8, rgba8RedFirst, half;
    std::vector<uint8_t> rgb, rgba;
};

bool writeFiles(Files &f) {
    f.jpeg = f.dir + "/picture.jpg";
    f.rgba8 = f.dir + "/picture.dds";
    f.rgba8RedFirst = f.dir + "/picture-red-first.dds";
    f.half = f.dir + "/picture-half.dds";
    f.rgb = makePicture();
    if (!writeJPEG(f.jpeg, f.rgb)) return false;
    Image rgba;
    if (!rgba.createFromPixels(f.rgb.data(), FORMAT_RGB8, SIZE, SIZE) || !rgba.convert(FORMAT_RGBA8) ||
        !rgba.saveDDS(f.rgba8.c_str()))
        return false;
    f.rgba.assign(rgba.pixels, rgba.pixels + size_t(SIZE) * SIZE * 4);
    // The same file with the masks of red stored first: read as it is stored, with no swap.
    FILE *in = fopen(f.rgba8.c_str(), "rb");
    std::vector<uint8_t> bytes(128 + f.rgba.size());
    bool ok = in != nullptr && fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    if (in != nullptr) fclose(in);
    const uint8_t redMask[4] = {0xFF, 0, 0, 0}, blueMask[4] = {0, 0, 0xFF, 0};
    memcpy(&bytes[92], redMask, 4);
    memcpy(&bytes[100], blueMask, 4);
    FILE *out = fopen(f.rgba8RedFirst.c_str(), "wb");
    ok = ok && out != nullptr && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out != nullptr) ok = fclose(out) == 0 && ok;
    // A format whose bytes go to memory as they are stored, at twice the size.
    Image half;
    return ok && half.createFromPixels(f.rgba.data(), FORMAT_RGBA8, SIZE, SIZE) && half.convert(FORMAT_RGBA16F) &&
           half.saveDDS(f.half.c_str());
}

double loadSeconds(const std::string &path, bool jpeg) {
    return timed([&] {
        Image image;
        if (!(jpeg ? image.loadJPEG(path.c_str()) : image.loadDDS(path.c_str())))
            fprintf(stderr, "image-bench: cannot load %s\n", path.c_str());
    });
}

}  // namespace

int main() {
    char dirTemplate[] = "/tmp/zd-image-bench.XXXXXX";
    Files f;
    const char *dir = mkdtemp(dirTemplate);
    f.dir = dir != nullptr ? dir : "";
    if (dir == nullptr || !writeFiles(f)) {
        fprintf(stderr, "image-bench: cannot write the files in %s\n", dirTemplate);
        return 1;
    }
    const std::vector<uint8_t> bytes4(size_t(SIZE) * SIZE * 4, 1), bytes8(size_t(SIZE) * SIZE * 8, 1);
    // Baselines and subjects in pairs, each subject right after its baseline.
    std::vector<Case> cases = {
        {"libjpeg alone", [&] { return timed([&] { decodeWithLibjpeg(f.jpeg); }); }},
        {"loadJPEG", [&] { return loadSeconds(f.jpeg, true); }},
        {"fread RGBA16F", [&] { return timed([&] { readWithFread(f.half); }); }},
        {"loadDDS RGBA16F", [&] { return loadSeconds(f.half, false); }},
        // RGBA8 files store blue first; the reader swaps every pixel back to red first.
        {"fread RGBA8", [&] { return timed([&] { readWithFread(f.rgba8); }); }},
        {"loadDDS RGBA8", [&] { return loadSeconds(f.rgba8, false); }},
        {"loadDDS red-first", [&] { return loadSeconds(f.rgba8RedFirst, false); }},
        {"loadDDS RGBA8", [&] { return loadSeconds(f.rgba8, false); }},
        {"memcpy 4 MiB", [&] { return memcpySeconds(bytes4); }},
        {"RGB8 -> RGBA8", [&] { return convertSeconds(f.rgb, FORMAT_RGB8, FORMAT_RGBA8); }},
        {"memcpy 8 MiB", [&] { return memcpySeconds(bytes8); }},
        {"RGBA8 -> RGBA16F", [&] { return convertSeconds(f.rgba, FORMAT_RGBA8, FORMAT_RGBA16F); }},
    };
    runRounds(cases);
    double ratio[6];
    for (size_t i = 0; i + 1 < cases.size(); i += 2) {
        const Case &base = cases[i], &subject = cases[i + 1];
        ratio[i / 2] = subject.best / base.best;
        printf("%-18s %8.3f ms   %-18s %8.3f ms   ratio %.3f\n", subject.name, subject.best * 1e3, base.name,
               base.best * 1e3, ratio[i / 2]);
    }
    // swap_vs_plain: the blue-first file against the same bytes read without the swap.
    printf(
        "image-bench: rounds=%d jpeg_ratio=%.3f dds_ratio=%.3f rgba8_swap_vs_plain=%.3f "
        "rgb8_to_rgba8_vs_memcpy=%.3f rgba8_to_rgba16f_vs_memcpy=%.3f rgba8_dds_ratio=%.3f\n",
        ROUNDS, ratio[0], ratio[1], ratio[3], ratio[4], ratio[5], ratio[2]);
    for (const std::string *path : {&f.jpeg, &f.rgba8, &f.rgba8RedFirst, &f.half}) remove(path->c_str());
    rmdir(dir);
    return 0;
}
