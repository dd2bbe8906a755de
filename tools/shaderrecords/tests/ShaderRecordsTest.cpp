// shaderrecords makes exactly the records the program looks up: with its folder as the shipped
// records and an empty user cache, loading the demo's shader files and drawing with the built-in
// shader compiles nothing (a compile would store its result in the user's cache); a file changed by
// one line misses and is compiled.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ShaderCache.h"
#include "renderer/Direct3D10Renderer.h"
#include "zd_d3d10_recording.h"

namespace {

namespace fs = std::filesystem;

size_t entriesIn(const fs::path &folder) {
    if (!fs::exists(folder)) return 0;
    size_t n = 0;
    for (const auto &e : fs::directory_iterator(folder)) n += e.path().extension() == ".zsc";
    return n;
}

int run(const std::string &command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShaderRecords, TheProgramsLoadsFindEveryRecordAndAChangedFileMisses) {
    char pattern[] = "/tmp/zd-shader-records.XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const fs::path records = root / "ShaderCache", user = root / "user", data = root / "data";
    fs::create_directories(data);
    for (const char *f : {"compress.shd", "viewTex.shd"}) fs::copy_file(fs::path(ZD_DEMO_DATA) / f, data / f);
    ASSERT_EQ(
        run(std::string(ZD_SHADERRECORDS) + " " + records.string() + " " + data.string() + " compress.shd viewTex.shd"),
        0);
    EXPECT_EQ(entriesIn(records), 6u) << "two stages of each file and of the built-in shader";

    const char *old = std::getenv("ZANDORIA_SHADER_CACHE");
    const std::string previous = old ? old : "";
    setenv("ZANDORIA_SHADER_CACHE", user.c_str(), 1);
    zd::d3d10::setShippedShaderFolderForTests(records.string());
    const fs::path start = fs::current_path();
    fs::current_path(data);
    {
        zd::test::RecordingDevice device;
        Direct3D10Renderer renderer(&device);
        EXPECT_NE(renderer.loadShader("compress.shd"), HANDLE_NONE);
        EXPECT_NE(renderer.loadShader("viewTex.shd"), HANDLE_NONE);
        const float vertices[6] = {0, 0, 1, 0, 0, 1}, white[4] = {1, 1, 1, 1};
        renderer.drawColored(PRIMITIVE_TRIANGLE_LIST, vertices, 3, HANDLE_NONE, HANDLE_NONE, white);
        EXPECT_EQ(entriesIn(user), 0u) << "something was compiled";

        std::ofstream(data / "viewTex.shd", std::ios::app) << "// changed\n";
        EXPECT_NE(renderer.loadShader("viewTex.shd"), HANDLE_NONE);
        EXPECT_EQ(entriesIn(user), 1u) << "the changed file's last stage is compiled";
    }
    fs::current_path(start);
    zd::d3d10::setShippedShaderFolderForTests("");
    if (previous.empty()) unsetenv("ZANDORIA_SHADER_CACHE");
    else setenv("ZANDORIA_SHADER_CACHE", previous.c_str(), 1);
    fs::permissions(records, fs::perms::owner_all);
    fs::remove_all(root);
}

}  // namespace
