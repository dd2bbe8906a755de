// Renders the interface font into its cell texture with FreeType: unhinted outlines, 8-bit
// antialiased coverage, one line height filling each cell's interior, each glyph's rectangle as
// wide as its advance. Everything is computed from integers and FreeType's fixed-point output, so
// the same font file always gives the same bytes.
#include "GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace fontgen {
namespace {

constexpr int kCellsPerSide = 16;

// Owns the FreeType library and face for the length of one render.
struct FreeTypeSession {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeSession() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

std::string freeTypeError(const char *what, FT_Error code) {
    return std::string(what) + " failed (FreeType error " + std::to_string(code) + ")";
}

// Where a glyph goes and how the cell's line is placed; all in texels.
struct CellGeometry {
    int cell = 0;                   // texels per cell side
    int interior = 0;               // cell - 2 x margin: the drawable square inside the margins
    int baselineRow = 0;            // whole texel row of the baseline, from the interior's top
    double baselineFraction = 0.0;  // the rest of the baseline position, below baselineRow
    double referenceWidth = 0.0;    // advance that gives widthRatio 1
};

bool checkLayout(const AtlasLayout &layout, std::string &error) {
    const int cell = layout.textureSize / kCellsPerSide;
    if (layout.textureSize < 64 || layout.textureSize > 4096 || layout.textureSize % kCellsPerSide != 0) {
        error = "texture size must be a multiple of 16 between 64 and 4096";
        return false;
    }
    if (layout.margin < 1 || cell - 2 * layout.margin < 8) {
        error = "cell margin must be at least 1 and leave 8 texels inside the cell";
        return false;
    }
    if (!(layout.widthPerHeight > 0.1f && layout.widthPerHeight < 10.0f)) {
        error = "width-per-height reference out of range";
        return false;
    }
    return true;
}

// Picks the largest whole pixel size whose line (ascender to descender) fits the cell interior
// and centres that line vertically in it.
bool sizeFace(FT_Face face, const AtlasLayout &layout, CellGeometry &geometry, std::string &error) {
    geometry.cell = layout.textureSize / kCellsPerSide;
    geometry.interior = geometry.cell - 2 * layout.margin;
    const double unitsPerEm = face->units_per_EM;
    const double lineUnits = double(face->ascender) - double(face->descender);
    if (unitsPerEm <= 0 || lineUnits <= 0 || face->ascender <= 0) {
        error = "font has no usable ascender and descender";
        return false;
    }
    const int pixelsPerEm = int(std::floor(geometry.interior * unitsPerEm / lineUnits));
    if (pixelsPerEm < 4) {
        error = "font line is too tall for the cell";
        return false;
    }
    if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelsPerEm))) {
        error = freeTypeError("FT_Set_Pixel_Sizes", e);
        return false;
    }
    const double scale = pixelsPerEm / unitsPerEm;
    const double slack = geometry.interior - lineUnits * scale;
    const double baseline = slack / 2.0 + face->ascender * scale;
    geometry.baselineRow = int(std::floor(baseline));
    geometry.baselineFraction = baseline - geometry.baselineRow;
    geometry.referenceWidth = geometry.interior * double(layout.widthPerHeight);
    return true;
}

// Copies the rendered bitmap into the glyph's rectangle; ink outside the rectangle is dropped so
// that the margins stay transparent.
void blitGlyph(const FT_GlyphSlot slot, int rectLeft, int rectTop, int rectWidth, int rectHeight, int baselineRow,
               FontAtlas &atlas) {
    const FT_Bitmap &bitmap = slot->bitmap;
    const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const int y = rectTop + baselineRow - slot->bitmap_top + int(r);
        if (y < rectTop || y >= rectTop + rectHeight) continue;
        // A negative pitch means the buffer starts with the bottom row.
        const unsigned sourceRow = bitmap.pitch < 0 ? bitmap.rows - 1 - r : r;
        const unsigned char *source = bitmap.buffer + std::size_t(sourceRow) * stride;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const int x = rectLeft + slot->bitmap_left + int(c);
            if (x < rectLeft || x >= rectLeft + rectWidth) continue;
            std::uint8_t &texel = atlas.coverage[std::size_t(y) * atlas.size + x];
            texel = std::max(texel, std::uint8_t(source[c]));
        }
    }
}

// How a glyph sits across its rectangle, in texels.
struct Placement {
    int width = 0;         // the glyph's width as drawn, which widthRatio reports
    int rectWidth = 0;     // texels the rectangle takes in the texture (width, or less if squeezed)
    double squeeze = 1.0;  // horizontal scale of the rendering
    double shift = 0.0;    // pen origin from the rectangle's left edge, before squeezing
};

// The rectangle is the advance rounded to whole texels, or the ink's width where that is wider
// (a few glyphs reach past their advance, such as the hook of J). The glyph is centred in it, then
// moved just enough to keep all its ink inside. A glyph wider than the cell is rendered narrower
// and keeps its full width in widthRatio, so drawing stretches it back to its own proportions.
Placement placeHorizontally(double advance, double inkLeft, double inkRight, int interior) {
    Placement place;
    place.width = std::max(1, int(std::lround(advance)));
    place.width = std::max(place.width, int(std::ceil(inkRight - inkLeft)));
    place.shift = (place.width - advance) / 2.0;
    place.shift = std::max(place.shift, -inkLeft);
    place.shift = std::min(place.shift, place.width - inkRight);
    place.squeeze = place.width > interior ? double(interior) / place.width : 1.0;
    place.rectWidth = std::min(place.width, interior);
    return place;
}

// Renders one byte's glyph into its cell and fills its record. A byte without a glyph keeps a
// zero-width rectangle and a zero advance, so it neither draws nor moves the pen.
bool renderGlyph(FT_Face face, int byte, const AtlasLayout &layout, const CellGeometry &geometry, FontAtlas &atlas,
                 std::string &error) {
    const int rectLeft = (byte % kCellsPerSide) * geometry.cell + layout.margin;
    const int rectTop = (byte / kCellsPerSide) * geometry.cell + layout.margin;
    const float texels = float(atlas.size);
    GlyphRecord &record = atlas.glyphs[std::size_t(byte)];
    record.uLeft = record.uRight = float(rectLeft) / texels;
    record.vTop = float(rectTop) / texels;
    record.vBottom = float(rectTop + geometry.interior) / texels;
    record.widthRatio = 0.0f;

    const std::uint32_t codePoint = codePointForByte(byte);
    const FT_UInt index = codePoint ? FT_Get_Char_Index(face, codePoint) : 0;
    if (index == 0) return true;

    const FT_Int32 loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Error e = FT_Load_Glyph(face, index, loadFlags)) {
        error = freeTypeError("FT_Load_Glyph", e) + " for byte " + std::to_string(byte);
        return false;
    }
    const double advance = face->glyph->linearHoriAdvance / 65536.0;
    FT_BBox ink{0, 0, 0, 0};
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
        FT_Outline_Get_CBox(&face->glyph->outline, &ink);
    }

    const Placement place = placeHorizontally(advance, ink.xMin / 64.0, ink.xMax / 64.0, geometry.interior);
    FT_Matrix matrix{FT_Fixed(std::lround(place.squeeze * 65536.0)), 0, 0, 0x10000};
    FT_Vector delta{FT_Pos(std::lround(place.shift * place.squeeze * 64.0)),
                    -FT_Pos(std::lround(geometry.baselineFraction * 64.0))};
    FT_Set_Transform(face, &matrix, &delta);
    const FT_Error e = FT_Load_Glyph(face, index, loadFlags | FT_LOAD_RENDER);
    FT_Set_Transform(face, nullptr, nullptr);
    if (e) {
        error = freeTypeError("rendering glyph", e) + " for byte " + std::to_string(byte);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    if (slot->bitmap.rows > 0 && slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        error = "glyph of byte " + std::to_string(byte) + " did not render as 8-bit coverage";
        return false;
    }
    blitGlyph(slot, rectLeft, rectTop, place.rectWidth, geometry.interior, geometry.baselineRow, atlas);

    record.uRight = float(rectLeft + place.rectWidth) / texels;
    record.widthRatio = float(place.width / geometry.referenceWidth);
    return true;
}

}  // namespace

std::uint32_t codePointForByte(int byte) {
    if (byte >= 32 && byte <= 126) return std::uint32_t(byte);
    if (byte >= 160 && byte <= 255) return std::uint32_t(byte);
    return 0;
}

bool renderAtlas(const std::string &fontPath, const AtlasLayout &layout, FontAtlas &atlas, std::string &error) {
    if (!checkLayout(layout, error)) return false;
    FreeTypeSession ft;
    if (FT_Error e = FT_Init_FreeType(&ft.library)) {
        error = freeTypeError("FT_Init_FreeType", e);
        return false;
    }
    if (FT_Error e = FT_New_Face(ft.library, fontPath.c_str(), 0, &ft.face)) {
        error = freeTypeError(("opening font \"" + fontPath + "\"").c_str(), e);
        return false;
    }
    if (!FT_IS_SCALABLE(ft.face)) {
        error = "font \"" + fontPath + "\" has no outlines";
        return false;
    }
    if (FT_Error e = FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE)) {
        error = freeTypeError("selecting the Unicode character map", e);
        return false;
    }
    CellGeometry geometry;
    if (!sizeFace(ft.face, layout, geometry, error)) return false;

    atlas.size = layout.textureSize;
    atlas.coverage.assign(std::size_t(atlas.size) * atlas.size, 0);
    for (int byte = 0; byte < 256; ++byte) {
        if (!renderGlyph(ft.face, byte, layout, geometry, atlas, error)) return false;
    }
    return true;
}

}  // namespace fontgen
