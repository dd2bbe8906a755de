// The Image model: per-format tables, size and offset arithmetic over mip chains, creation and
// release, and the choice of reader by file extension.
#include "image/Image.h"
#include "image/TextCompare.h"

#include "image/ImageIO.h"

#include <cstdlib>
#include <cstring>

namespace {

struct FormatInfo {
    const char *name;  // null where the format has no name string
    int channels;
    int bytes;  // per pixel, or per 4x4 block for the block-compressed formats
};

// Indexed by Format value. Packed word layouts, bit 0 the least significant:
//   RGBE8    bytes R, G, B, shared exponent E (E = 0 is black)
//   RGB9E5   R 0-8, G 9-17, B 18-26, exponent 27-31 (bias 15)
//   RG11B10F R 11 bits from bit 0, G 11 bits, B 10 bits (never decoded here)
//   RGB565   B 0-4, G 5-10, R 11-15
//   RGBA4    B 0-3, G 4-7, R 8-11, A 12-15
//   RGB10A2  R 0-9, G 10-19, B 20-29, A 30-31
constexpr FormatInfo formatTable[FORMAT_COUNT] = {
    {"NONE", 0, 0},    {"R8", 1, 1},     {"RG8", 2, 2},     {"RGB8", 3, 3},    {"RGBA8", 4, 4},    {"R16", 1, 2},
    {"RG16", 2, 4},    {"RGB16", 3, 6},  {"RGBA16", 4, 8},  {"R16F", 1, 2},    {"RG16F", 2, 4},    {"RGB16F", 3, 6},
    {"RGBA16F", 4, 8}, {"R32F", 1, 4},   {"RG32F", 2, 8},   {"RGB32F", 3, 12}, {"RGBA32F", 4, 16}, {nullptr, 1, 2},
    {nullptr, 2, 4},   {nullptr, 3, 6},  {nullptr, 4, 8},   {nullptr, 1, 4},   {nullptr, 2, 8},    {nullptr, 3, 12},
    {nullptr, 4, 16},  {nullptr, 1, 2},  {nullptr, 2, 4},   {nullptr, 3, 6},   {nullptr, 4, 8},    {nullptr, 1, 4},
    {nullptr, 2, 8},   {nullptr, 3, 12}, {nullptr, 4, 16},  {"RGBE8", 3, 4},   {nullptr, 3, 4},    {nullptr, 3, 4},
    {"RGB565", 3, 2},  {"RGBA4", 4, 2},  {"RGB10A2", 4, 4}, {nullptr, 1, 0},   {nullptr, 1, 0},    {nullptr, 2, 0},
    {nullptr, 1, 0},   {"DXT1", 3, 8},   {"DXT3", 4, 16},   {"DXT5", 4, 16},   {"ATI1N", 1, 8},    {"ATI2N", 2, 16},
};

bool validFormat(Format f) { return f >= 0 && f < FORMAT_COUNT; }

// Bytes of one texel, or of one block for the block-compressed formats.
int64_t unitBytes(Format f) { return validFormat(f) ? formatTable[f].bytes : 0; }

int64_t atLeastOne(int64_t v) { return v < 1 ? 1 : v; }

// Products and sums of sizes, saturating so that no geometry of int32 fields can overflow them.
int64_t mulSat(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > imageio::SIZE_SATURATED / b ? imageio::SIZE_SATURATED : a * b;
}
int64_t addSat(int64_t a, int64_t b) {
    int64_t sum = a + b;  // both at most SIZE_SATURATED: no overflow
    return sum > imageio::SIZE_SATURATED ? imageio::SIZE_SATURATED : sum;
}

// The 32-bit results of the interface: exact, or -1 where a size does not fit (no image that
// large is ever created, loaded or converted).
int fitting(int64_t size) { return size > INT32_MAX ? -1 : int(size); }

}  // namespace

namespace imageio {

int64_t levelRangeSize(int width, int height, int depth, Format format, int firstLevel, int levelCount) {
    if (firstLevel < 0 || firstLevel > 31) return 0;
    int64_t w = atLeastOne(width >> firstLevel);
    int64_t h = atLeastOne(height >> firstLevel);
    int64_t d = atLeastOne(depth >> firstLevel);
    bool blocks = Image::isCompressedFormat(format);
    int64_t sum = 0;
    for (int i = 0; i < levelCount; i++) {
        int64_t units = blocks ? mulSat(mulSat((w + 3) >> 2, (h + 3) >> 2), d) : mulSat(mulSat(w, h), d);
        sum = addSat(sum, units);
        // The chain ends at 1x1x1 whatever the count still asks for.
        if (w == 1 && h == 1 && d == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        d = d > 1 ? d / 2 : 1;
    }
    sum = mulSat(sum, unitBytes(format));
    if (depth == 0) sum = mulSat(sum, 6);
    return sum;
}

int64_t pixelCount(int width, int height, int depth, int levelCount) {
    int64_t w = atLeastOne(width), h = atLeastOne(height), d = atLeastOne(depth);
    int64_t sum = 0;
    for (int i = 0; i < levelCount; i++) {
        sum = addSat(sum, mulSat(mulSat(w, h), d));
        if (w == 1 && h == 1 && d == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        d = d > 1 ? d / 2 : 1;
    }
    if (depth == 0) sum = mulSat(sum, 6);
    return sum;
}

int fullChainLength(int width, int height, int depth) {
    int largest = width > height ? width : height;
    if (depth > largest) largest = depth;
    int levels = 1;
    while (largest > 1) {
        largest >>= 1;
        levels++;
    }
    return levels;
}

int64_t checkedImageSize(const Image &image, Format format) {
    if (format == FORMAT_NONE) format = image.format;
    if (image.width < 1 || image.width > MAX_DIMENSION) return -1;
    if (image.height < 1 || image.height > MAX_DIMENSION) return -1;
    if (image.depth < 0 || image.depth > MAX_DIMENSION) return -1;
    if (!validFormat(format) || unitBytes(format) == 0) return -1;
    int chain = fullChainLength(image.width, image.height, image.depth);
    if (image.mipMapCount < 1 || image.mipMapCount > chain) return -1;
    int64_t size = levelRangeSize(image.width, image.height, image.depth, format, 0, image.mipMapCount);
    return size > MAX_IMAGE_BYTES ? -1 : size;
}

int64_t convertedSize(const Image &image, Format format) {
    // The geometry is the image's as it stands: the conversions rewrite the texels of whatever
    // levels it holds and check only what they allocate.
    int64_t size = levelRangeSize(image.width, image.height, image.depth, format, 0, image.mipMapCount);
    return size <= 0 || size > MAX_IMAGE_BYTES ? -1 : size;
}

}  // namespace imageio

Image::~Image() { releaseData(); }

void Image::releaseData() {
    free(pixels);
    free(extraData);
    pixels = nullptr;
    extraData = nullptr;
}

namespace {

// A buffer for one level of newFormat at newWidth x newHeight, with its size; null (and nothing
// allocated) when the geometry is outside the library's limits or memory runs out. The geometry
// is checked before the image it is for changes.
uint8_t *allocateLevel(Format newFormat, int newWidth, int newHeight, int64_t &size) {
    Image shape;
    shape.format = newFormat;
    shape.width = newWidth;
    shape.height = newHeight;
    shape.depth = shape.mipMapCount = 1;
    size = imageio::checkedImageSize(shape);
    if (size < 0) return nullptr;
    return static_cast<uint8_t *>(malloc(size_t(size)));
}

}  // namespace

uint8_t *Image::createEmpty(Format newFormat, int newWidth, int newHeight) {
    int64_t size = 0;
    uint8_t *fresh = allocateLevel(newFormat, newWidth, newHeight, size);
    if (fresh == nullptr) return nullptr;
    free(pixels);  // callers pass an empty image; this only guards against a leak
    pixels = fresh;
    format = newFormat;
    width = newWidth;
    height = newHeight;
    depth = 1;
    mipMapCount = 1;
    return pixels;
}

bool Image::createFromPixels(const void *sourcePixels, Format newFormat, int newWidth, int newHeight) {
    int64_t size = 0;
    uint8_t *fresh = allocateLevel(newFormat, newWidth, newHeight, size);
    if (fresh == nullptr) return false;
    if (sourcePixels != nullptr) memcpy(fresh, sourcePixels, size_t(size));
    releaseData();
    extraDataSize = 0;
    pixels = fresh;
    width = newWidth;
    height = newHeight;
    depth = 1;
    format = newFormat;
    mipMapCount = 1;
    return true;
}

int Image::getLevelRangeSize(int firstLevel, int levelCount, Format f) const {
    if (f == FORMAT_NONE) f = format;
    return fitting(imageio::levelRangeSize(width, height, depth, f, firstLevel, levelCount));
}

uint8_t *Image::getPixels(int level) const {
    if (pixels == nullptr || level < 0 || level >= mipMapCount) return nullptr;
    const int offset = getLevelRangeSize(0, level);
    return offset < 0 ? nullptr : pixels + offset;
}

int Image::getPixelCount(int levelCount) const {
    return fitting(imageio::pixelCount(width, height, depth, levelCount));
}

int Image::getChannelCount(Format f) { return validFormat(f) ? formatTable[f].channels : 0; }

int Image::getBytesPerPixel(Format f) { return validFormat(f) && !isCompressedFormat(f) ? formatTable[f].bytes : 0; }

int Image::getBytesPerBlock(Format f) { return isCompressedFormat(f) ? formatTable[f].bytes : 0; }

bool Image::isCompressedFormat(Format f) { return uint32_t(f - FORMAT_DXT1) <= 4u; }

const char *Image::getFormatName(Format f) { return validFormat(f) ? formatTable[f].name : nullptr; }

Format Image::findFormatByName(const char *name) {
    if (name == nullptr) return FORMAT_NONE;
    for (int i = 0; i < FORMAT_COUNT; i++) {
        if (formatTable[i].name != nullptr && image_text::equalNoCase(formatTable[i].name, name)) return Format(i);
    }
    return FORMAT_NONE;
}

namespace imageio {

StreamReader readerForFileName(const char *fileName) {
    const char *ext = fileName != nullptr ? strrchr(fileName, '.') : nullptr;
    if (ext == nullptr) return nullptr;
    // In this order; the first match reads the file. Only the DDS reader takes the flags.
    static const struct {
        const char *ext;
        StreamReader read;
    } readers[] = {
        {".qtex", [](Image &i, FILE *f, uint32_t) { return readQTEX(i, f); }},
        {".dds", readDDS},
        {".hdr", [](Image &i, FILE *f, uint32_t) { return readHDR(i, f); }},
        {".jpg", [](Image &i, FILE *f, uint32_t) { return readJPEG(i, f); }},
        {".jpeg", [](Image &i, FILE *f, uint32_t) { return readJPEG(i, f); }},
        {".tga", [](Image &i, FILE *f, uint32_t) { return readTGA(i, f); }},
        {".bmp", [](Image &i, FILE *f, uint32_t) { return readBMP(i, f); }},
        {".pcx", [](Image &i, FILE *f, uint32_t) { return readPCX(i, f); }},
    };
    for (const auto &r : readers) {
        if (image_text::equalNoCase(ext, r.ext)) return r.read;
    }
    return nullptr;
}

}  // namespace imageio

bool Image::loadImage(const char *fileName, uint32_t flags) {
    releaseData();
    width = height = depth = mipMapCount = 0;
    format = FORMAT_NONE;
    extraDataSize = 0;
    const imageio::StreamReader read = imageio::readerForFileName(fileName);
    if (read == nullptr) return false;
    return imageio::withFile(fileName, [&](FILE *file) { return read(*this, file, flags); });
}
