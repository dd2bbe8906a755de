// Every Format's device format, and the sRGB variants. UNKNOWN marks formats the device has no
// equivalent for (three-channel 8- and 16-bit formats, RGBE, RGBA4): creating one fails.
#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"

namespace {

const DXGI_FORMAT kFormats[FORMAT_COUNT] = {
    DXGI_FORMAT_UNKNOWN,
    // 8-bit normalised
    DXGI_FORMAT(61), DXGI_FORMAT(49), DXGI_FORMAT(0), DXGI_FORMAT(28),
    // 16-bit normalised
    DXGI_FORMAT(56), DXGI_FORMAT(35), DXGI_FORMAT(0), DXGI_FORMAT(11),
    // half float
    DXGI_FORMAT(54), DXGI_FORMAT(34), DXGI_FORMAT(0), DXGI_FORMAT(10),
    // float
    DXGI_FORMAT(41), DXGI_FORMAT(16), DXGI_FORMAT(6), DXGI_FORMAT(2),
    // signed integer
    DXGI_FORMAT(59), DXGI_FORMAT(38), DXGI_FORMAT(0), DXGI_FORMAT(14),
    DXGI_FORMAT(43), DXGI_FORMAT(18), DXGI_FORMAT(8), DXGI_FORMAT(4),
    // unsigned integer
    DXGI_FORMAT(57), DXGI_FORMAT(36), DXGI_FORMAT(0), DXGI_FORMAT(12),
    DXGI_FORMAT(42), DXGI_FORMAT(17), DXGI_FORMAT(7), DXGI_FORMAT(3),
    // packed
    DXGI_FORMAT(0), DXGI_FORMAT(67), DXGI_FORMAT(26), DXGI_FORMAT(85), DXGI_FORMAT(0), DXGI_FORMAT(24),
    // depth
    DXGI_FORMAT(55), DXGI_FORMAT(45), DXGI_FORMAT(45), DXGI_FORMAT(40),
    // block-compressed
    DXGI_FORMAT(71), DXGI_FORMAT(74), DXGI_FORMAT(77), DXGI_FORMAT(80), DXGI_FORMAT(83),
};

}  // namespace

DXGI_FORMAT toDxgiFormat(Format format) {
    if (format < 0 || format >= FORMAT_COUNT) return DXGI_FORMAT_UNKNOWN;
    return kFormats[format];
}

DXGI_FORMAT toSrgbFormat(DXGI_FORMAT format) {
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM: return DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    case DXGI_FORMAT_BC1_UNORM: return DXGI_FORMAT_BC1_UNORM_SRGB;
    case DXGI_FORMAT_BC2_UNORM: return DXGI_FORMAT_BC2_UNORM_SRGB;
    case DXGI_FORMAT_BC3_UNORM: return DXGI_FORMAT_BC3_UNORM_SRGB;
    default: return format;
    }
}
