// HKEY_CURRENT_USER as a per-user .reg text file: ZANDORIA_REGISTRY_FILE when set, else
// <config folder>/zandoria/registry.reg. Written whole into a temporary file beside it, synced and
// renamed over it, so a crash leaves the old file or the new one, never a torn one.
//
// What the file may be: a regular file (or a link to one, which is written through, keeping the
// target's mode). Anything else at the path (a FIFO, a device, a folder) is refused unread, so it
// can neither hang start-up nor be replaced. A save removes the temporary files that saves killed
// half-way left behind: a live save holds a lock on its temporary file, a dead one's is free.
#include "registry_file.h"

#include "registry_backend.h"
#include "user_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zd::win32 {
namespace {

// Far above any settings file; a bigger one is not ours to load or to replace.
constexpr off_t kMaxFileSize = 16 << 20;
// mkstemp's suffix: six characters from [A-Za-z0-9].
constexpr size_t kTempSuffixLength = 6;
// Links followed before a chain counts as a loop.
constexpr int kMaxLinkHops = 16;

std::string absolutePath(const std::string &path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// The environment's path made absolute the first time it is seen, so a relative path keeps
// naming the same file after the program changes its working folder.
std::string registryPath() {
    static std::string pinnedFrom, pinned;
    if (const char *path = std::getenv("ZANDORIA_REGISTRY_FILE"); path && *path) {
        if (pinnedFrom != path) {
            pinnedFrom = path;
            pinned = absolutePath(path);
        }
        return pinned;
    }
    std::string config = configFolder();
    return config.empty() ? std::string() : config + "/zandoria/registry.reg";
}

// Pinned while the process is still in the folder it started in (static initialisation).
[[maybe_unused]] const bool kPinnedAtStart = (registryPath(), true);

std::string parentOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save replaces: the path itself, or the end of its chain of links (which may not
// exist yet). Empty when the chain loops or is too long.
std::string saveTarget(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char link[PATH_MAX];
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) return std::string();
        link[n] = 0;
        path = link[0] == '/' ? std::string(link) : parentOf(path) + "/" + link;
    }
    return std::string();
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

bool isTempName(const char *name, const std::string &base) {
    size_t length = std::strlen(name);
    if (length != base.size() + 1 + kTempSuffixLength || std::strncmp(name, base.c_str(), base.size()) != 0 ||
        name[base.size()] != '.')
        return false;
    for (size_t i = base.size() + 1; i < length; ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes "<file>.XXXXXX" files that no live save holds locked.
void removeStaleTemps(const std::string &folder, const std::string &base) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent *e = readdir(dir)) {
        if (!isTempName(e->d_name, base)) continue;
        std::string path = folder + "/" + e->d_name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// A locked temporary file beside the target. A cleanup by another process may unlink it between
// its creation and its lock; then it is made again.
int makeLockedTemp(const std::string &target, std::string &temp) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        temp = target + ".XXXXXX";
        int fd = mkstemp(temp.data());
        if (fd < 0) return -1;
        struct stat st {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    return -1;
}

}  // namespace

void registryPinPath() { registryPath(); }

LSTATUS registryLoad(RegistryDocument &doc) {
    std::string path = registryPath();
    if (path.empty()) return ERROR_ACCESS_DENIED;
    // Without O_NONBLOCK opening a FIFO waits for a writer that never comes.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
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
        if (text.size() > size_t(kMaxFileSize)) {  // grew while we read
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
    std::string target = saveTarget(path);
    if (target.empty()) return ERROR_ACCESS_DENIED;
    struct stat existing {};
    bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return ERROR_ACCESS_DENIED;
    std::string folder = parentOf(target);
    makeFolders(folder);
    removeStaleTemps(folder, baseOf(target));

    std::string temp;
    int fd = makeLockedTemp(target, temp);
    if (fd < 0) return ERROR_WRITE_FAULT;
    bool ok = (!exists || fchmod(fd, existing.st_mode & 07777) == 0) && writeAll(fd, doc.serialize()) && fsync(fd) == 0;
    // The lock goes with the descriptor, after the rename: until then a cleanup leaves it alone.
    if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        close(fd);
        return ERROR_WRITE_FAULT;
    }
    close(fd);
    // The rename itself must reach the disk too.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return ERROR_SUCCESS;
}

}  // namespace zd::win32

namespace zd::win32 {
LSTATUS registryCreateCheck() { return ERROR_SUCCESS; }
}  // namespace zd::win32
