// HKEY_CURRENT_USER as a per-user .reg text file: ZANDORIA_REGISTRY_FILE when set, else
// <config folder>/zandoria/registry.reg. Written whole into a temporary file beside it, synced and
// renamed over it, so a crash leaves the old file or the new one, never a torn one.
//
// What the file may be: a regular file (or a link to one, which is written through, keeping the
// target's owner and mode), in bytes (ASCII, UTF-8) or in UTF-16 with a byte-order mark, which a
// save keeps. A read-only file is kept and the changes are lost. Anything else at the path (a FIFO, a device, a folder)
// is refused unread, so it can neither hang start-up nor be replaced. A save removes the temporary files that saves
// killed half-way left behind: a live save holds a lock on its temporary file, a dead one's is free.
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace zd::win32 {
namespace {

// Far above any settings file; a bigger one is not ours to load or to replace. A save writes at
// most kMaxFileSize - kSaveHeadroom bytes, so that what it wrote still loads after an editor has
// added to it (line ends, a few lines); a save that would pass that is refused, the old file kept.
constexpr off_t kMaxFileSize = 16 << 20;
constexpr size_t kSaveHeadroom = 1 << 20;
constexpr size_t kMaxSavedSize = size_t(kMaxFileSize) - kSaveHeadroom;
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

// The file's text encoding, as found by the last load: what the save writes back, so a file never
// ends up holding two encodings. Windows exports .reg files as UTF-16 with a byte-order mark; the
// document holds their text as UTF-8.
enum class Encoding { Bytes, Utf16Le, Utf16Be };
Encoding gLoadedEncoding = Encoding::Bytes;

void settingsMessage(const std::string &path, const char *what) {
    std::fprintf(stderr, "settings: %s %s\n", path.c_str(), what);
}

void appendUtf8(std::string &out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 after its byte-order mark into UTF-8; false on an odd length or a lone surrogate.
bool utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string &out) {
    if (bytes.size() % 2 != 0) return false;
    out.clear();
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t i) {
        const uint8_t a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
        return bigEndian ? uint32_t(a << 8 | b) : uint32_t(b << 8 | a);
    };
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xDC00 && c < 0xE000) return false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 3 >= bytes.size()) return false;
            const uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low >= 0xE000) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, c);
    }
    return true;
}

// The document's text back into UTF-16 with its mark. Bytes that are not UTF-8 (a value written
// through the API in another code page) are taken as the code points of the same number, so
// nothing is dropped.
std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    auto put = [&](uint32_t u) {
        out += char(bigEndian ? u >> 8 : u & 0xFF);
        out += char(bigEndian ? u & 0xFF : u >> 8);
    };
    put(0xFEFF);
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            c = b;
            length = 1;
        }
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
        i += length;
    }
    return out;
}

// The file's bytes as the document's text; false, with a message, for a file that has a UTF-16
// mark but is not UTF-16 (it is then neither read nor replaced).
bool decodeFile(const std::string &path, std::string &bytes) {
    gLoadedEncoding = Encoding::Bytes;
    if (bytes.size() < 2) return true;
    const uint8_t a = uint8_t(bytes[0]), b = uint8_t(bytes[1]);
    if (!((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF))) return true;
    const bool bigEndian = a == 0xFE;
    std::string text;
    if (!utf16ToUtf8(std::string_view(bytes).substr(2), bigEndian, text)) {
        settingsMessage(path,
                        "starts as UTF-16 but is not valid UTF-16: left untouched, the settings are not read or saved");
        return false;
    }
    bytes = std::move(text);
    gLoadedEncoding = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
    return true;
}

// Whether a save may replace the existing file: not when it is read-only (Windows does not write
// a read-only hive: the changes are lost and the file kept, as in a read-only folder). The mode
// bits count even for the superuser, whom access() would always let write.
bool writable(const std::string &target, const struct stat &st) {
    return (st.st_mode & 0222) != 0 && access(target.c_str(), W_OK) == 0;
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
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxFileSize)
        settingsMessage(path, "is larger than a settings file may be: left untouched, the settings are not read");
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
    if (!decodeFile(path, text)) return ERROR_ACCESS_DENIED;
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
    if (exists && !writable(target, existing)) {
        settingsMessage(target, "is read-only: the changed settings are not saved");
        return ERROR_ACCESS_DENIED;
    }
    std::string text = doc.serialize();
    if (gLoadedEncoding != Encoding::Bytes) text = utf8ToUtf16(text, gLoadedEncoding == Encoding::Utf16Be);
    if (text.size() > kMaxSavedSize) {
        const std::string what = "would be " + std::to_string(text.size()) + " bytes, more than the " +
                                 std::to_string(kMaxSavedSize) +
                                 " a settings file may hold: not saved, the old file kept";
        settingsMessage(target, what.c_str());
        return ERROR_WRITE_FAULT;
    }
    std::string folder = parentOf(target);
    makeFolders(folder);
    removeStaleTemps(folder, baseOf(target));

    std::string temp;
    int fd = makeLockedTemp(target, temp);
    if (fd < 0) return ERROR_WRITE_FAULT;
    // The replacement keeps the file's owner and mode. Where the owner cannot be kept (another
    // user's file, and we are not the superuser) the file is left as it is.
    if (exists && (existing.st_uid != geteuid() || existing.st_gid != getegid()) &&
        fchown(fd, existing.st_uid, existing.st_gid) != 0 && existing.st_uid != geteuid()) {
        unlink(temp.c_str());
        close(fd);
        settingsMessage(target, "belongs to another user: the changed settings are not saved");
        return ERROR_ACCESS_DENIED;
    }
    bool ok = (!exists || fchmod(fd, existing.st_mode & 07777) == 0) && writeAll(fd, text) && fsync(fd) == 0;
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
