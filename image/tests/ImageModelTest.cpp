// The Image model: format tables, size arithmetic over mip chains and cube maps, creation and
// release, and the choice of reader by extension.
#include "image/Image.h"
#include "image/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zd::test;

TEST(FormatTable, ValuesAndPropertiesThatOthersRelyOn) {
    struct Case {
        Format format;
        int value;
        const char *name;
        int channels, bytesPerPixel, bytesPerBlock;
    } cases[] = {
        {FORMAT_NONE, 0, "NONE", 0, 0, 0},         {FORMAT_RGB8, 3, "RGB8", 3, 3, 0},
        {FORMAT_RGBA16, 8, "RGBA16", 4, 8, 0},     {FORMAT_RGB16F, 11, "RGB16F", 3, 6, 0},
        {FORMAT_RGBA32F, 16, "RGBA32F", 4, 16, 0}, {FORMAT_R16I, 17, nullptr, 1, 2, 0},
        {FORMAT_RGB32I, 23, nullptr, 3, 12, 0},    {FORMAT_RG32UI, 30, nullptr, 2, 8, 0},
        {FORMAT_RGBE8, 33, "RGBE8", 3, 4, 0},      {FORMAT_RGB9E5, 34, nullptr, 3, 4, 0},
        {FORMAT_RGB565, 36, "RGB565", 3, 2, 0},    {FORMAT_RGB10A2, 38, "RGB10A2", 4, 4, 0},
        {FORMAT_D16, 39, nullptr, 1, 0, 0},        {FORMAT_D24S8, 41, nullptr, 2, 0, 0},
        {FORMAT_DXT1, 43, "DXT1", 3, 0, 8},        {FORMAT_DXT3, 44, "DXT3", 4, 0, 16},
        {FORMAT_ATI1N, 46, "ATI1N", 1, 0, 8},      {FORMAT_ATI2N, 47, "ATI2N", 2, 0, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(int(c.format), c.value);
        if (c.name == nullptr) {
            EXPECT_EQ(Image::getFormatName(c.format), nullptr);
        } else {
            EXPECT_STREQ(Image::getFormatName(c.format), c.name);
        }
        EXPECT_EQ(Image::getChannelCount(c.format), c.channels);
        EXPECT_EQ(Image::getBytesPerPixel(c.format), c.bytesPerPixel);
        EXPECT_EQ(Image::getBytesPerBlock(c.format), c.bytesPerBlock);
        EXPECT_EQ(Image::isCompressedFormat(c.format), c.bytesPerBlock != 0);
    }
    // 26 formats have a name string; lookups ignore case and miss on anything else.
    int named = 0;
    for (int f = 0; f < FORMAT_COUNT; f++) named += Image::getFormatName(Format(f)) != nullptr;
    EXPECT_EQ(named, 26);
    EXPECT_EQ(Image::findFormatByName("rgba16f"), FORMAT_RGBA16F);
    EXPECT_EQ(Image::findFormatByName("Ati2n"), FORMAT_ATI2N);
    EXPECT_EQ(Image::findFormatByName("R16I"), FORMAT_NONE);
    EXPECT_EQ(Image::findFormatByName("RGBA"), FORMAT_NONE);
    // Out-of-range values are not formats.
    EXPECT_FALSE(Image::isCompressedFormat(Format(48)));
    EXPECT_FALSE(Image::isCompressedFormat(Format(-1)));
    EXPECT_EQ(Image::getBytesPerPixel(Format(99)), 0);
}

TEST(ImageSize, LevelRangesOverChainsBlocksAndCubes) {
    struct Case {
        Format format;
        int width, height, depth;
        int first, count;
        int bytes;
    } cases[] = {
        {FORMAT_RGBA8, 1, 1, 1, 0, 10, 4},            // the chain ends at 1x1x1
        {FORMAT_R8, 8, 2, 1, 0, 99, 16 + 4 + 2 + 1},  // 8x2, 4x1, 2x1, 1x1
        {FORMAT_R8, 8, 2, 1, 1, 2, 4 + 2},
        {FORMAT_DXT1, 5, 3, 1, 0, 1, 16},  // 2 x 1 blocks
        {FORMAT_DXT5, 1, 1, 1, 0, 1, 16},  // one block
        {FORMAT_ATI1N, 8, 8, 1, 0, 4, 32 + 8 + 8 + 8},
        {FORMAT_RGBA8, 256, 256, 0, 0, 9, 6 * 4 * 87381},
        {FORMAT_R16, 4, 4, 4, 0, 3, 2 * (64 + 8 + 1)},  // volume slices halve too
        {FORMAT_RGB8, 4, 4, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.depth);
        Image image;
        image.format = c.format;
        image.width = c.width;
        image.height = c.height;
        image.depth = c.depth;
        EXPECT_EQ(image.getLevelRangeSize(c.first, c.count), c.bytes);
    }
    Image rgba;
    rgba.format = FORMAT_RGBA8;
    rgba.width = rgba.height = 4;
    rgba.depth = 1;
    EXPECT_EQ(rgba.getLevelRangeSize(0, 1, FORMAT_RGBA32F), 256);  // another format's size
}

TEST(ImageSize, PixelsOfLevelsAndTexelCounts) {
    Image cube;
    cube.format = FORMAT_RGBA8;
    cube.width = cube.height = 256;
    cube.depth = 0;
    cube.mipMapCount = 9;
    uint8_t buffer[1];
    cube.pixels = buffer;
    EXPECT_EQ(cube.getPixels(0), buffer);
    EXPECT_EQ(cube.getPixels(1) - buffer, 6 * 4 * 65536);
    EXPECT_EQ(cube.getPixels(9), nullptr);
    EXPECT_EQ(cube.getPixelCount(9), 6 * 87381);
    EXPECT_EQ(cube.getPixelCount(0), 0);
    cube.pixels = nullptr;

    Image dxt;
    dxt.format = FORMAT_DXT1;
    dxt.width = 5;
    dxt.height = 3;
    dxt.depth = 1;
    EXPECT_EQ(dxt.getPixelCount(1), 15);  // texels, not blocks
}

TEST(ImageLifecycle, CreateCopiesAndReleasesBothBuffers) {
    Image image;
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width | image.height | image.depth | image.mipMapCount | image.format, 0);
    uint8_t *p = image.createEmpty(FORMAT_RGB8, 3, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(image.pixels, p);
    EXPECT_EQ(image.depth, 1);
    EXPECT_EQ(image.mipMapCount, 1);
    memset(p, 7, 18);

    image.extraData = static_cast<uint8_t *>(malloc(5));
    image.extraDataSize = 5;
    const uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    image.createFromPixels(source, FORMAT_RG8, 2, 2);
    EXPECT_EQ(image.extraData, nullptr);
    EXPECT_EQ(image.format, FORMAT_RG8);
    EXPECT_EQ(memcmp(image.pixels, source, 8), 0);
    EXPECT_NE(image.pixels, source);

    image.releaseData();
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 2);  // dimensions stay
}

TEST(ImageLoad, ExtensionChoosesTheReader) {
    // The same DDS bytes under different names: only names ending in .dds (any case) read.
    Image source;
    const uint8_t px[4] = {1, 2, 3, 4};
    source.createFromPixels(px, FORMAT_RGBA8, 1, 1);
    ASSERT_TRUE(source.saveDDS(tempPath("a.dds").c_str()));
    Bytes dds = readFile(tempPath("a.dds"));
    ASSERT_TRUE(writeFile(tempPath("b.tar.DDS"), dds));
    ASSERT_TRUE(writeFile(tempPath("c.jpg"), dds));
    ASSERT_TRUE(writeFile(tempPath("d.xyz"), dds));

    struct Case {
        std::string name;
        bool loads;
    } cases[] = {
        {tempPath("a.dds"), true},        {tempPath("b.tar.DDS"), true},
        {tempPath("c.jpg"), false},                                   // the JPEG reader refuses DDS bytes
        {tempPath("d.xyz"), false},       {"../noextension", false},  // the only dot is in ../
        {tempPath("missing.dds"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.createFromPixels(px, FORMAT_RGBA8, 1, 1);  // loading first empties the image
        EXPECT_EQ(image.loadImage(c.name.c_str()), c.loads);
        if (c.loads) {
            EXPECT_EQ(image.format, FORMAT_RGBA8);
            EXPECT_EQ(memcmp(image.pixels, px, 4), 0);
        } else {
            EXPECT_EQ(image.pixels, nullptr);
        }
    }
    Image upper;
    Picture grey = pattern(4, 4, 1);
    ASSERT_TRUE(writeFile(tempPath("e.JPG"), jpegFile(grey, 90, false)));
    EXPECT_TRUE(upper.loadImage(tempPath("e.JPG").c_str()));
    EXPECT_EQ(upper.format, FORMAT_R8);
}

#if !defined(_WIN32)  // FIFOs, devices and links are POSIX's
namespace {

// Runs loadImage while a watchdog waits. A load still running after 30 seconds (long enough for a
// loaded machine) is blocked in open() on a FIFO: the watchdog then opens the other end, which
// lets the open return (the load then reads an empty stream), and reports the block instead of
// hanging the suite.
bool loadWithoutBlocking(const std::string &path, bool &loaded) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, blocked = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (finished.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) return;
        blocked = true;
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    });
    Image image;
    loaded = image.loadImage(path.c_str());
    EXPECT_EQ(image.pixels != nullptr, loaded);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    return !blocked;
}

}  // namespace

TEST(ImageLoad, OnlyRegularFilesAreReadAndNothingElseBlocks) {
    ASSERT_EQ(mkfifo(tempPath("fifo.dds").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(tempPath("fifo.jpg").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(tempPath("folder.tga").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/null", tempPath("null.hdr").c_str()), 0);
    Image source;
    const uint8_t px[4] = {1, 2, 3, 4};
    ASSERT_TRUE(source.createFromPixels(px, FORMAT_RGBA8, 1, 1));
    ASSERT_TRUE(source.saveDDS(tempPath("regular.dds").c_str()));
    ASSERT_EQ(symlink(tempPath("regular.dds").c_str(), tempPath("link.dds").c_str()), 0);

    struct Case {
        const char *name;
        bool loads;
    } cases[] = {
        {"fifo.dds", false},  // no writer: a blocking open would wait for one for ever
        {"fifo.jpg", false},   {"folder.tga", false}, {"null.hdr", false},  // a character device
        {"regular.dds", true}, {"link.dds", true},                          // a link to a regular file is that file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = true;
        EXPECT_TRUE(loadWithoutBlocking(tempPath(c.name), loaded));
        EXPECT_EQ(loaded, c.loads);
    }
}
#endif
