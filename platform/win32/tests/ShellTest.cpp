// The desktop folder: the user-dirs entry when it names a folder that exists, else ~/Desktop, else
// home; the entry is data, only a leading $HOME is expanded.
#include "TempFolder.h"
#include "user_folders.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

TEST(DesktopDir, UserDirsValues) {
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "/home/u/Bureau"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n  XDG_DESKTOP_DIR=\"/data/desk/\"\n", "/data/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", "/home/u/b"},
        {"XDG_DESKTOP_DIR=\"$HOME\\\"q\"\n", ""},   // $HOME" is not $HOME/...
        {"XDG_DESKTOP_DIR=\"$(rm -rf ~)\"\n", ""},  // not a path: ignored, never run
        {"XDG_DESKTOP_DIR=\"`id`/x\"\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOMEX/d\"\n", ""},
        {"XDG_DESKTOP_DIR=\"/with \\\"quote\\\"\"\n", "/with \"quote\""},
        {"XDG_DESKTOP_DIR=$HOME/unquoted\n", ""},
        {"XDG_DESKTOP_DIR=\"relative/dir\"\n", ""},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(c.expected, zd::win32::parseDesktopDir(c.text, "/home/u")) << c.text;
}

struct DesktopFolder : ::testing::Test {
    TempFolder home;
    std::string savedHome, savedConfig;
    void SetUp() override {
        if (const char *h = getenv("HOME")) savedHome = h;
        if (const char *c = getenv("XDG_CONFIG_HOME")) savedConfig = c;
        setenv("HOME", home.path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        if (!savedConfig.empty()) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    }
    static std::string desktop() {
        char path[MAX_PATH + 17] = {};
        return SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE) ? path : "(failed)";
    }
};

TEST_F(DesktopFolder, FallsBackFromUserDirsToDesktopToHome) {
    EXPECT_EQ(home.path.string(), desktop());
    std::filesystem::create_directories(home.path / "Desktop");
    EXPECT_EQ((home.path / "Desktop").string(), desktop());
    std::filesystem::create_directories(home.path / ".config");
    TempFolder::write(home.path / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ((home.path / "Desktop").string(), desktop());  // named but missing
    std::filesystem::create_directories(home.path / "Schreibtisch");
    EXPECT_EQ((home.path / "Schreibtisch").string(), desktop());
}

TEST_F(DesktopFolder, APathTooLongForTheBufferFails) {
    std::filesystem::path deep = home.path;
    while (deep.string().size() < MAX_PATH) deep /= std::string(40, 'd');
    std::filesystem::create_directories(deep);
    std::filesystem::create_directories(home.path / ".config");
    TempFolder::write(home.path / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + deep.string() + "\"\n");
    EXPECT_EQ("(failed)", desktop());
}

// A FIFO where user-dirs.dirs should be is not read (it would block), and a relative HOME names a
// folder below the one the program started in, not below wherever it is now.
TEST_F(DesktopFolder, AFifoIsNotReadAndARelativeHomeIsTakenFromTheStartingFolder) {
    std::filesystem::create_directories(home.path / ".config");
    ASSERT_EQ(0, mkfifo((home.path / ".config/user-dirs.dirs").c_str(), 0600));
    EXPECT_EQ(home.path.string(), desktop());  // at once, from the fallback

    const std::filesystem::path start = std::filesystem::current_path();  // where this program started
    std::filesystem::current_path(home.path);
    setenv("HOME", "relative-home", 1);
    EXPECT_EQ((start / "relative-home").string(), zd::win32::homeFolder());
    std::filesystem::current_path(start);
}

}  // namespace
