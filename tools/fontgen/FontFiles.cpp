// Serialises the font table, the glyph texture and the preview, byte by byte in little-endian
// order whatever the host, and writes them without leaving partial files.
#include "FontFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fontgen {
namespace {

void putU32(Bytes &out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(value >> shift));
}

void putFloat(Bytes &out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, bits);
}

// DDS header fields as written for one uncompressed 2D level.
constexpr std::uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr std::uint32_t kDdsHeaderSize = 124;
constexpr std::uint32_t kDdsFlags = 0x1007;  // caps, height, width, pixel format
constexpr std::uint32_t kPixelFormatSize = 32;
constexpr std::uint32_t kPixelFormatRgbAlpha = 0x41;  // RGB plus alpha masks
constexpr std::uint32_t kCapsTexture = 0x1000;

}  // namespace

Bytes encodeFontTable(const FontAtlas &atlas) {
    Bytes out;
    out.reserve(4 + 256 * 20);
    putU32(out, kFontHeaderWord);
    for (const GlyphRecord &g : atlas.glyphs) {
        putFloat(out, g.uLeft);
        putFloat(out, g.vTop);
        putFloat(out, g.uRight);
        putFloat(out, g.vBottom);
        putFloat(out, g.widthRatio);
    }
    return out;
}

Bytes encodeGlyphTexture(const FontAtlas &atlas) {
    const std::uint32_t size = std::uint32_t(atlas.size);
    Bytes out;
    out.reserve(128 + std::size_t(size) * size * 4);
    putU32(out, kDdsMagic);
    putU32(out, kDdsHeaderSize);
    putU32(out, kDdsFlags);
    putU32(out, size);  // height
    putU32(out, size);  // width
    putU32(out, 0);     // pitch or linear size
    putU32(out, 0);     // depth
    putU32(out, 0);     // mip map count: one level
    for (int i = 0; i < 11; ++i) putU32(out, 0);
    putU32(out, kPixelFormatSize);
    putU32(out, kPixelFormatRgbAlpha);
    putU32(out, 0);  // FourCC
    putU32(out, 32);
    putU32(out, 0x00FF0000);  // red
    putU32(out, 0x0000FF00);  // green
    putU32(out, 0x000000FF);  // blue
    putU32(out, 0xFF000000);  // alpha
    putU32(out, kCapsTexture);
    for (int i = 0; i < 4; ++i) putU32(out, 0);  // caps2, caps3, caps4, reserved
    for (std::uint8_t alpha : atlas.coverage) {
        out.insert(out.end(), {0xFF, 0xFF, 0xFF, alpha});  // blue, green, red, alpha
    }
    return out;
}

Bytes encodePreview(const FontAtlas &atlas) {
    const int size = atlas.size;
    const int cell = size / 16;
    const std::string header = "P6\n" + std::to_string(size) + " " + std::to_string(size) + "\n255\n";
    Bytes out(header.begin(), header.end());
    out.reserve(out.size() + std::size_t(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int byte = (y / cell) * 16 + x / cell;
            const GlyphRecord &g = atlas.glyphs[std::size_t(byte)];
            const bool inRect =
                x >= g.uLeft * size && x < g.uRight * size && y >= g.vTop * size && y < g.vBottom * size;
            int shade = ((x / cell + y / cell) % 2) ? 40 : 64;
            if (inRect) shade += 40;
            const int alpha = atlas.coverage[std::size_t(y) * size + x];
            // Blend white over a dark blue background.
            const auto over = [alpha](int background) {
                return std::uint8_t((255 * alpha + background * (255 - alpha)) / 255);
            };
            out.insert(out.end(), {over(shade), over(shade), over(shade + 60)});
        }
    }
    return out;
}

bool writeFileAtomically(const std::string &path, const Bytes &bytes, std::string &error) {
    const std::string temporary = path + ".tmp";
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create \"" + temporary + "\": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write \"" + temporary + "\": " + std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename \"" + temporary + "\" to \"" + path + "\": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace fontgen
