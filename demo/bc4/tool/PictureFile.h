// Reading the channel the demo encodes (red) from a picture file, for the quality tool: JPEG
// through the image library, and binary PPM/PGM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bc4 {

struct Channel {
    size_t width = 0, height = 0;
    std::vector<uint8_t> texels;  // width * height, row by row, row 0 at the top
};

// Chosen by content: JPEG by its start-of-image marker, else P6 (red of RGB) or P5 (grey).
// Returns false with a message in `error` for a file that cannot be read or is not a picture.
bool readRedChannel(const std::string &path, Channel &channel, std::string &error);

}  // namespace bc4
