// Checks the interface font files the build generated (table layout, cell placement, texture
// header and pixels) and how the generator behaves on a second run and on bad input.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Decodes the .font table and the DDS texture back from raw bytes with readers of its own, then
// checks them against each other and against the 16 x 16 cell grid. The fixture tests share one
// copy of the two built files, and a size check comes first wherever offsets are read directly.
// The remaining tests start the generator as a child process, passing it this environment, and
// judge it by its exit status and by what it leaves in a scratch folder.
extern char **environ;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so callers notice it through
// their size checks.
Bytes readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Assembles the value by shifts, so the result does not depend on the host's byte order: 44 44 53
// 20 gives 0x20534444. There is no bounds check; offset + 3 must lie inside bytes.
std::uint32_t u32At(const Bytes &bytes, std::size_t offset) {
    // Each byte is widened before its shift, because a plain byte would promote to signed int and
    // a top byte of 128 or more would not fit after << 24.
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

float floatAt(const Bytes &bytes, std::size_t offset) {
    const std::uint32_t bits = u32At(bytes, offset);
    float value;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct Glyph {
    float uLeft, vTop, uRight, vBottom, widthRatio;
};

std::array<Glyph, 256> glyphsOf(const Bytes &table) {
    std::array<Glyph, 256> glyphs{};
    // Record i ends at 4 + 20 * (i + 1), so the last one, 255, needs 5124 bytes. Records that a
    // short table does not hold in full stay all zero.
    for (std::size_t i = 0; i < 256 && 4 + 20 * (i + 1) <= table.size(); ++i) {
        const std::size_t at = 4 + 20 * i;
        glyphs[i] = {floatAt(table, at), floatAt(table, at + 4), floatAt(table, at + 8), floatAt(table, at + 12),
                     floatAt(table, at + 16)};
    }
    return glyphs;
}

// The texture as the tests look at it: alpha per texel, and whether every colour byte is white.
struct Texture {
    int size = 0;
    std::vector<std::uint8_t> alpha;
    bool allWhite = true;

    std::uint8_t at(int x, int y) const { return alpha[std::size_t(y) * size + x]; }
};

Texture textureOf(const Bytes &dds) {
    Texture texture;
    if (dds.size() < 128) return texture;
    // Offset 16 is the width, taken for both sides; the header test checks that the height equals
    // it.
    texture.size = int(u32At(dds, 16));
    const std::size_t count = std::size_t(texture.size) * texture.size;
    if (dds.size() != 128 + 4 * count) return texture;
    texture.alpha.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *texel = &dds[128 + 4 * i];
        // One coloured texel anywhere turns the flag off for good.
        texture.allWhite = texture.allWhite && texel[0] == 255 && texel[1] == 255 && texel[2] == 255;
        texture.alpha[i] = texel[3];
    }
    return texture;
}

// The files are read once for the whole suite and the tests only read them, so the order of the
// tests does not matter.
class GeneratedFont : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        table = new Bytes(readFile(ZD_FONT_TABLE));
        dds = new Bytes(readFile(ZD_FONT_TEXTURE));
    }
    static void TearDownTestSuite() {
        delete table;
        delete dds;
    }
    static Bytes *table;
    static Bytes *dds;
};
Bytes *GeneratedFont::table = nullptr;
Bytes *GeneratedFont::dds = nullptr;

TEST_F(GeneratedFont, TextureHeaderDescribesOneUncompressed32BitLevel) {
    ASSERT_GE(dds->size(), 128u);
    const struct {
        std::size_t offset;
        std::uint32_t expected;
        const char *field;
    } fields[] = {
        {0, 0x20534444, "magic"},
        {4, 124, "header size"},
        {8, 0x1007, "flags"},
        {28, 0, "mip map count"},
        {76, 32, "pixel format size"},
        {80, 0x41, "pixel format flags"},
        {84, 0, "FourCC"},
        {88, 32, "bit count"},
        {92, 0x00FF0000, "red mask"},
        {96, 0x0000FF00, "green mask"},
        {100, 0x000000FF, "blue mask"},
        {104, 0xFF000000, "alpha mask"},
        {108, 0x1000, "caps"},
        {112, 0, "caps2"},
    };
    // Every field is compared even after a mismatch, and the failure names the field. Height and
    // width are left out of the list because they vary with the texture size.
    for (const auto &f : fields) EXPECT_EQ(u32At(*dds, f.offset), f.expected) << f.field;
    const std::uint32_t height = u32At(*dds, 12), width = u32At(*dds, 16);
    EXPECT_EQ(width, height);
    EXPECT_TRUE(width == 256 || width == 512 || width == 1024) << width;
    EXPECT_EQ(dds->size(), 128 + std::size_t(width) * height * 4);
}

TEST_F(GeneratedFont, PrintableGlyphsSitInsideTheirOwnCellOnTexelEdges) {
    ASSERT_EQ(table->size(), 5124u);
    const Texture texture = textureOf(*dds);
    ASSERT_GT(texture.size, 0);
    const float size = float(texture.size), cell = size / 16.0f;
    const auto glyphs = glyphsOf(*table);
    // The space is included: it has no ink, but its advance still gives it a rectangle and a ratio
    // above 0.
    for (int byte = 32; byte <= 126; ++byte) {
        SCOPED_TRACE(::testing::Message() << "byte " << byte << " '" << char(byte) << "'");
        const Glyph &g = glyphs[std::size_t(byte)];
        EXPECT_LT(g.uLeft, g.uRight);
        EXPECT_LT(g.vTop, g.vBottom);
        EXPECT_GT(g.widthRatio, 0.0f);
        // Strictly inside the byte's cell, so filtering at an edge mixes in only this cell's
        // transparent margin, and on whole texels, so it does not blend half a texel either.
        const float cellLeft = float(byte % 16) * cell, cellTop = float(byte / 16) * cell;
        // With a power-of-two size, a whole texel divided by size is exact in a float, so
        // multiplying back allows an exact comparison. In a 512 texture 'A' (65) is in column 1,
        // row 4: its cell starts at x 32, y 128, and with a margin of 1 its left edge is 33 / 512.
        const float edges[] = {g.uLeft * size, g.uRight * size, g.vTop * size, g.vBottom * size};
        for (float edge : edges) EXPECT_EQ(edge, std::round(edge));
        EXPECT_GT(edges[0], cellLeft);
        EXPECT_LT(edges[1], cellLeft + cell);
        EXPECT_GT(edges[2], cellTop);
        EXPECT_LT(edges[3], cellTop + cell);
        // Drawn at character width 0.75 x height, a glyph keeps the shape it has in the texture.
        const float texelAspect = (edges[1] - edges[0]) / (edges[3] - edges[2]);
        // With an interior 30 texels high, a glyph 15 wide has ratio 15 / 22.5, and times 0.75
        // that is 0.5, the same as 15 / 30. A glyph squeezed to fit its cell would fail here,
        // since its ratio keeps the unsqueezed width.
        EXPECT_NEAR(g.widthRatio * 0.75f, texelAspect, 1e-5f);
    }
    // Holds only if advances are proportional; equal widths for all letters would fail.
    EXPECT_GT(glyphs['W'].widthRatio, 1.5f * glyphs['i'].widthRatio);
    EXPECT_GT(glyphs['M'].widthRatio, glyphs['n'].widthRatio);
}

TEST_F(GeneratedFont, ControlBytesAdvanceNothingAndLatin1LettersHaveGlyphs) {
    ASSERT_EQ(table->size(), 5124u);
    const auto glyphs = glyphsOf(*table);
    // Line feeds count in text widths, so blank bytes must not widen a caption.
    for (int byte : {0, 9, 10, 13, 31, 127, 128, 159}) {
        // The list takes in both ends of each blank range, 0 to 31 and 127 to 159. The ratio is
        // stored as a literal zero, so exact equality is right.
        EXPECT_EQ(glyphs[std::size_t(byte)].widthRatio, 0.0f) << "byte " << byte;
    }
    for (int byte : {0xC4, 0xC6, 0xDF, 0xE9, 0xFF}) {
        EXPECT_GT(glyphs[std::size_t(byte)].widthRatio, 0.0f) << "byte " << byte;
        EXPECT_LT(glyphs[std::size_t(byte)].uLeft, glyphs[std::size_t(byte)].uRight) << byte;
    }
}

TEST_F(GeneratedFont, GlyphsAreWhiteWithCoverageAlphaAndNothingOutsideTheirRectangles) {
    const Texture texture = textureOf(*dds);
    ASSERT_GT(texture.size, 0);
    EXPECT_TRUE(texture.allWhite);
    const auto glyphs = glyphsOf(*table);
    const int cell = texture.size / 16;
    for (int byte = 0; byte < 256; ++byte) {
        const Glyph &g = glyphs[std::size_t(byte)];
        const int left = int(g.uLeft * texture.size), right = int(g.uRight * texture.size);
        const int top = int(g.vTop * texture.size), bottom = int(g.vBottom * texture.size);
        int strayTexels = 0, opaqueTexels = 0, inkTexels = 0;
        // Walks the whole cell, margins included, so ink spilled in from a neighbour counts as
        // stray too. For a byte without a glyph the rectangle is empty and any ink is stray.
        for (int y = (byte / 16) * cell; y < (byte / 16 + 1) * cell; ++y) {
            for (int x = (byte % 16) * cell; x < (byte % 16 + 1) * cell; ++x) {
                const std::uint8_t a = texture.at(x, y);
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                strayTexels += !inside && a != 0;
                opaqueTexels += a == 255;
                inkTexels += a != 0;
            }
        }
        EXPECT_EQ(strayTexels, 0) << "byte " << byte;
        // Broad strokes must reach full opacity, which a texture that is merely faint would not.
        if (byte == 'A' || byte == 'W' || byte == '#') {
            EXPECT_GT(opaqueTexels, 10) << "byte " << byte;
        }
        if (byte == ' ' || byte == 10 || byte == 0) {
            EXPECT_EQ(inkTexels, 0) << "byte " << byte;
        }
        if (byte > 32 && byte < 127) {
            EXPECT_GT(inkTexels, 0) << "byte " << byte;
        }
    }
}

// Runs the generator with the given arguments and returns its exit status (-1 if it did not
// exit normally).
int runFontgen(const std::vector<std::string> &arguments) {
    std::vector<std::string> strings{ZD_FONTGEN};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // The pointers refer into strings, which must be complete by now: growing it later could move
    // the characters.
    for (std::string &s : strings) argv.push_back(s.data());
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawn takes a path and does not search PATH. It returns an error number, with 0 for
    // success.
    if (posix_spawn(&pid, ZD_FONTGEN, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Owns a fresh temporary folder and deletes it with its contents at the end of the test. If the
// folder cannot be created the path stays empty, so check valid() before using file() or empty().
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fontgen.XXXXXX").string();
        // mkdtemp replaces the X characters in pattern itself, so the string holds the real name
        // only after the call.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        // With an error code argument, a failed removal is not thrown as a filesystem error out of
        // the destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const char *name) const { return (path_ / name).string(); }
    bool empty() const { return std::filesystem::is_empty(path_); }
    bool valid() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

TEST(Fontgen, SecondRunWritesTheSameBytes) {
    ScratchDir dir;
    ASSERT_TRUE(dir.valid());
    ASSERT_EQ(runFontgen({ZD_FONT_SOURCE, dir.file("a.font"), dir.file("a.dds")}), 0);
    // Comparing to a bool keeps the file bytes out of the failure message.
    EXPECT_TRUE(readFile(dir.file("a.font")) == readFile(ZD_FONT_TABLE));
    EXPECT_TRUE(readFile(dir.file("a.dds")) == readFile(ZD_FONT_TEXTURE));
}

TEST(Fontgen, BadInputFailsWithoutLeavingFiles) {
    ScratchDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string font = dir.file("out.font"), dds = dir.file("out.dds");
    const struct {
        const char *what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"missing font file", {dir.file("none.ttf"), font, dds}},
        {"file that is not a font", {ZD_FONT_TABLE, font, dds}},
        {"output folder that does not exist", {ZD_FONT_SOURCE, dir.file("no/a.font"), dir.file("no/a.dds")}},
        {"missing output argument", {ZD_FONT_SOURCE, font}},
        {"unknown option", {ZD_FONT_SOURCE, font, dds, "--verbose", "x"}},
    };
    // The cases share one folder, so each must leave it empty for the next check to mean anything;
    // a leftover .tmp file counts as well. The first three fail while rendering or opening the
    // output, the last two on their argument count or option name.
    for (const auto &c : cases) {
        EXPECT_NE(runFontgen(c.arguments), 0) << c.what;
        EXPECT_TRUE(dir.empty()) << c.what;
    }
}

}  // namespace
