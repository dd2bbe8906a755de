// The file behind HKEY_CURRENT_USER when what is at its path is not an ordinary settings file: a
// FIFO or a device (refused unread and never replaced), a link (written through, the target's mode
// kept), temporary files of saves killed half-way (removed), a value name with a zero byte in it
// (a line kept and skipped), and a relative path (pinned before the working folder changes).
#include "registry_backend.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace {

namespace fs = std::filesystem;

const char *kKeyPath = "SOFTWARE\\Tarvo";

class HostileRegistryFile : public ::testing::Test {
protected:
    void SetUp() override {
        zd::win32::registryResetForTests();
        file = folder.path / "registry.reg";
        setenv("ZANDORIA_REGISTRY_FILE", file.c_str(), 1);
    }
    void TearDown() override { zd::win32::registryResetForTests(); }

    static LSTATUS setDword(const char *name, DWORD v) {
        HKEY key = nullptr;
        LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS) return status;
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4);
        return RegCloseKey(key);
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
        char name[256];
        DWORD length = 256;
        for (DWORD i = 0; RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, length = 256)
            out.push_back(std::string(name, length));
        RegCloseKey(key);
        return out;
    }
    static DWORD query(const char *name) {
        HKEY key = nullptr;
        DWORD value = 0, size = 4;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return ~DWORD(0);
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS)
            value = ~DWORD(0);
        RegCloseKey(key);
        return value;
    }

    TempFolder folder;
    fs::path file;
};

// Opening a FIFO for reading waits for a writer; a settings store that did so would hang start-up
// with no window. Each of these is refused at once, and still there, unchanged, after a save.
TEST_F(HostileRegistryFile, WhatIsNotARegularFileIsRefusedUnreadAndNeverReplaced) {
    struct Case {
        const char *name;
        void (*make)(const fs::path &);
        bool (*stillThere)(const fs::path &);
    } cases[] = {
        {"a FIFO", [](const fs::path &p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); },
         [](const fs::path &p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"a link to a character device", [](const fs::path &p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path &p) { return fs::is_symlink(fs::symlink_status(p)) && fs::is_character_file(p); }},
        {"a folder", [](const fs::path &p) { fs::create_directory(p); },
         [](const fs::path &p) { return fs::is_directory(p); }},
    };
    for (const Case &c : cases) {
        zd::win32::registryResetForTests();
        fs::remove_all(file);
        c.make(file);
        auto opened = std::async(std::launch::async, [] {
            HKEY key = nullptr;
            LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key);
            if (status == ERROR_SUCCESS) RegCloseKey(key);
            return status;
        });
        // Refusing takes no time; 30 seconds only stand for "never" on a loaded machine.
        if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            // Let the blocked reader go before failing, so the test run ends.
            int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            FAIL() << c.name << ": opening the settings hangs";
        }
        EXPECT_NE(ERROR_SUCCESS, opened.get()) << c.name;
        EXPECT_NE(ERROR_SUCCESS, setDword("KeyLeft", 65)) << c.name;
        EXPECT_TRUE(c.stillThere(file)) << c.name;
    }
}

// RegEnumValueA hands out C strings: a stored name "KeyLeft\0x" would read as a second "KeyLeft"
// and take the change meant for the real one. Such a line is unreadable, so it is kept and skipped.
TEST_F(HostileRegistryFile, AValueNameWithAZeroByteIsKeptAndSkipped) {
    const std::string junk = std::string("\"KeyLeft") + '\0' + "x\"=\"junk\"";
    TempFolder::write(file,
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n"
                      "\"KeyLeft\"=dword:00000025\n" +
                          junk + "\n");
    EXPECT_EQ((std::vector<std::string>{"KeyLeft"}), names());
    EXPECT_EQ(0x25u, query("KeyLeft"));
    ASSERT_EQ(ERROR_SUCCESS, setDword("KeyLeft", 0x41));
    EXPECT_EQ(0x41u, query("KeyLeft"));
    std::string text = TempFolder::read(file);
    EXPECT_NE(std::string::npos, text.find("\"KeyLeft\"=dword:00000041\n")) << text;
    EXPECT_NE(std::string::npos, text.find(junk + "\n")) << "the unreadable line is kept";
}

// A save killed between its temporary file and the rename leaves the temporary file behind. The
// next save removes those of ours that no live save holds; others' files stay.
TEST_F(HostileRegistryFile, StaleTemporaryFilesAreRemovedByTheNextSave) {
    const fs::path stale = folder.path / "registry.reg.Ab12Cd";
    const fs::path live = folder.path / "registry.reg.LiVe99";
    const fs::path unrelated[] = {folder.path / "registry.reg.bak", folder.path / "registry.reg.Ab12Cd7",
                                  folder.path / "other.reg.Ab12Cd"};
    TempFolder::write(stale, "half a file");
    TempFolder::write(live, "being written");
    for (const fs::path &p : unrelated) TempFolder::write(p, "not ours");
    int liveFd = open(live.c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(0, flock(liveFd, LOCK_EX));

    ASSERT_EQ(ERROR_SUCCESS, setDword("KeyLeft", 1));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live)) << "a save in progress keeps its file";
    for (const fs::path &p : unrelated) EXPECT_TRUE(fs::exists(p)) << p;
    close(liveFd);
}

// A settings file that is a link (dotfiles kept in a repository, say) stays a link: the save
// replaces the file it points to, with that file's mode; a link to nothing yet makes the file.
TEST_F(HostileRegistryFile, ALinkIsWrittenThroughAndTheTargetKeepsItsMode) {
    fs::create_directory(folder.path / "real");
    const fs::path target = folder.path / "real" / "settings.reg";
    TempFolder::write(target, "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n\"KeyLeft\"=dword:00000025\n");
    ASSERT_EQ(0, chmod(target.c_str(), 0644));
    fs::create_symlink("real/settings.reg", file);  // relative, as links usually are

    ASSERT_EQ(ERROR_SUCCESS, setDword("KeyRight", 0x27));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_NE(std::string::npos, TempFolder::read(target).find("\"KeyRight\"=dword:00000027"));
    struct stat st {};
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 07777u);

    zd::win32::registryResetForTests();
    fs::remove(file);
    fs::remove(target);
    fs::create_symlink(target, file);
    ASSERT_EQ(ERROR_SUCCESS, setDword("KeyRight", 0x27));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
}

// A relative ZANDORIA_REGISTRY_FILE names a file in the folder the program started in; the
// program then moves to its own folder, and its save must land where it read from.
TEST_F(HostileRegistryFile, ARelativePathStaysInTheStartingFolder) {
    const fs::path start = folder.path / "start", moved = folder.path / "moved";
    fs::create_directories(start / "conf");
    fs::create_directory(moved);
    const fs::path previous = fs::current_path();
    fs::current_path(start);
    setenv("ZANDORIA_REGISTRY_FILE", "conf/registry.reg", 1);
    TempFolder::write(start / "conf" / "registry.reg",
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n\"KeyLeft\"=dword:00000025\n");
    EXPECT_EQ(0x25u, query("KeyLeft"));

    ASSERT_TRUE(SetCurrentDirectoryA(moved.c_str()));
    ASSERT_EQ(ERROR_SUCCESS, setDword("KeyLeft", 0x41));
    fs::current_path(previous);
    EXPECT_FALSE(fs::exists(moved / "conf"));
    EXPECT_NE(std::string::npos, TempFolder::read(start / "conf" / "registry.reg").find("dword:00000041"));
}

}  // namespace
