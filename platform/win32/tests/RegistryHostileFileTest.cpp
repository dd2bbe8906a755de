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
#include <iterator>

#include "tests/support/SmallDisk.h"

namespace {

namespace fs = std::filesystem;
using zd::test::SmallDisk;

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
    static LSTATUS setBytes(const char *name, const std::vector<uint8_t> &bytes) {
        HKEY key = nullptr;
        LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS) return status;
        RegSetValueExA(key, name, 0, REG_BINARY, bytes.data(), DWORD(bytes.size()));
        return RegCloseKey(key);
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

// The save never writes a file the next start would refuse: one that would pass the limit is
// not written (the old file stays, and says so), nor one the disk has no room for, and the
// largest file a save writes loads again.
TEST_F(HostileRegistryFile, ASaveNeverWritesAFileTheLoaderWouldRefuse) {
    const std::string original = "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n\"KeyLeft\"=dword:00000025\n";
    TempFolder::write(file, original);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(ERROR_SUCCESS, setBytes("Huge", std::vector<uint8_t>(6 << 20, 0xAB)));  // ~18 MiB of hex
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("not saved")) << err;
    EXPECT_EQ(original, TempFolder::read(file));

    // A disk too full for the new file: the old one stays, and no temporary file is left.
    SmallDisk disk(64 << 10);
    if (disk.mounted()) {
        zd::win32::registryResetForTests();
        const fs::path small = disk.file("registry.reg");
        TempFolder::write(small, original);
        setenv("ZANDORIA_REGISTRY_FILE", small.c_str(), 1);
        EXPECT_NE(ERROR_SUCCESS, setBytes("Big", std::vector<uint8_t>(40 << 10, 0xAB)));  // ~120 KiB of hex
        EXPECT_EQ(original, TempFolder::read(small));
        EXPECT_EQ(1, std::distance(fs::directory_iterator(disk.path()), fs::directory_iterator()));
        setenv("ZANDORIA_REGISTRY_FILE", file.c_str(), 1);
    }

    zd::win32::registryResetForTests();
    ASSERT_EQ(ERROR_SUCCESS, setBytes("Large", std::vector<uint8_t>(4 << 20, 0xCD)));  // ~12 MiB: saved
    zd::win32::registryResetForTests();
    EXPECT_EQ(0x25u, query("KeyLeft")) << "the file the save wrote must load";
}

// A read-only settings file is kept as it is and the changes are lost, as Windows does with a
// read-only hive, even for the superuser (who could replace it). A file of another owner keeps
// its owner and mode when it can be replaced at all.
TEST_F(HostileRegistryFile, AReadOnlyFileIsKeptAndAReplacedFileKeepsItsOwner) {
    const std::string original = "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n\"KeyLeft\"=dword:00000025\n";
    TempFolder::write(file, original);
    ASSERT_EQ(0, chmod(file.c_str(), 0444));
    struct stat before {
    }, after{};
    ASSERT_EQ(0, stat(file.c_str(), &before));
    ::testing::internal::CaptureStderr();
    EXPECT_NE(ERROR_SUCCESS, setDword("KeyLeft", 0x41));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("read-only")) << err;
    ASSERT_EQ(0, stat(file.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(original, TempFolder::read(file));

    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs the superuser";
    zd::win32::registryResetForTests();
    ASSERT_EQ(0, chmod(file.c_str(), 0640));
    ASSERT_EQ(0, chown(file.c_str(), 4321, 4321));
    ASSERT_EQ(ERROR_SUCCESS, setDword("KeyLeft", 0x41));
    ASSERT_EQ(0, stat(file.c_str(), &after));
    EXPECT_EQ(4321u, after.st_uid);
    EXPECT_EQ(4321u, after.st_gid);
    EXPECT_EQ(0640u, after.st_mode & 07777u);
    EXPECT_EQ(0x41u, query("KeyLeft"));
}

// A .reg file as Windows exports it (UTF-16 with a byte-order mark, CR LF) is read, and a save
// writes it back in the same encoding. One that claims UTF-16 but is not is neither read nor
// replaced, and says so.
TEST_F(HostileRegistryFile, Utf16FilesAreReadAndSavedInTheirOwnEncoding) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\r\n"
        "\"KeyLeft\"=dword:00000025\r\n\"Name\"=\"K\xc3\xa4se\"\r\n";
    auto encode = [](const std::string &utf8, bool bigEndian) {
        std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (size_t i = 0; i < utf8.size(); ++i) {
            uint32_t c = uint8_t(utf8[i]);
            if (c == 0xc3) c = 0xc0 | (uint8_t(utf8[++i]) & 0x3f);  // the one two-byte character above
            out += char(bigEndian ? 0 : c);
            out += char(bigEndian ? c : 0);
        }
        return out;
    };
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        zd::win32::registryResetForTests();
        TempFolder::write(file, encode(text, bigEndian));
        EXPECT_EQ(0x25u, query("KeyLeft"));
        ASSERT_EQ(ERROR_SUCCESS, setDword("KeyRight", 0x27));
        const std::string saved = TempFolder::read(file);
        EXPECT_EQ(0u, saved.find(encode(text, bigEndian))) << "the old lines, in their encoding, unchanged";
        EXPECT_NE(std::string::npos, saved.find(encode("\"KeyRight\"=dword:00000027\n", bigEndian).substr(2)));
        EXPECT_EQ(std::string::npos, saved.find("KeyRight")) << "no line in another encoding";
        zd::win32::registryResetForTests();
        EXPECT_EQ(0x27u, query("KeyRight"));
    }

    zd::win32::registryResetForTests();
    const std::string broken = std::string("\xff\xfe[\0\x00\xdc", 5);  // odd length, a lone low surrogate
    TempFolder::write(file, broken);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(ERROR_SUCCESS, setDword("KeyLeft", 0x41));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("UTF-16")) << err;
    EXPECT_EQ(broken, TempFolder::read(file));
}

}  // namespace
