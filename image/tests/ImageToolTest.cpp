// The imagetool command: the info line, conversions to DDS, and the failures it must report
// with exit status 1 and a message.
#include "image/Image.h"
#include "image/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/support/SmallDisk.h"
#endif

using namespace zd::test;

namespace {

struct Result {
    int status;
    std::string out, err;
};

// std::system's result: the program's exit code on Windows, a wait status elsewhere.
int exitStatus(int raw) {
#if defined(_WIN32)
    return raw;
#else
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

Result tool(const std::string &args) {
    std::string out = tempPath("tool.out"), err = tempPath("tool.err");
    // In the platform's own separators: Windows' command interpreter reads a leading '/' as a switch.
    const std::string program = std::filesystem::path(ZD_IMAGETOOL).make_preferred().string();
#if defined(_WIN32)
    const std::string command = program;
#else
    // A tool that blocks is stopped after a while (and then exits with 124), so a case fails
    // instead of hanging the suite; the while is long enough for a loaded machine.
    const std::string command = "timeout 60 " + program;
#endif
    int raw = std::system((command + " " + args + " >" + out + " 2>" + err).c_str());
    Bytes o = readFile(out), e = readFile(err);
    // Text output: Windows ends its lines with "\r\n".
    auto text = [](const Bytes &b) {
        std::string s(b.begin(), b.end());
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        return s;
    };
    return {exitStatus(raw), text(o), text(e)};
}

}  // namespace

TEST(ImageTool, InfoLines) {
    Image cube;
    cube.format = FORMAT_RGBA16F;
    cube.width = cube.height = 8;
    cube.depth = 0;
    cube.mipMapCount = 4;
    cube.pixels = static_cast<uint8_t *>(calloc(size_t(cube.getLevelRangeSize(0, 4)), 1));
    ASSERT_TRUE(cube.saveDDS(tempPath("cube.dds").c_str()));
    Image e5;
    const uint8_t px[4] = {1, 2, 3, 4};
    e5.createFromPixels(px, FORMAT_RGB9E5, 1, 1);
    ASSERT_TRUE(e5.saveDDS(tempPath("e5.dds").c_str()));
    ASSERT_TRUE(writeFile(tempPath("grey.jpg"), jpegFile(pattern(9, 5, 1), 90, false)));

    struct Case {
        std::string file, line;
    } cases[] = {
        {"cube.dds", "format=RGBA16F width=8 height=8 depth=0 levels=4\n"},
        {"e5.dds", "format=RGB9E5 width=1 height=1 depth=1 levels=1\n"},  // no name string
        {"grey.jpg", "format=R8 width=9 height=5 depth=1 levels=1\n"},
    };
    for (const Case &c : cases) {
        Result r = tool("info " + tempPath(c.file));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.line);
    }
}

TEST(ImageTool, ConvertUnpacksConvertsAndSaves) {
    ASSERT_TRUE(writeFile(tempPath("in.jpg"), jpegFile(pattern(16, 8, 3), 90, false)));
    Result r = tool("convert " + tempPath("in.jpg") + " " + tempPath("out.dds") + " rgba16f");
    ASSERT_EQ(r.status, 0) << r.err;
    Image out;
    ASSERT_TRUE(out.loadImage(tempPath("out.dds").c_str()));
    EXPECT_EQ(out.format, FORMAT_RGBA16F);
    EXPECT_EQ(out.width, 16);

    // A packed RGB565 file is unpacked to RGB8, then saved as it is.
    Bytes dds = ddsHeader(2, 1, 0, 16, 0xF800, 0x7E0, 0x1F, 0);
    append(dds, {0x00, 0xF8, 0xE0, 0x07});
    ASSERT_TRUE(writeFile(tempPath("565.dds"), dds));
    r = tool("convert " + tempPath("565.dds") + " " + tempPath("rgb.dds"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(out.loadImage(tempPath("rgb.dds").c_str()));
    EXPECT_EQ(out.format, FORMAT_RGB8);
    const uint8_t expect[6] = {255, 0, 0, 0, 255, 0};
    EXPECT_EQ(memcmp(out.pixels, expect, 6), 0);
}

TEST(ImageTool, FailuresExitOneWithAMessage) {
    ASSERT_TRUE(writeFile(tempPath("bad.tga"), Bytes(10, 0)));
    ASSERT_TRUE(writeFile(tempPath("ok.jpg"), jpegFile(pattern(8, 8, 3), 90, false)));
    const std::string cases[] = {
        "info " + tempPath("missing.dds"),
        "info " + tempPath("bad.tga"),
        "info " + tempPath("file.png"),
        "convert " + tempPath("ok.jpg") + " " + tempPath("o.dds") + " RGBX",    // unknown name
        "convert " + tempPath("ok.jpg") + " " + tempPath("o.dds") + " RGB565",  // no rule
        "convert " + tempPath("ok.jpg") + " " + tempPath("o.dds") + " RGB16",   // no DDS form
        "convert " + tempPath("ok.jpg") + " /nonexistent-folder/o.dds",
        "frobnicate",
    };
    for (const std::string &args : cases) {
        SCOPED_TRACE(args);
        Result r = tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

#if !defined(_WIN32)  // FIFOs are POSIX's
TEST(ImageTool, NonRegularFilesAreRefusedAtOnceWithTheReason) {
    ASSERT_EQ(mkfifo(tempPath("pipe.dds").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(tempPath("dir.jpg").c_str(), 0700), 0);
    struct Case {
        std::string args, message;
    } cases[] = {
        {"info " + tempPath("pipe.dds"), "pipe.dds: not a regular file\n"},
        {"convert " + tempPath("pipe.dds") + " " + tempPath("p.dds"), "pipe.dds: not a regular file\n"},
        {"info " + tempPath("dir.jpg"), "dir.jpg: not a regular file\n"},
        {"info " + tempPath("absent.bmp"), "absent.bmp: cannot open: No such file or directory\n"},
        {"convert " + tempPath("fifo-in.jpg") + " " + tempPath("pipe.dds"), "pipe.dds: not a regular file\n"},
    };
    ASSERT_TRUE(writeFile(tempPath("fifo-in.jpg"), jpegFile(pattern(8, 8, 3), 90, false)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Result r = tool(c.args);
        EXPECT_EQ(r.status, 1);  // 124 when the tool blocked on the FIFO
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fileExists(tempPath("p.dds")));
}
#endif

#if !defined(_WIN32)
TEST(ImageTool, AFullDiskIsReportedAsSuchAndTheOldOutputStays) {
    SmallDisk disk(64 << 10);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
    ASSERT_TRUE(writeFile(tempPath("big.jpg"), jpegFile(pattern(256, 256, 3), 90, false)));
    const Bytes old(1000, 7);
    ASSERT_TRUE(writeFile(disk.file("old.dds"), old));
    Result r = tool("convert " + tempPath("big.jpg") + " " + disk.file("old.dds") + " RGBA8");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("old.dds: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(disk.file("old.dds")), old);
}
#endif
