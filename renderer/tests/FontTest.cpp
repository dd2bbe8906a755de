// The bitmap font over a real Direct3D10Renderer on the recording device: reading glyph tables
// (short files, missing files and textures), measuring, and the quads text becomes, without
// allocations once the scratch array is large enough.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"
#include "tests/support/ShowErrorRecorder.h"
#include "zd_d3d10_recording.h"

namespace {

using zd::test::shownErrors;

// The renderer with its textured draws recorded instead of sent.
class TextRenderer : public Direct3D10Renderer {
public:
    using Direct3D10Renderer::Direct3D10Renderer;
    // Holds a copy of the vertices, since the renderer builds text in a scratch array that the
    // next drawText overwrites.
    struct Draw {
        int primitive;
        std::vector<float> vertices;
        TextureID texture;
        SamplerStateID sampler;
        BlendStateID blend;
        DepthStateID depth;
        bool colored;
    };
    std::vector<Draw> draws;
    // The base class is not called, so no text draw reaches the device. Each vertex is four
    // floats: x, y, u, v.
    void drawTexturedPrims(int primitive, const void *vertices, int count, TextureID texture, SamplerStateID sampler,
                           BlendStateID blend, DepthStateID depth, const float *color) override {
        const float *v = static_cast<const float *>(vertices);
        draws.push_back(
            {primitive, std::vector<float>(v, v + count * 4), texture, sampler, blend, depth, color != nullptr});
    }
};

// Glyph c: cell c of a 16x16 grid, advance (c + 1) / 100 of the character width.
Glyph testGlyph(int c) {
    // Every glyph gets its own cell and advance, so a mixed-up record shows in the results. For
    // 'A' (65) the cell is column 1, row 4: u 0.0625 to 0.125, v 0.25 to 0.3125, advance 0.66.
    return {float(c % 16) / 16, float(c / 16) / 16, float(c % 16 + 1) / 16, float(c / 16 + 1) / 16, float(c + 1) / 100};
}

// Gives each test a fresh renderer and a scratch directory whose name carries the process id, so
// test processes running at the same time do not share files.
class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        // The error list is shared by all tests, so messages left by an earlier one must be
        // dropped.
        shownErrors.clear();
        dir = (std::filesystem::temp_directory_path() / ("zd_font_test_" + std::to_string(getpid()))).string();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        ASSERT_FALSE(ec) << dir << ": " << ec.message();
        texture = dir + "/glyphs.dds";
        Image image;
        std::memset(image.createEmpty(FORMAT_RGBA8, 16, 16), 0xff, 16 * 16 * 4);
        ASSERT_TRUE(image.saveDDS(texture.c_str()));
        renderer = std::make_unique<TextRenderer>(&device);
    }
    void TearDown() override {
        // The renderer goes before the device it was built on. The member order keeps the same
        // rule if this function is not reached: `device` is declared first and so destroyed last.
        renderer.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A glyph table file with `records` of the 256 test glyphs (and trailing bytes, if asked).
    std::string writeFont(const char *name, int records, size_t trailing = 0) {
        // The layout is a four-byte header followed by the raw Glyph structs in byte order of the
        // characters. Fewer than 256 records makes a short file, and `trailing` adds bytes after
        // the last one.
        std::string path = dir + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        const uint32_t header = 0x12345678;
        std::fwrite(&header, 4, 1, f);
        for (int c = 0; c < records; c++) {
            Glyph g = testGlyph(c);
            std::fwrite(&g, sizeof g, 1, f);
        }
        std::vector<uint8_t> junk(trailing, 0xAB);
        if (trailing) std::fwrite(junk.data(), 1, trailing, f);
        std::fclose(f);
        return path;
    }
    FontID fullFont() { return renderer->loadFont(writeFont("full.font", 256).c_str(), texture.c_str(), 3); }

    // Must stay declared ahead of `renderer`, which keeps using it until its own destruction.
    zd::test::RecordingDevice device;
    std::unique_ptr<TextRenderer> renderer;
    std::string dir, texture;
};

// The first file carries 100 extra bytes, which must not disturb the glyphs or the load that
// follows.
TEST_F(Fonts, LoadingReadsEveryRecordAndAppendsTheFont) {
    FontID first = renderer->loadFont(writeFont("a.font", 256, 100).c_str(), texture.c_str(), HANDLE_NONE);
    FontID second = fullFont();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ASSERT_EQ(renderer->fonts.count, 2);
    for (int c : {0, 65, 128, 255}) {
        const Glyph &g = renderer->fonts[0].glyphs[c], want = testGlyph(c);
        EXPECT_EQ(std::memcmp(&g, &want, sizeof g), 0) << "glyph " << c;
    }
    // The texture is an ordinary entry of the texture table.
    EXPECT_EQ(renderer->fonts[1].texture, 1);
    // Both fonts name the same texture file, yet each load makes its own entry, hence two.
    EXPECT_EQ(renderer->textures.count, 2);
    EXPECT_TRUE(shownErrors.empty());
}

// Ten records cover glyphs 0 to 9, so 9 is the last one read and 10 the first one missing. A
// missing glyph must have zero width, not leftover memory.
TEST_F(Fonts, AShortTableLeavesTheMissingRecordsEmpty) {
    FontID font = renderer->loadFont(writeFont("short.font", 10).c_str(), texture.c_str(), HANDLE_NONE);
    ASSERT_EQ(font, 0);
    const Glyph &g9 = renderer->fonts[0].glyphs[9], want = testGlyph(9);
    EXPECT_EQ(std::memcmp(&g9, &want, sizeof g9), 0);
    for (int c : {10, 100, 255}) EXPECT_EQ(renderer->fonts[0].glyphs[c].widthRatio, 0.0f);
}

// Each case breaks one of the two files and leaves the other valid. A missing table fails
// silently, while a missing texture shows one message with its path; neither may leave a font in
// the table.
TEST_F(Fonts, FailuresLoadNothing) {
    struct {
        std::string font, texture;
        const char *message;  // null: none shown
    } cases[] = {
        {dir + "/missing.font", texture, nullptr},
        {writeFont("b.font", 256), dir + "/missing.dds", "Couldn't open \""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.font);
        shownErrors.clear();
        EXPECT_EQ(renderer->loadFont(c.font.c_str(), c.texture.c_str(), HANDLE_NONE), HANDLE_NONE);
        EXPECT_EQ(renderer->fonts.count, 0);
        if (c.message) {
            ASSERT_EQ(shownErrors.size(), 1u);
            EXPECT_EQ(shownErrors[0], std::string(c.message) + c.texture + "\"");
        } else {
            EXPECT_TRUE(shownErrors.empty());
        }
    }
}

// A byte c adds (c + 1) / 100, so 'A' adds 0.66 and the newline, byte 10, adds 0.11 although it
// draws nothing.
TEST_F(Fonts, WidthSumsEveryByteNewlinesIncluded) {
    FontID font = fullFont();
    EXPECT_FLOAT_EQ(renderer->getTextWidth(font, "A\nA"), (66 + 11 + 66) / 100.0f);
    // Byte 0xC8 must index glyph 200, advance 2.01; read as a signed char it would be -56.
    EXPECT_FLOAT_EQ(renderer->getTextWidth(font, "\xC8"), 201 / 100.0f);
    EXPECT_EQ(renderer->getTextWidth(font, ""), 0.0f);
    EXPECT_EQ(renderer->getTextWidth(HANDLE_NONE, "A"), 0.0f);
    // One font is loaded, so handle 5 lies past the end of the table and measures zero, as
    // HANDLE_NONE does.
    EXPECT_EQ(renderer->getTextWidth(5, "A"), 0.0f);
}

// The newline makes no quad, so three characters give 18 vertices. It moves the pen back to x 10
// and down by the character height, from y 20 to 58.
TEST_F(Fonts, TextBecomesTwoTrianglesPerCharacterLineByLine) {
    FontID font = fullFont();
    ASSERT_TRUE(renderer->drawText(font, "AB\nD", 10, 20, 100, 38, 7, 8, 9));
    ASSERT_EQ(renderer->draws.size(), 1u);
    const TextRenderer::Draw &d = renderer->draws[0];
    EXPECT_EQ(d.primitive, PRIMITIVE_TRIANGLE_LIST);
    EXPECT_EQ(d.texture, renderer->fonts[font].texture);
    EXPECT_EQ(d.sampler, 7);
    EXPECT_EQ(d.blend, 8);
    EXPECT_EQ(d.depth, 9);
    EXPECT_FALSE(d.colored);
    ASSERT_EQ(d.vertices.size(), 18u * 4);

    // A (65) at the pen start, B (66) after A's advance of 66, D (68) back at x 10 on line two.
    const Glyph a = testGlyph(65), b = testGlyph(66), dg = testGlyph(68);
    // Each quad runs top left, top right, bottom left, then bottom left, top right, bottom right.
    // Advances scale by the character width of 100: A spans 10 to 76, B 76 to 143 and D 10 to 79.
    const float expected[18][4] = {
        {10, 20, a.uLeft, a.vTop},      {76, 20, a.uRight, a.vTop},   {10, 58, a.uLeft, a.vBottom},
        {10, 58, a.uLeft, a.vBottom},   {76, 20, a.uRight, a.vTop},   {76, 58, a.uRight, a.vBottom},
        {76, 20, b.uLeft, b.vTop},      {143, 20, b.uRight, b.vTop},  {76, 58, b.uLeft, b.vBottom},
        {76, 58, b.uLeft, b.vBottom},   {143, 20, b.uRight, b.vTop},  {143, 58, b.uRight, b.vBottom},
        {10, 58, dg.uLeft, dg.vTop},    {79, 58, dg.uRight, dg.vTop}, {10, 96, dg.uLeft, dg.vBottom},
        {10, 96, dg.uLeft, dg.vBottom}, {79, 58, dg.uRight, dg.vTop}, {79, 96, dg.uRight, dg.vBottom},
    };
    for (int v = 0; v < 18; v++)
        for (int k = 0; k < 4; k++)
            EXPECT_FLOAT_EQ(d.vertices[v * 4 + k], expected[v][k]) << "vertex " << v << "." << k;
}

// Carriage return and tab have no layout meaning here: each draws its glyph like any other byte.
TEST_F(Fonts, HighBytesAndControlBytesDrawTheirOwnRecords) {
    FontID font = fullFont();
    ASSERT_TRUE(renderer->drawText(font, "\x80\xFF\r\t", 0, 0, 100, 10, HANDLE_NONE, HANDLE_NONE, HANDLE_NONE));
    ASSERT_EQ(renderer->draws.size(), 1u);
    const std::vector<float> &v = renderer->draws[0].vertices;
    ASSERT_EQ(v.size(), 4u * 6 * 4);
    const int bytes[4] = {128, 255, 13, 9};
    for (int i = 0; i < 4; i++) {
        // A quad is 24 floats, so i * 24 + 2 is the first vertex's u. Glyphs in one grid column
        // share u, so v is checked as well: byte 128 has u 0 and v 0.5.
        EXPECT_FLOAT_EQ(v[i * 24 + 2], testGlyph(bytes[i]).uLeft) << "character " << i;
        EXPECT_FLOAT_EQ(v[i * 24 + 3], testGlyph(bytes[i]).vTop) << "character " << i;
    }
}

// Text without visible characters counts as success, while a handle that names no font returns
// false. Neither may issue a draw.
TEST_F(Fonts, NothingToDrawDrawsNothing) {
    FontID font = fullFont();
    struct {
        FontID font;
        const char *text;
        bool result;
    } cases[] = {
        {font, "", true},
        {font, "\n\n\n", true},
        {HANDLE_NONE, "text", false},
        {7, "text", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(renderer->drawText(c.font, c.text, 0, 0, 10, 10, HANDLE_NONE, HANDLE_NONE, HANDLE_NONE), c.result);
    }
    EXPECT_TRUE(renderer->draws.empty());
}

// A hundred characters need 600 vertices. The unchanged pointer and capacity show that the shorter
// text reuses the array, and its draw must still cover just its own 30 vertices.
TEST_F(Fonts, TheScratchArrayGrowsOnlyForALongerText) {
    FontID font = fullFont();
    const std::string longText(100, 'x');
    ASSERT_TRUE(renderer->drawText(font, longText.c_str(), 0, 0, 10, 10, HANDLE_NONE, HANDLE_NONE, HANDLE_NONE));
    const float *scratch = renderer->textVertices;
    EXPECT_EQ(renderer->textVertexCapacity, 600);
    ASSERT_TRUE(renderer->drawText(font, "short", 0, 0, 10, 10, HANDLE_NONE, HANDLE_NONE, HANDLE_NONE));
    EXPECT_EQ(renderer->textVertices, scratch);
    EXPECT_EQ(renderer->textVertexCapacity, 600);
    ASSERT_EQ(renderer->draws.size(), 2u);
    EXPECT_EQ(renderer->draws[1].vertices.size(), 5u * 6 * 4);
}

// 682 characters need 4092 vertices and 683 need 4098, so the limit of one draw lies between them.
// The longer text still returns true, but adds no draw and leaves the capacity alone, so it is
// turned away before the array grows.
TEST_F(Fonts, TextLongerThanOneDrawCanTakeIsNotDrawn) {
    FontID font = fullFont();
    const std::string fits(682, 'x'), tooLong(683, 'x');
    EXPECT_TRUE(renderer->drawText(font, fits.c_str(), 0, 0, 1, 1, HANDLE_NONE, HANDLE_NONE, HANDLE_NONE));
    EXPECT_TRUE(renderer->drawText(font, tooLong.c_str(), 0, 0, 1, 1, HANDLE_NONE, HANDLE_NONE, HANDLE_NONE));
    ASSERT_EQ(renderer->draws.size(), 1u);
    EXPECT_EQ(renderer->textVertexCapacity, 682 * 6);
}

}  // namespace
