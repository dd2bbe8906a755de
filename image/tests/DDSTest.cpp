// DDS reading and writing: round trips of every written format through mip chains, volumes and
// cube maps, the header fields the writer sets, the mask forms the reader accepts, and damaged
// files.
#include "image/Image.h"
#include "image/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zd::test;

namespace {

// Fills an image of the given shape with bytes that differ per level, face and position.
void makeImage(Image &image, Format format, int w, int h, int depth, int mips) {
    // The image may still hold pixels from an earlier use, so they go before the fields change.
    // The format, the dimensions and the level count must all be set before the size is asked for.
    image.releaseData();
    image.format = format;
    image.width = w;
    image.height = h;
    image.depth = depth;
    image.mipMapCount = mips;
    size_t size = size_t(image.getLevelRangeSize(0, mips));
    image.pixels = static_cast<uint8_t *>(malloc(size));
    // Byte 0 is 3, byte 1 is 34 and byte 256 is 10. Without the (i >> 8) term the bytes would
    // repeat after 256, which is exactly one 8x8 RGBA8 cube face, and swapped faces would compare
    // equal.
    for (size_t i = 0; i < size; i++) image.pixels[i] = uint8_t(i * 31 + (i >> 8) * 7 + 3);
}

// Reads a little-endian value at a byte offset counted from the start of the file, whatever the
// host's byte order. Each byte is widened before it is shifted, so a top byte of 0x80 or more does
// not run into the sign bit of an int. The caller must make sure that four bytes are there.
uint32_t field(const Bytes &file, size_t at) {
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
           uint32_t(file[at + 3]) << 24;
}

}  // namespace

// Saves and reloads each format in each shape, then compares all levels and faces byte for byte. A
// step that saving applies, such as a red/blue swap or a reordering of faces, must therefore be
// undone exactly by loading.
TEST(DDSRoundTrip, EveryWrittenFormatReadsBackIdentical) {
    const Format formats[] = {
        FORMAT_R8,    FORMAT_RG8,    FORMAT_RGB8,    FORMAT_RGBA8,  FORMAT_R16,      FORMAT_RGB10A2,
        FORMAT_RG16,  FORMAT_RGBA16, FORMAT_R16F,    FORMAT_RG16F,  FORMAT_RGBA16F,  FORMAT_R32F,
        FORMAT_RG32F, FORMAT_RGB32F, FORMAT_RGBA32F, FORMAT_RGB9E5, FORMAT_RG11B10F, FORMAT_DXT1,
        FORMAT_DXT3,  FORMAT_DXT5,   FORMAT_ATI1N,   FORMAT_ATI2N,
    };
    // The chains run down to a single texel: 16x8, 8x4, 4x2, 2x1, 1x1 for the 2D one. 5x3 is no
    // multiple of four, so block formats must round up to 2x1 blocks. A depth of 0 marks a cube
    // map.
    struct Shape {
        const char *what;
        int w, h, depth, mips;
    } shapes[] = {
        {"2D chain", 16, 8, 1, 5}, {"single level", 5, 3, 1, 1}, {"row", 8, 1, 1, 1},
        {"volume", 8, 4, 4, 4},    {"cube", 8, 8, 0, 4},
    };
    for (Format f : formats) {
        for (const Shape &s : shapes) {
            // Some formats, such as RGB9E5, have no name string and print as "(null)", so the
            // number is needed to tell which one failed.
            SCOPED_TRACE(::testing::Message() << Image::getFormatName(f) << " " << int(f) << " " << s.what);
            Image source;
            makeImage(source, f, s.w, s.h, s.depth, s.mips);
            const size_t size = size_t(source.getLevelRangeSize(0, s.mips));
            // Taken before the save, so that it can show both whether saving altered the source
            // and whether the reloaded pixels match.
            Bytes before(source.pixels, source.pixels + size);
            std::string path = tempPath("round.dds");
            ASSERT_TRUE(source.saveDDS(path.c_str()));
            EXPECT_EQ(memcmp(source.pixels, before.data(), size), 0) << "saving changed the image";

            Image back;
            ASSERT_TRUE(back.loadImage(path.c_str()));
            EXPECT_EQ(back.format, f);
            EXPECT_EQ(back.width, s.w);
            EXPECT_EQ(back.height, s.h);
            EXPECT_EQ(back.depth, s.depth);
            EXPECT_EQ(back.mipMapCount, s.mips);
            EXPECT_EQ(memcmp(back.pixels, before.data(), size), 0);
        }
    }
}

// Checks raw header fields at fixed offsets, because a round trip alone would not notice a mistake
// that the writer and the reader share.
TEST(DDSWrite, HeaderFieldsForChainsSingleLevelsCubesAndVolumes) {
    // A single level is stored as a count of 0, and depth is 0 unless the image is a volume. The
    // extra bits in flags, caps and caps2 are written as separate terms, so each row shows what
    // its shape adds to the plain 2D values.
    struct Case {
        const char *what;
        int w, h, depth, mips;
        uint32_t flags, mipField, depthField, caps, caps2;
    } cases[] = {
        {"chain", 256, 256, 1, 9, 0x1007 | 0x20000, 9, 0, 0x1000 | 0x400008, 0},
        {"single", 64, 32, 1, 1, 0x1007, 0, 0, 0x1000, 0},
        {"cube", 16, 16, 0, 1, 0x1007, 0, 0, 0x1000 | 0x8, 0xFE00},
        {"volume", 8, 8, 4, 1, 0x1007 | 0x800000, 0, 4, 0x1000 | 0x8, 0x200000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        makeImage(image, FORMAT_RGBA8, c.w, c.h, c.depth, c.mips);
        ASSERT_TRUE(image.saveDDS(tempPath("h.dds").c_str()));
        Bytes file = readFile(tempPath("h.dds"));
        // The field reads below go up to byte 115 and are not bounds-checked, so a short file has
        // to stop the test here.
        ASSERT_GE(file.size(), 128u);
        EXPECT_EQ(field(file, 0), 0x20534444u);
        EXPECT_EQ(field(file, 4), 124u);
        EXPECT_EQ(field(file, 8), c.flags);
        // Height comes before width in the header. The unequal sides of the 64x32 case would
        // reveal a mix-up.
        EXPECT_EQ(field(file, 12), uint32_t(c.h));
        EXPECT_EQ(field(file, 16), uint32_t(c.w));
        EXPECT_EQ(field(file, 24), c.depthField);
        EXPECT_EQ(field(file, 28), c.mipField);
        EXPECT_EQ(field(file, 76), 32u);
        EXPECT_EQ(field(file, 80), 0x41u);
        EXPECT_EQ(field(file, 88), 32u);
        // In little-endian order the mask 0xFF0000 selects the third byte of a pixel and 0xFF the
        // first, so these masks declare blue first. The pixel bytes checked below must agree:
        // memory starts 3, 34, 65, so the file holds 65 at byte 128 and 3 at byte 130.
        EXPECT_EQ(field(file, 92), 0xFF0000u);
        EXPECT_EQ(field(file, 100), 0xFFu);
        EXPECT_EQ(field(file, 104), 0xFF000000u);
        EXPECT_EQ(field(file, 108), c.caps);
        EXPECT_EQ(field(file, 112), c.caps2);
        // The levels follow the header with no padding between or after them. The 256x256 chain
        // has 87381 texels of 4 bytes, which makes 349524 + 128 = 349652 bytes.
        EXPECT_EQ(file.size(), 128u + size_t(image.getLevelRangeSize(0, c.mips)));
        // Blue first in the file.
        EXPECT_EQ(file[128], image.pixels[2]);
        EXPECT_EQ(file[130], image.pixels[0]);
    }
}

// Covers formats that are written with a code instead of channel masks, so field 80 is 0x4 here
// and not 0x41. A dxgi of 0 in the table means that the code at offset 84 is enough and no
// extension follows the header.
TEST(DDSWrite, CodedAndExtensionForms) {
    struct Case {
        Format format;
        uint32_t fourCC, dxgi, dimension;
        int height, depth;
    } cases[] = {
        {FORMAT_RG16, 34, 0, 0, 4, 1},
        {FORMAT_RGBA32F, 116, 0, 0, 4, 1},
        {FORMAT_DXT5, 0x35545844, 0, 0, 4, 1},
        {FORMAT_ATI2N, 0x32495441, 0, 0, 4, 1},
        {FORMAT_RGB32F, 0x30315844, 6, 3, 4, 1},
        {FORMAT_RGB9E5, 0x30315844, 67, 2, 1, 1},  // one row: one-dimensional
        {FORMAT_RG11B10F, 0x30315844, 26, 4, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.format));
        Image image;
        makeImage(image, c.format, 4, c.height, c.depth, 1);
        ASSERT_TRUE(image.saveDDS(tempPath("c.dds").c_str()));
        Bytes file = readFile(tempPath("c.dds"));
        EXPECT_EQ(field(file, 80), 0x4u);
        EXPECT_EQ(field(file, 84), c.fourCC);
        // The 20-byte extension moves the pixels from byte 128 to byte 148. For the 4x1 RGB9E5
        // case the file is 128 + 20 + 16 = 164 bytes long.
        size_t data = 128;
        if (c.dxgi != 0) {
            EXPECT_EQ(field(file, 128), c.dxgi);
            EXPECT_EQ(field(file, 132), c.dimension);
            EXPECT_EQ(field(file, 136), 0u);
            EXPECT_EQ(field(file, 140), 1u);
            data += 20;
        }
        EXPECT_EQ(file.size(), data + size_t(image.getLevelRangeSize(0, 1)));
    }
}

// A refused save must leave nothing on disk, so the format has to be checked before the output is
// created.
TEST(DDSWrite, FormatsWithoutAFormAreRefusedBeforeAFileExists) {
    const Format formats[] = {FORMAT_NONE,  FORMAT_RGB565, FORMAT_RGBA4, FORMAT_RGBA32UI,
                              FORMAT_RGB16, FORMAT_RGBE8,  FORMAT_R16I};
    for (Format f : formats) {
        SCOPED_TRACE(int(f));
        Image image;
        makeImage(image, f, 4, 4, 1, 1);
        // Each format gets its own file name, so a file left behind by one case cannot affect the
        // check of the next.
        std::string path = tempPath("refused" + std::to_string(int(f)) + ".dds");
        EXPECT_FALSE(image.saveDDS(path.c_str()));
        EXPECT_FALSE(fileExists(path));
    }
    // RGBA8 can be written, so this failure can come only from the folder that does not exist.
    Image image;
    makeImage(image, FORMAT_RGBA8, 4, 4, 1, 1);
    EXPECT_FALSE(image.saveDDS((tempPath("no-such-folder") + "/x.dds").c_str()));
}

// Memory holds level after level, each with its six faces, while the file holds face after face.
// Level 1 of face 2 is at 1536 + 2 * 64 = 1664 in memory, but at 128 + 2 * 340 + 256 = 1064 in the
// file.
TEST(DDSRead, CubeFacesReorderAndTopLevelOnlyTakesTheRightBytes) {
    Image cube;
    makeImage(cube, FORMAT_RGBA8, 8, 8, 0, 4);
    ASSERT_TRUE(cube.saveDDS(tempPath("cube.dds").c_str()));
    Bytes file = readFile(tempPath("cube.dds"));
    // The file holds face after face, each with all its levels: 256 + 64 + 16 + 4 bytes a face.
    const size_t faceBytes = 256 + 64 + 16 + 4;
    for (int face = 0; face < 6; face++) {
        for (int level = 0; level < 4; level++) {
            // Level sizes of a cube count all six faces, hence the division by six here and in the
            // file offset.
            size_t levelFace = size_t(cube.getLevelRangeSize(level, 1)) / 6;
            size_t inFile = 128 + face * faceBytes + size_t(cube.getLevelRangeSize(0, level)) / 6;
            const uint8_t *mem = cube.getPixels(level) + face * levelFace;
            // Compare green and alpha, which the red/blue swap leaves in place.
            EXPECT_EQ(file[inFile + 1], mem[1]) << face << " " << level;
            EXPECT_EQ(file[inFile + levelFace - 1], mem[levelFace - 1]) << face << " " << level;
        }
    }
    Image top;
    // The top levels of two faces lie 340 bytes apart in the file but 256 apart in memory, so the
    // reader has to skip the 84 bytes of smaller levels after each face. One straight read of 1536
    // bytes would go wrong from the second face on.
    ASSERT_TRUE(top.loadDDS(tempPath("cube.dds").c_str(), IMAGE_TOP_LEVEL_ONLY));
    EXPECT_EQ(top.mipMapCount, 1);
    EXPECT_EQ(top.depth, 0);
    for (int face = 0; face < 6; face++)
        EXPECT_EQ(memcmp(top.pixels + face * 256, cube.pixels + face * 256, 256), 0) << face;

    Image chain;
    makeImage(chain, FORMAT_R8, 16, 16, 1, 5);
    ASSERT_TRUE(chain.saveDDS(tempPath("chain.dds").c_str()));
    // Loads into the image that still holds the cube, so the old contents must be replaced, and
    // checks that loadImage passes the flag on to the DDS reader.
    ASSERT_TRUE(top.loadImage(tempPath("chain.dds").c_str(), IMAGE_TOP_LEVEL_ONLY));
    EXPECT_EQ(top.mipMapCount, 1);
    EXPECT_EQ(memcmp(top.pixels, chain.pixels, 256), 0);
}

// Each case is a single pixel described by masks alone. The four bytes all differ, so the first
// one in memory tells whether red and blue were swapped: 30 if they were, 10 if not. The table
// expects the swap for the 24- and 32-bit layouts with 8-bit channels and blue first, and not for
// packed formats such as RGB565.
TEST(DDSRead, MaskFormsAndRedBlueOrder) {
    const uint8_t px[4] = {10, 20, 30, 40};
    struct Case {
        uint32_t bits, r, g, b, a;
        Format format;
        uint8_t first;  // first byte in memory
    } cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, FORMAT_RGBA8, 30},  // blue stored first: swapped
        {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, FORMAT_RGBA8, 10},  // red first: unchanged
        {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, FORMAT_RGB10A2, 10},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, FORMAT_RGB8, 30},
        {16, 0xFF, 0, 0, 0xFF00, FORMAT_RG8, 10},  // luminance, then alpha
        {16, 0xF00, 0xF0, 0xF, 0xF000, FORMAT_RGBA4, 10},
        {16, 0xF800, 0x7E0, 0x1F, 0, FORMAT_RGB565, 10},
        {16, 0xFFFF, 0, 0, 0, FORMAT_R16, 10},
        {8, 0xFF, 0, 0, 0, FORMAT_R8, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, format " << int(c.format));
        Bytes file = ddsHeader(1, 1, 0, c.bits, c.r, c.g, c.b, c.a);
        file.insert(file.end(), px, px + c.bits / 8);
        ASSERT_TRUE(writeFile(tempPath("m.dds"), file));
        Image image;
        ASSERT_TRUE(image.loadDDS(tempPath("m.dds").c_str()));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.pixels[0], c.first);
    }
}

// Builds the extension by hand, with its fields at the same offsets that the writer test checks:
// 0, 4 and 12 within the 20 bytes. Numbers without a matching format must make the load fail.
TEST(DDSRead, ExtensionFormats) {
    struct Case {
        uint32_t dxgi;
        Format format;
        bool loads;
    } cases[] = {
        {28, FORMAT_RGBA8, true},
        {61, FORMAT_R8, true},
        {2, FORMAT_RGBA32F, true},
        {80, FORMAT_ATI1N, true},
        {83, FORMAT_ATI2N, true},
        {24, FORMAT_RGB10A2, true},
        {87, FORMAT_NONE, false},  // a BGRA layout the library
                                   // has no format for
        {0, FORMAT_NONE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dxgi);
        Bytes file = ddsHeader(4, 4, 0x30315844, 0, 0, 0, 0, 0);
        Bytes ext(20, 0);
        put32(ext, 0, c.dxgi);
        put32(ext, 4, 3);
        put32(ext, 12, 1);
        append(file, ext);
        // 256 bytes are enough for 4x4 texels of RGBA32F, the largest format here, so no refusal
        // is due to missing data. For the smaller formats the surplus must not prevent loading.
        file.resize(file.size() + 256, 0x5A);
        ASSERT_TRUE(writeFile(tempPath("x.dds"), file));
        Image image;
        EXPECT_EQ(image.loadDDS(tempPath("x.dds").c_str()), c.loads);
        if (c.loads) {
            EXPECT_EQ(image.format, c.format);
        }
    }
}

// Most cases change one thing in a valid file of 128 + 340 = 468 bytes, so that the failure can be
// traced to that change.
TEST(DDSRead, DamagedFilesFailWithoutPixels) {
    Image good;
    makeImage(good, FORMAT_RGBA8, 8, 8, 1, 4);
    ASSERT_TRUE(good.saveDDS(tempPath("good.dds").c_str()));
    const Bytes valid = readFile(tempPath("good.dds"));

    struct Case {
        const char *what;
        Bytes file;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header cut", Bytes(valid.begin(), valid.begin() + 100)});
    cases.push_back({"last level cut", Bytes(valid.begin(), valid.end() - 1)});
    cases.push_back({"no pixels", Bytes(valid.begin(), valid.begin() + 128)});
    Bytes magic = valid;
    magic[3] = 'X';
    cases.push_back({"wrong magic", magic});
    // The top level would take 2^30 * 2^30 * 4 = 2^62 bytes. The low 32 bits of that are zero, so
    // a size computed in 32 bits would seem to fit in the file.
    Bytes huge = valid;
    put32(huge, 16, 0x40000000);
    put32(huge, 12, 0x40000000);
    cases.push_back({"size overflows 32 bits", huge});
    // As a signed 32-bit number this width is -16.
    Bytes negative = valid;
    put32(negative, 16, 0xFFFFFFF0);
    cases.push_back({"negative width", negative});
    // An 8x8 chain ends after four levels, and getLevelRangeSize stops there too, so 20 levels
    // come to the same 340 bytes. Comparing sizes would not catch this; the count itself has to be
    // checked.
    Bytes mips = valid;
    put32(mips, 28, 20);
    cases.push_back({"more levels than the chain", mips});
    Bytes bits = valid;
    put32(bits, 88, 12);
    cases.push_back({"unknown bit count", bits});
    // The header announces six faces of 256 bytes, 1536 in all, but 1280 follow.
    Bytes cube = ddsHeader(8, 8, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 0xFE00);
    cube.resize(cube.size() + 5 * 256, 1);
    cases.push_back({"cube with five faces", cube});
    Bytes dx10 = ddsHeader(4, 4, 0x30315844, 0, 0, 0, 0, 0);
    dx10.resize(dx10.size() + 10, 0);
    cases.push_back({"extension cut", dx10});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(tempPath("bad.dds"), c.file));
        Image image;
        EXPECT_FALSE(image.loadDDS(tempPath("bad.dds").c_str()));
        // Some cases fail only once pixel data is being read, and even then no partly filled
        // buffer may remain.
        EXPECT_EQ(image.pixels, nullptr);
    }
}
