// Fixture builders for the image tests: each writes the smallest well-formed file of its format
// from a Picture, so that a test can also damage it byte by byte.
#include "image/tests/TestFiles.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <random>

namespace zd::test {

namespace {

// Owns a folder of its own under the system's temporary folder (made anew, never an existing
// one) and removes it, with everything the tests left in it, at exit.
struct TempFolder {
    // Stays empty when no folder could be made, and the destructor then removes nothing.
    std::string path;
    TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        std::random_device random;
        // create_directory returns false without setting ec when the name is already taken, so the
        // loop draws another number. A real error sets ec and ends it at once, as does a failed
        // lookup of the temporary folder.
        for (int attempt = 0; attempt < 100 && path.empty() && !ec; attempt++) {
            fs::path candidate = base / ("zd-image-test." + std::to_string(random()));
            if (fs::create_directory(candidate, ec)) path = candidate.generic_string();
        }
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string &tempDir() {
    // Made at the first call and shared by all later ones, so every path from tempPath lies in one
    // folder per process, and two test processes running together don't overwrite each other's
    // files.
    static const TempFolder folder;
    return folder.path;
}

std::string tempPath(const std::string &name) { return tempDir() + "/" + name; }

bool writeFile(const std::string &path, const Bytes &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may reach the disk only here.
    return fclose(f) == 0 && ok;
}

Bytes readFile(const std::string &path) {
    Bytes out;
    FILE *f = fopen(path.c_str(), "rb");
    // A file that can't be opened gives the same empty result as an empty file, so callers that
    // care must check the size.
    if (f == nullptr) return out;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) out.insert(out.end(), chunk, chunk + n);
    fclose(f);
    return out;
}

bool fileExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Stores the low 16 bits of v, low byte first, whatever the machine's byte order: 0x1234 becomes
// 34 12. A buffer that is too short grows with zeros; bytes already there are overwritten, which
// lets the builders fill headers in place.
void put16(Bytes &b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put32(Bytes &b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

void append(Bytes &b, const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); }
// Writing at the current end makes put16 grow the buffer by exactly two bytes.
void append16(Bytes &b, uint32_t v) { put16(b, b.size(), v); }
void append32(Bytes &b, uint32_t v) { put32(b, b.size(), v); }

// The same arguments give the same pixels on every run, since the noise comes from a small
// generator of its own and unsigned arithmetic wraps in a defined way.
Picture pattern(int width, int height, int channels, uint32_t seed) {
    Picture p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.pixels.resize(size_t(width) * height * channels);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            for (int c = 0; c < channels; c++) {
                state = state * 1103515245u + 12345u;
                // Mostly smooth with some noise, so run-length coders see both runs and literals.
                uint8_t smooth = uint8_t((x * 7 + y * 13 + c * 50) & 255);
                // The top four bits are below 4 for 4 of their 16 values, so about a quarter of
                // the samples are noise. The high bits are used because the low bits of such a
                // generator repeat after short periods.
                uint8_t v = (state >> 28) < 4 ? uint8_t(state >> 16) : smooth;
                // The right half of the top third holds 40, 100, 160 and 220 in channels 0 to 3.
                // The generator has already stepped for this sample, so the block doesn't shift
                // the noise around it.
                if (x >= width / 2 && y < height / 3) v = uint8_t(40 + c * 60);  // a flat area
                p.pixels[(size_t(y) * width + x) * channels + c] = v;
            }
        }
    }
    return p;
}

// Returns the 128 header bytes alone; the caller appends the texels. A nonzero fourCC selects a
// format by code, zero one described by bitCount and the masks.
Bytes ddsHeader(int width, int height, uint32_t fourCC, uint32_t bitCount, uint32_t rMask, uint32_t gMask,
                uint32_t bMask, uint32_t aMask, uint32_t mips, uint32_t caps2, uint32_t depth) {
    Bytes h(128, 0);
    put32(h, 0, 0x20534444);
    put32(h, 4, 124);
    put32(h, 8, 0x1007);
    put32(h, 12, uint32_t(height));
    put32(h, 16, uint32_t(width));
    put32(h, 24, depth);
    put32(h, 28, mips);
    put32(h, 76, 32);
    put32(h, 80, fourCC != 0 ? 0x4 : 0x40);
    put32(h, 84, fourCC);
    put32(h, 88, bitCount);
    put32(h, 92, rMask);
    put32(h, 96, gMask);
    put32(h, 100, bMask);
    put32(h, 104, aMask);
    put32(h, 108, 0x1000);
    put32(h, 112, caps2);
    return h;
}

namespace {

// Stored pixel bytes of one TGA pixel (blue first; 16-bit as 5-5-5-1 words).
void tgaPixel(const Picture &p, int x, int y, int pixelBits, Bytes &out) {
    // A one-channel picture gives one byte per pixel whatever pixelBits says, a grey value or a
    // palette index alike, so it goes with 8 bits.
    if (p.channels == 1) {
        out.push_back(p.at(x, y, 0));
    } else if (pixelBits == 16) {
        // Each colour keeps its top five bits: pure red, 255, gives 31 << 10 = 0x7C00. Alpha
        // shrinks to one bit, set from 128 up.
        uint32_t v = uint32_t(p.at(x, y, 0) >> 3) << 10 | uint32_t(p.at(x, y, 1) >> 3) << 5 |
                     uint32_t(p.at(x, y, 2) >> 3) | (p.channels == 4 && p.at(x, y, 3) >= 128 ? 0x8000 : 0);
        append16(out, v);
    } else {
        out.push_back(p.at(x, y, 2));
        out.push_back(p.at(x, y, 1));
        out.push_back(p.at(x, y, 0));
        if (pixelBits == 32) out.push_back(p.at(x, y, 3));
    }
}

// Run-length packets for one row of pixels of b bytes.
void tgaRLE(const Bytes &row, int b, Bytes &out) {
    // Takes one row at a time, so no packet crosses a row end.
    size_t n = row.size() / b, i = 0;
    auto same = [&](size_t a, size_t c) { return memcmp(&row[a * b], &row[c * b], b) == 0; };
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && same(i, i + run)) run++;
        if (run >= 2) {
            // The count is stored less one below the top bit, so a run of 128 becomes 0xFF.
            out.push_back(uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), row.begin() + i * b, row.begin() + (i + 1) * b);
            i += run;
            continue;
        }
        // A literal ends before the next pair of equal pixels, leaving the pair to a run packet: A
        // B B gives a literal of one and a run of two. Pixel i is already known not to start a
        // run, so it is taken without a check.
        size_t lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && same(i + lit, i + lit + 1))) lit++;
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), row.begin() + i * b, row.begin() + (i + lit) * b);
        i += lit;
    }
}

}  // namespace

Bytes tgaFile(const Picture &p, int type, int pixelBits, bool topDown) {
    // Bit 8 of the type marks run-length coding, so 1 and 9 are the raw and packed forms of the
    // colour-mapped kind. Their picture should have one channel, whose values index the palette
    // written below.
    const bool indexed = type == 1 || type == 9;
    Bytes f(18, 0);
    f[2] = uint8_t(type);
    if (indexed) {
        f[1] = 1;
        put16(f, 5, 256);
        f[7] = 24;
        for (int i = 0; i < 256; i++) {  // entry i, stored blue first: red i, green 255 - i, blue 7 i
            f.push_back(uint8_t(i * 7));
            f.push_back(uint8_t(255 - i));
            f.push_back(uint8_t(i));
        }
    }
    put16(f, 12, uint32_t(p.width));
    put16(f, 14, uint32_t(p.height));
    f[16] = uint8_t(pixelBits);
    f[17] = uint8_t((topDown ? 0x20 : 0) | (pixelBits == 32 ? 8 : pixelBits == 16 ? 1 : 0));
    const int b = (pixelBits + 7) / 8;
    for (int r = 0; r < p.height; r++) {
        // Bottom-up files store the last row first: with three rows, r = 0 writes y = 2. The 0x20
        // flag above must agree with this order.
        int y = topDown ? r : p.height - 1 - r;
        Bytes row;
        for (int x = 0; x < p.width; x++) tgaPixel(p, x, y, pixelBits, row);
        if (type & 8) tgaRLE(row, b, f);
        else append(f, row);
    }
    return f;
}

Bytes bmpFile(const Picture &p, int bits, bool topDown) {
    const int bpp = bits / 8;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3)
    // & ~3 gives 16.
    const size_t stride = (size_t(p.width) * bpp + 3) & ~size_t(3);
    const size_t paletteBytes = bits == 8 ? 1024 : 0;
    Bytes f(54, 0);
    put16(f, 0, 0x4D42);
    put32(f, 2, uint32_t(54 + paletteBytes + stride * p.height));
    put32(f, 10, uint32_t(54 + paletteBytes));
    put32(f, 14, 40);
    put32(f, 18, uint32_t(p.width));
    // A negative height, stored as its two's complement, is how BMP marks rows that run top-down.
    put32(f, 22, uint32_t(topDown ? -p.height : p.height));
    put16(f, 26, 1);
    put16(f, 28, uint32_t(bits));
    for (size_t i = 0; i < paletteBytes / 4; i++) {  // entry i: red i, green 255 - i, blue 7 i
        f.push_back(uint8_t(i * 7));
        f.push_back(uint8_t(255 - i));
        f.push_back(uint8_t(i));
        f.push_back(0);
    }
    for (int r = 0; r < p.height; r++) {
        int y = topDown ? r : p.height - 1 - r;
        size_t start = f.size();
        for (int x = 0; x < p.width; x++) {
            if (bits == 8) {
                f.push_back(p.at(x, y, 0));
            } else {
                f.push_back(p.at(x, y, 2));
                f.push_back(p.at(x, y, 1));
                f.push_back(p.at(x, y, 0));
                if (bits == 32) f.push_back(p.at(x, y, 3));
            }
        }
        // Padding is measured from the row's own start, because the 54-byte header leaves the rows
        // off a four-byte boundary within the file.
        f.resize(start + stride, 0);
    }
    return f;
}

namespace {

void pcxEncode(const uint8_t *line, size_t n, Bytes &out) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i]) run++;
        // Bytes with both top bits set mean a count to the reader, so a lone value from 0xC0 up is
        // written as a run of one: 0xC5 becomes C1 C5. The count has six bits, hence the limit of
        // 63 above.
        if (run > 1 || line[i] >= 0xC0) {
            out.push_back(uint8_t(0xC0 + run));
            out.push_back(line[i]);
        } else {
            out.push_back(line[i]);
        }
        i += run;
    }
}

}  // namespace

Bytes pcxFile(const Picture &p, int planes, bool padLines) {
    // With padLines the line is even and has at least one spare byte: widths 4 and 5 both give 6.
    // A reader that takes the width for the line length then goes wrong visibly.
    const size_t bytesPerLine = padLines ? (size_t(p.width) + 2) & ~size_t(1) : size_t(p.width);
    Bytes f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    // The header holds the last column and row, inclusive, with the first ones left at zero; hence
    // the minus one.
    put16(f, 8, uint32_t(p.width - 1));
    put16(f, 10, uint32_t(p.height - 1));
    f[65] = uint8_t(planes);
    put16(f, 66, uint32_t(bytesPerLine));
    Bytes line;
    for (int y = 0; y < p.height; y++) {
        line.assign(bytesPerLine * planes, 0);
        for (int k = 0; k < planes; k++)
            for (int x = 0; x < p.width; x++) line[k * bytesPerLine + x] = p.at(x, y, k);
        // Planes are encoded one by one, so a run never crosses from one plane into the next.
        for (int k = 0; k < planes; k++) pcxEncode(&line[k * bytesPerLine], bytesPerLine, f);
    }
    if (planes == 1) {
        // The palette closes the file as 769 bytes, this marker and 256 uncompressed triples, so
        // it must come after the last line.
        f.push_back(0x0C);
        for (int i = 0; i < 256; i++) {  // entry i: red i, green 255 - i, blue 7 i
            f.push_back(uint8_t(i));
            f.push_back(uint8_t(255 - i));
            f.push_back(uint8_t(i * 7));
        }
    }
    return f;
}

Bytes hdrFile(int width, int height, const Bytes &rgbe, bool rle) {
    std::string text =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    Bytes f(text.begin(), text.end());
    if (!rle) {
        append(f, rgbe);
        return f;
    }
    for (int y = 0; y < height; y++) {
        // Each packed scanline opens with 2, 2 and the width, high byte first: 300 gives 2, 2, 1,
        // 44. The four components follow one after another, each with its own runs.
        f.push_back(2);
        f.push_back(2);
        f.push_back(uint8_t(width >> 8));
        f.push_back(uint8_t(width));
        for (int c = 0; c < 4; c++) {
            auto v = [&](int x) { return rgbe[(size_t(y) * width + x) * 4 + c]; };
            int x = 0;
            while (x < width) {
                int run = 1;
                while (x + run < width && run < 127 && v(x + run) == v(x)) run++;
                // Shorter repeats stay in literals, as a run costs two bytes. Run counts are
                // stored above 128 and literal counts up to 128, which is how a reader tells them
                // apart.
                if (run >= 3) {
                    f.push_back(uint8_t(128 + run));
                    f.push_back(v(x));
                    x += run;
                    continue;
                }
                int lit = 1;
                while (x + lit < width && lit < 128) lit++;
                // Stop a literal where a run of three begins.
                for (int k = 1; k < lit; k++) {
                    if (x + k + 2 < width && v(x + k) == v(x + k + 1) && v(x + k) == v(x + k + 2)) {
                        // For A B C C C the literal starts at 5 and is cut to 2 here, so the next
                        // turn codes C as a run.
                        lit = k;
                        break;
                    }
                }
                f.push_back(uint8_t(lit));
                for (int k = 0; k < lit; k++) f.push_back(v(x + k));
                x += lit;
            }
        }
    }
    return f;
}

Bytes qtexHeader(uint32_t version, const char *formatName, int width, int height, int depth, int mips,
                 uint32_t extraSize) {
    Bytes h(version == 2 ? 40 : 32, 0);
    memcpy(h.data(), "QTEX", 4);
    put32(h, 4, version);
    // A shorter name is filled up with zeros; one of eight characters takes the whole field and
    // has no terminator.
    strncpy(reinterpret_cast<char *>(&h[8]), formatName, 8);
    put32(h, 16, uint32_t(width));
    put32(h, 20, uint32_t(height));
    put32(h, 24, uint32_t(depth));
    put32(h, 28, uint32_t(mips));
    if (version == 2) put32(h, 36, extraSize);
    return h;
}

Bytes jpegFile(const Picture &p, int quality, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(p.width);
    cinfo.image_height = JDIMENSION(p.height);
    cinfo.input_components = p.channels;
    cinfo.in_color_space = p.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality and progression come
    // after, or this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t *>(&p.pixels[size_t(cinfo.next_scanline) * p.width * p.channels]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer address and size are final only after jpeg_finish_compress. libjpeg allocated the
    // buffer because out was null, and leaves it to the caller, so it is copied and then freed.
    Bytes result(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    free(out);
    return result;
}

namespace {

// A tiny real JPEG with its frame header patched to width x height, cut right after the scan
// header: libjpeg reads the header and the size, and the first row finds no data.
Bytes jpegBomb(int width, int height) {
    // Must not be progressive: the loop looks for the baseline frame marker 0xC0.
    Bytes f = jpegFile(pattern(16, 16, 3), 75, false);
    for (size_t i = 2; i + 9 < f.size(); i++) {
        if (f[i] != 0xFF) continue;
        if (f[i + 1] == 0xC0) {  // baseline frame: length, precision, height, width (big-endian)
            f[i + 5] = uint8_t(height >> 8);
            f[i + 6] = uint8_t(height);
            f[i + 7] = uint8_t(width >> 8);
            f[i + 8] = uint8_t(width);
        } else if (f[i + 1] == 0xDA) {  // start of scan: keep its header only
            // The length counts its own two bytes but not the marker, so the header ends at i + 2
            // + length: with three components the length is 12 and 14 bytes are kept from i.
            f.resize(i + 2 + ((size_t(f[i + 2]) << 8) | f[i + 3]));
            break;
        }
    }
    return f;
}

Bytes hdrBomb(int width, int height, bool rle) {
    std::string text =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    Bytes f(text.begin(), text.end());
    // The width has 15 bits here, since the top bit of its high byte must be clear; 32767, the
    // largest, gives 2, 2, 127, 255.
    if (rle) append(f, {2, 2, uint8_t(width >> 8), uint8_t(width)});  // one scanline header
    return f;
}

Bytes tgaBomb(int type, int bits, int width, int height) {
    Bytes f(18, 0);
    f[2] = uint8_t(type);
    put16(f, 12, uint32_t(width));
    put16(f, 14, uint32_t(height));
    f[16] = uint8_t(bits);
    return f;
}

Bytes bmpBomb(int bits, int width, int height) {
    Bytes f(54, 0);
    put16(f, 0, 0x4D42);
    put32(f, 10, 54);
    put32(f, 14, 40);
    put32(f, 18, uint32_t(width));
    // A negative height passes through as two's complement and asks for top-down rows, as in
    // bmpFile.
    put32(f, 22, uint32_t(height));
    put16(f, 26, 1);
    put16(f, 28, uint32_t(bits));
    return f;
}

Bytes pcxBomb(int width, int height) {
    Bytes f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    put16(f, 8, uint32_t(width - 1));
    put16(f, 10, uint32_t(height - 1));
    f[65] = 3;
    put16(f, 66, uint32_t(width));
    return f;
}

}  // namespace

std::vector<HeaderBomb> headerBombs(int64_t limit) {
    struct Variant {
        const char *target, *name, *ext;
        int width, bytesPerPixel;  // of the decoded picture
        // A plain function pointer serves both jpegBomb and the lambdas, which convert to it only
        // as long as they capture nothing.
        Bytes (*make)(int width, int height);
    };
    const Variant variants[] = {
        {"fuzz_dds", "rgba8", "dds", 32768, 4,
         [](int w, int h) { return ddsHeader(w, h, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }},
        {"fuzz_dds", "dxt1", "dds", 65536, 0,  // 8 bytes per 4x4 block: half a byte a texel
         [](int w, int h) { return ddsHeader(w, h, 0x31545844, 0, 0, 0, 0, 0); }},
        {"fuzz_qtex", "rgba8", "qtex", 32768, 4, [](int w, int h) { return qtexHeader(0, "RGBA8", w, h, 1, 1); }},
        {"fuzz_hdr", "flat", "hdr", 32768, 4, [](int w, int h) { return hdrBomb(w, h, false); }},
        {"fuzz_hdr", "rle", "hdr", 32767, 4, [](int w, int h) { return hdrBomb(w, h, true); }},
        {"fuzz_jpeg", "rgb", "jpg", 32768, 3, jpegBomb},
        {"fuzz_tga", "rgba8", "tga", 32768, 4, [](int w, int h) { return tgaBomb(2, 32, w, h); }},
        {"fuzz_tga", "rgba8-rle", "tga", 32768, 4, [](int w, int h) { return tgaBomb(10, 32, w, h); }},
        // 16-bit words widen to RGBA8: the decoded size counts, not the stored one.
        {"fuzz_tga", "16-bit", "tga", 32768, 4, [](int w, int h) { return tgaBomb(2, 16, w, h); }},
        {"fuzz_bmp", "32", "bmp", 32768, 4, [](int w, int h) { return bmpBomb(32, w, h); }},
        {"fuzz_bmp", "24-top-down", "bmp", 32768, 3, [](int w, int h) { return bmpBomb(24, w, -h); }},
        {"fuzz_pcx", "24", "pcx", 32768, 3, pcxBomb},
    };
    std::vector<HeaderBomb> bombs;
    for (const Variant &v : variants) {
        // Rows of the decoded picture; block-compressed rows come four at a time.
        const int64_t rowBytes = v.bytesPerPixel > 0 ? int64_t(v.width) * v.bytesPerPixel : v.width / 4 * 8;
        const int rowStep = v.bytesPerPixel > 0 ? 1 : 4;
        // The most rows that fit in the limit. For 2^31 - 1 bytes and rows of 32768 x 4 = 131072
        // bytes that is 16383, and one more makes exactly 2^31. For dxt1 it is 16383 block rows,
        // so the heights are 65532 and 65536.
        const int underRows = int(limit / rowBytes) * rowStep;
        for (int side = 0; side < 2; side++) {
            const int height = underRows + side * rowStep;
            bombs.push_back({v.target, std::string(v.name) + (side ? "-over" : "-under"), v.ext,
                             rowBytes * (height / rowStep), v.make(v.width, height)});
        }
    }
    return bombs;
}

// True only when the shell started and the command exited with 0, so a missing program and a
// failing one look alike.
bool run(const std::string &command) { return system(command.c_str()) == 0; }

// Asked by running it, so a machine (or a Windows build) that cannot start it skips.
bool haveImageMagick() { return run("/usr/bin/convert -version >" + tempPath("magick.out") + " 2>&1"); }

bool havePIL() { return run(std::string(PYTHON) + " -c 'import PIL' >/dev/null 2>&1"); }

}  // namespace zd::test
