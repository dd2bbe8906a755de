// The edges of shader model 4's arithmetic and resource reads, as Direct3D 10 defines them, where
// GLSL leaves the result undefined or defines another: shift counts, integer division by 0, the
// float intrinsics' special values, reads outside a resource. Every operand arrives at run time
// (from a constant buffer), so the values are those the device computes, unless a case says the
// compiler folds it.
#include <cstdint>
#include <cstring>

#include "ShaderRunFixture.h"

namespace {

using zd::test::kFullScreen;

class HlslEdgeCasesTest : public zd::test::ShaderRunFixture {
protected:
    // Draws a pixel stage that returns asuint(expression) in the first word of a 1x1 RGBA32UI
    // target, with `declarations` before it; `uses` reads every constant in the other words, so
    // each is in the shader whatever the expression uses (--set refuses a name it does not have).
    bool evaluate(const std::string &declarations, const std::string &expression, const std::string &uses,
                  const std::string &options, uint32_t &word) {
        const std::string ps =
            declarations + "\nuint4 main() : SV_Target { return uint4(asuint(" + expression + "), " + uses + "); }\n";
        return firstWord(ps, options, word);
    }
    struct Case {
        const char *expression;
        uint32_t expected;
    };
    template <size_t N>
    void expectAll(const std::string &declarations, const std::string &uses, const std::string &options,
                   const Case (&cases)[N]) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.expression);
            uint32_t word = 0;
            ASSERT_TRUE(evaluate(declarations, c.expression, uses, options, word)) << errors;
            EXPECT_EQ(word, c.expected) << std::hex << "0x" << word << " instead of 0x" << c.expected;
        }
    }
};

// Shifts use the low five bits of the count. Unsigned division and remainder by 0 give
// 0xffffffff; signed ones divide the magnitudes unsigned and then negate the quotient where the
// signs differ and the remainder where the dividend is negative: x / 0 and x % 0 are -1 for
// x >= 0 and 1 for x < 0, INT_MIN / -1 is INT_MIN. abs and negation wrap at INT_MIN.
TEST_F(HlslEdgeCasesTest, IntegerShiftsAndDivisionsFollowShaderModel4) {
    const std::string declarations =
        "uint4 u; int4 i; int4 j;\n"
        "int quotient(int a, int b) { return a / b; }\n"
        "uint remainder(uint a, uint b) { return a % b; }";
    const std::string values = "--set u=u:0x80000003,33,32,0 --set i=i:-8,0,3,-2147483648 --set j=i:-1,-3,2,0";
    const Case cases[] = {
        // shifts: the count's low five bits, for << and for >> of uint and int
        {"u.x << u.y", 0x00000006},
        {"u.x >> u.y", 0x40000001},
        {"i.x >> u.y", 0xfffffffc},
        {"u.x << u.z", 0x80000003},
        {"u.x >> u.z", 0x80000003},
        {"(u.xx << uint2(u.y, 34)).y", 0x0000000c},
        {"(i.xx >> int2(j.w, 33)).y", 0xfffffffc},
        // a literal count with a run-time value: folded with the same rule
        {"u.x << 33", 0x00000006},
        {"i.x >> 32", 0xfffffff8},
        {"i.x << 36", 0xffffff80},
        // unsigned division and remainder by 0
        {"u.x / u.w", 0xffffffff},
        {"u.x % u.w", 0xffffffff},
        {"(u.xy / uint2(u.w, 5)).x", 0xffffffff},
        {"(u.xy / uint2(u.w, 5)).y", 6},
        {"7u % u.w", 0xffffffff},
        {"i.x / u.w", 0xffffffff},  // int / uint divides unsigned
        {"remainder(u.x, 0)", 0xffffffff},
        // signed division and remainder
        {"i.x / i.y", 1},
        {"i.z / i.y", 0xffffffff},
        {"i.x % i.y", 1},
        {"i.z % i.y", 0xffffffff},
        {"(i.xz / int2(i.y, 0)).y", 0xffffffff},
        {"quotient(i.x, 0)", 1},
        {"i.x / 0", 1},
        {"i.w / j.x", 0x80000000},
        {"i.w % j.x", 0},
        {"i.w / -1", 0x80000000},
        {"i.x / j.y", 2},
        {"i.x % j.y", 0xfffffffe},
        {"i.z % j.z", 1},
        {"abs(i.w)", 0x80000000},
        {"-i.w", 0x80000000},
    };
    expectAll(declarations, "u.x, i.x, j.x", values, cases);
}

// Float intrinsics at their edges: min and max return the other operand of a NaN; rcp and rsqrt
// of 0 are infinite, as is a division by a zero literal; saturate(NaN) is 0; round goes to the nearest even; sign
// returns int; denormal inputs and results are 0 (moves keep their bits); frexp, modf and ldexp keep the sign.
TEST_F(HlslEdgeCasesTest, FloatIntrinsicsAtTheirEdges) {
    const std::string declarations =
        "float4 f; float4 g; uint4 u;\n"
        "float2 mantissaAndExponent(float x) { float e; float m = frexp(x, e); return float2(m, e); }\n"
        "float2 fractionAndWhole(float x) { float w; float r = modf(x, w); return float2(r, w); }";
    // f = (NaN, 1, 0, -1), g = (2.5, -2.5, 0.5, -0.5); u: the least denormal, a larger one, +inf
    const std::string values = "--set f=f:nan,1,0,-1 --set g=f:2.5,-2.5,0.5,-0.5 --set u=u:1,0x00400000,0x7f800000,0";
    const Case cases[] = {
        {"min(f.x, f.y)", 0x3f800000},
        {"min(f.y, f.x)", 0x3f800000},
        {"max(f.x, f.w)", 0xbf800000},
        {"max(f.ww, f.xx).y", 0xbf800000},
        {"rcp(f.z)", 0x7f800000},
        {"rcp(-f.z)", 0xff800000},
        {"rsqrt(f.z)", 0x7f800000},
        {"(uint)isnan(rsqrt(f.w))", 1},
        {"(uint)isnan(sqrt(f.w))", 1},
        // division by a zero literal: an infinity of the zero's sign, NaN for 0 / 0
        {"f.y / 0", 0x7f800000},
        {"f.w / 0", 0xff800000},
        {"f.y / -0.0", 0xff800000},
        {"(uint)isnan(f.z / 0)", 1},
        {"(f.yw / float2(0, 4)).x", 0x7f800000},
        {"(f.yw / float2(0, 4)).y", 0xbe800000},
        {"saturate(f.x)", 0},
        {"saturate(-f.x)", 0},
        {"saturate(g.x)", 0x3f800000},
        {"round(g.x)", 0x40000000},
        {"round(g.y)", 0xc0000000},
        {"round(g.z)", 0},
        {"round(g.x - 1)", 0x40000000},
        {"sign(g.y)", 0xffffffff},
        {"sign(f.x)", 0},
        {"(uint)sign(g.w)", 0xffffffff},
        {"sign(g.y) / 2", 0},
        {"sign(g.xy).x", 0x00000001},
        {"sign(-2.5)", 0xffffffff},
        {"(uint)isnan(f.x)", 1},
        {"(uint)isinf(asfloat(u.z))", 1},
        {"(uint)isinf(f.y)", 0},
        {"(uint)isfinite(asfloat(u.z))", 0},
        {"(uint)isfinite(f.x)", 0},
        {"(uint)isfinite(f.y)", 1},
        // denormals: read as 0 by arithmetic and comparisons, kept by moves
        {"asfloat(u.y) * 4194304.0", 0},
        {"(uint)(asfloat(u.x) > 0)", 0},
        {"(uint)(asfloat(u.x) == 0)", 1},
        {"asuint(asfloat(u.y))", 0x00400000},
        {"asint(asfloat(u.z))", 0x7f800000},
        {"mantissaAndExponent(g.y).x", 0xbf200000},
        {"mantissaAndExponent(g.y).y", 0x40000000},
        {"mantissaAndExponent(-f.z).x", 0x80000000},
        {"fractionAndWhole(g.y).x", 0xbf000000},
        {"fractionAndWhole(g.y).y", 0xc0000000},
        {"fractionAndWhole(g.w).y", 0x80000000},
        {"ldexp(g.z, 3.0)", 0x40800000},
        {"ldexp(g.y, f.w)", 0xbfa00000},
        {"ldexp(g.z, -140.0)", 0},
    };
    expectAll(declarations, "asuint(f.x), asuint(g.x), u.x", values, cases);
}

// System values the rasteriser gives the pixel stage: SV_SampleIndex counts from 0, SV_PrimitiveID
// numbers the draw's triangles without a geometry stage. The second triangle of six vertices
// covers the right half of a 4x1 target, over the first. (SV_Coverage is a pixel stage's input
// only from shader model 5 on; the 4.x profiles refuse it.)
TEST_F(HlslEdgeCasesTest, PixelStageSystemValues) {
    const std::string shd = write("sv.shd", std::string(kFullScreen) +
                                                "uint4 main(float4 p : SV_Position, uint sample : SV_SampleIndex,\n"
                                                "           uint primitive : SV_PrimitiveID) : SV_Target {\n"
                                                "    return uint4(sample, primitive, 7, 9); }\n");
    const std::string dds = folder + "/sv.dds";
    ASSERT_EQ(run("'" + shd + "' '" + dds + "' --size 4x1 --format RGBA32UI --vertices 6"), 0) << errors;
    std::ifstream in(dds, std::ios::binary);
    uint32_t words[16];
    ASSERT_TRUE(in.seekg(148) && in.read(reinterpret_cast<char *>(words), sizeof words));
    const uint32_t expected[16] = {0, 0, 7, 9, 0, 0, 7, 9, 0, 1, 7, 9, 0, 1, 7, 9};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(words[i], expected[i]) << "pixel " << i / 4 << ", word " << i % 4;
}

// A run-time index into a constant buffer's array reads the buffer's register at that place:
// past the array's end the next variable, past the buffer's end 0 (as does a negative index).
// Local arrays indexed at run time read and write the element named.
TEST_F(HlslEdgeCasesTest, ArraysIndexedAtRunTime) {
    const std::string declarations =
        "cbuffer A { float4 arr[3]; float4 tail; };\n"
        "int4 i;\n"
        "float local(int k, int w) { float a[5] = { 1, 2, 3, 4, 5 }; a[w] = 9; return a[k]; }";
    const std::string values = "--set arr=f:1,1,1,1,2,2,2,2,3,3,3,3 --set tail=f:7,7,7,7 --set i=i:2,3,4,-1";
    const Case cases[] = {
        {"arr[i.x].x", 0x40400000},
        {"arr[i.y].y", 0x40e00000},
        {"arr[i.z].x", 0},
        {"arr[i.w].x", 0},
        {"arr[i.x + 1000000].x", 0},
        {"local(i.x, i.y)", 0x40400000},
        {"local(i.y, i.y)", 0x41100000},
        {"local(i.z, i.x)", 0x40a00000},
    };
    expectAll(declarations, "asuint(arr[0].x), asuint(tail.x), i.x", values, cases);
}

}  // namespace
