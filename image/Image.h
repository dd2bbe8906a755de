// The CPU-side picture: one pixel format, the size of level 0, a depth that also marks cube maps,
// and one owned buffer holding every mip level (and every cube face). Every file reader fills one,
// the DDS writer saves one, and the renderer uploads one. Nothing here prints or shows messages.
#pragma once

#include <cstdint>
#include <cstdio>

// Value ranges carry meaning and the code tests them: keep the order.
enum Format : int32_t {
    FORMAT_NONE = 0,

    // 8-bit unsigned normalised
    FORMAT_R8 = 1,
    FORMAT_RG8 = 2,
    FORMAT_RGB8 = 3,
    FORMAT_RGBA8 = 4,

    // 16-bit unsigned normalised
    FORMAT_R16 = 5,
    FORMAT_RG16 = 6,
    FORMAT_RGB16 = 7,
    FORMAT_RGBA16 = 8,

    // half float
    FORMAT_R16F = 9,
    FORMAT_RG16F = 10,
    FORMAT_RGB16F = 11,
    FORMAT_RGBA16F = 12,

    // 32-bit float
    FORMAT_R32F = 13,
    FORMAT_RG32F = 14,
    FORMAT_RGB32F = 15,
    FORMAT_RGBA32F = 16,

    // signed integer
    FORMAT_R16I = 17,
    FORMAT_RG16I = 18,
    FORMAT_RGB16I = 19,
    FORMAT_RGBA16I = 20,
    FORMAT_R32I = 21,
    FORMAT_RG32I = 22,
    FORMAT_RGB32I = 23,
    FORMAT_RGBA32I = 24,

    // unsigned integer
    FORMAT_R16UI = 25,
    FORMAT_RG16UI = 26,
    FORMAT_RGB16UI = 27,
    FORMAT_RGBA16UI = 28,
    FORMAT_R32UI = 29,
    FORMAT_RG32UI = 30,
    FORMAT_RGB32UI = 31,
    FORMAT_RGBA32UI = 32,

    // packed words (layouts in Image.cpp)
    FORMAT_RGBE8 = 33,
    FORMAT_RGB9E5 = 34,
    FORMAT_RG11B10F = 35,
    FORMAT_RGB565 = 36,
    FORMAT_RGBA4 = 37,
    FORMAT_RGB10A2 = 38,

    // depth targets only; an Image never holds these
    FORMAT_D16 = 39,
    FORMAT_D24 = 40,
    FORMAT_D24S8 = 41,
    FORMAT_D32F = 42,

    // block-compressed, 4x4 texels per block
    FORMAT_DXT1 = 43,
    FORMAT_DXT3 = 44,
    FORMAT_DXT5 = 45,
    FORMAT_ATI1N = 46,
    FORMAT_ATI2N = 47,
};

constexpr int FORMAT_COUNT = 48;

// loadImage flags. Only the DDS reader looks at them.
constexpr uint32_t IMAGE_TOP_LEVEL_ONLY = 0x1;

// Format classes by value range.
inline bool isPlainFormat(Format f) { return f >= FORMAT_R8 && f <= FORMAT_RGBA32UI; }
inline bool isPackedFormat(Format f) { return f >= FORMAT_RGBE8 && f <= FORMAT_RGB10A2; }
inline bool isDepthFormat(Format f) { return f >= FORMAT_D16 && f <= FORMAT_D32F; }
inline bool isIntegerFormat(Format f) { return f >= FORMAT_R16I && f <= FORMAT_RGBA32UI; }

class Image {
public:
    Image() = default;
    ~Image();
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    // Frees pixels and extraData. Dimensions, level count, format and extraDataSize stay.
    void releaseData();

    // Sizes: an image never holds more than 2^31 - 1 bytes (all levels and faces). Creating,
    // loading, unpacking or converting into anything larger is refused, so every size and offset
    // of an image that holds pixels is exact in the 32-bit results below.

    // Expects an empty image; allocates one uninitialised level for the caller to fill. Null,
    // with the image unchanged, for sizes below 1x1 or over the limit and formats without bytes.
    uint8_t *createEmpty(Format format, int width, int height);
    // Replaces whatever the image held with a copy of one level of sourcePixels; false, with the
    // image unchanged, where createEmpty would refuse.
    bool createFromPixels(const void *sourcePixels, Format format, int width, int height);

    // Bytes of levels firstLevel .. firstLevel + levelCount - 1 (all cube faces included), or -1
    // when that size does not fit in 32 bits. format FORMAT_NONE means the image's own format.
    int getLevelRangeSize(int firstLevel, int levelCount, Format format = FORMAT_NONE) const;
    // Face 0 of the level (faces follow each other within a level); null past the last level.
    uint8_t *getPixels(int level) const;
    // Texels in levels 0 .. levelCount - 1, times 6 for a cube map; -1 when it does not fit.
    int getPixelCount(int levelCount) const;

    static int getChannelCount(Format format);
    static int getBytesPerPixel(Format format);
    static int getBytesPerBlock(Format format);
    static bool isCompressedFormat(Format format);
    // The name string of a format ("RGBA8"), or null for the formats that have none.
    static const char *getFormatName(Format format);
    // Case-insensitive lookup in the name table; FORMAT_NONE when nothing matches.
    static Format findFormatByName(const char *name);

    // Chooses the reader by the file's extension.
    bool loadImage(const char *fileName, uint32_t flags = 0);

    bool loadQTEX(const char *fileName);
    bool loadDDS(const char *fileName, uint32_t flags = 0);
    bool loadHDR(const char *fileName);
    bool loadJPEG(const char *fileName);
    bool loadTGA(const char *fileName);
    bool loadBMP(const char *fileName);
    bool loadPCX(const char *fileName);

    // Why saveDDS(fileName) failed: the image has no DDS form (nothing was touched), the name is
    // not a regular file (a FIFO, a device, a folder: refused unopened), or the errno of the call
    // that failed.
    struct SaveFailure {
        bool noFileForm = false;
        bool notRegularFile = false;
        int error = 0;
    };
    // The image is unchanged afterwards. The file is written beside the target under a temporary
    // name and renamed over it once complete: a failed or killed save leaves what was there.
    bool saveDDS(const char *fileName, SaveFailure *failure = nullptr);
    // The reason in words, for messages: "the format has no DDS form", "not a regular file" or
    // the system's text for the error.
    static const char *describe(const SaveFailure &failure);
    // The same into a file the caller opened (and closes): for callers that must create the file
    // themselves, exclusively. Nothing is removed on failure; the caller owns the file.
    bool saveDDS(FILE *file);

    // Expands RGBE8, RGB565, RGBA4 and RGB10A2 into plain formats; false (image unchanged) for
    // anything else, and when the result would pass the size limit.
    bool unpackFormat();
    // Rewrites every texel into newFormat; false (image unchanged) where there is no rule, and
    // when the result would pass the size limit.
    bool convert(Format newFormat);

    uint8_t *pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;  // 0 marks a cube map of six faces
    int32_t mipMapCount = 0;
    Format format = FORMAT_NONE;
    uint32_t extraDataSize = 0;
    uint8_t *extraData = nullptr;
};

// Numeric helpers shared by the conversions.
float halfToFloat(uint16_t h);
uint16_t floatToHalf(float x);
void rgbeToFloat(const uint8_t rgbe[4], float rgb[3]);
uint32_t floatToRGB9E5(float r, float g, float b);
float clampFloat(float x, float low, float high);
