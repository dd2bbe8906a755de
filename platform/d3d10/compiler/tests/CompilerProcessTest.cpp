// The compiler's child process and the on-disk cache of its results: a damaged, truncated or
// foreign cache entry is compiled anew and replaced, the cache can be turned off, a source whose
// macros explode fails within the child's memory limit, and a compile that never ends is abandoned
// within the time allowed for a file, the next compile working again.
#include <gtest/gtest.h>

#include "CompilerProcess.h"
#include "ShaderCache.h"
#include "TestShaders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace zd::test {
using namespace zd::d3d10;
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path &path) { return readFileBytes(path.string()); }
void writeBytes(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ShaderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd-shader-cache.XXXXXX";
        folder = mkdtemp(pattern);
        const char *old = std::getenv("ZANDORIA_SHADER_CACHE");
        previous = old ? old : "";
        setenv("ZANDORIA_SHADER_CACHE", folder.c_str(), 1);
    }
    void TearDown() override {
        if (previous.empty()) unsetenv("ZANDORIA_SHADER_CACHE");
        else setenv("ZANDORIA_SHADER_CACHE", previous.c_str(), 1);
        fs::remove_all(folder);
    }
    std::vector<fs::path> entries() const {
        std::vector<fs::path> out;
        for (auto &e : fs::directory_iterator(folder)) out.push_back(e.path());
        return out;
    }

    fs::path folder;
    std::string previous;
};

// What an entry can suffer, and that each is compiled anew: the result is the fresh compile's,
// and the entry is valid again afterwards.
TEST_F(ShaderCacheTest, ADamagedOrForeignEntryIsCompiledAnewAndReplaced) {
    const std::string text = kPlainPs;
    CompiledShader fresh;
    std::string errors;
    ASSERT_TRUE(compileHlslInProcess(hlsl(text, "ps_4_1"), fresh, errors)) << errors;
    const std::string other = "float4 main() : SV_Target { return float4(0, 1, 0, 1); }";

    struct Case {
        const char *what;
        std::function<std::string(const std::string &entry, const std::string &otherEntry)> damage;
    } cases[] = {
        {"truncated to its header", [](const std::string &e, const std::string &) { return e.substr(0, 40); }},
        {"cut in the middle of the record",
         [](const std::string &e, const std::string &) { return e.substr(0, e.size() / 2); }},
        {"one byte of the record changed",
         [](const std::string &e, const std::string &) {
             std::string d = e;
             d[d.size() - 9] ^= 0x20;
             return d;
         }},
        {"another entry format",
         [](const std::string &e, const std::string &) {
             std::string d = e;
             d[4] = char(d[4] + 1);
             return d;
         }},
        {"another shader's entry under this name", [](const std::string &, const std::string &o) { return o; }},
        {"empty", [](const std::string &, const std::string &) { return std::string(); }},
        {"not ours at all", [](const std::string &, const std::string &) { return std::string(5000, 'x'); }},
    };
    CompiledShader out;
    ASSERT_TRUE(compileHlsl(hlsl(other, "ps_4_1"), out, errors)) << errors;
    ASSERT_EQ(entries().size(), 1u);
    const std::string otherEntry = readBytes(entries()[0]);
    ASSERT_TRUE(compileHlsl(hlsl(text, "ps_4_1"), out, errors)) << errors;
    const fs::path entry = folder / (shaderCacheKey(hlsl(text, "ps_4_1")) + ".zsc");
    ASSERT_TRUE(fs::exists(entry));
    const std::string good = readBytes(entry);
    // The seeds of the cache's fuzz target: this entry as it is (first byte even), and its record
    // for the target to wrap in a valid header (first byte odd).
    const fs::path seeds = fs::path(ZD_FUZZ_SEED_DIR) / "fuzz_shader_cache";
    fs::create_directories(seeds);
    writeBytes(seeds / "entry", std::string(1, '\0') + good);
    writeBytes(seeds / "record", std::string(1, '\1') + good.substr(56));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(entry, c.damage(good, otherEntry));
        CompiledShader loaded;
        EXPECT_FALSE(shaderCacheLoad(shaderCacheKey(hlsl(text, "ps_4_1")), loaded));
        CompiledShader again;
        ASSERT_TRUE(compileHlsl(hlsl(text, "ps_4_1"), again, errors)) << errors;
        EXPECT_EQ(again.glsl, fresh.glsl);
        EXPECT_EQ(again.spirv, fresh.spirv);
        EXPECT_EQ(readBytes(entry), good) << "the entry is replaced by a valid one";
    }
}

// A valid entry is used as it stands and the compiler is not run: the entry stored here under the
// key of a source that cannot compile holds another shader's record, and that record is what the
// compile gives.
TEST_F(ShaderCacheTest, AValidEntryIsUsedAndTheCompilerIsNotRun) {
    const std::string broken = "float4 main() : SV_Target { return nothing; }";
    CompiledShader stored, out;
    std::string errors;
    ASSERT_TRUE(compileHlslInProcess(hlsl(kPlainPs, "ps_4_1"), stored, errors)) << errors;
    shaderCacheStore(shaderCacheKey(hlsl(broken, "ps_4_1", "cached.shd")), stored);
    ASSERT_EQ(entries().size(), 1u);
    ASSERT_TRUE(compileHlsl(hlsl(broken, "ps_4_1", "cached.shd"), out, errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(out.glsl, stored.glsl);
    EXPECT_EQ(out.spirv, stored.spirv);
    EXPECT_EQ(entries().size(), 1u);
}

// Everything a compile's result depends on is in its key.
TEST_F(ShaderCacheTest, TheKeyCoversSourceNameEntryProfileFlagsAndDefines) {
    const std::string text = kPlainPs;
    const HlslSource base = hlsl(text, "ps_4_1", "a.shd");
    std::vector<std::function<void(HlslSource &)>> changes = {
        [](HlslSource &s) { s.length -= 1; },
        [](HlslSource &s) { s.fileName = "b.shd"; },
        [](HlslSource &s) { s.entryPoint = "other"; },
        [](HlslSource &s) { s.profile = "ps_4_0"; },
        [](HlslSource &s) { s.rowMajor = !s.rowMajor; },
        [](HlslSource &s) { s.defines.emplace_back("X", "1"); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        HlslSource changed = base;
        changes[i](changed);
        EXPECT_NE(shaderCacheKey(changed), shaderCacheKey(base)) << i;
    }
    HlslSource a = base, b = base;
    a.defines = {{"AB", "C"}};
    b.defines = {{"A", "BC"}};
    EXPECT_NE(shaderCacheKey(a), shaderCacheKey(b));
}

// What a folder can hold besides good entries: an empty folder where an entry goes is replaced by
// the entry (a non-empty one is not ours and stays), temporary files of killed stores go while a
// live store's (locked) stays, and past the bound the entries used longest ago go first.
TEST_F(ShaderCacheTest, TheFolderIsTidiedAndBounded) {
    const std::string text = kPlainPs;
    const HlslSource source = hlsl(text, "ps_4_1");
    const fs::path entry = folder / (shaderCacheKey(source) + ".zsc");
    fs::create_directory(entry);
    const fs::path stale = folder / "0123.zsc.Ab12Cd", live = folder / "4567.zsc.LiVe99";
    writeBytes(stale, "half an entry");
    writeBytes(live, "being written");
    const int liveFd = open(live.c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(flock(liveFd, LOCK_EX), 0);
    CompiledShader out;
    std::string errors;
    ASSERT_TRUE(compileHlsl(source, out, errors)) << errors;
    EXPECT_TRUE(fs::is_regular_file(entry));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    close(liveFd);
    fs::remove(live);

    // A run whose every compile is answered from the cache removes them too (once per folder).
    const fs::path other = folder / "again";
    fs::create_directory(other);
    setenv("ZANDORIA_SHADER_CACHE", other.c_str(), 1);
    ASSERT_TRUE(compileHlsl(source, out, errors)) << errors;  // stored there
    writeBytes(other / "89ab.zsc.Zz12Yy", "half an entry");
    setenv("ZANDORIA_SHADER_CACHE", folder.c_str(), 1);
    ASSERT_TRUE(compileHlsl(source, out, errors)) << errors;
    setenv("ZANDORIA_SHADER_CACHE", other.c_str(), 1);
    ASSERT_TRUE(compileHlsl(source, out, errors)) << errors;  // a hit
    EXPECT_FALSE(fs::exists(other / "89ab.zsc.Zz12Yy"));
    setenv("ZANDORIA_SHADER_CACHE", folder.c_str(), 1);
    fs::remove_all(other);

    fs::remove(entry);
    fs::create_directories(entry / "something");
    ASSERT_TRUE(compileHlsl(source, out, errors)) << errors;
    EXPECT_TRUE(fs::is_directory(entry / "something"));
    fs::remove_all(entry);

    // A full folder: the oldest entries go, the recently used one and the new one stay.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (size_t i = 0; i < kMaxCacheEntries; ++i) {
        const fs::path p = folder / (std::to_string(i) + ".zsc");
        writeBytes(p, "x");
        fs::last_write_time(p, old + std::chrono::seconds(i));
    }
    CompiledShader loaded;
    EXPECT_FALSE(shaderCacheLoad(shaderCacheKey(source), loaded));
    ASSERT_TRUE(compileHlsl(source, out, errors)) << errors;
    EXPECT_LE(entries().size(), kMaxCacheEntries / 4 * 3 + 1);
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_TRUE(fs::exists(folder / (std::to_string(kMaxCacheEntries - 1) + ".zsc")));
    EXPECT_FALSE(fs::exists(folder / "0.zsc"));
}

// Relative settings name folders below the one the program started in, wherever it is now.
TEST_F(ShaderCacheTest, RelativeFoldersAreTakenFromTheStartingFolder) {
    const fs::path start = fs::current_path();  // no test of this program changes it before
    fs::current_path(folder);
    setenv("ZANDORIA_SHADER_CACHE", "relative/cache", 1);
    EXPECT_EQ(shaderCacheFolder(), (start / "relative/cache").string());
    unsetenv("ZANDORIA_SHADER_CACHE");
    const char *xdg = std::getenv("XDG_CACHE_HOME");
    const std::string savedXdg = xdg ? xdg : "", savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", "somewhere", 1);
    EXPECT_EQ(shaderCacheFolder(), (start / "somewhere/.cache/zandoria/shaders").string());
    setenv("HOME", savedHome.c_str(), 1);
    if (!savedXdg.empty()) setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1);
    fs::current_path(start);
}

TEST_F(ShaderCacheTest, TheSettingZeroTurnsTheCacheOff) {
    setenv("ZANDORIA_SHADER_CACHE", "0", 1);
    EXPECT_EQ(shaderCacheFolder(), "");
    CompiledShader out;
    std::string errors;
    ASSERT_TRUE(compileHlsl(hlsl(kPlainPs, "ps_4_1"), out, errors)) << errors;
    EXPECT_TRUE(entries().empty());
}

// Failures are not cached: a broken source is reported again, with its message, every time.
TEST_F(ShaderCacheTest, FailuresAreNotCached) {
    CompiledShader out;
    std::string errors;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(
            compileHlsl(hlsl("float4 main() : SV_Target { return nothing; }", "ps_4_1", "bad.shd"), out, errors));
        EXPECT_NE(errors.find("bad.shd"), std::string::npos) << errors;
    }
    EXPECT_TRUE(entries().empty());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Each macro level doubles the text: 2^22 terms take about 3 GB. The child's memory limit
// stops it with a message instead.
TEST(CompilerProcess, AnExplodingSourceFailsWithinTheMemoryLimit) {
    if (kSanitized) GTEST_SKIP() << "no address-space limit beside a sanitizer's shadow memory";
    std::string text = "#define B0 x\n";
    for (int i = 1; i <= 22; ++i)
        text += "#define B" + std::to_string(i) + " B" + std::to_string(i - 1) + "+B" + std::to_string(i - 1) + "\n";
    text += "float4 main(float x : X) : SV_Target { return B22; }\n";
    CompiledShader out;
    std::string errors;
    EXPECT_FALSE(compileInCompilerProcess(hlsl(text, "ps_4_1", "huge.shd"), out, errors));
    EXPECT_NE(errors.find("huge.shd"), std::string::npos) << errors;
    ASSERT_TRUE(compileInCompilerProcess(hlsl(kPlainPs, "ps_4_1"), out, errors)) << errors;
}

// The preprocessor evaluates 2^40 additions: it never ends. The compile is abandoned when the
// file's time is up, with a message naming the file, and the next compile works again.
TEST(CompilerProcess, ACompileThatNeverEndsIsAbandonedInTime) {
    std::string text = "#define A0 (1)\n";
    for (int i = 1; i <= 40; ++i)
        text += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + ")\n";
    text += "#if A40 == 0\n#endif\nfloat4 main() : SV_Target { return 1; }\n";
    setCompileBudgetForTests(1500);
    CompiledShader out;
    std::string errors;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(compileInCompilerProcess(hlsl(text, "ps_4_1", "endless.shd"), out, errors));
    const auto took = std::chrono::steady_clock::now() - start;
    setCompileBudgetForTests(0);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(errors.find("endless.shd: error: the compiler did not finish within 2 seconds"), std::string::npos)
        << errors;
    ASSERT_TRUE(compileInCompilerProcess(hlsl(kPlainPs, "ps_4_1"), out, errors)) << errors;
}

// Many compiles of sources that share a name (a tool's, a test's) are each a load of their own:
// only the stages of one file, in their order, share the time allowed.
TEST(CompilerProcess, CompilesOfOneNameAreNotAddedUpIntoOneSpan) {
    CompiledShader out;
    std::string errors;
    // The child's start (a fork and the compiler's warm-up) is not what is measured.
    ASSERT_TRUE(compileInCompilerProcess(hlsl(kPlainPs, "ps_4_1", "warm-up.shd"), out, errors)) << errors;
    setCompileBudgetForTests(1000);
    bool allCompiled = true;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500))
        allCompiled = allCompiled && compileInCompilerProcess(hlsl(kPlainPs, "ps_4_1", "same.shd"), out, errors);
    setCompileBudgetForTests(0);
    EXPECT_TRUE(allCompiled) << errors;
}

}  // namespace
}  // namespace zd::test
