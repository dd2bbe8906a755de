// Shared by the two processor copies of the shader encoder (Bc4ShaderCopy.cpp, the portable one,
// and Bc4ShaderCopyAvx2.cpp, sixteen tiles at a time) and the picture encoder: the shader's table
// of starts, and the AVX2 copy's entry points, which Bc4ShaderCopy.cpp calls on processors that
// have AVX2.
#pragma once

#include "demo/bc4/Bc4.h"

namespace bc4 {

// Shader: the packed step words in main(), read by startPair(). Starts of the eight-value search
// by range class (below 16, 32, 64, and above): the maximum moves up by a and the minimum down
// by b, in fourteenths of the range; {a, b} for class c, start s at [c][s].
inline constexpr int32_t kStartSteps[4][9][2] = {
    {{0, 0}, {2, -2}, {-2, 1}, {2, 7}, {-1, -2}, {0, 3}, {-2, -2}, {3, 1}, {4, 4}},
    {{0, 0}, {0, 2}, {-1, -1}, {2, 0}, {0, 5}, {0, -1}, {-1, 0}, {6, 3}, {1, 0}},
    {{0, 0}, {-1, 0}, {0, -1}, {2, 0}, {0, 2}, {0, 5}, {-1, -1}, {0, 1}, {1, 0}},
    {{0, 0}, {-1, -1}, {2, 0}, {-1, 0}, {0, -1}, {0, 2}, {3, 3}, {0, 1}, {1, 0}},
};

// The blocks first to end - 1 of a picture (in the order of encodePicture(), blocksX =
// ceil(width / 4) to a row) into blocks[0] to blocks[end - first - 1], edge tiles repeating the
// last column or row; false, with nothing written, where the processor has no copy that reads
// the picture itself (the caller then gathers the tiles for encodeBlocksLikeShader()).
bool encodePictureBlocksLikeShader(const uint8_t *texels, size_t width, size_t height, size_t first, size_t end,
                                   uint64_t *blocks);

namespace avx2 {
// Only on a processor with AVX2: the blocks of count tiles, blocks[i] for tiles[i]; and the
// blocks of a picture as encodePictureBlocksLikeShader() says.
void encodeBlocksLikeShader(const Texels *tiles, size_t count, uint64_t *blocks);
void encodePictureLikeShader(const uint8_t *texels, size_t width, size_t height, size_t first, size_t end,
                             uint64_t *blocks);
}  // namespace avx2

}  // namespace bc4
