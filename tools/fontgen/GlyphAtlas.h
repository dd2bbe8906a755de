// The interface font as the renderer wants it: one square coverage texture of 16 x 16 cells, one
// cell per byte value, and a table of 256 glyph records (texture rectangle and advance) that
// addresses it. Rendered here from a scalable font file; the files are written by FontFiles.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

// One record of the .font table, fields in file order. The rectangle spans the cell interior's
// full height and the glyph's advance across; widthRatio is that advance in texels divided by
// widthPerHeight x the interior height, so a glyph drawn with charWidth = widthPerHeight x
// charHeight keeps its own proportions. Bytes without a glyph have a zero-width rectangle and 0.
struct GlyphRecord {
    float uLeft = 0.0f;
    float vTop = 0.0f;
    float uRight = 0.0f;
    float vBottom = 0.0f;
    float widthRatio = 0.0f;
};

struct AtlasLayout {
    int textureSize = 512;  // texels per side, 16 cells across and down
    int margin = 1;         // transparent texels on every side inside a cell, so filtering never
                            // reaches the neighbouring cell
    // The charWidth / charHeight at which a glyph is drawn with its own proportions. Captions are
    // sized at 0.75 x their height when the box is wide enough, so that is the reference.
    float widthPerHeight = 0.75f;
};

struct FontAtlas {
    int size = 0;                        // texels per side
    std::vector<std::uint8_t> coverage;  // size x size, row 0 on top, 0 transparent .. 255 opaque
    std::array<GlyphRecord, 256> glyphs{};
};

// The Unicode code point drawn for a byte: printable ASCII and printable Latin-1; 0 for the
// control ranges, which stay blank.
std::uint32_t codePointForByte(int byte);

// Renders every byte's glyph from the font at fontPath. On failure returns false with a message
// in error and leaves atlas unspecified.
bool renderAtlas(const std::string &fontPath, const AtlasLayout &layout, FontAtlas &atlas, std::string &error);

}  // namespace fontgen
