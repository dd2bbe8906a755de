// Files written by independent tools on this machine (ImageMagick's convert, Python's PIL),
// made at test time from a picture of ours: each must decode to the pixels that the same tool
// decodes from it, within what the format allows. Without the tool a test skips, or fails under
// ./dev test (MachineNeeds.h).
#include "image/Image.h"
#include "image/tests/TestFiles.h"

#include "MachineNeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace zd::test;

namespace {

const char *const MAGICK = "/usr/bin/convert";  // /usr/local/bin/convert is something else

struct Source {
    std::string path;  // PPM or PAM for ImageMagick, raw bytes for PIL
    Picture picture;
};

// A picture with smooth areas, edges and a flat block, in the layout each tool reads.
Source writeSource(const std::string &name, int w, int h, int channels, bool forPIL) {
    Source s;
    s.picture = pattern(w, h, channels, uint32_t(w * 31 + h + channels));
    Bytes file;
    if (!forPIL) {
        std::string header = channels == 3 ? "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n"
                                           : "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                                                 "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        file.assign(header.begin(), header.end());
    }
    append(file, s.picture.pixels);
    s.path = tempPath(name + (forPIL ? ".raw" : channels == 3 ? ".ppm" : ".pam"));
    writeFile(s.path, file);
    return s;
}

struct Case {
    const char *what;
    const char *ext;
    int channels;           // of the source picture
    const char *writeArgs;  // ImageMagick options, the last one glued to the output name
    const char *refKind;    // ImageMagick raw kind: "rgb", "rgba", "gray"
    Format format;
    int tolerance;
};

// Compares the image with the tool's own decoding, raw bytes of refChannels per pixel.
void expectMatches(const Image &image, const Bytes &ref, int refChannels, int tolerance) {
    const int channels = Image::getChannelCount(image.format);
    ASSERT_EQ(channels, refChannels);
    ASSERT_EQ(ref.size(), size_t(image.width) * image.height * channels);
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < ref.size(); i++) {
        int d = std::abs(int(image.pixels[i]) - int(ref[i]));
        if (d > worst) worst = d, worstAt = i;
    }
    EXPECT_LE(worst, tolerance) << "at byte " << worstAt << " (pixel " << worstAt / channels << ")";
}

int channelsOf(const char *kind) { return strcmp(kind, "gray") == 0 ? 1 : strcmp(kind, "rgba") == 0 ? 4 : 3; }

}  // namespace

TEST(RealFiles, WrittenAndDecodedByImageMagick) {
    if (!haveImageMagick()) ZD_MACHINE_LACKS("ImageMagick (/usr/bin/convert, package imagemagick)");
    const Case cases[] = {
        {"JPEG grey baseline", "jpg", 3, "-colorspace Gray -quality 92", "gray", FORMAT_R8, 2},
        {"JPEG grey progressive", "jpg", 3, "-colorspace Gray -quality 92 -interlace Plane", "gray", FORMAT_R8, 2},
        {"JPEG RGB baseline", "jpg", 3, "-quality 92", "rgb", FORMAT_RGB8, 2},
        {"JPEG RGB progressive", "jpg", 3, "-quality 92 -interlace Plane", "rgb", FORMAT_RGB8, 2},
        {"TGA raw 24-bit", "tga", 3, "-compress None", "rgb", FORMAT_RGB8, 0},
        {"TGA RLE 24-bit", "tga", 3, "-compress RLE", "rgb", FORMAT_RGB8, 0},
        {"TGA raw 32-bit", "tga", 4, "-compress None", "rgba", FORMAT_RGBA8, 0},
        {"TGA RLE 32-bit", "tga", 4, "-compress RLE", "rgba", FORMAT_RGBA8, 0},
        {"TGA grey 8-bit", "tga", 3, "-colorspace Gray -compress None", "gray", FORMAT_R8, 0},
        {"TGA grey RLE 8-bit", "tga", 3, "-colorspace Gray -compress RLE", "gray", FORMAT_R8, 0},
        {"TGA colour-mapped", "tga", 3, "-colors 200 -type Palette -compress None", "rgb", FORMAT_RGB8, 0},
        {"TGA colour-mapped RLE", "tga", 3, "-colors 200 -type Palette -compress RLE", "rgb", FORMAT_RGB8, 0},
        {"BMP 24-bit", "bmp", 3, "-type TrueColor BMP3:", "rgb", FORMAT_RGB8, 0},
        {"BMP 8-bit", "bmp", 3, "-colors 200 -type Palette -compress None BMP3:", "rgb", FORMAT_RGB8, 0},
        {"BMP 32-bit", "bmp", 4, "-define bmp3:alpha=true BMP3:", "rgba", FORMAT_RGBA8, 0},
        {"BMP 32-bit bit fields", "bmp", 4, "-type TrueColorAlpha BMP:", "rgba", FORMAT_RGBA8, 0},
        {"PCX 24-bit", "pcx", 3, "-type TrueColor", "rgb", FORMAT_RGB8, 0},
        {"PCX 8-bit", "pcx", 3, "-colors 200 -type Palette", "rgb", FORMAT_RGB8, 0},
    };
    const int sizes[][2] = {{64, 40}, {37, 23}};  // even and odd widths: padded rows and lines
    for (const Case &c : cases) {
        for (const auto &size : sizes) {
            SCOPED_TRACE(::testing::Message() << c.what << " " << size[0] << "x" << size[1]);
            Source src = writeSource("im-src", size[0], size[1], c.channels, false);
            std::string out = tempPath(std::string("im-out.") + c.ext);
            std::string ref = tempPath("im-ref.raw");
            std::string args = c.writeArgs;
            if (args.back() != ':') args += ' ';  // a trailing "BMP3:" names the output's format
            ASSERT_TRUE(run(std::string(MAGICK) + " " + src.path + " " + args + out));
            // This ImageMagick (6.9.11) writes TGA rows top row first while the header marks them
            // bottom-up, and reads its own files back the same way; PIL and the TGA layout read
            // such a file upside down, as we do. So its TGA decodings are compared flipped.
            std::string flip = strcmp(c.ext, "tga") == 0 ? " -flip" : "";
            ASSERT_TRUE(run(std::string(MAGICK) + " " + out + flip + " -depth 8 " + c.refKind + ":" + ref));
            Image image;
            ASSERT_TRUE(image.loadImage(out.c_str()));
            EXPECT_EQ(image.format, c.format);
            EXPECT_EQ(image.width, size[0]);
            EXPECT_EQ(image.height, size[1]);
            expectMatches(image, readFile(ref), channelsOf(c.refKind), c.tolerance);
        }
    }
}

TEST(RealFiles, RadianceFromImageMagickRunLengthAndFlat) {
    if (!haveImageMagick()) ZD_MACHINE_LACKS("ImageMagick (/usr/bin/convert, package imagemagick)");
    // Width 64 is written run-length encoded, width 5 flat (too narrow for runs).
    for (int width : {64, 5}) {
        SCOPED_TRACE(width);
        Source src = writeSource("hdr-src", width, 9, 3, false);
        std::string out = tempPath("im-out.hdr");
        std::string ref = tempPath("im-ref.raw");
        ASSERT_TRUE(run(std::string(MAGICK) + " " + src.path + " " + out));
        // Relabelled as sRGB so that the values come out as stored, without a gamma transform.
        ASSERT_TRUE(run(std::string(MAGICK) + " " + out +
                        " -set colorspace sRGB -depth 32 -define quantum:format=floating-point rgb:" + ref));
        Image image;
        ASSERT_TRUE(image.loadImage(out.c_str()));
        EXPECT_EQ(image.format, FORMAT_RGBE8);
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, 9);
        ASSERT_TRUE(image.unpackFormat());
        Bytes raw = readFile(ref);
        ASSERT_EQ(raw.size(), size_t(width) * 9 * 3 * 4);
        float worst = 0;
        for (size_t i = 0; i < raw.size() / 4; i++) {
            float want, got;
            memcpy(&want, &raw[i * 4], 4);
            memcpy(&got, image.pixels + i * 4, 4);
            worst = std::max(worst, std::fabs(got - want));
        }
        EXPECT_LT(worst, 1e-4f);
    }
}

TEST(RealFiles, WrittenAndDecodedByPIL) {
    if (!havePIL()) ZD_MACHINE_LACKS("Python's PIL (package python3-pil)");
    struct PilCase {
        const char *what, *ext;
        int channels;
        const char *mode, *saveArgs;
        Format format;
        int refChannels, tolerance;
    } cases[] = {
        {"JPEG grey baseline", "jpg", 3, "L", "quality=92", FORMAT_R8, 1, 2},
        {"JPEG RGB progressive", "jpg", 3, "RGB", "quality=92, progressive=True", FORMAT_RGB8, 3, 2},
        {"TGA RLE 32-bit", "tga", 4, "RGBA", "compression='tga_rle'", FORMAT_RGBA8, 4, 0},
        {"TGA raw 24-bit top-down", "tga", 3, "RGB", "orientation=1", FORMAT_RGB8, 3, 0},
        {"TGA colour-mapped", "tga", 3, "P", "", FORMAT_RGB8, 3, 0},
        {"BMP 8-bit", "bmp", 3, "P", "", FORMAT_RGB8, 3, 0},
        {"BMP 24-bit", "bmp", 3, "RGB", "", FORMAT_RGB8, 3, 0},
        {"PCX 8-bit", "pcx", 3, "P", "", FORMAT_RGB8, 3, 0},
        {"PCX 24-bit", "pcx", 3, "RGB", "", FORMAT_RGB8, 3, 0},
    };
    for (const PilCase &c : cases) {
        SCOPED_TRACE(c.what);
        const int w = 45, h = 26;
        Source src = writeSource("pil-src", w, h, c.channels, true);
        std::string out = tempPath(std::string("pil-out.") + c.ext);
        std::string ref = tempPath("pil-ref.raw");
        const char *refMode = c.refChannels == 1 ? "L" : c.refChannels == 4 ? "RGBA" : "RGB";
        std::string script = std::string("from PIL import Image\n") + "im = Image.frombytes('" +
                             (c.channels == 4 ? "RGBA" : "RGB") + "', (" + std::to_string(w) + ", " +
                             std::to_string(h) + "), open('" + src.path + "', 'rb').read())\n" + "im = im.convert('" +
                             c.mode + "')\n" + "im.save('" + out + "'" +
                             (c.saveArgs[0] ? std::string(", ") + c.saveArgs : std::string()) + ")\n" + "open('" + ref +
                             "', 'wb').write(Image.open('" + out + "').convert('" + refMode + "').tobytes())\n";
        std::string scriptPath = tempPath("pil.py");
        writeFile(scriptPath, Bytes(script.begin(), script.end()));
        ASSERT_TRUE(run(std::string(PYTHON) + " " + scriptPath));
        Image image;
        ASSERT_TRUE(image.loadImage(out.c_str()));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        expectMatches(image, readFile(ref), c.refChannels, c.tolerance);
    }
}
