// imagetool: look at and convert image files with the image library, from the command line.
//   imagetool info FILE                   one line: format, size, depth and level count
//   imagetool convert IN OUT.dds [FORMAT] load all levels, unpack, convert, save as DDS
#include "image/Image.h"
#include "image/TextCompare.h"

#include <cerrno>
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

// The library reports failure as a bare false; say what the likely reason is.
void explainLoadFailure(const char *fileName) {
    const char *ext = strrchr(fileName, '.');
    static const char *const known[] = {".qtex", ".dds", ".hdr", ".jpg", ".jpeg", ".tga", ".bmp", ".pcx"};
    bool knownExt = false;
    for (const char *k : known) knownExt = knownExt || (ext != nullptr && image_text::equalNoCase(ext, k));
    if (!knownExt) {
        fprintf(stderr, "imagetool: %s: unknown file type (expected .dds, .qtex, .hdr, .jpg, .jpeg, .tga, .bmp or .pcx)\n",
                fileName);
        return;
    }
    FILE *f = fopen(fileName, "rb");
    if (f == nullptr) {
        fprintf(stderr, "imagetool: %s: cannot open: %s\n", fileName, strerror(errno));
        return;
    }
    fclose(f);
    fprintf(stderr, "imagetool: %s: not a readable image (damaged, truncated or an unsupported variant)\n",
            fileName);
}

int info(const char *fileName) {
    Image image;
    if (!image.loadImage(fileName)) {
        explainLoadFailure(fileName);
        return 1;
    }
    printf("format=%s width=%d height=%d depth=%d levels=%d\n", formatLabel(image.format), image.width,
           image.height, image.depth, image.mipMapCount);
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
    if (!image.loadImage(in)) {
        explainLoadFailure(in);
        return 1;
    }
    if (isPackedFormat(image.format) && image.format != FORMAT_RGB9E5 && image.format != FORMAT_RG11B10F &&
        !image.unpackFormat()) {
        fprintf(stderr, "imagetool: %s: cannot unpack format %s\n", in, formatLabel(image.format));
        return 1;
    }
    if (target != FORMAT_NONE && !image.convert(target)) {
        fprintf(stderr, "imagetool: cannot convert %s from %s to %s\n", in, formatLabel(image.format),
                formatLabel(target));
        return 1;
    }
    if (!image.saveDDS(out)) {
        fprintf(stderr, "imagetool: cannot save %s (format %s has no DDS form, or the file cannot be written)\n",
                out, formatLabel(image.format));
        return 1;
    }
    return 0;
}

int usage() {
    fprintf(stderr, "usage: imagetool info FILE\n"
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
