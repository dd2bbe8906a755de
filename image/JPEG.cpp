// JPEG pictures, decoded by libjpeg with its default settings (three components come out as
// RGB). The library's standard error manager would end the process on a fatal error; ours jumps
// back so that a damaged file is a failed load, and it treats running out of data as one too.
#include "image/ImageIO.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

using namespace imageio;

namespace {

struct ErrorManager {
    jpeg_error_mgr base;  // first, so the library's pointer to it is also a pointer to us
    jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1); }

// Warnings are silent, except that a file which ends early (the library would pad it with grey)
// or whose entropy data stops short is a failure, never a picture with made-up rows.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) errorExit(cinfo);
    cinfo->err->num_warnings++;
}

void outputMessage(j_common_ptr) {}

Format formatForComponents(int components) {
    switch (components) {
    case 1: return FORMAT_R8;
    case 3: return FORMAT_RGB8;
    case 4: return FORMAT_RGBA8;
    default: return FORMAT_NONE;
    }
}

// Everything that can raise a library error runs here, behind the jump target. Results go
// into image and cinfo only, which live in memory the jump does not disturb.
bool decode(Image &image, FILE *file, jpeg_decompress_struct &cinfo, ErrorManager &errors) {
    if (setjmp(errors.jump) != 0) return false;
    // Creation sets the memory manager to null before it can fail, so destroying after a
    // jump from here is always safe.
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);

    image.format = formatForComponents(cinfo.num_components);
    image.width = int32_t(cinfo.image_width);
    image.height = int32_t(cinfo.image_height);
    image.depth = 1;
    image.mipMapCount = 1;
    // Component counts other than 1, 3 and 4 have no format; refuse them, and absurd sizes,
    // before the library allocates its buffers.
    if (image.format == FORMAT_NONE || checkedImageSize(image) < 0) return false;

    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != cinfo.num_components || cinfo.output_width != cinfo.image_width ||
        cinfo.output_height != cinfo.image_height)
        return false;
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    image.pixels = static_cast<uint8_t *>(malloc(stride * cinfo.output_height));
    if (image.pixels == nullptr) return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.pixels + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

namespace imageio {

bool readJPEG(Image &image, FILE *file) {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = errorExit;
    errors.base.emit_message = emitMessage;
    errors.base.output_message = outputMessage;
    bool ok = decode(image, file, cinfo, errors);
    jpeg_destroy_decompress(&cinfo);
    return ok ? true : fail(image);
}

}  // namespace imageio

bool Image::loadJPEG(const char *fileName) {
    return withFile(fileName, [&](FILE *file) { return readJPEG(*this, file); });
}
