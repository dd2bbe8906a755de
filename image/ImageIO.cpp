// Stream helpers the readers share: opening a file once and safely, lengths, exact reads and
// whole-stream buffers.
#include "image/ImageIO.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <windows.h>
#else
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

#ifndef _WIN32
// The stream of a descriptor opened without blocking, when it is a regular file: blocking again for
// the reads or writes that follow, emptied first when `truncate` says so. Closes fd on failure.
FILE *streamOfRegularFile(int fd, const char *mode, bool truncate, OpenFailure *failure) {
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
    FILE *file = status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 || (truncate && ftruncate(fd, 0) != 0)
                     ? nullptr
                     : fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        return refuse(failure, false, error);
    }
    return file;
}
#endif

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
    FILE *file = streamOfRegularFile(fd, "rb", false, failure);
    if (file == nullptr) return nullptr;
    return unbuffered(file);
#endif
}

#ifdef _WIN32
// Windows: a link at the name is a reparse point that the C runtime cannot tell apart; the name's
// own kind is checked as for reading.
FILE *openForRewriting(const char *fileName, bool text, OpenFailure *failure) {
    if (fileName == nullptr) return refuse(failure, false, EINVAL);
    struct _stat64 st;
    if (_stat64(fileName, &st) == 0 && (st.st_mode & _S_IFMT) != _S_IFREG) return refuse(failure, true, 0);
    FILE *file = fopen(fileName, text ? "w" : "wb");
    return file != nullptr ? file : refuse(failure, false, errno);
}
#else
FILE *openForRewriting(const char *fileName, bool text, OpenFailure *failure) {
    (void) text;  // POSIX streams have no text mode
    if (fileName == nullptr) return refuse(failure, false, EINVAL);
    // O_NONBLOCK: opening a FIFO without a reader for writing would wait for one (or fail with
    // ENXIO, which says the same: not a regular file).
    const int fd = open(fileName, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == ENXIO || errno == EISDIR ? refuse(failure, true, 0) : refuse(failure, false, errno);
    return streamOfRegularFile(fd, "w", true, failure);
}
#endif

bool currentFolder(char *out, size_t size) {
    if (out == nullptr || size == 0) return false;
#ifdef _WIN32
    const bool ok = _getcwd(out, int(size)) != nullptr;
#else
    const bool ok = getcwd(out, size) != nullptr;
#endif
    if (!ok) out[0] = 0;
    return ok;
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

namespace imageio {

namespace {

bool failWith(OpenFailure *failure, bool notRegularFile, int error) {
    refuse(failure, notRegularFile, error);
    return false;
}

}  // namespace

#ifdef _WIN32
// Windows: no links to follow; the temporary name is made unique by an exclusive create, and
// MoveFileEx replaces the target (rename does not replace an existing file there).
bool beginReplacement(const char *fileName, Replacement &out, OpenFailure *failure) {
    if (fileName == nullptr || *fileName == 0) return failWith(failure, false, EINVAL);
    out = Replacement();
    out.target = fileName;
    struct _stat64 st;
    if (_stat64(fileName, &st) == 0 && (st.st_mode & _S_IFMT) != _S_IFREG) return failWith(failure, true, 0);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        snprintf(suffix, sizeof suffix, ".%u-%u.tmp", unsigned(GetCurrentProcessId()), attempt);
        out.temp = out.target + suffix;
        const int fd = _open(out.temp.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return failWith(failure, false, errno);
        out.stream = _fdopen(fd, "wb");
        if (out.stream == nullptr) {
            const int error = errno;
            _close(fd);
            _unlink(out.temp.c_str());
            return failWith(failure, false, error);
        }
        return true;
    }
    return failWith(failure, false, EEXIST);
}

bool commitReplacement(Replacement &file, bool ok, OpenFailure *failure) {
    int error = ok ? 0 : EIO;
    if (ok && fflush(file.stream) != 0) error = errno;
    if (fclose(file.stream) != 0 && error == 0) error = errno;
    file.stream = nullptr;
    if (error == 0 &&
        !MoveFileExA(file.temp.c_str(), file.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = EACCES;
    if (error == 0) return true;
    _unlink(file.temp.c_str());
    return failWith(failure, false, error);
}
#else
namespace {

constexpr int MAX_LINK_HOPS = 16;
// The part of the target's name a temporary name keeps: with ".XXXXXX" it stays within the 255
// bytes of a folder entry.
constexpr size_t MAX_TEMP_STEM = 200;

// The file a link chain ends at (which may not exist yet); empty with errno set when the chain
// loops or a link cannot be read.
std::string followLinks(std::string path) {
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), &link[0], link.size());
        if (n <= 0 || size_t(n) >= link.size()) return std::string();
        link.resize(size_t(n));
        if (link[0] == '/') {
            path = link;
        } else {
            const size_t slash = path.find_last_of('/');
            path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
        }
    }
    errno = ELOOP;
    return std::string();
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool beginReplacement(const char *fileName, Replacement &out, OpenFailure *failure) {
    if (fileName == nullptr || *fileName == 0) return failWith(failure, false, EINVAL);
    out = Replacement();
    out.target = followLinks(fileName);
    if (out.target.empty()) return failWith(failure, false, errno != 0 ? errno : EINVAL);
    struct stat st;
    const bool exists = stat(out.target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return failWith(failure, false, errno);
    if (exists && !S_ISREG(st.st_mode)) return failWith(failure, true, 0);

    // Beside the target, under its name cut short where the suffix would pass the longest name a
    // folder entry may have (a target with a name of nearly that length is still written).
    const size_t slash = out.target.find_last_of('/');
    const size_t nameLength = out.target.size() - (slash == std::string::npos ? 0 : slash + 1);
    out.temp = out.target.substr(0, out.target.size() - (nameLength > MAX_TEMP_STEM ? nameLength - MAX_TEMP_STEM : 0)) +
               ".XXXXXX";
    const int fd = mkstemp(&out.temp[0]);
    if (fd < 0) return failWith(failure, false, errno);
    // mkstemp makes the file private: give it the replaced file's owner and mode, or the mode a
    // new file would have had. Another user's ownership is kept where the system allows it (as
    // the superuser); elsewhere the replaced file becomes ours, as any rewrite would make it.
    if (exists && (st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0)
        errno = 0;
    if (fchmod(fd, exists ? st.st_mode & 07777 : newFileMode()) != 0 || (out.stream = fdopen(fd, "wb")) == nullptr) {
        const int error = errno;
        close(fd);
        unlink(out.temp.c_str());
        return failWith(failure, false, error);
    }
    return true;
}

bool commitReplacement(Replacement &file, bool ok, OpenFailure *failure) {
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    // A full disk may report itself only at the flush, the sync or the close.
    if (error == 0 && fflush(file.stream) != 0) error = errno;
    if (error == 0 && fsync(fileno(file.stream)) != 0) error = errno;
    if (fclose(file.stream) != 0 && error == 0) error = errno;
    file.stream = nullptr;
    if (error == 0 && rename(file.temp.c_str(), file.target.c_str()) != 0) error = errno;
    if (error == 0) return true;
    unlink(file.temp.c_str());
    return failWith(failure, false, error);
}
#endif

}  // namespace imageio
