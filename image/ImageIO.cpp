// Stream helpers the readers share: lengths, exact reads and whole-stream buffers.
#include "image/ImageIO.h"

#include <cstdlib>

namespace imageio {

int64_t remainingBytes(FILE *file) {
    long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
    long end = ftell(file);
    if (end < 0 || fseek(file, here, SEEK_SET) != 0) return -1;
    return end >= here ? int64_t(end) - here : 0;
}

bool readExact(FILE *file, void *dest, size_t size) {
    return size == 0 || fread(dest, 1, size, file) == size;
}

Buffer::~Buffer() { free(data); }

uint8_t *Buffer::release() {
    uint8_t *p = data;
    data = nullptr;
    size = 0;
    return p;
}

bool readRest(FILE *file, Buffer &buffer) {
    int64_t size = remainingBytes(file);
    if (size < 0 || size > MAX_IMAGE_BYTES) return false;
    free(buffer.data);
    // One spare byte so that an empty stream still has a valid buffer.
    buffer.data = static_cast<uint8_t *>(malloc(size_t(size) + 1));
    buffer.size = 0;
    if (buffer.data == nullptr) return false;
    if (!readExact(file, buffer.data, size_t(size))) return false;
    buffer.size = size_t(size);
    return true;
}

}  // namespace imageio
