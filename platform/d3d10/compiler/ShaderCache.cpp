// The compiled-shader cache on disk. Entry layout, little-endian:
//   "ZDSC" magic, u32 entry format, 32-byte key (hex digest), u64 record size, u64 record checksum,
//   the serialised record.
// The digest is two independent 64-bit FNV-1a variants over the key material: no security claim
// (the folder is the user's own), only a collision rate no real set of shaders reaches.
#include "ShaderCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

#include <algorithm>
#include <mutex>

#include <glslang/build_info.h>
#include <spirv-tools/libspirv.h>

#include "zd_compiler_identity.h"

namespace zd::d3d10 {
namespace {

constexpr char kMagic[4] = {'Z', 'D', 'S', 'C'};
constexpr uint32_t kEntryFormat = 1;
constexpr size_t kKeyLength = 32;
constexpr size_t kHeaderSize = 4 + 4 + kKeyLength + 8 + 8;
// No compiled record comes near this; a larger file is not one of ours.
constexpr uint64_t kMaxRecordSize = 64ull << 20;

struct Digest {
    uint64_t a = 0xcbf29ce484222325ull;  // FNV-1a offset basis
    uint64_t b = 0x84222325cbf29ce4ull;  // the same, halves swapped: an independent second lane
    void add(const void *data, size_t size) {
        const auto *p = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < size; ++i) {
            a = (a ^ p[i]) * 0x100000001b3ull;
            b = (b ^ uint8_t(p[i] + 0x5b)) * 0x100000001b3ull;
        }
    }
    // Each field is preceded by its length, so ("ab","c") and ("a","bc") differ.
    void field(const char *text, size_t size) {
        uint64_t n = text ? size : ~uint64_t(0);
        add(&n, sizeof n);
        if (text) add(text, size);
    }
    void field(const char *text) { field(text, text ? std::strlen(text) : 0); }
    std::string hex() const {
        char out[kKeyLength + 1];
        std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b));
        return out;
    }
};

uint64_t checksum(const void *data, size_t size) {
    Digest d;
    d.add(data, size);
    return d.a ^ (d.b << 1);
}

void putU32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putU64(std::vector<uint8_t> &out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t getLE(const uint8_t *p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// The folder the program started in, taken before anything changes the working folder (static
// initialisation), so relative settings name the same place for the whole run.
std::string startFolder() {
    static const std::string folder = [] {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
    }();
    return folder;
}
[[maybe_unused]] const bool kStartFolderPinned = (startFolder(), true);

std::string fromStartFolder(const char *path) {
    if (path[0] == '/' || startFolder().empty()) return path;
    return startFolder() + "/" + path;
}

std::string entryPath(const std::string &key) {
    std::string folder = shaderCacheFolder();
    return folder.empty() ? std::string() : folder + "/" + key + ".zsc";
}

bool readWholeFile(const std::string &path, std::vector<uint8_t> &bytes, bool markUsed) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kHeaderSize + kMaxRecordSize;
    // A hit counts as a use: the folder's bound removes the entries used longest ago.
    if (ok && markUsed) futimens(fd, nullptr);
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else done += size_t(n);
        }
    }
    close(fd);
    return ok;
}

void makeFolders(const std::string &folder) {
    for (size_t pos = 1; pos <= folder.size(); ++pos)
        if (pos == folder.size() || folder[pos] == '/') mkdir(folder.substr(0, pos).c_str(), 0700);
}

constexpr size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

bool endsWith(const std::string &name, const char *suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
}

// "<key>.zsc.XXXXXX": a store's temporary file.
bool isTempName(const std::string &name) {
    const size_t dot = name.size() > kTempSuffixLength ? name.size() - kTempSuffixLength - 1 : 0;
    return dot > 0 && name[dot] == '.' && endsWith(name.substr(0, dot), ".zsc");
}

// One pass over the folder: temporary files that no live store holds locked (stores killed
// half-way) are removed; with `bound` (a store is about to add an entry), while the entries pass
// the folder's bound the ones used longest ago go, down to three quarters of it, so that is rare.
void tidyFolder(const std::string &folder, bool bound) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    struct Entry {
        std::string path;
        uint64_t size;
        struct timespec used;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name, path = folder + "/" + name;
        if (isTempName(name)) {
            const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat st {};
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
            close(fd);
            continue;
        }
        struct stat st {};
        if (!bound || !endsWith(name, ".zsc") || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entries.push_back({path, uint64_t(st.st_size), st.st_mtim});
        total += uint64_t(st.st_size);
    }
    closedir(dir);
    if (!bound || (total <= kMaxCacheBytes && entries.size() < kMaxCacheEntries))
        return;  // room for the one being added
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
    });
    size_t count = entries.size();
    for (const Entry &e : entries) {
        if (total <= kMaxCacheBytes / 4 * 3 && count <= kMaxCacheEntries / 4 * 3) break;
        if (unlink(e.path.c_str()) == 0) {
            total -= e.size;
            --count;
        }
    }
}

// A locked temporary file beside the entry; a tidy pass of another process may unlink it between
// its creation and its lock, and then it is made again.
int makeLockedTemp(const std::string &path, std::string &temp) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        temp = path + ".XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) return -1;
        struct stat st {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    return -1;
}

}  // namespace

std::string shaderCacheFolder() {
    if (const char *setting = std::getenv("ZANDORIA_SHADER_CACHE"); setting && *setting) {
        if (std::strcmp(setting, "0") == 0) return std::string();
        return fromStartFolder(setting);
    }
    // A relative XDG_CACHE_HOME is to be ignored, says its definition; HOME has no such rule.
    if (const char *cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/zandoria/shaders";
    if (const char *home = std::getenv("HOME"); home && *home)
        return fromStartFolder(home) + "/.cache/zandoria/shaders";
    return std::string();
}

uint64_t shaderCacheChecksum(const void *data, size_t size) { return checksum(data, size); }

void shaderCacheDrop(const std::string &key) {
    const std::string path = entryPath(key);
    if (!path.empty() && key.size() == kKeyLength) unlink(path.c_str());
}

std::string shaderCacheKey(const HlslSource &source) {
    Digest d;
    char version[64];
    std::snprintf(version, sizeof version, "glslang %d.%d.%d%s", GLSLANG_VERSION_MAJOR, GLSLANG_VERSION_MINOR,
                  GLSLANG_VERSION_PATCH, GLSLANG_VERSION_FLAVOR);
    d.field(version);
    d.field(spvSoftwareVersionDetailsString());  // a shared library: it may change under us
    d.field(ZD_COMPILER_IDENTITY);
    d.field(source.text, source.length);
    d.field(source.fileName);
    d.field(source.entryPoint);
    d.field(source.profile);
    const char flags = source.rowMajor ? 1 : 0;
    d.add(&flags, 1);
    for (const auto &define : source.defines) {
        d.field(define.first.data(), define.first.size());
        d.field(define.second.data(), define.second.size());
    }
    return d.hex();
}

bool parseShaderCacheEntry(const uint8_t *bytes, size_t length, const std::string &key, CompiledShader &out) {
    if (key.size() != kKeyLength || length < kHeaderSize || std::memcmp(bytes, kMagic, 4) != 0 ||
        getLE(bytes + 4, 4) != kEntryFormat || std::memcmp(bytes + 8, key.data(), kKeyLength) != 0)
        return false;
    const uint64_t size = getLE(bytes + 8 + kKeyLength, 8);
    const uint64_t sum = getLE(bytes + 16 + kKeyLength, 8);
    if (size != length - kHeaderSize || checksum(bytes + kHeaderSize, size_t(size)) != sum) return false;
    CompiledShader shader;
    if (!parseCompiledShader(bytes + kHeaderSize, size_t(size), shader)) return false;
    out = std::move(shader);
    return true;
}

std::vector<uint8_t> makeShaderCacheEntry(const std::string &key, const std::vector<uint8_t> &record) {
    std::vector<uint8_t> bytes(kMagic, kMagic + 4);
    putU32(bytes, kEntryFormat);
    bytes.insert(bytes.end(), key.begin(), key.end());
    putU64(bytes, record.size());
    putU64(bytes, checksum(record.data(), record.size()));
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

bool shaderCacheLoad(const std::string &key, CompiledShader &out) {
    const std::string path = entryPath(key);
    std::vector<uint8_t> bytes;
    if (path.empty() || key.size() != kKeyLength) return false;
    // Once per folder and process, even when every compile is answered from the cache: what
    // killed stores left behind goes.
    {
        static std::mutex mutex;
        static std::string tidied;
        const std::string folder = path.substr(0, path.find_last_of('/'));
        std::lock_guard<std::mutex> lock(mutex);
        if (tidied != folder) {
            tidied = folder;
            tidyFolder(folder, false);
        }
    }
    if (!readWholeFile(path, bytes, true)) return false;
    return parseShaderCacheEntry(bytes.data(), bytes.size(), key, out);
}

namespace {

std::mutex shippedMutex;
std::string shippedOverride;
bool shippedOverridden = false;

std::string folderBesideExecutable() {
    static const std::string folder = [] {
        char path[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) return std::string();
        const std::string exe(path, size_t(n));
        const size_t slash = exe.find_last_of('/');
        return slash == std::string::npos ? std::string() : exe.substr(0, slash) + "/ShaderCache";
    }();
    return folder;
}

}  // namespace

std::string shippedShaderFolder() {
    {
        std::lock_guard<std::mutex> lock(shippedMutex);
        if (shippedOverridden) return shippedOverride;
    }
    return folderBesideExecutable();
}

void setShippedShaderFolderForTests(const std::string &folder) {
    std::lock_guard<std::mutex> lock(shippedMutex);
    shippedOverride = folder;
    shippedOverridden = !folder.empty();
}

bool shippedShaderLoad(const std::string &key, CompiledShader &out) {
    const std::string folder = shippedShaderFolder();
    if (folder.empty() || key.size() != kKeyLength) return false;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(folder + "/" + key + ".zsc", bytes, false)) return false;
    return parseShaderCacheEntry(bytes.data(), bytes.size(), key, out);
}

void shaderCacheStore(const std::string &key, const CompiledShader &shader) {
    const std::string path = entryPath(key);
    if (path.empty() || key.size() != kKeyLength) return;
    const std::vector<uint8_t> bytes = makeShaderCacheEntry(key, serializeCompiledShader(shader));

    const std::string folder = path.substr(0, path.find_last_of('/'));
    makeFolders(folder);
    tidyFolder(folder, true);
    std::string temp;
    const int fd = makeLockedTemp(path, temp);
    if (fd < 0) return;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    // An empty folder where the entry goes (left by hand or by another tool) would refuse every
    // rename: it is removed. A folder with something in it is not ours to remove.
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
        ok = (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) && rmdir(path.c_str()) == 0 &&
             rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    close(fd);  // the lock goes with it, after the rename: until then a tidy pass leaves it alone
}

}  // namespace zd::d3d10
