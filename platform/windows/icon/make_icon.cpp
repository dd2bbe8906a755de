// Writes zandoria.ico, the Windows build's icon resource 101, from the 16-colour icon that the
// Linux layer keeps in code, so both builds show the same picture. Run by hand when the icon
// changes (see README in this folder); the .ico it wrote is committed beside zandoria.rc.
#include "app_icon.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void put16(std::vector<uint8_t> &out, unsigned v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); }
void put32(std::vector<uint8_t> &out, unsigned v) { put16(out, v & 0xFFFF), put16(out, v >> 16); }

// One 32 x 32 image at 4 bits per pixel: header, palette, colour rows bottom-up, an all-opaque
// mask (the icon fills its square).
std::vector<uint8_t> iconImage() {
    using namespace zd::win32;
    const int n = kIconSize;
    std::vector<uint8_t> dib;
    put32(dib, 40), put32(dib, n), put32(dib, 2 * n);  // height counts colour rows and mask rows
    put16(dib, 1), put16(dib, 4), put32(dib, 0), put32(dib, 0);
    put32(dib, 0), put32(dib, 0), put32(dib, 16), put32(dib, 0);
    const uint32_t *palette = applicationIconPalette();
    for (int i = 0; i < 16; ++i) {
        dib.push_back(uint8_t(palette[i])), dib.push_back(uint8_t(palette[i] >> 8));
        dib.push_back(uint8_t(palette[i] >> 16)), dib.push_back(0);
    }
    const uint8_t *indices = applicationIconIndices();
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; x += 2) dib.push_back(uint8_t(indices[y * n + x] << 4 | indices[y * n + x + 1]));
    dib.insert(dib.end(), size_t(n / 8 * n), 0);
    return dib;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUT.ico\n");
        return 2;
    }
    std::vector<uint8_t> image = iconImage();
    std::vector<uint8_t> file;
    put16(file, 0), put16(file, 1), put16(file, 1);  // an icon directory of one entry
    file.push_back(uint8_t(zd::win32::kIconSize)), file.push_back(uint8_t(zd::win32::kIconSize));
    file.push_back(16), file.push_back(0);
    put16(file, 1), put16(file, 4), put32(file, unsigned(image.size())), put32(file, 6 + 16);
    file.insert(file.end(), image.begin(), image.end());
    FILE *out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_icon: couldn't write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
