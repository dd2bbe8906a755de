// Reflection as the renderer and the device read it: constant buffers with the offsets the GLSL
// really uses, bound resources with Direct3D slots, combined texture units, and signatures.
#include <gtest/gtest.h>

#include "TestShaders.h"

namespace zd::d3d10::test {
namespace {

const ReflectedConstantBuffer *findBuffer(const CompiledShader &s, const std::string &name) {
    for (const auto &cb : s.constantBuffers)
        if (cb.name == name) return &cb;
    return nullptr;
}

// The offsets the device must write constants at. $Global gets std140-style offsets (so `d`
// lands at 48 where Direct3D would pack it at 36); an explicit cbuffer packs plain vectors the
// Direct3D way (f after e at 16, g in f's last component at 28) but arrays, matrices and structs
// std140-style, each array element on its own 16 bytes.
TEST(Reflection, ConstantOffsetsAsCompiled) {
    const std::string text = R"(
float2 a; float4 b; float c; float3 d;
cbuffer Params : register(b1) {
    float2 e; float3 f; float g; float4x4 m; float h[3]; float2 k; float4 v[2]; float last;
}
float4 main() : SV_Target {
    return a.xyxy + b + c + d.xyzz + e.xyxy + f.xyzz + g + m[1] + h[2] + k.x + v[1] + last;
})";
    CompiledShader s = compileOrFail(text, "ps_4_1");
    struct Expected {
        const char *buffer;
        const char *variable;
        uint32_t offset;
        uint32_t size;
    } cases[] = {
        {"$Globals", "a", 0, 8},   {"$Globals", "b", 16, 16}, {"$Globals", "c", 32, 4},
        {"$Globals", "d", 48, 12}, {"Params", "e", 0, 8},     {"Params", "f", 16, 12},
        {"Params", "g", 28, 4},    {"Params", "m", 32, 64},   {"Params", "h", 96, 48},
        {"Params", "k", 144, 8},   {"Params", "v", 160, 32},  {"Params", "last", 192, 4},
    };
    for (const Expected &e : cases) {
        SCOPED_TRACE(std::string(e.buffer) + "." + e.variable);
        const ReflectedConstantBuffer *cb = findBuffer(s, e.buffer);
        ASSERT_NE(cb, nullptr);
        auto v = std::find_if(cb->variables.begin(), cb->variables.end(),
                              [&](const ReflectedVariable &x) { return x.name == e.variable; });
        ASSERT_NE(v, cb->variables.end());
        EXPECT_EQ(v->startOffset, e.offset);
        EXPECT_EQ(v->size, e.size);
    }
    // Reflection order is slot order; sizes are rounded to whole vectors, and the flattened
    // uniform arrays the device fills are exactly that long.
    ASSERT_EQ(s.constantBuffers.size(), 2u);
    EXPECT_EQ(s.constantBuffers[0].name, "$Globals");
    EXPECT_EQ(s.constantBuffers[0].slot, 0u);
    EXPECT_EQ(s.constantBuffers[0].size, 64u);
    EXPECT_EQ(s.constantBuffers[1].slot, 1u);
    EXPECT_EQ(s.constantBuffers[1].size, 208u);
    ASSERT_EQ(s.constantBlocks.size(), 2u);
    for (const ConstantBlock &b : s.constantBlocks) {
        EXPECT_EQ(b.vec4Count * 16, findBuffer(s, b.slot == 0 ? "$Globals" : "Params")->size);
        EXPECT_EQ(b.componentType, 3u);
        EXPECT_NE(s.glsl.find("uniform vec4 " + b.uniformName + "[" + std::to_string(b.vec4Count) + "]"),
                  std::string::npos)
            << s.glsl;
    }
}

TEST(Reflection, IntegerOnlyBufferIsAnIntegerArray) {
    CompiledShader s = compileOrFail("int2 mode; float4 main() : SV_Target { return mode.x + mode.y; }", "ps_4_1");
    ASSERT_EQ(s.constantBlocks.size(), 1u);
    EXPECT_EQ(s.constantBlocks[0].componentType, 2u);
    EXPECT_NE(s.glsl.find("uniform ivec4 zd_cb0[1]"), std::string::npos) << s.glsl;
}

TEST(Reflection, ResourcesKeepTheirRegistersAndTheRestTakeTheNextFree) {
    const std::string text = R"(
Texture2D Diffuse : register(t3);
Texture2D Detail;
Texture2DArray Layers;
SamplerState Wrap : register(s2);
SamplerState Point;
cbuffer Lights : register(b2) { float4 light; }
cbuffer Material { float4 tint; }
float4 scale;
float4 main(float2 uv : TEXCOORD0) : SV_Target {
    return Diffuse.Sample(Wrap, uv) * Detail.Sample(Point, uv) * Layers.Sample(Wrap, float3(uv, 1))
         + Detail.Load(int3(0, 0, 0)) + light + tint + scale;
})";
    CompiledShader s = compileOrFail(text, "ps_4_1");
    struct Expected {
        const char *name;
        uint32_t type;
        uint32_t bindPoint;
        uint32_t dimension;
    } resources[] = {
        // Samplers, textures, constant buffers, each by slot.
        {"Point", 3, 0, 0},     {"Wrap", 3, 2, 0},    {"Detail", 2, 0, 4}, {"Layers", 2, 1, 5},
        {"Diffuse", 2, 3, 4},   {"Material", 0, 0, 0}, {"$Globals", 0, 1, 0}, {"Lights", 0, 2, 0},
    };
    ASSERT_EQ(s.resources.size(), std::size(resources));
    for (size_t i = 0; i < std::size(resources); ++i) {
        SCOPED_TRACE(resources[i].name);
        EXPECT_EQ(s.resources[i].name, resources[i].name);
        EXPECT_EQ(s.resources[i].type, resources[i].type);
        EXPECT_EQ(s.resources[i].bindPoint, resources[i].bindPoint);
        EXPECT_EQ(s.resources[i].dimension, resources[i].dimension);
    }
    // One GL unit per (texture, sampler) pair actually sampled; Load pairs with no sampler.
    struct Unit {
        uint32_t texture;
        int32_t sampler;
    } units[] = {{3, 2}, {0, 0}, {1, 2}, {0, -1}};
    ASSERT_EQ(s.textures.size(), std::size(units));
    for (size_t i = 0; i < std::size(units); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.textures[i].textureSlot, units[i].texture);
        EXPECT_EQ(s.textures[i].samplerSlot, units[i].sampler);
        EXPECT_EQ(s.textures[i].unit, kTextureUnitBase[uint32_t(ShaderStage::Pixel)] + i);
        EXPECT_NE(s.glsl.find("layout(binding = " + std::to_string(s.textures[i].unit) + ") uniform sampler"),
                  std::string::npos)
            << s.glsl;
    }
}

TEST(Reflection, VertexInputSignature) {
    const std::string text = R"(
struct VsIn { float3 position : Position; float2 uv0 : TexCoord; float2 uv1 : TEXCOORD1;
              uint4 bones : BlendIndices; float4 color : color2; };
float4 main(VsIn In, uint id : SV_VertexID) : SV_Position {
    return float4(In.position + In.uv0.x + In.uv1.y + In.bones.x + In.color.xyz + id, 1);
})";
    CompiledShader s = compileOrFail(text, "vs_4_1");
    struct Expected {
        const char *name;
        uint32_t index;
        uint32_t components;
        uint32_t type;
    } inputs[] = {
        // In declaration order, which is also location order; SV_VertexID is no vertex attribute.
        {"POSITION", 0, 3, 3}, {"TEXCOORD", 0, 2, 3}, {"TEXCOORD", 1, 2, 3},
        {"BLENDINDICES", 0, 4, 1}, {"COLOR", 2, 4, 3},
    };
    ASSERT_EQ(s.inputs.size(), std::size(inputs));
    for (size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(inputs[i].name);
        EXPECT_EQ(s.inputs[i].semanticName, inputs[i].name);
        EXPECT_EQ(s.inputs[i].semanticIndex, inputs[i].index);
        EXPECT_EQ(s.inputs[i].componentCount, inputs[i].components);
        EXPECT_EQ(s.inputs[i].componentType, inputs[i].type);
        EXPECT_EQ(s.inputs[i].location, i);
    }
}

// Stages compiled one by one agree on varying locations because they come from the semantic.
TEST(Reflection, VaryingLocationsFollowTheSemantic) {
    const std::string vs = R"(
struct VsOut { float4 p : SV_Position; float4 c : COLOR1; float3 n : NORMAL; float2 t : TEXCOORD3; };
VsOut main(float4 p : POSITION) { VsOut o; o.p = p; o.c = p; o.n = p.xyz; o.t = p.xy; return o; })";
    const std::string ps = R"(
float4 main(float2 t : TEXCOORD3, float3 n : NORMAL, float4 c : COLOR1) : SV_Target1 {
    return c + float4(n, 1) + t.xyxy;
})";
    CompiledShader v = compileOrFail(vs, "vs_4_1");
    CompiledShader p = compileOrFail(ps, "ps_4_1");
    auto location = [](const std::vector<Signature> &list, const char *name, uint32_t index) {
        for (const Signature &s : list)
            if (s.semanticName == name && s.semanticIndex == index) return int(s.location);
        return -1;
    };
    struct Expected {
        const char *name;
        uint32_t index;
        int location;
    } cases[] = {{"TEXCOORD", 3, 3}, {"COLOR", 1, 17}, {"NORMAL", 0, 25}};
    for (const Expected &e : cases) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(location(v.outputs, e.name, e.index), e.location);
        EXPECT_EQ(location(p.inputs, e.name, e.index), e.location);
    }
    EXPECT_EQ(location(p.outputs, "SV_TARGET", 1), 1);
}

}  // namespace
}  // namespace zd::d3d10::test
