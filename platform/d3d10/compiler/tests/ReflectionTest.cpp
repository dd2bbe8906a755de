// Reflection as the renderer and the device read it: constant buffers with the offsets the GLSL
// really uses, bound resources with Direct3D slots, combined texture units, and signatures.
#include <gtest/gtest.h>

#include <utility>

#include "TestShaders.h"

namespace zd::test {
using namespace zd::d3d10;
namespace {

const ReflectedConstantBuffer *findBuffer(const CompiledShader &s, const std::string &name) {
    for (const auto &cb : s.constantBuffers)
        if (cb.name == name) return &cb;
    return nullptr;
}

// The offsets callers write constants at are Direct3D's packing, in $Globals and cbuffers alike:
// a vector goes at the next free byte unless it would straddle 16 bytes (d after c at 36, f after
// e at 16, g in f's last component, k after h's last element at 132); arrays and matrices start a
// register. The GL block is std140, and the runs copy between the two layouts.
TEST(Reflection, ConstantOffsetsAreDirect3DPacking) {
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
        {"$Globals", "a", 0, 8}, {"$Globals", "b", 16, 16}, {"$Globals", "c", 32, 4}, {"$Globals", "d", 36, 12},
        {"Params", "e", 0, 8},   {"Params", "f", 16, 12},   {"Params", "g", 28, 4},   {"Params", "m", 32, 64},
        {"Params", "h", 96, 36}, {"Params", "k", 132, 8},   {"Params", "v", 144, 32}, {"Params", "last", 176, 4},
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
    // Reflection order is slot order; sizes are rounded to whole registers.
    ASSERT_EQ(s.constantBuffers.size(), 2u);
    EXPECT_EQ(s.constantBuffers[0].name, "$Globals");
    EXPECT_EQ(s.constantBuffers[0].slot, 0u);
    EXPECT_EQ(s.constantBuffers[0].size, 48u);
    EXPECT_EQ(s.constantBuffers[1].slot, 1u);
    EXPECT_EQ(s.constantBuffers[1].size, 192u);
    ASSERT_EQ(s.constantBlocks.size(), 2u);
    const ConstantBlock &params = s.constantBlocks[1];
    EXPECT_EQ(params.glSize, 208u);
    const ConstantRun runs[] = {{0, 0, 132}, {132, 144, 8}, {144, 160, 36}};
    ASSERT_EQ(params.runs.size(), std::size(runs));
    for (size_t i = 0; i < std::size(runs); ++i) {
        EXPECT_EQ(params.runs[i].d3dOffset, runs[i].d3dOffset);
        EXPECT_EQ(params.runs[i].glOffset, runs[i].glOffset);
        EXPECT_EQ(params.runs[i].size, runs[i].size);
    }
    EXPECT_NE(s.glsl.find("uniform zd_cb1"), std::string::npos) << s.glsl;
}

// packoffset places a variable at its register and component, in any order; a commented-out one
// places nothing, and the variables after a placed one follow it.
TEST(Reflection, PackoffsetPlacesVariablesWhereTheSourceSays) {
    CompiledShader s = compileOrFail(R"(
cbuffer Placed {
    float a : packoffset(c1.y);
    float4 b : packoffset(c0);
    float2 c : packoffset(c2.z);
    float d;  // : packoffset(c9)
    float4 e[2] : packoffset(c4);
}
float4 main() : SV_Target { return float4(a, c, d) + b + e[1]; })",
                                     "ps_4_1");
    ASSERT_EQ(s.constantBuffers.size(), 1u);
    const auto &vars = s.constantBuffers[0].variables;
    const std::pair<const char *, uint32_t> expected[] = {{"a", 20}, {"b", 0}, {"c", 40}, {"d", 48}, {"e", 64}};
    ASSERT_EQ(vars.size(), std::size(expected));
    for (size_t i = 0; i < vars.size(); ++i) {
        EXPECT_EQ(vars[i].name, expected[i].first);
        EXPECT_EQ(vars[i].startOffset, expected[i].second) << vars[i].name;
    }
    EXPECT_EQ(s.constantBuffers[0].size, 96u);
}

// int, uint and bool sit beside floats in one buffer, each a 32-bit word.
TEST(Reflection, MixedScalarTypesShareOneBuffer) {
    CompiledShader s = compileOrFail(
        "float4 color; int mode; uint flags; bool on; float3 tail;"
        "float4 main() : SV_Target { return on ? color * mode + flags : tail.xyzz; }",
        "ps_4_1");
    ASSERT_EQ(s.constantBuffers.size(), 1u);
    const auto &vars = s.constantBuffers[0].variables;
    ASSERT_EQ(vars.size(), 5u);
    const uint32_t offsets[] = {0, 16, 20, 24, 32};
    for (size_t i = 0; i < vars.size(); ++i) EXPECT_EQ(vars[i].startOffset, offsets[i]) << vars[i].name;
    EXPECT_EQ(s.constantBuffers[0].size, 48u);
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
        {"Point", 3, 0, 0},   {"Wrap", 3, 2, 0},     {"Detail", 2, 0, 4},   {"Layers", 2, 1, 5},
        {"Diffuse", 2, 3, 4}, {"Material", 0, 0, 0}, {"$Globals", 0, 1, 0}, {"Lights", 0, 2, 0},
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
        {"POSITION", 0, 3, 3},     {"TEXCOORD", 0, 2, 3}, {"TEXCOORD", 1, 2, 3},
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

// Varyings take consecutive locations per stage; a later stage's inputs are templated so the
// device can place them where the stage before wrote the same semantic.
TEST(Reflection, VaryingsAreConsecutiveAndInputsTemplated) {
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
    EXPECT_EQ(location(v.outputs, "COLOR", 1), 0);
    EXPECT_EQ(location(v.outputs, "NORMAL", 0), 1);
    EXPECT_EQ(location(v.outputs, "TEXCOORD", 3), 2);
    EXPECT_EQ(location(p.inputs, "TEXCOORD", 3), 0);
    EXPECT_EQ(location(p.inputs, "COLOR", 1), 2);
    EXPECT_EQ(location(p.outputs, "SV_TARGET", 1), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(p.glsl.find("layout(location = ZD_IN_" + std::to_string(k) + ")"), std::string::npos) << p.glsl;
}

}  // namespace
}  // namespace zd::test
