// User folders, and the special folders of the SDL backend. The desktop folder comes from
// user-dirs.dirs, whose lines read XDG_DESKTOP_DIR="$HOME/Desktop"; a value is a quoted path,
// absolute or below $HOME.
#include "user_folders.h"

#include "sdl_backend.h"

#include <shlobj.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zd::win32 {
namespace {

bool isDirectory(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Regular files only, opened without blocking: a FIFO in its place must not stall the program.
std::string readSmallFile(const std::string &path, size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(limit);
        size_t done = 0;
        while (done < limit) {
            const ssize_t n = read(fd, text.data() + done, limit - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        text.resize(done);
    }
    close(fd);
    return text;
}

// The folder the program started in, taken at static initialisation, before WinMain moves to the
// executable's folder: a relative HOME names a folder below it.
const std::string &startFolder() {
    static const std::string folder = [] {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
    }();
    return folder;
}
[[maybe_unused]] const bool kStartFolderPinned = (startFolder(), true);

std::string trimmed(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == s.npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string homeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home)
        return home[0] == '/' || startFolder().empty() ? std::string(home) : startFolder() + "/" + home;
    std::vector<char> buf(16384);
    passwd pw{}, *result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

std::string configFolder() {
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string parseDesktopDir(const std::string &text, const std::string &home) {
    std::istringstream lines(text);
    std::string line, found;
    while (std::getline(lines, line)) {
        std::string t = trimmed(line);
        const std::string key = "XDG_DESKTOP_DIR=";
        if (t.compare(0, key.size(), key) != 0) continue;
        std::string value = t.substr(key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        std::string raw = value.substr(1, value.size() - 2), path;
        for (size_t i = 0; i < raw.size(); ++i) {  // shell-style escapes, taken literally
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            path.push_back(raw[i]);
        }
        if (path.compare(0, 5, "$HOME") == 0 && (path.size() == 5 || path[5] == '/'))
            path = home.empty() ? std::string() : home + path.substr(5);
        else if (path.empty() || path[0] != '/') path.clear();
        if (path.find('\0') != path.npos) path.clear();
        found = path;  // the last assignment wins, as when the file is sourced
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

std::string desktopFolder() {
    std::string home = homeFolder();
    std::string config = configFolder();
    if (!config.empty()) {
        std::string xdg = parseDesktopDir(readSmallFile(config + "/user-dirs.dirs", 1 << 20), home);
        if (isDirectory(xdg)) return xdg;
    }
    if (!home.empty() && isDirectory(home + "/Desktop")) return home + "/Desktop";
    return home;
}

std::string SdlBackend::specialFolder(int csidl, bool create) {
    std::string path;
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: path = desktopFolder(); break;
    case CSIDL_PERSONAL: path = homeFolder(); break;
    case CSIDL_APPDATA: path = configFolder(); break;
    default: return std::string();
    }
    // A path the caller cannot be given is not made either.
    if (create && !path.empty() && path.size() < MAX_PATH && !isDirectory(path)) mkdir(path.c_str(), 0700);
    return path;
}

}  // namespace zd::win32
