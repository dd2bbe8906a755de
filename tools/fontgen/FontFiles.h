// The byte layouts of the interface font's files: the .font glyph table, the glyph texture as an
// uncompressed 32-bit DDS, and a preview picture for people. Kept apart from the rendering so the
// layouts can be read in one place.
#pragma once

#include "GlyphAtlas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

using Bytes = std::vector<std::uint8_t>;

// Header word of the .font file: the number of glyph records that follow. Readers skip it.
constexpr std::uint32_t kFontHeaderWord = 256;

// 4-byte header word, then 256 records of five little-endian floats: 5124 bytes.
Bytes encodeFontTable(const FontAtlas &atlas);

// A single-level 2D DDS with the 32-bit RGB-and-alpha masks (blue byte first in the file):
// white in every texel, the coverage as alpha, so filtering never darkens an edge.
Bytes encodeGlyphTexture(const FontAtlas &atlas);

// A binary PPM of the texture blended over two alternating cell shades, the glyph rectangles a
// little lighter, so cells, margins and rectangles can be checked by eye.
Bytes encodePreview(const FontAtlas &atlas);

// Writes bytes to a temporary file beside path and renames it over path, so a failed run never
// leaves a torn file behind. On failure returns false with a message in error.
bool writeFileAtomically(const std::string &path, const Bytes &bytes, std::string &error);

}  // namespace fontgen
