// Writes the seed corpus of the reader fuzz targets (one small, valid file per variant) into
// the build tree, where ./dev fuzz picks it up. Each seed must also load, so a seed that stops
// being valid shows up here rather than as a weaker fuzzing run. Beside them go the header-only
// bombs at the library's size limit and at the lower one of fuzzing builds, so that mutations
// start from both sides of the limit the fuzzers actually run with; those must be refused.
#include "image/Image.h"
#include "image/ImageIO.h"
#include "image/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zd::test;

namespace {

// The target is the folder below the corpus root and the name is the file in it, which carries no
// extension. The ext is used just for the temporary copy that gets loaded. The struct keeps bare
// pointers for target and ext, so those strings must outlive it.
struct Seed {
    const char *target;
    std::string name;
    const char *ext;
    Bytes file;
};

// Lets the library's own writer produce the seed. If saving fails, the result is empty, and since
// an empty DDS file does not load, the load check in the test reports it.
Bytes savedDDS(Format format, int w, int h, int depth, int mips) {
    Image image;
    image.format = format;
    image.width = w;
    image.height = h;
    image.depth = depth;
    image.mipMapCount = mips;
    size_t size = size_t(image.getLevelRangeSize(0, mips));
    image.pixels = static_cast<uint8_t *>(malloc(size));
    for (size_t i = 0; i < size; i++) image.pixels[i] = uint8_t(i * 13);
    std::string path = tempPath("seed.dds");
    return image.saveDDS(path.c_str()) ? readFile(path) : Bytes();
}

// Appends the bytes 1, 8, 15 and so on. The caller works out the count, which must cover all
// levels and faces that the header promises, or the seed will not load.
Bytes withData(Bytes header, size_t bytes) {
    for (size_t i = 0; i < bytes; i++) header.push_back(uint8_t(i * 7 + 1));
    return header;
}

}  // namespace

TEST(FuzzSeeds, WriteSeedCorpus) {
    std::vector<Seed> seeds;
    seeds.push_back({"fuzz_dds", "rgba8-chain", "dds", savedDDS(FORMAT_RGBA8, 8, 8, 1, 4)});
    seeds.push_back({"fuzz_dds", "rgb8-cube", "dds", savedDDS(FORMAT_RGB8, 4, 4, 0, 3)});
    seeds.push_back({"fuzz_dds", "r16-volume", "dds", savedDDS(FORMAT_R16, 4, 4, 4, 2)});
    seeds.push_back({"fuzz_dds", "dxt5", "dds", savedDDS(FORMAT_DXT5, 8, 8, 1, 2)});
    seeds.push_back({"fuzz_dds", "rgb9e5-dx10", "dds", savedDDS(FORMAT_RGB9E5, 4, 2, 1, 1)});
    seeds.push_back({"fuzz_dds", "rgba16f", "dds", savedDDS(FORMAT_RGBA16F, 4, 4, 1, 1)});
    seeds.push_back({"fuzz_dds", "rgb565", "dds", withData(ddsHeader(4, 4, 0, 16, 0xF800, 0x7E0, 0x1F, 0), 32)});

    // The byte counts follow from the headers. Here three levels of 16 + 4 + 1 texels at 4 bytes
    // make 84. The DXT5 seed below has two blocks and then one, 3 * 16 = 48, and the cube has six
    // faces of one 8-byte block.
    seeds.push_back({"fuzz_qtex", "rgba8-v0", "qtex", withData(qtexHeader(0, "RGBA8", 4, 4, 1, 3), 84)});
    seeds.push_back({"fuzz_qtex", "dxt5-v1", "qtex", withData(qtexHeader(1, "DXT5", 8, 4, 1, 2), 48)});
    seeds.push_back({"fuzz_qtex", "dxt1", "qtex", withData(qtexHeader(0, "dxt1", 8, 8, 1, 1), 32)});
    seeds.push_back({"fuzz_qtex", "ati2n", "qtex", withData(qtexHeader(0, "ATI2N", 8, 4, 1, 1), 32)});
    seeds.push_back({"fuzz_qtex", "ati1n-cube", "qtex", withData(qtexHeader(0, "ATI1N", 4, 4, 0, 1), 48)});
    // Two levels of 4 + 1 texels at 2 bytes make 10, followed by the 6 extra bytes that the
    // header's last argument announces.
    seeds.push_back({"fuzz_qtex", "r16f-v2-extra", "qtex", withData(qtexHeader(2, "R16F", 2, 2, 1, 2, 6), 10 + 6)});

    Picture rgbe = pattern(24, 4, 4, 5);
    seeds.push_back({"fuzz_hdr", "rle", "hdr", hdrFile(24, 4, rgbe.pixels, true)});
    // A 6x3 picture needs 6 * 3 * 4 = 72 bytes, taken from the front of the larger pattern.
    seeds.push_back(
        {"fuzz_hdr", "flat", "hdr", hdrFile(6, 3, Bytes(rgbe.pixels.begin(), rgbe.pixels.begin() + 72), false)});

    seeds.push_back({"fuzz_jpeg", "grey", "jpg", jpegFile(pattern(16, 16, 1), 75, false)});
    seeds.push_back({"fuzz_jpeg", "rgb", "jpg", jpegFile(pattern(16, 8, 3), 75, false)});
    seeds.push_back({"fuzz_jpeg", "rgb-progressive", "jpg", jpegFile(pattern(24, 16, 3), 75, true)});

    const struct {
        int type, bits, channels;
    } tga[] = {{2, 24, 3}, {2, 32, 4}, {10, 24, 3}, {10, 32, 4}, {3, 8, 1},
               {11, 8, 1}, {1, 8, 1},  {9, 8, 1},   {2, 16, 4}};
    for (const auto &t : tga) {
        // Type and depth together form the file name, so a new row must not repeat a pair, or its
        // seed would overwrite the earlier one.
        std::string name = "type" + std::to_string(t.type) + "-" + std::to_string(t.bits);
        seeds.push_back({"fuzz_tga", name, "tga", tgaFile(pattern(7, 3, t.channels), t.type, t.bits)});
    }

    // BMP rows are padded to a multiple of four bytes. A width of 5 needs padding at both 8 and 24
    // bits, while the 32-bit seed needs none.
    seeds.push_back({"fuzz_bmp", "8", "bmp", bmpFile(pattern(5, 3, 1), 8)});
    seeds.push_back({"fuzz_bmp", "24", "bmp", bmpFile(pattern(5, 3, 3), 24)});
    seeds.push_back({"fuzz_bmp", "32-top-down", "bmp", bmpFile(pattern(4, 3, 4), 32, true)});

    seeds.push_back({"fuzz_pcx", "8", "pcx", pcxFile(pattern(8, 3, 1), 1)});
    seeds.push_back({"fuzz_pcx", "24-padded", "pcx", pcxFile(pattern(7, 3, 3), 3, true)});

    // Kept apart from the seeds because these files must be refused, and the expected result is
    // passed per list at the end. The label in the name stops the two limits from overwriting each
    // other's files.
    std::vector<Seed> bombs;
    const struct {
        int64_t limit;
        const char *label;
    } limits[] = {{imageio::LIBRARY_MAX_IMAGE_BYTES, "library"}, {imageio::FUZZING_MAX_IMAGE_BYTES, "fuzzing"}};
    for (const auto &l : limits) {
        for (const HeaderBomb &b : headerBombs(l.limit))
            bombs.push_back({b.target, "bomb-" + b.name + "-" + l.label, b.ext, b.file});
    }

    const std::string root = ZD_FUZZ_SEED_DIR;
    // With an error code, creating folders does not throw. A folder that could not be made shows
    // up below as a failed write.
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    // An ASSERT in this lambda leaves the lambda and not the test, so the remaining seeds are
    // still checked and written.
    auto write = [&](const Seed &s, bool loads) {
        SCOPED_TRACE(::testing::Message() << s.target << "/" << s.name);
        Image image;
        // loadImage picks the reader by extension, and the corpus files have none, so the check
        // runs on a temporary copy with the right one.
        std::string check = tempPath(std::string("seed.") + s.ext);
        ASSERT_TRUE(writeFile(check, s.file));
        // This does not stop on a mismatch, so the file still reaches the corpus while the test
        // fails.
        EXPECT_EQ(image.loadImage(check.c_str()), loads);
        std::string dir = root + "/" + s.target;
        std::filesystem::create_directories(dir, ec);
        EXPECT_TRUE(writeFile(dir + "/" + s.name, s.file));
    };
    for (const Seed &s : seeds) write(s, true);
    for (const Seed &s : bombs) write(s, false);
}
