// The quality tool's picture reader: the red channel of good files, and a clean error (never a
// crash or a huge allocation) for broken ones.
#include "demo/bc4/tool/PictureFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using namespace std::string_literals;  // samples may hold zero bytes

std::string writeTemp(const std::string &name, const std::string &bytes) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("bc4_picture_" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(PictureFile, ReadsTheRedChannel) {
    struct Case {
        const char *what;
        std::string bytes;
        size_t width, height;
        std::vector<uint8_t> texels;
    } cases[] = {
        {"P6 with a comment",
         std::string("P6\n# made by hand\n3 1\n255\n") + "\x01\x02\x03\x04\x05\x06\xff\x00\x00"s,
         3,
         1,
         {1, 4, 255}},
        {"P5", std::string("P5 2 2 255\n") + "\x0a\x0b\x0c\x0d", 2, 2, {10, 11, 12, 13}},
    };
    for (const Case &c : cases) {
        bc4::Channel channel;
        std::string error;
        ASSERT_TRUE(bc4::readRedChannel(writeTemp("good", c.bytes), channel, error)) << c.what << ": " << error;
        EXPECT_EQ(channel.width, c.width) << c.what;
        EXPECT_EQ(channel.height, c.height) << c.what;
        EXPECT_EQ(channel.texels, c.texels) << c.what;
    }
}

TEST(PictureFile, ReadsTheDemoPicture) {
    bc4::Channel channel;
    std::string error;
    ASSERT_TRUE(bc4::readRedChannel(std::string(ZD_DEMO_DATA_DIR) + "/Image.jpg", channel, error)) << error;
    EXPECT_EQ(channel.width, 1024u);
    EXPECT_EQ(channel.height, 1024u);
}

TEST(PictureFile, BrokenFilesFailCleanly) {
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a picture", "hello, world"},
        {"JPEG marker then junk", std::string("\xff\xd8\xff\xe0 this is not a JPEG stream at all")},
        {"samples cut short", std::string("P6 4 4 255\n") + "\x01\x02\x03"},
        {"16-bit samples", "P5 1 1 65535\n\x01\x02"},
        {"zero width", "P5 0 4 255\n"},
        {"absurd size", "P6 999999 999999 255\n"},
        {"header without numbers", "P6 x y z\n"},
    };
    for (const Case &c : cases) {
        bc4::Channel channel;
        std::string error;
        EXPECT_FALSE(bc4::readRedChannel(writeTemp("bad", c.bytes), channel, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    bc4::Channel channel;
    std::string error;
    EXPECT_FALSE(bc4::readRedChannel("/nonexistent/bc4/picture.jpg", channel, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    // A JPEG cut short would decode with made-up grey rows: it is refused, as the image library's
    // other users refuse it.
    std::ifstream in(std::string(ZD_DEMO_DATA_DIR) + "/Image.jpg", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(bc4::readRedChannel(writeTemp("cut.jpg", whole.substr(0, whole.size() / 2)), channel, error));
    EXPECT_NE(error.find("JPEG"), std::string::npos) << error;

#if !defined(_WIN32)  // FIFOs are POSIX's
    // A FIFO is refused at once instead of waiting for a writer.
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() / "bc4_picture_fifo.jpg";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(bc4::readRedChannel(fifo.string(), channel, error));
    EXPECT_EQ(error, "not a regular file");
    std::filesystem::remove(fifo);
#endif
}

}  // namespace
