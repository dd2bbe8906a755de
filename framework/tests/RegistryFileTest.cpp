// The settings against the real file-backed registry: a run that changes nothing leaves the file
// untouched to the byte, and a file with lines nobody can read still yields the values it holds.
#include "framework/BaseApp.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path registryFile() { return fs::path(std::getenv("ZANDORIA_REGISTRY_FILE")); }

std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the program as far as the settings go: constructed (reads), the fields loaded, the
// window closed (stores) and the object deleted (writes).
template <typename Change>
void runSettings(Change change) {
    zd::test::TestApp *a = new zd::test::TestApp();
    app = a;
    a->loadSettings();
    change(*a);
    a->storeSettings();
    delete a;
    app = nullptr;
}

class RegistryFile : public ::testing::Test {
protected:
    void SetUp() override { fs::remove(registryFile()); }
};

TEST_F(RegistryFile, ARunThatChangesNothingLeavesTheFileUntouched) {
    runSettings([](BaseApp &a) { a.keyLeft = 'A'; });
    ASSERT_TRUE(fs::exists(registryFile()));
    std::string first = readFile(registryFile());
    EXPECT_NE(first.find("\"KeyLeft\"=dword:00000041"), std::string::npos) << first;
    EXPECT_EQ(first.find("KeyBenchmark"), std::string::npos);

    struct stat before, after;
    ASSERT_EQ(stat(registryFile().c_str(), &before), 0);
    int keyLeft = 0;
    runSettings([&](BaseApp &a) { keyLeft = a.keyLeft; });
    EXPECT_EQ(keyLeft, 'A');
    ASSERT_EQ(stat(registryFile().c_str(), &after), 0);
    EXPECT_EQ(readFile(registryFile()), first);
    // Not even rewritten with the same bytes: an atomic rewrite would give a new inode.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(RegistryFile, GarbageLinesAreSkippedAndKept) {
    {
        std::ofstream out(registryFile(), std::ios::binary);
        out << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n"
               "\"KeyLeft\"=dword:00000041\n"
               "this line means nothing\n"
               "\"KeyRight\"=dword:zzzz\n"
               "\"ShowFPS\"=\"yes\"\n"
               "=dword:00000001\n"
               "\"MouseSensibility\"=dword:3c23d70a\n";
    }
    int keyLeft = 0, keyRight = 0;
    bool showFPS = false;
    float sensitivity = 0;
    runSettings([&](BaseApp &a) {
        keyLeft = a.keyLeft;
        keyRight = a.keyRight;
        showFPS = a.showFPS;
        sensitivity = a.mouseSensitivity;
    });
    EXPECT_EQ(keyLeft, 'A');
    EXPECT_EQ(keyRight, VK_RIGHT);
    EXPECT_TRUE(showFPS);
    EXPECT_EQ(sensitivity, 0.01f);

    // The run stored new settings; what it could not read is still there, the text value too.
    std::string after = readFile(registryFile());
    EXPECT_NE(after.find("this line means nothing"), std::string::npos) << after;
    EXPECT_NE(after.find("\"ShowFPS\"=\"yes\""), std::string::npos) << after;
    EXPECT_NE(after.find("\"OptionsButton\"=dword:00000007"), std::string::npos) << after;
}

// Stored values that cannot be right (a damaged file, a hand edit) read as the defaults, so the
// program still starts, and the run writes sane values back over them.
TEST_F(RegistryFile, DamagedSizesReadAsTheDefaultsAndAreWrittenBackSane) {
    struct {
        const char *stored;
        int width, height, fullscreenWidth, fullscreenHeight;
    } cases[] = {
        {"\"WindowedWidth\"=dword:7fffffff\n\"WindowedHeight\"=dword:7fffffff\n", 640, 480, 640, 480},
        {"\"WindowedWidth\"=dword:fffffff6\n\"WindowedHeight\"=dword:ffffff9c\n", 640, 480, 640, 480},
        {"\"WindowedWidth\"=dword:00000000\n\"WindowedHeight\"=dword:00004001\n", 640, 480, 640, 480},
        {"\"WindowedWidth\"=dword:00004000\n\"WindowedHeight\"=dword:00000001\n", 16384, 1, 640, 480},
        {"\"FullscreenWidth\"=dword:80000000\n\"FullscreenHeight\"=dword:00000500\n", 640, 480, 640, 1280},
    };
    for (const auto &c : cases) {
        fs::remove(registryFile());
        {
            std::ofstream out(registryFile(), std::ios::binary);
            out << "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n" << c.stored;
        }
        int w = 0, h = 0, fw = 0, fh = 0;
        runSettings([&](BaseApp &a) { w = a.width, h = a.height, fw = a.fullscreenWidth, fh = a.fullscreenHeight; });
        EXPECT_EQ(w, c.width) << c.stored;
        EXPECT_EQ(h, c.height) << c.stored;
        EXPECT_EQ(fw, c.fullscreenWidth) << c.stored;
        EXPECT_EQ(fh, c.fullscreenHeight) << c.stored;
        char expected[64];
        std::string after = readFile(registryFile());
        std::snprintf(expected, sizeof expected, "\"WindowedWidth\"=dword:%08x", unsigned(c.width));
        EXPECT_NE(after.find(expected), std::string::npos) << after;
        std::snprintf(expected, sizeof expected, "\"FullscreenWidth\"=dword:%08x", unsigned(c.fullscreenWidth));
        EXPECT_NE(after.find(expected), std::string::npos) << after;
    }
}

}  // namespace

int main(int argc, char **argv) {
    // Every test of this process works on one registry file in a private folder.
    fs::path dir = fs::temp_directory_path() / ("zd_framework_registry_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("ZANDORIA_REGISTRY_FILE", (dir / "registry.reg").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    fs::remove_all(dir);
    return result;
}
