// The byte form of compiled code: it round-trips every field, and anything that is not exactly a
// serialised record (truncated, padded, corrupted counts, foreign bytes) is refused.
#include <gtest/gtest.h>

#include "shader_blob.h"

namespace zd::d3d10 {
namespace {

// A record that uses each list, with values that differ between neighbours so that a swapped or
// skipped field shows up in the round trip. The corruption tests start from its bytes too.
CompiledShader sample() {
    CompiledShader s;
    s.stage = ShaderStage::Geometry;
    s.glsl = "#version 450\nvoid main() {}\n";
    s.spirv = {0x07230203u, 0x10000u, 42u};
    // The second entry's samplerSlot is -1, so the sign has to survive being written as bytes.
    s.textures = {{"zd_texture0", 3, 2, 16}, {"zd_texture1", 0, -1, 17}};
    // A run maps bytes from a D3D offset to a GL offset. In the second block, 4 bytes stay at 0
    // and the 12 bytes at D3D offset 4 move to GL offset 16, ending at 28 of the block's 32.
    s.constantBlocks = {{0, "zd_cb0", 64, {{0, 0, 64}}}, {1, "zd_cb1", 32, {{0, 0, 4}, {4, 16, 12}}}};
    s.inputs = {{"TEXCOORD", 1, 1, 2, 2, 3}};
    s.outputs = {{"COLOR", 0, 16, 1, 4, 3}, {"SV_TARGET", 0, 0, 1, 2, 1}};
    // "Params" has no variables, so an empty list nested inside a list is covered as well.
    s.constantBuffers = {{"$Globals", 64, 0, {{"viewProj", 0, 64}}}, {"Params", 16, 1, {}}};
    s.resources = {{"filter", 3, 0, 1, 0}, {"Tex", 2, 0, 1, 4}, {"$Globals", 0, 0, 1, 0}};
    return s;
}

TEST(ShaderBlob, CompiledShaderRoundTrips) {
    const CompiledShader in = sample();
    const std::vector<uint8_t> bytes = serializeCompiledShader(in);
    CompiledShader out;
    ASSERT_TRUE(parseCompiledShader(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.stage, in.stage);
    EXPECT_EQ(out.glsl, in.glsl);
    EXPECT_EQ(out.spirv, in.spirv);
    // ASSERT rather than EXPECT: a wrong count stops the test before an element that isn't there
    // is indexed.
    ASSERT_EQ(out.textures.size(), 2u);
    EXPECT_EQ(out.textures[1].uniformName, "zd_texture1");
    EXPECT_EQ(out.textures[1].samplerSlot, -1);
    EXPECT_EQ(out.textures[0].unit, 16u);
    ASSERT_EQ(out.constantBlocks.size(), 2u);
    EXPECT_EQ(out.constantBlocks[0].glSize, 64u);
    ASSERT_EQ(out.constantBlocks[1].runs.size(), 2u);
    EXPECT_EQ(out.constantBlocks[1].runs[1].d3dOffset, 4u);
    EXPECT_EQ(out.constantBlocks[1].runs[1].glOffset, 16u);
    EXPECT_EQ(out.constantBlocks[1].runs[1].size, 12u);
    ASSERT_EQ(out.outputs.size(), 2u);
    EXPECT_EQ(out.outputs[1].semanticName, "SV_TARGET");
    EXPECT_EQ(out.outputs[1].componentType, 1u);
    EXPECT_EQ(out.inputs[0].semanticIndex, 1u);
    EXPECT_EQ(out.inputs[0].locationCount, 2u);
    ASSERT_EQ(out.constantBuffers.size(), 2u);
    EXPECT_EQ(out.constantBuffers[0].variables[0].name, "viewProj");
    EXPECT_EQ(out.constantBuffers[0].variables[0].size, 64u);
    EXPECT_EQ(out.constantBuffers[1].slot, 1u);
    ASSERT_EQ(out.resources.size(), 3u);
    EXPECT_EQ(out.resources[1].name, "Tex");
    EXPECT_EQ(out.resources[1].dimension, 4u);
}

TEST(ShaderBlob, EveryTruncationAndAnyPaddingIsRefused) {
    const std::vector<uint8_t> bytes = serializeCompiledShader(sample());
    CompiledShader out;
    // Lengths run from 0, the empty record, to one byte short of the whole; the streamed n names
    // the length that was wrongly accepted.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(parseCompiledShader(bytes.data(), n, out)) << n;
    std::vector<uint8_t> padded = bytes;
    // One spare zero byte is enough: the parser must end exactly at the given size, not merely
    // find all its fields.
    padded.push_back(0);
    EXPECT_FALSE(parseCompiledShader(padded.data(), padded.size(), out));
    EXPECT_FALSE(parseCompiledShader(nullptr, bytes.size(), out));
}

TEST(ShaderBlob, CorruptHeaderOrCountsAreRefused) {
    const std::vector<uint8_t> good = serializeCompiledShader(sample());
    struct Case {
        const char *what;
        // Byte offset of the 32-bit header word to overwrite: magic at 0, version at 4, stage at
        // 8, glsl length at 12.
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x12345678u},
        {"an older version", 4, 1},
        {"stage", 8, 3},
        {"glsl length past the end", 12, 0xFFFFFFF0u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so a refusal comes from this case's word alone.
        std::vector<uint8_t> bytes = good;
        // Written low byte first, as the record stores its words: 0x12345678 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i) bytes[c.at + i] = uint8_t(c.value >> (8 * i));
        CompiledShader out;
        EXPECT_FALSE(parseCompiledShader(bytes.data(), bytes.size(), out));
    }
    // A huge element count right after the header must fail, not allocate.
    std::vector<uint8_t> bytes(good.begin(), good.begin() + 12);
    // The 12 bytes kept are magic, version and stage, so the record ends at byte 20, right after
    // the count. That many 4-byte words would take nearly 16 GiB, so the count must be checked
    // against the bytes left before anything is sized by it.
    for (uint8_t b : {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}) bytes.push_back(b);  // empty glsl, 4G words
    CompiledShader out;
    EXPECT_FALSE(parseCompiledShader(bytes.data(), bytes.size(), out));
}

TEST(ShaderBlob, InputSignatureRoundTripsAndIsNotCompiledCode) {
    const std::vector<Signature> in = {{"POSITION", 0, 0, 1, 3, 3}, {"TEXCOORD", 1, 1, 1, 2, 3}};
    const std::vector<uint8_t> bytes = serializeInputSignature(in);
    std::vector<Signature> out;
    ASSERT_TRUE(parseInputSignature(bytes.data(), bytes.size(), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].semanticName, "TEXCOORD");
    EXPECT_EQ(out[1].semanticIndex, 1u);
    EXPECT_EQ(out[1].location, 1u);
    EXPECT_EQ(out[0].componentCount, 3u);
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(parseInputSignature(bytes.data(), n, out)) << n;
    // The two formats have different magic numbers: one is never taken for the other.
    const std::vector<uint8_t> code = serializeCompiledShader(sample());
    EXPECT_FALSE(parseInputSignature(code.data(), code.size(), out));
    CompiledShader shader;
    EXPECT_FALSE(parseCompiledShader(bytes.data(), bytes.size(), shader));
}

}  // namespace
}  // namespace zd::d3d10
