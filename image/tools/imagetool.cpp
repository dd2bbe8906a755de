// imagetool: look at and convert image files with the image library, from the command line.
//   imagetool info FILE                   one line: format, size, depth and level count
//   imagetool convert IN OUT.dds [FORMAT] load all levels, unpack, convert, save as DDS
#include "image/ImageIO.h"

#include <cstdio>
#include <cstring>

namespace {

// Identifiers of the formats without a name string, without their prefix.
const char *formatLabel(Format f) {
    if (const char *name = Image::getFormatName(f)) return name;
    static const char *const unnamed[] = {
        "R16I",  "RG16I",  "RGB16I",  "RGBA16I",  "R32I",  "RG32I",  "RGB32I",  "RGBA32I",
        "R16UI", "RG16UI", "RGB16UI", "RGBA16UI", "R32UI", "RG32UI", "RGB32UI", "RGBA32UI",
    };
    if (f >= FORMAT_R16I && f <= FORMAT_RGBA32UI) return unnamed[f - FORMAT_R16I];
    switch (f) {
    case FORMAT_RGB9E5: return "RGB9E5";
    case FORMAT_RG11B10F: return "RG11B10F";
    case FORMAT_D16: return "D16";
    case FORMAT_D24: return "D24";
    case FORMAT_D24S8: return "D24S8";
    case FORMAT_D32F: return "D32F";
    default: return "UNKNOWN";
    }
}

// Loads every level of fileName, opening it once, and says what went wrong when it cannot: an
// unknown extension, a name that cannot be opened or is not a regular file (a FIFO is refused
// at once instead of waiting for a writer), or contents the reader refuses.
bool load(Image &image, const char *fileName) {
    const imageio::StreamReader read = imageio::readerForFileName(fileName);
    if (read == nullptr) {
        fprintf(stderr,
                "imagetool: %s: unknown file type (expected .dds, .qtex, .hdr, .jpg, .jpeg, .tga, .bmp or .pcx)\n",
                fileName);
        return false;
    }
    imageio::OpenFailure failure;
    FILE *file = imageio::openForReading(fileName, &failure);
    if (file == nullptr) {
        if (failure.notRegularFile) fprintf(stderr, "imagetool: %s: not a regular file\n", fileName);
        else fprintf(stderr, "imagetool: %s: cannot open: %s\n", fileName, strerror(failure.error));
        return false;
    }
    const bool ok = read(image, file, 0);
    fclose(file);
    if (!ok) {
        fprintf(stderr,
                "imagetool: %s: not a readable image (damaged, truncated, too large or an unsupported variant)\n",
                fileName);
    }
    return ok;
}

int info(const char *fileName) {
    Image image;
    if (!load(image, fileName)) return 1;
    printf("format=%s width=%d height=%d depth=%d levels=%d\n", formatLabel(image.format), image.width, image.height,
           image.depth, image.mipMapCount);
    return 0;
}

int convertFile(const char *in, const char *out, const char *formatName) {
    Format target = FORMAT_NONE;
    if (formatName != nullptr) {
        target = Image::findFormatByName(formatName);
        if (target == FORMAT_NONE) {
            fprintf(stderr, "imagetool: unknown format name '%s'\n", formatName);
            return 1;
        }
    }
    Image image;
    if (!load(image, in)) return 1;
    if (isPackedFormat(image.format) && image.format != FORMAT_RGB9E5 && image.format != FORMAT_RG11B10F &&
        !image.unpackFormat()) {
        fprintf(stderr, "imagetool: %s: cannot unpack format %s (the result would be too large)\n", in,
                formatLabel(image.format));
        return 1;
    }
    if (target != FORMAT_NONE && !image.convert(target)) {
        fprintf(stderr, "imagetool: cannot convert %s from %s to %s (no rule, or the result would be too large)\n", in,
                formatLabel(image.format), formatLabel(target));
        return 1;
    }
    Image::SaveFailure failure;
    if (!image.saveDDS(out, &failure)) {
        if (failure.noFileForm)
            fprintf(stderr, "imagetool: cannot save %s: format %s has no DDS form\n", out, formatLabel(image.format));
        else fprintf(stderr, "imagetool: cannot write %s: %s\n", out, Image::describe(failure));
        return 1;
    }
    return 0;
}

int usage() {
    fprintf(stderr,
            "usage: imagetool info FILE\n"
            "       imagetool convert IN OUT.dds [FORMAT]\n");
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "info") == 0) return info(argv[2]);
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "convert") == 0)
        return convertFile(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    return usage();
}
