// Stream helpers the readers share: opening a file once and safely, lengths, exact reads and
// whole-stream buffers.
#include "image/ImageIO.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace imageio {

namespace {

FILE *refuse(OpenFailure *failure, bool notRegularFile, int error) {
    if (failure != nullptr) {
        failure->notRegularFile = notRegularFile;
        failure->error = error;
    }
    return nullptr;
}

// Every reader reads in blocks (headers, then whole planes, chunks or the rest of the file), so the
// stream's own buffer would only add a copy and a second system call to each block.
FILE *unbuffered(FILE *file) {
    setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

}  // namespace

// The one place where the platforms differ. POSIX: open without blocking, so that a FIFO or a
// device cannot stall the open itself, check what was opened, then read with blocking as usual.
// Windows has no FIFOs in the file system and no O_NONBLOCK: the C runtime's stat refuses what is
// not a regular file (a device name such as CON) before it is opened, and fstat checks the file
// that was opened.
FILE *openForReading(const char *fileName, OpenFailure *failure) {
    if (fileName == nullptr) return refuse(failure, false, EINVAL);
#ifdef _WIN32
    struct _stat64 st;
    if (_stat64(fileName, &st) != 0) return refuse(failure, false, errno);
    if ((st.st_mode & _S_IFMT) != _S_IFREG) return refuse(failure, true, 0);
    FILE *file = fopen(fileName, "rb");
    if (file == nullptr) return refuse(failure, false, errno);
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(file);
        return refuse(failure, true, 0);
    }
    return unbuffered(file);
#else
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#ifdef O_CLOEXEC
    flags |= O_CLOEXEC;
#endif
    const int fd = open(fileName, flags);
    if (fd < 0) return refuse(failure, false, errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return refuse(failure, false, error);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return refuse(failure, true, 0);
    }
    const int status = fcntl(fd, F_GETFL);
    FILE *file = status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        return refuse(failure, false, error);
    }
    return unbuffered(file);
#endif
}

int64_t remainingBytes(FILE *file) {
    long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
    long end = ftell(file);
    if (end < 0 || fseek(file, here, SEEK_SET) != 0) return -1;
    return end >= here ? int64_t(end) - here : 0;
}

bool readExact(FILE *file, void *dest, size_t size) { return size == 0 || fread(dest, 1, size, file) == size; }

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
