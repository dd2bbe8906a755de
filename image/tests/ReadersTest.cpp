// The HDR, TGA, BMP, PCX and JPEG readers on fixtures laid out by hand: every accepted variant
// gives the top-down, red-first picture, and damaged files (truncated data, runs past their row
// or past the picture, absurd sizes) fail with no pixels left behind.
#include "image/Image.h"
#include "image/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace zd::test;

namespace {

// Writes fixture files to a temporary path and loads them through Image::loadImage, with the
// format under test given by the file extension. The accepted variants start from a Picture, which
// a fixture function encodes, and the loaded image is compared with it by memcmp, by expectPixels
// or, for JPEG, within a tolerance. A few files are spelled out byte by byte where exact packet or
// word values matter. The refused files are mostly a good file with one field or length changed,
// and go through expectRefused, which also demands that no pixels remain.
bool load(Image &image, const Bytes &file, const char *ext) {
    std::string path = tempPath(std::string("r.") + ext);
    return writeFile(path, file) && image.loadImage(path.c_str());
}

// Checks every pixel of a loaded RGB8/RGBA8/R8 image against what the picture should give.
template <typename Expect>
void expectPixels(const Image &image, int channels, Expect expect) {
    // A fatal assertion leaves only this function, not the calling test; here it keeps the loop
    // from reading through a null pointer. Such assertions also require the void return type.
    ASSERT_NE(image.pixels, nullptr);
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            for (int c = 0; c < channels; c++) {
                // Rows are expected to follow each other without padding, whatever alignment the
                // file format uses.
                uint8_t got = image.pixels[(size_t(y) * image.width + x) * channels + c];
                uint8_t want = expect(x, y, c);
                // Stops at the first difference, so one wrong picture gives one message instead of
                // one per channel value.
                if (got != want) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << int(got)
                                  << " != " << int(want);
                    return;
                }
            }
        }
    }
}

void expectRefused(const Bytes &file, const char *ext) {
    // A fresh Image for each file, so that pixels of an earlier load cannot be mistaken for
    // leftovers of this one.
    Image image;
    EXPECT_FALSE(load(image, file, ext));
    EXPECT_EQ(image.pixels, nullptr);
}

// drop must not exceed the size of b, or the end iterator would lie before the start.
Bytes cut(const Bytes &b, size_t drop) { return Bytes(b.begin(), b.end() - drop); }

}  // namespace

// ---- Radiance HDR ----

TEST(HDRRead, ResolutionLineAndBothEncodings) {
    Picture p = pattern(40, 6, 4);
    Bytes rle = hdrFile(40, 6, p.pixels, true);
    Bytes flat = hdrFile(40, 6, p.pixels, false);
    ASSERT_LT(rle.size(), flat.size());  // the fixture really has runs
    // Pointers keep the list from copying both files.
    for (const Bytes *file : {&rle, &flat}) {
        Image image;
        ASSERT_TRUE(load(image, *file, "hdr"));
        EXPECT_EQ(image.format, FORMAT_RGBE8);
        EXPECT_EQ(image.width, 40);
        EXPECT_EQ(image.height, 6);
        EXPECT_EQ(image.depth, 1);
        EXPECT_EQ(image.mipMapCount, 1);
        EXPECT_EQ(memcmp(image.pixels, p.pixels.data(), p.pixels.size()), 0);
    }

    Image big;
    // A run byte counts to 127 at most (255 - 128), so a row of 768 equal bytes takes at least
    // seven runs per channel. The width also needs both bytes of the scanline marker: 768 is 3 *
    // 256 + 0.
    Bytes constant(768 * 512 * 4, 0x40);
    ASSERT_TRUE(load(big, hdrFile(768, 512, constant, true), "hdr"));
    EXPECT_EQ(big.width, 768);
    EXPECT_EQ(big.height, 512);
}

TEST(HDRRead, ResolutionLineEndingInTheLastScannedByte) {
    // Only the first 256 bytes are examined; a header of exactly that length ends with the
    // resolution line's line end in the last of them, and the pixels follow at byte 256.
    auto file = [](char lastByte) {
        const std::string resolution = "-Y 2 +X 2";
        std::string text = "#?RADIANCE\n#";
        // The filler makes the header come out at 256 bytes: 12 bytes of text, 233 of filler, a
        // line feed, 9 bytes of resolution and lastByte. The '#' before it makes the filler a
        // comment line.
        text += std::string(255 - text.size() - resolution.size() - 1, 'x');
        text += "\n" + resolution + lastByte;
        Bytes f(text.begin(), text.end());
        // Four flat pixels of four bytes; at width 2 a row is too narrow for run-length coding.
        for (int i = 0; i < 16; i++) f.push_back(uint8_t(i + 1));
        return f;
    };
    ASSERT_EQ(file('\n').size(), 256u + 16u);
    Image image;
    ASSERT_TRUE(load(image, file('\n'), "hdr"));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    for (int i = 0; i < 16; i++) EXPECT_EQ(image.pixels[i], i + 1) << i;
    // A digit there means the width goes on past the examined bytes: no resolution line.
    expectRefused(file('0'), "hdr");
}

TEST(HDRRead, NarrowOrUnmarkedDataIsFlat) {
    // Width 7: even data that starts 2, 2 is taken as flat quadruples.
    Bytes rgbe(7 * 2 * 4, 9);
    // The first pixel becomes 2, 2, 9, 9. Judged by its bytes alone, that is the marker of an
    // encoded row of width 9 * 256 + 9 = 2313, so the reader has to look at the picture's width
    // first.
    rgbe[0] = rgbe[1] = 2;
    Image image;
    ASSERT_TRUE(load(image, hdrFile(7, 2, rgbe, false), "hdr"));
    EXPECT_EQ(memcmp(image.pixels, rgbe.data(), rgbe.size()), 0);
}

TEST(HDRRead, RefusedFiles) {
    Picture p = pattern(16, 4, 4);
    const Bytes good = hdrFile(16, 4, p.pixels, true);
    std::string upText = "#?RADIANCE\n\n+Y 4 +X 16\n";
    Bytes up(upText.begin(), upText.end());
    // Enough flat data for 16 x 4 pixels, so only the orientation is left to refuse.
    up.resize(up.size() + 16 * 4 * 4, 1);

    Bytes runPastRow = hdrFile(16, 1, Bytes(64, 5), true);
    // Index of the 4-byte scanline marker. The red count is at data + 4 and its value at data + 5;
    // the good file has 128 + 16 there.
    size_t data = runPastRow.size() - 4 * 2 - 4;  // four channels, each one run of two bytes
    runPastRow[data + 4] = 128 + 17;              // red: a run of 17 in a row of 16
    Bytes literalPastRow = runPastRow;
    // Counts up to 128 announce that many literal bytes, so 17 is again one more than the row
    // holds.
    literalPastRow[data + 4] = 17;
    Bytes zeroCount = runPastRow;
    // A count of 0 covers no pixel, so a reader that accepted it would make no progress in the
    // row.
    zeroCount[data + 4] = 0;
    Bytes wrongWidth;
    std::string hdrText = "#?RADIANCE\n\n-Y 4 +X 16\n";
    wrongWidth.assign(hdrText.begin(), hdrText.end());
    // The last two bytes of the marker give the width, 0 * 256 + 15 = 15, against 16 in the
    // resolution line.
    Bytes line = {2, 2, 0, 15};
    append(wrongWidth, line);
    // Plenty of bytes follow, so the file is not refused for being short.
    wrongWidth.resize(wrongWidth.size() + 500, 1);

    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"+Y orientation", up},
        {"rle data cut", cut(good, 5)},
        {"flat data cut", cut(hdrFile(16, 4, p.pixels, false), 1)},
        {"run past the row", runPastRow},
        {"literal past the row", literalPastRow},
        {"zero count", zeroCount},
        {"scanline of another width", wrongWidth},
        {"no resolution line", Bytes(300, 'a')},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.file, "hdr");
    }
}

// ---- TGA ----

TEST(TGARead, AcceptedVariantsGiveTopDownRedFirstPixels) {
    struct Case {
        int type, bits;
        bool topDown;
        Format format;
    } cases[] = {
        {2, 24, false, FORMAT_RGB8},   {2, 32, false, FORMAT_RGBA8}, {10, 24, false, FORMAT_RGB8},
        {10, 32, false, FORMAT_RGBA8}, {3, 8, false, FORMAT_R8},     {11, 8, false, FORMAT_R8},
        {1, 8, false, FORMAT_RGB8},    {9, 8, false, FORMAT_RGB8},   {2, 16, false, FORMAT_RGBA8},
        {10, 16, false, FORMAT_RGBA8}, {2, 24, true, FORMAT_RGB8},   {10, 32, true, FORMAT_RGBA8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << c.type << ", " << c.bits << " bits" << (c.topDown ? ", top-down" : ""));
        // Channels of the source picture, not of the result: 8-bit files store one grey value or
        // palette index, and 16-bit files draw their single alpha bit from a fourth channel.
        const int channels = c.bits == 8 ? 1 : c.bits == 24 ? 3 : 4;
        Picture p = pattern(13, 5, channels, uint32_t(c.type * 100 + c.bits));
        Image image;
        ASSERT_TRUE(load(image, tgaFile(p, c.type, c.bits, c.topDown), "tga"));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, 13);
        EXPECT_EQ(image.height, 5);
        if (c.type == 1 || c.type == 9) {
            // The expected colour is computed from the index, with the blue product cut to a byte:
            // index 100 gives 100, 155 and 700 - 512 = 188.
            expectPixels(image, 3, [&](int x, int y, int ch) {
                uint8_t i = p.at(x, y, 0);
                return uint8_t(ch == 0 ? i : ch == 1 ? 255 - i : i * 7);
            });
        } else if (c.bits == 16) {
            // Five bits per colour survive and move to the top of the byte with zeros below, so
            // 0x7F comes back as 0x78. Alpha keeps one bit, which splits at 128.
            expectPixels(image, 4, [&](int x, int y, int ch) {
                return uint8_t(ch == 3 ? (p.at(x, y, 3) >= 128 ? 255 : 0) : p.at(x, y, ch) & 0xF8);
            });
        } else {
            expectPixels(image, channels, [&](int x, int y, int ch) { return p.at(x, y, ch); });
        }
    }
}

TEST(TGARead, SixteenBitWordsAndPacketBytes) {
    // 3x1, 16 bits, raw: 0xFFFF, 0x7FFF, 0x001F.
    Bytes words(18, 0);
    // The header fields used here are the image type at byte 2, width at 12, height at 14 and bits
    // per pixel at 16. The zeros elsewhere mean no image ID and no colour map.
    words[2] = 2;
    put16(words, 12, 3);
    put16(words, 14, 1);
    words[16] = 16;
    append16(words, 0xFFFF);
    append16(words, 0x7FFF);
    append16(words, 0x001F);
    Image image;
    ASSERT_TRUE(load(image, words, "tga"));
    // From the top, a word holds one alpha bit and five bits each of red, green and blue. Full
    // intensity is 31 * 8 = 248, not 255, and 0x7FFF differs from 0xFFFF only in its alpha.
    const uint8_t expect[12] = {248, 248, 248, 255, 248, 248, 248, 0, 0, 0, 248, 0};
    EXPECT_EQ(memcmp(image.pixels, expect, 12), 0);

    // 12x1 grey, RLE: 0x85 repeats the next value 6 times, 0x05 copies the next 6 values.
    Bytes packets(18, 0);
    packets[2] = 11;
    put16(packets, 12, 12);
    put16(packets, 14, 1);
    packets[16] = 8;
    append(packets, {0x85, 9, 0x05, 1, 2, 3, 4, 5, 6});
    // The same Image is loaded a second time, so the new picture has to replace the one it holds.
    ASSERT_TRUE(load(image, packets, "tga"));
    const uint8_t grey[12] = {9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(memcmp(image.pixels, grey, 12), 0);
}

TEST(TGARead, RefusedFiles) {
    Picture p = pattern(8, 4, 3);
    const Bytes raw = tgaFile(p, 2, 24);
    const Bytes rle = tgaFile(p, 10, 24);
    Bytes runPast(18, 0);
    runPast[2] = 11;
    put16(runPast, 12, 4);
    put16(runPast, 14, 1);
    runPast[16] = 8;
    append(runPast, {0x84, 7});  // a run of 5 in a picture of 4 pixels
    Bytes literalPast = runPast;
    // Keeps the 4x1 header and drops the run packet.
    literalPast.resize(18);
    // The first packet fits; the second starts at pixel 3 and would end at 5. The check therefore
    // has to count the pixels already written, not just the length of a packet.
    append(literalPast, {0x02, 1, 2, 3, 0x01, 4, 5});  // 3 + 2 literals for 4 pixels
    Bytes depth7 = raw;
    depth7[16] = 7;
    Bytes type0 = raw;
    type0[2] = 0;
    Bytes noWidth = raw;
    put16(noWidth, 12, 0);
    // The file ends with its header, so an image ID of 200 bytes points past the end before any
    // pixel is read.
    Bytes idPastEnd = Bytes(raw.begin(), raw.begin() + 18);
    idPastEnd[0] = 200;
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"raw pixels cut", cut(raw, 1)},
        {"rle packets cut", cut(rle, 1)},
        {"run past the picture", runPast},
        {"literal packet past the picture", literalPast},
        {"pixel depth 7", depth7},
        {"image type 0", type0},
        {"width 0", noWidth},
        {"image ID past the end", idPastEnd},
        {"header cut", Bytes(raw.begin(), raw.begin() + 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.file, "tga");
    }
}

// ---- BMP ----

TEST(BMPRead, AcceptedVariantsGiveTopDownRedFirstPixels) {
    struct Case {
        int bits, width;
        bool topDown;
        Format format;
    } cases[] = {
        {24, 8, false, FORMAT_RGB8},  {24, 5, false, FORMAT_RGB8},  // 5 x 3 bytes: padded rows
        {32, 5, false, FORMAT_RGBA8}, {8, 6, false, FORMAT_RGB8},
        {8, 3, false, FORMAT_RGB8},   {24, 5, true, FORMAT_RGB8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, width " << c.width << (c.topDown ? ", top-down" : ""));
        // Here the bit depth gives the channel count directly, 1, 3 or 4. Rows are padded to a
        // multiple of 4 bytes, so the 8-bit rows of 6 and 3 indices take 8 and 4 bytes, and the
        // reader must skip the rest.
        const int channels = c.bits / 8;
        Picture p = pattern(c.width, 4, channels, uint32_t(c.bits + c.width));
        Image image;
        ASSERT_TRUE(load(image, bmpFile(p, c.bits, c.topDown), "bmp"));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, 4);
        // Palette files come out as three channels though the picture has one, so the expected
        // colour is derived from the index.
        if (c.bits == 8) {
            expectPixels(image, 3, [&](int x, int y, int ch) {
                uint8_t i = p.at(x, y, 0);
                return uint8_t(ch == 0 ? i : ch == 1 ? 255 - i : i * 7);
            });
        } else {
            expectPixels(image, channels, [&](int x, int y, int ch) { return p.at(x, y, ch); });
        }
    }
}

TEST(BMPRead, RefusedFiles) {
    Picture p = pattern(5, 3, 3);
    const Bytes good = bmpFile(p, 24, false);
    Bytes signature = good;
    signature[0] = 'X';
    Picture indices = pattern(4, 2, 1);
    Bytes compressed = bmpFile(indices, 8, false);
    // Byte 30 holds the compression method, and 1 means run-length coded 8-bit data.
    put32(compressed, 30, 1);
    Bytes bits16 = good;
    // Byte 28 holds the bits per pixel; the rows keep their 24-bit layout.
    put16(bits16, 28, 16);
    Bytes huge = good;
    // Byte 18 holds the width. The pixel data stays that of a 5 x 3 picture.
    put32(huge, 18, 100000);
    Bytes offsetPastEnd = good;
    // Byte 10 holds the offset of the pixels, here 1 GiB into a file of well under a kilobyte.
    put32(offsetPastEnd, 10, 1u << 30);
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"rows cut", cut(good, 4)},
        {"wrong signature", signature},
        {"8-bit with compression", compressed},
        {"16 bits per pixel", bits16},
        {"width beyond the limit", huge},
        {"pixel offset past the end", offsetPastEnd},
        {"header cut", Bytes(good.begin(), good.begin() + 40)},
        {"palette cut", Bytes(compressed.begin(), compressed.begin() + 300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.file, "bmp");
    }
}

// ---- PCX ----

TEST(PCXRead, PaletteAndThreePlaneFilesWithAndWithoutLinePadding) {
    struct Case {
        int planes, width;
        bool pad;
    } cases[] = {{1, 8, false}, {3, 8, false}, {1, 7, true}, {3, 7, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.planes << " planes, width " << c.width);
        // The plane count doubles as the channel count: one plane of palette indices, or a plane
        // each for red, green and blue.
        Picture p = pattern(c.width, 5, c.planes, uint32_t(c.planes * 10 + c.width));
        Image image;
        ASSERT_TRUE(load(image, pcxFile(p, c.planes, c.pad), "pcx"));
        // Both kinds load as RGB8, as the palette is resolved while reading. In the padded cases a
        // leftover line byte taken for a pixel would shift what follows, which the comparison
        // below would show.
        EXPECT_EQ(image.format, FORMAT_RGB8);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, 5);
        if (c.planes == 1) {
            expectPixels(image, 3, [&](int x, int y, int ch) {
                uint8_t i = p.at(x, y, 0);
                return uint8_t(ch == 0 ? i : ch == 1 ? 255 - i : i * 7);
            });
        } else {
            expectPixels(image, 3, [&](int x, int y, int ch) { return p.at(x, y, ch); });
        }
    }
}

TEST(PCXRead, RunByteRepeatsAPaletteColour) {
    Picture p;
    p.width = 3;
    p.height = 1;
    p.channels = 1;
    p.pixels = {0, 0, 0};
    Bytes file = pcxFile(p, 1);
    // Only the 128-byte header of the fixture is kept; the scanline and palette are written by
    // hand.
    file.resize(128);
    // 0xC3 is a run of 3, as the low six bits hold the count, and 7 is the repeated index. 0x0C is
    // the marker that stands before the 768 palette bytes.
    append(file, {0xC3, 7, 0x0C});
    Bytes palette(768, 0);
    // Entry 7 starts at 7 * 3 = 21. The other entries stay black, so a wrong index shows at once.
    palette[21] = 1, palette[22] = 2, palette[23] = 3;
    append(file, palette);
    Image image;
    ASSERT_TRUE(load(image, file, "pcx"));
    const uint8_t expect[9] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    EXPECT_EQ(memcmp(image.pixels, expect, 9), 0);
}

TEST(PCXRead, RefusedFiles) {
    Picture p = pattern(8, 4, 3);
    const Bytes good = pcxFile(p, 3);
    Bytes runPastLine = good;
    runPastLine.resize(128);
    // 24 is 3 planes of 8 bytes. The run would go on into the next scanline.
    append(runPastLine, {0xC0 + 30, 1});  // 30 bytes in a scanline of 24
    // Bytes below 0xC0 stand for themselves, so these 200 would more than fill the 4 * 24 = 96
    // bytes of the picture. The run is the only fault.
    runPastLine.resize(runPastLine.size() + 200, 1);
    Bytes planes2 = good;
    // Byte 3 holds the bits per pixel of one plane and byte 65 the number of planes.
    planes2[3] = 4;
    planes2[65] = 2;
    Bytes bits24 = good;
    // 24 * 1 gives the same total as the accepted 8 * 3, so the two fields have to be checked
    // separately and not as a product.
    bits24[3] = 24;
    bits24[65] = 1;
    Bytes inverted = good;
    // The width is maximum - minimum + 1, here 7 - 100 + 1 = -92, which must be caught before it
    // is used as a size.
    put16(inverted, 4, 100);  // x minimum above x maximum
    Picture indices = pattern(8, 4, 1);
    // The marker and palette alone take 769 bytes, more than the 500 that the case below keeps.
    const Bytes palette = pcxFile(indices, 1);
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"scanlines cut", Bytes(good.begin(), good.begin() + 140)},
        {"run past the scanline", runPastLine},
        {"4 bits in 2 planes", planes2},
        {"24 bits in one plane", bits24},
        {"negative width", inverted},
        {"palette file too short for its palette", Bytes(palette.begin(), palette.begin() + 500)},
        {"header cut", Bytes(good.begin(), good.begin() + 100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.file, "pcx");
    }
}

// ---- JPEG ----

TEST(JPEGRead, GreyAndColourBaselineAndProgressive) {
    struct Case {
        int channels;
        bool progressive;
        Format format;
    } cases[] = {{1, false, FORMAT_R8}, {3, false, FORMAT_RGB8}, {1, true, FORMAT_R8}, {3, true, FORMAT_RGB8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " components" << (c.progressive ? ", progressive" : ""));
        // A smooth picture survives quality 98 within a few steps per channel.
        Picture p;
        // Neither 37 nor 21 is a multiple of 8, so the blocks at the right and bottom edges are
        // only partly used.
        p.width = 37;
        p.height = 21;
        p.channels = c.channels;
        // The largest value is 40 + 108 + 40 + 60 = 248, so nothing wraps. Red and blue lie 60
        // apart, far more than the tolerance, so swapped channels would fail.
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++)
                for (int ch = 0; ch < c.channels; ch++) p.pixels.push_back(uint8_t(40 + x * 3 + y * 2 + ch * 30));
        Image image;
        ASSERT_TRUE(load(image, jpegFile(p, 98, c.progressive), "jpg"));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, 37);
        EXPECT_EQ(image.height, 21);
        EXPECT_EQ(image.getLevelRangeSize(0, 1), 37 * 21 * c.channels);  // width bytes per grey row
        // JPEG is lossy, so the largest difference over all values is measured instead of
        // demanding equal bytes.
        int worst = 0;
        for (size_t i = 0; i < p.pixels.size(); i++)
            worst = std::max(worst, std::abs(int(image.pixels[i]) - int(p.pixels[i])));
        EXPECT_LE(worst, 6);
    }
}

// A decoder error that ended the process would take the whole test program with it, so getting as
// far as the checks is part of the result.
TEST(JPEGRead, DamagedFilesFailInsteadOfEndingTheProcess) {
    Picture p = pattern(64, 48, 3);
    const Bytes good = jpegFile(p, 80, false);
    const Bytes progressive = jpegFile(p, 80, true);
    Bytes badStart = good;
    // The second byte of the first marker, 0xD8 in a valid file; the rest stays intact.
    badStart[1] = 0xD9;  // starts with an end-of-image marker
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"not a JPEG", Bytes(500, 0x42)},
        {"header only", Bytes(good.begin(), good.begin() + 100)},
        {"entropy data cut", cut(good, good.size() / 2)},
        {"progressive scans cut", cut(progressive, progressive.size() / 3)},
        {"no start-of-image marker", badStart},
        {"empty", {}},
    };
    // The cut files still begin with valid data, so a reader may have pixels allocated or partly
    // decoded when the input runs out. Such a picture counts as a failure and has to be released.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.file, "jpg");
    }
}
