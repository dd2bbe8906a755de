// fontgen: makes the interface font's glyph table and glyph texture from a scalable font file.
// Run by the build; the same font file always gives the same bytes.
//   fontgen FONT.ttf OUT.font OUT.dds [--preview OUT.ppm]
#include "FontFiles.h"
#include "GlyphAtlas.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: fontgen FONT.ttf OUT.font OUT.dds [--preview OUT.ppm]\n");
    return 2;
}

int fail(const std::string &message) {
    std::fprintf(stderr, "fontgen: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--preview") == 0)) return usage();
    const std::string fontPath = argv[1];
    const std::string tablePath = argv[2];
    const std::string texturePath = argv[3];
    const std::string previewPath = argc == 6 ? argv[5] : "";

    fontgen::FontAtlas atlas;
    std::string error;
    if (!fontgen::renderAtlas(fontPath, fontgen::AtlasLayout{}, atlas, error)) return fail(error);

    // Each file is replaced whole, so a failed run never leaves a torn file for the renderer.
    if (!fontgen::writeFileAtomically(texturePath, fontgen::encodeGlyphTexture(atlas), error) ||
        !fontgen::writeFileAtomically(tablePath, fontgen::encodeFontTable(atlas), error)) {
        return fail(error);
    }
    if (!previewPath.empty() && !fontgen::writeFileAtomically(previewPath, fontgen::encodePreview(atlas), error)) {
        return fail(error);
    }
    return 0;
}
