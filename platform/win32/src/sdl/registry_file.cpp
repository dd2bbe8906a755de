// HKEY_CURRENT_USER as a per-user .reg text file: ZANDORIA_REGISTRY_FILE when set, else
// <config folder>/zandoria/registry.reg. Written whole into a temporary file beside it, synced and
// renamed over it, so a crash leaves the old file or the new one, never a torn one.
#include "registry_backend.h"
#include "user_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace zd::win32 {
namespace {

// Far above any settings file; a bigger one is not ours to load or to replace.
constexpr off_t kMaxFileSize = 16 << 20;

std::string registryPath() {
    if (const char *path = std::getenv("ZANDORIA_REGISTRY_FILE"); path && *path) return path;
    std::string config = configFolder();
    return config.empty() ? std::string() : config + "/zandoria/registry.reg";
}

std::string parentOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// mkdir -p for the folders the file lives in; private to the user.
void makeFolders(const std::string &folder) {
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') mkdir(folder.substr(0, pos).c_str(), 0700);
    }
}

bool writeAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

LSTATUS registryLoad(RegistryDocument &doc) {
    std::string path = registryPath();
    if (path.empty()) return ERROR_ACCESS_DENIED;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        close(fd);
        return ERROR_ACCESS_DENIED;
    }
    std::string text;
    char buf[65536];
    while (true) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return ERROR_ACCESS_DENIED;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > size_t(kMaxFileSize)) { // grew while we read
            close(fd);
            return ERROR_ACCESS_DENIED;
        }
    }
    close(fd);
    doc = RegistryDocument::parse(text);
    return ERROR_SUCCESS;
}

LSTATUS registryCommit(const RegistryDocument &doc) {
    std::string path = registryPath();
    if (path.empty()) return ERROR_ACCESS_DENIED;
    std::string folder = parentOf(path);
    makeFolders(folder);
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return ERROR_WRITE_FAULT;
    bool ok = writeAll(fd, doc.serialize()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return ERROR_WRITE_FAULT;
    }
    // The rename itself must reach the disk too.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return ERROR_SUCCESS;
}

} // namespace zd::win32

namespace zd::win32 {
LSTATUS registryCreateCheck() { return ERROR_SUCCESS; }
} // namespace zd::win32
