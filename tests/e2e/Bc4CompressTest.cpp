// bc4compress on the demo's picture: a one-level ATI1 DDS whose blocks are the encoder's, with
// its quality against the exact optimum and min/max endpoints; a picture whose sides are not
// multiples of 4 on the device and with --cpu, block for block the processor copy's; and the
// inputs it must refuse.
#include "demo/bc4/Bc4.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/SmallDisk.h"

namespace {

std::string tempPath(const char *name) {
    return std::string("/tmp/zd_bc4compress_") + std::to_string(getpid()) + "_" + name;
}

// Runs the tool with its standard error caught; returns the exit status.
int runTool(const std::string &args, std::string &errors) {
    const std::string errFile = tempPath("stderr.txt");
    const std::string command =
        // A tool that blocks (on a FIFO, say) is stopped, so a case fails instead of hanging the suite.
        std::string("SDL_VIDEODRIVER=offscreen timeout 120 '") + ZD_BC4COMPRESS + "' " + args + " 2>'" + errFile + "'";
    int status = std::system(command.c_str());
    std::ifstream in(errFile);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> redChannel(const char *file) {
    Image image;
    EXPECT_TRUE(image.loadImage(file));
    const int step = Image::getBytesPerPixel(image.format);
    std::vector<uint8_t> red(size_t(image.width) * size_t(image.height));
    for (size_t i = 0; i < red.size(); i++) red[i] = image.pixels[i * size_t(step)];
    return red;
}

// An uncompressed 24-bit TGA of the given size, all grey, or with `pattern` a different red in
// every texel (and green and blue apart from it).
void writeTga(const std::string &path, int w, int h, bool pattern = false) {
    uint8_t header[18] = {};
    header[2] = 2;
    header[12] = uint8_t(w), header[13] = uint8_t(w >> 8);
    header[14] = uint8_t(h), header[15] = uint8_t(h >> 8);
    header[16] = 24;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(header), sizeof header);
    std::vector<char> pixels(size_t(w) * size_t(h) * 3, char(0x80));
    for (size_t i = 0; pattern && i < pixels.size(); i += 3) {
        const size_t t = i / 3;
        pixels[i + 2] = char((t * 37 + (t / size_t(w)) * 11 + (t * t) % 29) & 0xFF);  // red (stored last)
        pixels[i + 1] = char(t & 0xFF);
        pixels[i] = char(255 - (t & 0xFF));
    }
    out.write(pixels.data(), std::streamsize(pixels.size()));
}

// Runs the tool with `args` (the input first) writing `out`, and reads its output back: a
// one-level ATI1 file of width x height; its blocks, or none when the run or the file is wrong.
std::vector<uint64_t> toolBlocks(const std::string &args, const std::string &out, int width, int height) {
    std::string errors;
    EXPECT_EQ(runTool(args + " '" + out + "'", errors), 0) << errors;
    Image dds;
    const bool read = dds.loadImage(out.c_str());
    std::remove(out.c_str());
    EXPECT_TRUE(read);
    EXPECT_EQ(dds.format, FORMAT_ATI1N);
    EXPECT_EQ(dds.width, width);
    EXPECT_EQ(dds.height, height);
    EXPECT_EQ(dds.mipMapCount, 1);
    const size_t count = size_t((width + 3) / 4) * size_t((height + 3) / 4);
    if (!read || dds.getLevelRangeSize(0, 1) != int(count * 8)) return {};
    std::vector<uint64_t> blocks(count);
    std::memcpy(blocks.data(), dds.pixels, count * 8);
    return blocks;
}

TEST(Bc4Compress, WritesTheEncodersBlocksAsAnAti1FileCloseToTheOptimum) {
    const std::vector<uint64_t> blocks =
        toolBlocks(std::string("'") + ZD_DEMO_DATA_DIR "/Image.jpg'", tempPath("Image.dds"), 1024, 1024);
    ASSERT_EQ(blocks.size(), 65536u);

    const std::vector<uint8_t> red = redChannel(ZD_DEMO_DATA_DIR "/Image.jpg");
    EXPECT_TRUE(blocks == bc4::encodeImageLikeShader(red.data(), 1024, 1024));

    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const double shader = bc4::imagePsnr(red.data(), 1024, 1024, blocks);
    const double optimal = bc4::imagePsnr(red.data(), 1024, 1024,
                                          bc4::encodeImage(red.data(), 1024, 1024, bc4::Encoder::Optimal, threads));
    const double minMax =
        bc4::imagePsnr(red.data(), 1024, 1024, bc4::encodeImage(red.data(), 1024, 1024, bc4::Encoder::MinMax, threads));
    std::printf("bc4compress PSNR on Image.jpg (red): %.3f dB; exact optimum %.3f dB; min/max %.3f dB; gap %.3f dB\n",
                shader, optimal, minMax, optimal - shader);
    RecordProperty("psnr_shader", std::to_string(shader));
    RecordProperty("psnr_optimal", std::to_string(optimal));
    RecordProperty("psnr_minmax", std::to_string(minMax));
    EXPECT_LE(optimal - shader, 0.3);
    EXPECT_GE(shader, minMax);
}

// Sides of 37 and 22 texels: the last column and the last two rows of blocks are padded by
// repeating the edge, the same on the device and on the processor.
TEST(Bc4Compress, EncodesAnySizeOnTheDeviceAndWithCpuAlike) {
    const std::string picture = tempPath("odd.tga");
    writeTga(picture, 37, 22, true);
    const std::vector<uint8_t> red = redChannel(picture.c_str());
    const std::vector<uint64_t> expected = bc4::encodePicture(red.data(), 37, 22, bc4::Encoder::LikeShader);
    ASSERT_EQ(expected.size(), 10u * 6u);
    for (const char *mode : {"", "--cpu "}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(toolBlocks(std::string(mode) + "'" + picture + "'", tempPath("odd.dds"), 37, 22) == expected);
    }
    std::remove(picture.c_str());
}

TEST(Bc4Compress, RefusesWhatItCannotEncode) {
    const std::string wide = tempPath("wide.tga");
    writeTga(wide, 8193, 1);
    const std::string out = tempPath("refused.dds");
    struct {
        std::string args;
        const char *message;
    } cases[] = {
        {"", "usage: bc4compress IN OUT.dds"},
        {"'/nonexistent/picture.jpg' '" + out + "'", "couldn't read the picture \"/nonexistent/picture.jpg\""},
        {"'" + wide + "' '" + out + "'", "the picture is 8193x1, the encoder takes 1 to 8192 texels a side"},
        {"--cpu '" + wide + "' '" + out + "' compress.shd", "usage: bc4compress IN OUT.dds"},
        {std::string("'") + ZD_DEMO_DATA_DIR "/Image.jpg' '" + out + "' /nonexistent/compress.shd",
         "couldn't load \"/nonexistent/compress.shd\""},
        {std::string("'") + ZD_DEMO_DATA_DIR "/Image.jpg' /nonexistent/folder/out.dds",
         "couldn't write \"/nonexistent/folder/out.dds\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        std::string errors;
        EXPECT_NE(runTool(c.args, errors), 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_NE(access(out.c_str(), F_OK), 0) << "a refused input left an output file";
    }
    std::remove(wide.c_str());
}

// An input or output it cannot use is reported with the reason, and what was at the name stays:
// a FIFO (refused, not opened) and a full disk (an older file there is kept whole).
TEST(Bc4Compress, FifosAndAFullDiskAreReportedAndLeaveWhatWasThere) {
    const std::string picture = std::string("'") + ZD_DEMO_DATA_DIR "/Image.jpg' ";
    const std::string fifo = tempPath("out.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string errors;
    EXPECT_EQ(runTool(picture + "'" + fifo + "'", errors), 1);
    EXPECT_NE(errors.find("couldn't write \"" + fifo + "\": not a regular file"), std::string::npos) << errors;
    EXPECT_EQ(runTool("'" + fifo + "' '" + tempPath("o.dds") + "'", errors), 1);
    EXPECT_NE(errors.find("couldn't read the picture \"" + fifo + "\": not a regular file"), std::string::npos)
        << errors;
    struct stat st {};
    EXPECT_TRUE(lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    std::remove(fifo.c_str());

    zd::test::SmallDisk disk(64 << 10);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
    const std::string old = disk.file("old.dds");
    std::ofstream(old, std::ios::binary) << "an older file";
    EXPECT_EQ(runTool(picture + "'" + old + "'", errors), 1);  // 512 KiB of blocks
    EXPECT_NE(errors.find("No space left on device"), std::string::npos) << errors;
    std::ifstream in(old, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older file");
}

}  // namespace
