// The records a program is built with (the read-only folder searched after the user's cache): a
// record whose key matches is used and the folder is left as it is; one made for another source,
// by another build of the compiler, or damaged is passed over and the source compiled; the user's
// cache comes first; a shipped record the device refuses is compiled afresh into the user's cache.
#include <gtest/gtest.h>

#include "ShaderCache.h"
#include "TestShaders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace zd::test {
using namespace zd::d3d10;
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path &path) { return readFileBytes(path.string()); }

// A record made in this process, never through either cache.
CompiledShader compiled(const std::string &text) {
    CompiledShader out;
    std::string errors;
    EXPECT_TRUE(compileHlslInProcess(hlsl(text, "ps_4_1"), out, errors)) << errors;
    return out;
}

class ShippedRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd-shipped-records.XXXXXX";
        root = mkdtemp(pattern);
        user = root / "user";
        shipped = root / "shipped";
        fs::create_directories(shipped);
        const char *old = std::getenv("ZANDORIA_SHADER_CACHE");
        previous = old ? old : "";
        setenv("ZANDORIA_SHADER_CACHE", user.c_str(), 1);
        setShippedShaderFolderForTests(shipped.string());
    }
    void TearDown() override {
        setShippedShaderFolderForTests("");
        if (previous.empty()) unsetenv("ZANDORIA_SHADER_CACHE");
        else setenv("ZANDORIA_SHADER_CACHE", previous.c_str(), 1);
        fs::permissions(shipped, fs::perms::owner_all);
        fs::remove_all(root);
    }
    // An installed entry: read-only, in a folder the program cannot write either.
    fs::path ship(const std::string &key, const std::vector<uint8_t> &entry) {
        const fs::path path = shipped / (key + ".zsc");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(entry.data()), std::streamsize(entry.size()));
        chmod(path.c_str(), 0444);
        return path;
    }
    void sealShippedFolder() { fs::permissions(shipped, fs::perms::owner_read | fs::perms::owner_exec); }
    size_t userEntries() const {
        if (!fs::exists(user)) return 0;
        return size_t(std::distance(fs::directory_iterator(user), fs::directory_iterator()));
    }

    fs::path root, user, shipped;
    std::string previous;
};

// A source that cannot compile, with another shader's record shipped under its key: getting that
// record back shows the shipped one was used and the compiler never ran.
TEST_F(ShippedRecordsTest, ARecordWhoseKeyMatchesIsUsedAndTheFolderLeftAsItIs) {
    const std::string broken = "float4 main() : SV_Target { return nothing; }";
    const CompiledShader stored = compiled(kPlainPs);
    CompiledShader out;
    std::string errors;
    const std::string key = shaderCacheKey(hlsl(broken, "ps_4_1", "shipped.shd"));
    const fs::path entry = ship(key, makeShaderCacheEntry(key, serializeCompiledShader(stored)));
    const auto written = fs::last_write_time(entry);
    const std::string bytes = readBytes(entry);
    sealShippedFolder();

    ASSERT_TRUE(compileHlsl(hlsl(broken, "ps_4_1", "shipped.shd"), out, errors)) << errors;
    EXPECT_EQ(out.glsl, stored.glsl);
    EXPECT_EQ(out.spirv, stored.spirv);
    EXPECT_EQ(userEntries(), 0u) << "a shipped hit is not copied into the user's cache";
    EXPECT_EQ(readBytes(entry), bytes);
    EXPECT_EQ(fs::last_write_time(entry), written) << "shipped entries are not marked as used";

    // The same source changed by one character, or under another name, is another key: compiled.
    EXPECT_FALSE(compileHlsl(hlsl(broken + " ", "ps_4_1", "shipped.shd"), out, errors));
    EXPECT_NE(errors.find("nothing"), std::string::npos) << errors;
    EXPECT_FALSE(compileHlsl(hlsl(broken, "ps_4_1", "other.shd"), out, errors));
}

// Shipped entries that must not be used: each is passed over, the source compiled as without
// it (and stored in the user's cache), the shipped entry left in place.
TEST_F(ShippedRecordsTest, AnEntryOfAnotherSourceCompilerOrDamagedIsPassedOver) {
    const std::string text = kPlainPs, other = "float4 main() : SV_Target { return float4(0, 1, 0, 1); }";
    const CompiledShader fresh = compiled(text), otherShader = compiled(other);
    std::string errors;
    const std::string key = shaderCacheKey(hlsl(text, "ps_4_1"));
    const std::string otherKey = shaderCacheKey(hlsl(other, "ps_4_1"));
    const std::vector<uint8_t> good = makeShaderCacheEntry(key, serializeCompiledShader(otherShader));

    struct Case {
        const char *what;
        std::function<std::vector<uint8_t>()> entry;
    } cases[] = {
        // What a build of another compiler or library made: its key differs, so its header does.
        {"the entry of another key under this name",
         [&] { return makeShaderCacheEntry(otherKey, serializeCompiledShader(otherShader)); }},
        {"one byte of the record changed",
         [&] {
             std::vector<uint8_t> d = good;
             d[d.size() - 9] ^= 0x20;
             return d;
         }},
        {"truncated", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 40); }},
        {"another entry format",
         [&] {
             std::vector<uint8_t> d = good;
             d[4] = uint8_t(d[4] + 1);
             return d;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(user);
        const fs::path entry = ship(key, c.entry());
        const std::string bytes = readBytes(entry);
        CompiledShader out;
        ASSERT_TRUE(compileHlsl(hlsl(text, "ps_4_1"), out, errors)) << errors;
        EXPECT_EQ(out.glsl, fresh.glsl);
        EXPECT_EQ(out.spirv, fresh.spirv);
        EXPECT_EQ(userEntries(), 1u);
        EXPECT_EQ(readBytes(entry), bytes);
        fs::remove(entry);
    }
}

// The user's record is found first; with the cache off neither is read.
TEST_F(ShippedRecordsTest, TheUserCacheComesFirstAndTheSettingZeroTurnsBothOff) {
    const std::string broken = "float4 main() : SV_Target { return nothing; }";
    const CompiledShader mine = compiled(kPlainPs), theirs = compiled("float4 main() : SV_Target { return 0.5; }");
    CompiledShader out;
    std::string errors;
    const std::string key = shaderCacheKey(hlsl(broken, "ps_4_1"));
    ship(key, makeShaderCacheEntry(key, serializeCompiledShader(theirs)));
    shaderCacheStore(key, mine);
    ASSERT_TRUE(compileHlsl(hlsl(broken, "ps_4_1"), out, errors)) << errors;
    EXPECT_EQ(out.glsl, mine.glsl);

    setenv("ZANDORIA_SHADER_CACHE", "0", 1);
    EXPECT_FALSE(compileHlsl(hlsl(broken, "ps_4_1"), out, errors));
    EXPECT_NE(errors.find("nothing"), std::string::npos) << errors;
}

// The device refuses a shipped record (here: another shader's, under the key of a source that
// compiles): the source is compiled afresh into the user's cache, which answers from then on; the
// shipped entry stays.
TEST_F(ShippedRecordsTest, ARefusedShippedRecordIsCompiledAfreshIntoTheUserCache) {
    const std::string text = kPlainPs;
    const CompiledShader fresh = compiled(text), wrong = compiled("float4 main() : SV_Target { return 0.25; }");
    CompiledShader out;
    std::string errors;
    const std::string key = shaderCacheKey(hlsl(text, "ps_4_1"));
    const fs::path entry = ship(key, makeShaderCacheEntry(key, serializeCompiledShader(wrong)));
    const std::string bytes = readBytes(entry);
    sealShippedFolder();

    ASSERT_TRUE(compileHlsl(hlsl(text, "ps_4_1"), out, errors)) << errors;
    ASSERT_EQ(out.glsl, wrong.glsl);
    const std::vector<uint8_t> refused = serializeCompiledShader(out);
    EXPECT_EQ(recompileRefusedShader(refused.data(), refused.size()), serializeCompiledShader(fresh));
    EXPECT_EQ(readBytes(entry), bytes);
    EXPECT_EQ(userEntries(), 1u);
    ASSERT_TRUE(compileHlsl(hlsl(text, "ps_4_1"), out, errors)) << errors;
    EXPECT_EQ(out.glsl, fresh.glsl);
}

}  // namespace
}  // namespace zd::test
