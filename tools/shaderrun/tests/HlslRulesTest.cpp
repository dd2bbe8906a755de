// HLSL computed as Direct3D 10 computes it, seen through shaderrun: each case's value is the one
// Direct3D's rules give (C's truncating remainder, fmod with the dividend's sign, saturating
// float-to-integer conversion with NaN as 0, constant buffers at their registers, SV_Position.w
// as the clip-space w), whether the operands arrive at run time or are literals folded by the
// compiler. Shaders a user gets wrong fail with the file and line.
#include <cstdint>
#include <cstring>

#include "ShaderRunFixture.h"

namespace {

using zd::test::kFullScreen;

class HlslRulesTest : public zd::test::ShaderRunFixture {};

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(HlslRulesTest, IntegerAndFloatArithmeticFollowsDirect3D) {
    // i = (-7, -2, 7, 2); f = (-7.5, 2, 3e9, NaN); g = (+inf, -inf, -5, 5.5)
    const std::string values = "--set i=i:-7,-2,7,2 --set f=f:-7.5,2,3e9,nan --set g=f:inf,-inf,-5,5.5";
    struct {
        const char *expression;  // read as asuint(...)
        uint32_t expected;
    } cases[] = {
        // % truncates as in C: the result has the dividend's sign
        {"i.x % i.y", uint32_t(-1)},
        {"i.x % i.w", uint32_t(-1)},
        {"i.z % i.y", 1},
        {"-7 % -2", uint32_t(-1)},
        {"7 % -2", 1},
        // fmod and float % take the dividend's sign: x - y * trunc(x / y)
        {"fmod(f.x, f.y)", bits(-1.5f)},
        {"fmod(g.w, -f.y)", bits(1.5f)},
        {"f.x % f.y", bits(-1.5f)},
        {"fmod(-7.5, 2)", bits(-1.5f)},
        {"fmod(float2(-7.5, 5.5), float2(2, -2)).y", bits(1.5f)},
        // ldexp(x, e) is x * 2^e, the exponent a float
        {"ldexp(f.x, f.y)", bits(-30.0f)},
        {"ldexp(g.w, -1)", bits(2.75f)},
        // conversions saturate, and NaN becomes 0
        {"(int)f.z", 0x7fffffff},
        {"(int)-f.z", 0x80000000},
        {"(int)g.x", 0x7fffffff},
        {"(int)g.y", 0x80000000},
        {"(int)f.w", 0},
        {"(uint)f.w", 0},
        {"(uint)g.z", 0},
        {"(uint)f.z", 3000000000u},
        {"(uint)g.x", 0xffffffff},
        {"((int2)f.zw).y", 0},
        {"(int)f.x", uint32_t(-7)},
        {"(unsigned int)f.z", 3000000000u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        // The other words read every constant, so each is in the shader whatever the expression
        // uses (--set refuses a name the shader does not have).
        const std::string ps = std::string("int4 i; float4 f; float4 g;\n") +
                               "uint4 main() : SV_Target { return uint4(asuint(" + c.expression +
                               "), asuint(i.x), asuint(f.x), asuint(g.x)); }\n";
        uint32_t word = 0;
        ASSERT_TRUE(firstWord(ps, values, word)) << errors;
        EXPECT_EQ(word, c.expected);
    }
}

// Each expression over A (and B) is drawn three times: with the operands as literals, which the
// front end folds, read from constants at run time, and held in locals set from the literals,
// which the optimiser folds. All give Direct3D's value.
TEST_F(HlslRulesTest, LiteralsFoldToWhatTheCodeComputes) {
    struct Operand {
        const char *literal, *set;  // the text in the source; the --set value when read at run time
    };
    struct {
        const char *expression;
        Operand a, b;
        uint32_t expected;  // of asuint(expression)
    } cases[] = {
        // float % keeps the dividend's sign
        {"A % B", {"-7.5", "f:-7.5"}, {"2.0", "f:2"}, bits(-1.5f)},
        {"A % B", {"7.5", "f:7.5"}, {"-2.0", "f:-2"}, bits(1.5f)},
        {"(float2(A, -A) % B).y", {"-7.5", "f:-7.5"}, {"2.0", "f:2"}, bits(1.5f)},
        // division by zero gives the infinity of the signs (or NaN), also by a literal zero
        {"A / 0.0", {"2.0", "f:2"}, {}, 0x7f800000},
        {"(A / float2(1.0, -0.0)).y", {"2.0", "f:2"}, {}, 0xff800000},
        // float to integer conversions saturate, NaN gives 0
        {"(int)A", {"3e9", "f:3e9"}, {}, 0x7fffffff},
        {"(int)A", {"-3e9", "f:-3e9"}, {}, 0x80000000},
        {"(uint)A", {"-5.0", "f:-5"}, {}, 0},
        {"(uint)A", {"5e9", "f:5e9"}, {}, 0xffffffff},
        {"(int)(1.0 / A)", {"0.0", "f:0"}, {}, 0x7fffffff},
        {"(uint)(A / A)", {"0.0", "f:0"}, {}, 0},
        {"((int2)float2(A, -A)).y", {"3e9", "f:3e9"}, {}, 0x80000000},
        {"uint2(1, A).y", {"-5.0", "f:-5"}, {}, 0},
        {"asuint(-A)", {"0.0", "f:0"}, {}, 0x80000000},
        // min and max give the other operand for NaN; clamp is max then min; step(y, x) is x >= y
        {"min(A, 1.0)", {"(0.0 / 0.0)", "f:nan"}, {}, bits(1.0f)},
        {"max(-1.0, A)", {"(0.0 / 0.0)", "f:nan"}, {}, bits(-1.0f)},
        {"clamp(A, 0.25, 1.0)", {"(0.0 / 0.0)", "f:nan"}, {}, bits(0.25f)},
        {"step(A, 1.0)", {"(0.0 / 0.0)", "f:nan"}, {}, 0},
        // signed division truncates, by zero it gives -1 (1 for a negative dividend)
        {"A / B", {"-7", "i:-7"}, {"2", "i:2"}, uint32_t(-3)},
        {"A % B", {"-7", "i:-7"}, {"-2", "i:-2"}, uint32_t(-1)},
        {"A / B", {"(-2147483647 - 1)", "i:-2147483648"}, {"-1", "i:-1"}, 0x80000000},
        {"A % B", {"(-2147483647 - 1)", "i:-2147483648"}, {"-1", "i:-1"}, 0},
        {"A / B", {"5", "i:5"}, {"0", "i:0"}, uint32_t(-1)},
        {"A / B", {"-5", "i:-5"}, {"0", "i:0"}, 1},
        {"A % B", {"-5", "i:-5"}, {"0", "i:0"}, 1},
        // unsigned division and remainder by zero give all ones
        {"A / B", {"5u", "u:5"}, {"0u", "u:0"}, 0xffffffff},
        {"A % B", {"5u", "u:5"}, {"0u", "u:0"}, 0xffffffff},
        // shifts use the low five bits of the count
        {"A << B", {"1", "i:1"}, {"33", "i:33"}, 2},
        {"A >> B", {"-8", "i:-8"}, {"33", "i:33"}, uint32_t(-4)},
        {"A >> B", {"0x80000000u", "u:0x80000000"}, {"63u", "u:63"}, 1},
        {"A << B", {"1u", "u:1"}, {"-1", "i:-1"}, 0x80000000},
    };
    auto typeOf = [](const Operand &o) {
        return o.set[0] == 'f' ? std::string("float") : o.set[0] == 'i' ? std::string("int") : std::string("uint");
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression + std::string(" with A = ") + c.a.literal + (c.b.literal ? ", B = " : "") +
                     (c.b.literal ? c.b.literal : ""));
        const std::string result =
            std::string("uint4 main() : SV_Target { return uint4(asuint(") + c.expression + "), ";
        // from literals
        std::string literals = "#define A (" + std::string(c.a.literal) + ")\n";
        if (c.b.literal) literals += "#define B (" + std::string(c.b.literal) + ")\n";
        uint32_t folded = 0;
        ASSERT_TRUE(firstWord(literals + result + "0, 0, 0); }\n", "", folded)) << errors;
        EXPECT_EQ(folded, c.expected) << "folded from literals";
        // from constants
        std::string constants = typeOf(c.a) + " a;\n#define A a\n";
        std::string options = std::string("--set a=") + c.a.set;
        if (c.b.literal) {
            constants += typeOf(c.b) + " b;\n#define B b\n";
            options += std::string(" --set b=") + c.b.set;
        }
        const std::string reads = c.b.literal ? "asuint(a), asuint(b), 0); }\n" : "asuint(a), 0, 0); }\n";
        uint32_t computed = 0;
        ASSERT_TRUE(firstWord(constants + result + reads, options, computed)) << errors;
        EXPECT_EQ(computed, c.expected) << "computed at run time";
        // from locals set from the literals, which the optimiser folds once it has propagated them
        std::string locals = "uint4 main() : SV_Target { " + typeOf(c.a) + " a = " + c.a.literal + "; ";
        if (c.b.literal) locals += typeOf(c.b) + " b = " + c.b.literal + "; ";
        uint32_t optimised = 0;
        const std::string body = locals + "return uint4(asuint(" + c.expression + "), 0, 0, 0); }\n";
        ASSERT_TRUE(firstWord("#define A a\n#define B b\n" + body, "", optimised)) << errors;
        EXPECT_EQ(optimised, c.expected) << "folded from locals";
    }
}

// Constant expressions outside the code fold as the code computes: static const initialisers,
// default arguments, case labels.
TEST_F(HlslRulesTest, ConstantExpressionsFoldTheSameWay) {
    const std::string declarations =
        "static const int k = (int)3e9;\n"
        "static const uint shifted[2] = { 1u << 33, 5u % 0u };\n"
        "uint byDefault(uint x = (uint)-5.0) { return x; }\n";
    uint32_t w[4];
    const std::string shd = write("c.shd", kFullScreen + declarations +
                                               "uint4 main() : SV_Target { return uint4(k, byDefault(), "
                                               "shifted[0], shifted[1]); }\n");
    ASSERT_EQ(run("'" + shd + "' '" + folder + "/c.dds' --size 1x1 --format RGBA32UI"), 0) << errors;
    ASSERT_TRUE(integerPixel(folder + "/c.dds", w));
    EXPECT_EQ(w[0], 0x7fffffffu);
    EXPECT_EQ(w[1], 0u);
    EXPECT_EQ(w[2], 2u);
    EXPECT_EQ(w[3], 0xffffffffu);

    const std::string labels =
        "int s;\nuint4 main() : SV_Target {\n"
        "    switch (s) { case (int)3e9: return 1; case -7 % 2: return 2; case 1 << 33: return 3; }\n"
        "    return 0; }\n";
    for (const auto &[value, expected] : {std::pair{"2147483647", 1u}, {"-1", 2u}, {"2", 3u}, {"0", 0u}}) {
        SCOPED_TRACE(value);
        uint32_t word = 0;
        ASSERT_TRUE(firstWord(labels, std::string("--set s=i:") + value, word)) << errors;
        EXPECT_EQ(word, expected);
    }

    // An array sized 2 + (1 << 33) has four elements (reading arr[3] compiles), and a loop
    // unrolled (1 << 33) times runs (int)2.5 turns. Array elements take a register each.
    const std::string sized =
        "cbuffer C : register(b1) { float arr[(int)2.5 + (1 << 33)]; }\n"
        "uint4 main() : SV_Target { float s = arr[3];\n"
        "    [unroll(1 << 33)] for (int i = 0; i < (int)2.5; i++) s += arr[i];\n"
        "    return uint4(s, 0, 0, 0); }\n";
    uint32_t word = 0;
    ASSERT_TRUE(firstWord(sized, "--set arr=f:1,0,0,0,2,0,0,0,4,0,0,0,8", word)) << errors;
    EXPECT_EQ(word, 11u);
}

// A buffer declared at register bN is read from slot N; undeclared ones take the free slots.
TEST_F(HlslRulesTest, ConstantBuffersAreBoundAtTheirRegisters) {
    struct {
        const char *what, *declarations;
    } cases[] = {
        {"b2 and b5", "cbuffer A : register(b2) { float4 a; }\ncbuffer B : register(b5) { float4 b; }\n"},
        {"b5 declared first", "cbuffer B : register(b5) { float4 b; }\ncbuffer A : register(b2) { float4 a; }\n"},
        {"one undeclared", "cbuffer A { float4 a; }\ncbuffer B : register(b0) { float4 b; }\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        const std::string ps =
            std::string(c.declarations) + "float4 main() : SV_Target { return float4(a.x, b.x, a.w, b.w); }\n";
        ASSERT_TRUE(draw(ps, "--size 1x1 --set a=f:1,0,0,2 --set b=f:3,0,0,4", image)) << errors;
        EXPECT_TRUE(pixelIs(image, 0, 0, {1, 3, 2, 4}));
    }
}

// Multi-element matrix swizzles, in both packings: _mRC counts from 0, _RC from 1.
TEST_F(HlslRulesTest, MatrixSwizzlesSelectTheirElements) {
    const std::string m = "--set m=f:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";  // row by row when row_major
    struct {
        const char *declaration, *swizzle;
        float expected[4];
    } cases[] = {
        {"row_major float4x4 m;", "m._m00_m11_m23_m32", {1, 6, 12, 15}},
        {"row_major float4x4 m;", "m._11_22_34_43", {1, 6, 12, 15}},
        {"row_major float4x4 m;", "float4(m._m30_m03, 0, 0)", {13, 4, 0, 0}},
        // column-major: the words arrive column by column, so m[r][c] is word 4c + r
        {"column_major float4x4 m;", "m._m00_m11_m23_m32", {1, 6, 15, 12}},
        {"column_major float4x4 m;", "float4(m._m01_m10, m._12_21)", {5, 2, 5, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.declaration) + " " + c.swizzle);
        Image image;
        const std::string ps =
            std::string(c.declaration) + "\nfloat4 main() : SV_Target { return " + c.swizzle + "; }\n";
        ASSERT_TRUE(draw(ps, "--size 1x1 " + m, image)) << errors;
        EXPECT_TRUE(pixelIs(image, 0, 0, c.expected));
    }
}

// Compound assignments and ++/-- on matrix swizzles change the selected elements and no others,
// with the value computed from the elements before any is stored. M holds 1..16 row by row.
TEST_F(HlslRulesTest, CompoundAssignmentsToMatrixSwizzles) {
    struct {
        const char *statements, *result;
        float expected[4];
    } cases[] = {
        {"float4x4 m = M; m._22_33 += 1;", "m._22_33_11_44", {7, 12, 1, 16}},
        {"float4x4 m = M; m._m00_m11 *= 2;", "float4(m._m00_m11, m._m22, m._m01)", {2, 12, 11, 2}},
        {"float4x4 m = M; m._m01_m10 += m._m10_m01;", "float4(m._m01_m10, m._m00, m._m11)", {7, 7, 1, 6}},
        {"float2x3 n = (float2x3)M; n._m12_m00 /= float2(2, 4);",
         "float4(n._m12_m00, n._m01, n._m10)",
         {3.5f, 0.25f, 2, 5}},
        {"float4x4 m = M; m._22++; --m._m00;", "float4(m._22, m._m00, m._m12, 0)", {7, 0, 7, 0}},
        {"float4x4 m = M; float old = m._44--;", "float4(old, m._44, m._43, 0)", {16, 15, 15, 0}},
        {"float4x4 m = M; float2 old = m._22_33--;", "float4(old, m._22_33)", {6, 11, 5, 10}},
        {"float4x4 m = M; float2 now = ++m._m00_m11;", "float4(now, m._11_22)", {2, 7, 2, 7}},
        {"S s; s.m = M; s.m._22_33 -= 2; s.m._m30++;", "float4(s.m._22_33, s.m._41, s.m._42)", {4, 9, 14, 14}},
        {"float4x4 a[2]; a[0] = 0; a[1] = M; int i = 1; a[i]._12_21 *= -1; a[1]._m33 += 1;",
         "float4(a[1]._12_21, a[1]._44, a[0]._12)",
         {-2, -5, 17, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statements);
        Image image;
        const std::string ps = std::string("struct S { float4x4 m; };\nrow_major float4x4 M;\n") +
                               "float4 main() : SV_Target {\n    " + c.statements + "\n    return " + c.result +
                               ";\n}\n";
        ASSERT_TRUE(draw(ps, "--size 1x1 --set M=f:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", image)) << errors;
        EXPECT_TRUE(pixelIs(image, 0, 0, c.expected));
    }
}

// An integer's compound assignment of a float computes in float and converts the result, as C
// does: i += f is (int)(i + f), not i + (int)f. f is -0.5 at run time.
TEST_F(HlslRulesTest, CompoundAssignmentsOfFloatsToIntegersConvertTheResult) {
    struct {
        const char *statements, *result;
        uint32_t expected;
    } cases[] = {
        {"int i = 1; i += -0.5;", "i", 0},
        {"int i = 1; i += f;", "i", 0},
        {"int i = 1; i += 3e9;", "i", 0x7fffffff},
        {"uint u = 0; u -= 5.0;", "u", 0},
        {"int2 v = int2(1, 2); v.y *= 1.5;", "v.y", 3},
        {"int i = 7; i %= 2.5;", "i", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statements);
        const std::string ps = std::string("float f;\nuint4 main() : SV_Target { ") + c.statements + " return uint4(" +
                               c.result + ", asuint(f), 0, 0); }\n";
        uint32_t word = 0;
        ASSERT_TRUE(firstWord(ps, "--set f=f:-0.5", word)) << errors;
        EXPECT_EQ(word, c.expected);
    }
}

// A struct may mix row_major and column_major matrices; each member is read as it is packed.
// row_major float2x3 a takes two registers of three floats, column_major float2x3 b three of two,
// and tail packs after b's last column.
TEST_F(HlslRulesTest, StructsMixingMatrixPackingsReadEachMemberItsWay) {
    const std::string words = "f:1,2,3,0,4,5,6,0,7,8,0,0,9,10,0,0,11,12,13,0";
    struct {
        const char *declarations, *result, *set;
        float expected[4];
    } cases[] = {
        {"struct S { row_major float2x3 a; column_major float2x3 b; float tail; };\ncbuffer B { S s; };",
         "float4(s.a[1][2], s.b[0][2], s.b[1][0], s.tail)",
         "s=",
         {6, 11, 8, 13}},
        {"struct S { row_major float2x3 a; column_major float2x3 b; float tail; };\ncbuffer B { S s; };",
         "float4(s.a[0][1], s.b[1][1], s.a._m10, s.b._m12)",
         "s=",
         {2, 10, 4, 12}},
        {"struct S { column_major float2x2 c; row_major float2x2 r; };\ncbuffer B { S t[2]; };",
         "float4(t[1].c[0][1], t[1].c[1][0], t[1].r[0][1], t[1].r[1][0])",
         "t=",
         {7, 6, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        Image image;
        const std::string ps =
            std::string(c.declarations) + "\nfloat4 main() : SV_Target { return " + c.result + "; }\n";
        // t[1] starts at register 4: its c columns are (5, 6) and (7, 8), its r rows (1, 2) and (3, 4).
        const std::string set = std::string(c.set) == "t="
                                    ? "t=f:0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,5,6,0,0,7,8,0,0,1,2,0,0,3,4"
                                    : std::string(c.set) + words;
        ASSERT_TRUE(draw(ps, "--size 1x1 --set " + set, image)) << errors;
        EXPECT_TRUE(pixelIs(image, 0, 0, c.expected));
    }
}

// The pixel stage's SV_Position.w is the clip-space w (here 2 everywhere), not 1/w.
TEST_F(HlslRulesTest, PixelPositionWIsTheClipSpaceW) {
    const std::string shd =
        write("w.shd",
              "[Vertex shader]\n"
              "float4 main(uint id : SV_VertexID) : SV_Position {\n"
              "    float2 uv = float2((id << 1) & 2, id & 2);\n"
              "    return float4(uv.x * 4 - 2, 2 - uv.y * 4, 0, 2);\n"
              "}\n"
              "[Fragment shader]\n"
              "float4 main(float4 p : SV_Position) : SV_Target { return float4(p.xy, p.z, p.w); }\n");
    ASSERT_EQ(run("'" + shd + "' '" + folder + "/w.dds' --size 2x2"), 0) << errors;
    Image image;
    ASSERT_TRUE(image.loadDDS((folder + "/w.dds").c_str()));
    EXPECT_TRUE(pixelIs(image, 1, 0, {1.5f, 0.5f, 0, 2}));
}

// An integer target shaderrun wrote is an integer texture for the next run: Load reads its words.
TEST_F(HlslRulesTest, IntegerTargetsAndTextures) {
    const std::string first = write("first.shd", std::string(kFullScreen) +
                                                     "uint4 main(float4 p : SV_Position) : SV_Target {\n"
                                                     "    return uint4(p.x, p.y, 0xfffffffe, 7); }\n");
    ASSERT_EQ(run("'" + first + "' '" + folder + "/first.dds' --size 4x2 --format RGBA32UI"), 0) << errors;
    uint32_t w[4];
    ASSERT_TRUE(integerPixel(folder + "/first.dds", w));
    EXPECT_EQ(w[2], 0xfffffffeu);
    const std::string second =
        write("second.shd", std::string(kFullScreen) +
                                "Texture2D<uint4> Tex;\n"
                                "uint4 main() : SV_Target { return Tex.Load(int3(3, 1, 0)); }\n");
    ASSERT_EQ(run("'" + second + "' '" + folder + "/second.dds' --size 1x1 --format RGBA32UI --texture Tex='" + folder +
                  "/first.dds'"),
              0)
        << errors;
    ASSERT_TRUE(integerPixel(folder + "/second.dds", w));
    EXPECT_EQ(w[0], 3u);
    EXPECT_EQ(w[1], 1u);
    EXPECT_EQ(w[2], 0xfffffffeu);
    EXPECT_EQ(w[3], 7u);
}

// SV_IsFrontFace read as uint is all ones on a front face (clockwise as seen) and 0 on a back face.
TEST_F(HlslRulesTest, FrontFaceAsUint) {
    for (const char *winding : {"1 - uv.y * 2", "uv.y * 2 - 1"}) {
        SCOPED_TRACE(winding);
        const std::string shd =
            write("face.shd", std::string("[Vertex shader]\n"
                                          "float4 main(uint id : SV_VertexID) : SV_Position {\n"
                                          "    float2 uv = float2((id << 1) & 2, id & 2);\n"
                                          "    return float4(uv.x * 2 - 1, ") +
                                  winding +
                                  ", 0, 1);\n}\n[Fragment shader]\n"
                                  "uint4 main(uint front : SV_IsFrontFace) : SV_Target { return front; }\n");
        ASSERT_EQ(run("'" + shd + "' '" + folder + "/f.dds' --size 1x1 --format RGBA32UI"), 0) << errors;
        uint32_t w[4];
        ASSERT_TRUE(integerPixel(folder + "/f.dds", w));
        EXPECT_EQ(w[0], winding[0] == '1' ? 0xffffffffu : 0u);
    }
}

// Clip distances cut the triangle where they are negative (here x < 0, or x > 0.5), and a cull
// distance drops a triangle whose vertices all have it negative; a 4x1 target sees x at -0.75,
// -0.25, 0.25 and 0.75.
TEST_F(HlslRulesTest, ClipAndCullDistancesCut) {
    struct {
        const char *what, *members, *assign;
        float expected[4];
    } cases[] = {
        {"one clip distance", "float c : SV_ClipDistance0;", "v.c = v.p.x;", {0, 0, 1, 1}},
        {"two registers",
         "float2 c : SV_ClipDistance0; float d : SV_ClipDistance1;",
         "v.c = float2(1, v.p.x); v.d = 0.5 - v.p.x;",
         {0, 0, 1, 0}},
        {"cull, partly negative", "float c : SV_CullDistance0;", "v.c = v.p.x;", {1, 1, 1, 1}},
        {"cull, all negative", "float c : SV_CullDistance0;", "v.c = -1;", {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shd =
            write("clip.shd", std::string("[Vertex shader]\nstruct V { float4 p : SV_Position; ") + c.members +
                                  " };\n"
                                  "V main(uint id : SV_VertexID) {\n"
                                  "    float2 uv = float2((id << 1) & 2, id & 2);\n"
                                  "    V v; v.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); " +
                                  c.assign +
                                  " return v;\n}\n"
                                  "[Fragment shader]\nfloat4 main() : SV_Target { return 1; }\n");
        ASSERT_EQ(run("'" + shd + "' '" + folder + "/c.dds' --size 4x1"), 0) << errors;
        Image image;
        ASSERT_TRUE(image.loadDDS((folder + "/c.dds").c_str()));
        for (int x = 0; x < 4; ++x) {
            const float v = c.expected[x];
            EXPECT_TRUE(pixelIs(image, x, 0, {v, v, v, v})) << "x = " << x;
        }
    }
}

// A varying array takes one semantic index per element: float4 c[2] : TEXCOORD0 is TEXCOORD0 and
// TEXCOORD1, and the pixel stage may read it as an array or element by element.
TEST_F(HlslRulesTest, VaryingArraysTakeOneSemanticIndexPerElement) {
    const std::string vertex =
        "[Vertex shader]\n"
        "struct V { float4 p : SV_Position; float4 c[2] : TEXCOORD0; float4 d : TEXCOORD2; };\n"
        "V main(uint id : SV_VertexID) {\n"
        "    float2 uv = float2((id << 1) & 2, id & 2);\n"
        "    V v; v.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1);\n"
        "    v.c[0] = 0.25; v.c[1] = 0.5; v.d = 0.75; return v; }\n[Fragment shader]\n";
    struct {
        const char *pixel;
        float expected[4];
    } cases[] = {
        {"struct V { float4 p : SV_Position; float4 c[2] : TEXCOORD0; float4 d : TEXCOORD2; };\n"
         "float4 main(V v) : SV_Target { return float4(v.c[0].x, v.c[1].x, v.d.x, 1); }",
         {0.25f, 0.5f, 0.75f, 1}},
        {"float4 main(float4 p : SV_Position, float4 b : TEXCOORD1, float4 d : TEXCOORD2) : SV_Target\n"
         "{ return float4(b.x, d.x, 0, 1); }",
         {0.5f, 0.75f, 0, 1}},
        {"float4 main(float4 p : SV_Position, float4 c[3] : TEXCOORD0) : SV_Target\n"
         "{ return float4(c[0].x, c[1].x, c[2].x, 1); }",
         {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixel);
        const std::string shd = write("va.shd", vertex + c.pixel + "\n");
        ASSERT_EQ(run("'" + shd + "' '" + folder + "/va.dds' --size 1x1"), 0) << errors;
        Image image;
        ASSERT_TRUE(image.loadDDS((folder + "/va.dds").c_str()));
        EXPECT_TRUE(pixelIs(image, 0, 0, c.expected));
    }
}

// noperspective interpolates in screen space: t = uv.x gives the pixel's x / 8, also in the parts
// of a triangle the clipper makes when the vertices' w differ (w = 1, 4, 0.5 here). A pixel stage
// that does not ask for it interpolates with perspective, whatever the stage before declared.
TEST_F(HlslRulesTest, NoPerspectiveInterpolatesInScreenSpace) {
    auto shaderFile = [](const char *vsQualifier, const char *psQualifier, bool geometry) {
        std::string text = std::string("[Vertex shader]\nstruct V { float4 p : SV_Position; ") + vsQualifier +
                           " float t : TEXCOORD0; };\n"
                           "V main(uint id : SV_VertexID) {\n"
                           "    float2 uv = float2((id << 1) & 2, id & 2);\n"
                           "    float w = id == 0 ? 1 : id == 1 ? 4 : 0.5;\n"
                           "    V v; v.p = float4((uv.x * 2 - 1) * w, (1 - uv.y * 2) * w, 0.5 * w, w); v.t = uv.x;\n"
                           "    return v; }\n";
        if (geometry)
            text += std::string("[Geometry shader]\nstruct V { float4 p : SV_Position; ") + vsQualifier +
                    " float t : TEXCOORD0; };\n[maxvertexcount(3)]\n"
                    "void main(triangle V v[3], inout TriangleStream<V> s) { for (int i = 0; i < 3; i++) "
                    "s.Append(v[i]); }\n";
        return text + "[Fragment shader]\nfloat4 main(float4 p : SV_Position, " + psQualifier +
               " float t : TEXCOORD0) : SV_Target { return t; }\n";
    };
    auto render = [&](const std::string &text, Image &image) {
        const std::string shd = write("np.shd", text);
        return run("'" + shd + "' '" + folder + "/np.dds' --size 8x8") == 0 &&
               image.loadDDS((folder + "/np.dds").c_str());
    };
    for (bool geometry : {false, true}) {
        SCOPED_TRACE(geometry ? "through a geometry stage" : "vertex to pixel");
        Image linear;
        ASSERT_TRUE(render(shaderFile("noperspective", "noperspective", geometry), linear)) << errors;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const float t = (x + 0.5f) / 8;
                ASSERT_TRUE(pixelIs(linear, x, y, {t, t, t, t}, 1e-3f));
            }
        Image smooth, vertexOnly;
        ASSERT_TRUE(render(shaderFile("", "", geometry), smooth)) << errors;
        ASSERT_TRUE(render(shaderFile("noperspective", "", geometry), vertexOnly)) << errors;
        const float *a = reinterpret_cast<const float *>(smooth.getPixels(0));
        const float *b = reinterpret_cast<const float *>(vertexOnly.getPixels(0));
        for (int i = 0; i < 8 * 8 * 4; ++i) ASSERT_NEAR(a[i], b[i], 1e-5f) << i;
    }
}

// A geometry stage reads the vertex stage's clip distances (as an input array) and writes its own:
// here it negates them, so the right half is cut instead of the left. With the distances inside
// an input struct the compiler fails, and the message says what compiles instead.
TEST_F(HlslRulesTest, GeometryStageReadsAndWritesClipDistances) {
    const std::string vertex =
        "[Vertex shader]\nstruct V { float4 p : SV_Position; float c : SV_ClipDistance0; };\n"
        "V main(uint id : SV_VertexID) {\n"
        "    float2 uv = float2((id << 1) & 2, id & 2);\n"
        "    V v; v.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); v.c = v.p.x; return v; }\n";
    const std::string geometry =
        "[Geometry shader]\nstruct V { float4 p : SV_Position; float c : SV_ClipDistance0; };\n[maxvertexcount(3)]\n"
        "void main(triangle float4 p[3] : SV_Position, triangle float c[3] : SV_ClipDistance0,\n"
        "          inout TriangleStream<V> s) {\n"
        "    for (int i = 0; i < 3; i++) { V o; o.p = p[i]; o.c = -c[i]; s.Append(o); } }\n";
    const std::string pixel = "[Fragment shader]\nfloat4 main() : SV_Target { return 1; }\n";
    const std::string shd = write("gs.shd", vertex + geometry + pixel);
    ASSERT_EQ(run("'" + shd + "' '" + folder + "/gs.dds' --size 2x1"), 0) << errors;
    Image image;
    ASSERT_TRUE(image.loadDDS((folder + "/gs.dds").c_str()));
    EXPECT_TRUE(pixelIs(image, 0, 0, {1, 1, 1, 1}));
    EXPECT_TRUE(pixelIs(image, 1, 0, {0, 0, 0, 0}));

    const std::string inStruct =
        "[Geometry shader]\nstruct V { float4 p : SV_Position; float c : SV_ClipDistance0; };\n[maxvertexcount(3)]\n"
        "void main(triangle V v[3], inout TriangleStream<V> s) { for (int i = 0; i < 3; i++) s.Append(v[i]); }\n";
    const std::string bad = write("gs2.shd", vertex + inStruct + pixel);
    EXPECT_EQ(run("'" + bad + "' '" + folder + "/gs.dds'"), 1);
    EXPECT_NE(errors.find("read them as separate input arrays"), std::string::npos) << errors;
}

// What the profile or the language does not allow fails with the file and the line.
TEST_F(HlslRulesTest, RefusedShadersNameTheFileAndLine) {
    struct {
        const char *what, *pixelStage, *inErrors;
    } cases[] = {
        {"countbits under ps_4_1", "uint u;\nuint4 main() : SV_Target { return countbits(u); }\n",
         "case.shd:8: error: 'countbits' needs shader model 5"},
        {"firstbithigh", "uint u;\n\nuint4 main() : SV_Target { return firstbithigh(u); }\n",
         "case.shd:9: error: 'firstbithigh' needs shader model 5"},
        {"f32tof16", "float f;\nuint4 main() : SV_Target { return f32tof16(f); }\n", "case.shd:8: error: 'f32tof16'"},
        {"reversebits of a literal", "uint4 main() : SV_Target { return reversebits(1u); }\n",
         "case.shd:7: error: 'reversebits'"},
        {"ddx_fine", "float f;\nfloat4 main() : SV_Target { return ddx_fine(f); }\n", "case.shd:8: error: 'ddx_fine'"},
        {"EvaluateAttributeAtCentroid",
         "float4 main(float4 p : SV_Position, float4 t : TEXCOORD0) : SV_Target {\n"
         "    return EvaluateAttributeAtCentroid(t); }\n",
         "case.shd:8: error: 'EvaluateAttributeAtCentroid' needs shader model 5"},
        {"GatherGreen", "Texture2D T; SamplerState s;\nfloat4 main() : SV_Target { return T.GatherGreen(s, 0.5); }\n",
         "case.shd:8: error: 'GatherGreen"},
        {"++ on a constant's matrix swizzle", "float4x4 m;\nfloat4 main() : SV_Target { m._22_33++; return 0; }\n",
         "case.shd:8: 'unary operator' :  l-value required"},
        {"recursion",
         "float f(float x);\nfloat g(float x) { return f(x); }\nfloat f(float x) { return x > 0 ? g(x - 1) : 0; }\n"
         "float4 main() : SV_Target { return f(3); }\n",
         "case.shd:9: error: recursive call: 'f' calls 'g'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shd = write("case.shd", kFullScreen + std::string(c.pixelStage));
        EXPECT_EQ(run("'" + shd + "' '" + folder + "/o.dds'"), 1);
        EXPECT_NE(errors.find(c.inErrors), std::string::npos) << errors;
    }
}

// -D defines a macro for every stage (an error after it still names the file's own line), and
// --depth draws with a less-than depth test against a target cleared to 1: of two triangles
// over the pixel, the nearer wins whatever the order, and SV_Depth replaces the depth.
TEST_F(HlslRulesTest, DefinesAndDepth) {
    Image image;
    ASSERT_TRUE(
        draw("float4 main() : SV_Target { return VALUE * SCALE; }\n", "--size 1x1 -D VALUE=0.125 -DSCALE=2", image))
        << errors;
    EXPECT_TRUE(pixelIs(image, 0, 0, {0.25f, 0.25f, 0.25f, 0.25f}));
    const std::string broken =
        write("d.shd", std::string(kFullScreen) + "float4 main() : SV_Target { return VALUE + ; }\n");
    EXPECT_EQ(run("'" + broken + "' '" + folder + "/o.dds' -D VALUE=1"), 1);
    EXPECT_NE(errors.find("d.shd:7:"), std::string::npos) << errors;

    const std::string twoTriangles =
        "[Vertex shader]\n"
        "float4 main(uint id : SV_VertexID, out float z : DEPTH) : SV_Position {\n"
        "    uint v = id % 3; float2 uv = float2((v << 1) & 2, v & 2);\n"
        "    z = id < 3 ? FIRST : 1 - FIRST;\n"
        "    return float4(uv.x * 2 - 1, 1 - uv.y * 2, z, 1); }\n"
        "[Fragment shader]\n";
    struct {
        const char *pixel, *defines;
        float expected;
    } cases[] = {
        {"float4 main(float4 p : SV_Position, float z : DEPTH) : SV_Target { return z; }", "-D FIRST=0.25", 0.25f},
        {"float4 main(float4 p : SV_Position, float z : DEPTH) : SV_Target { return z; }", "-D FIRST=0.75", 0.25f},
        // the depth written is 1 - z: the triangle drawn at 0.75 ends nearer
        {"float4 main(float4 p : SV_Position, float z : DEPTH, out float d : SV_Depth) : SV_Target\n"
         "{ d = 1 - z; return z; }",
         "-D FIRST=0.25", 0.75f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pixel) + " " + c.defines);
        const std::string shd = write("z.shd", twoTriangles + c.pixel + "\n");
        ASSERT_EQ(run("'" + shd + "' '" + folder + "/z.dds' --size 1x1 --depth D32F --vertices 6 " + c.defines), 0)
            << errors;
        ASSERT_TRUE(image.loadDDS((folder + "/z.dds").c_str()));
        EXPECT_TRUE(pixelIs(image, 0, 0, {c.expected, c.expected, c.expected, c.expected}));
    }
}

// --sampler sets filter, address mode and LOD range. The texture is a 2x2 level 0 (red left, blue
// right) over a 1x1 level 1 (green), written as a DDS file with a mipmap chain.
TEST_F(HlslRulesTest, SamplerOptions) {
    auto u32 = [](std::string &out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
    };
    std::string dds = "DDS ";
    const uint32_t header[31] = {124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000, 2, 2, 8, 0, 2};
    for (int i = 0; i < 18; ++i) u32(dds, header[i]);
    const uint32_t pixelFormat[8] = {32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000};
    for (uint32_t v : pixelFormat) u32(dds, v);
    for (uint32_t v : {0x401008u, 0u, 0u, 0u, 0u}) u32(dds, v);
    const uint32_t red = 0xffff0000, blue = 0xff0000ff, green = 0xff00ff00;  // as A8R8G8B8 words
    for (uint32_t v : {red, blue, red, blue, green}) u32(dds, v);
    const std::string texture = write("mips.dds", dds);

    struct {
        const char *sampler, *lookup;
        float expected[4];
    } cases[] = {
        {"point:wrap", "Tex.SampleLevel(s, float2(1.25, 0.5), 0)", {1, 0, 0, 1}},
        {"point:clamp", "Tex.SampleLevel(s, float2(1.25, 0.5), 0)", {0, 0, 1, 1}},
        {"point:mirror", "Tex.SampleLevel(s, float2(1.25, 0.5), 0)", {0, 0, 1, 1}},
        {"point:border", "Tex.SampleLevel(s, float2(1.25, 0.5), 0)", {0, 0, 0, 0}},
        {"linear", "Tex.SampleLevel(s, float2(0.5, 0.5), 0)", {0.5f, 0, 0.5f, 1}},
        {"point", "Tex.SampleLevel(s, float2(0.25, 0.5), 1)", {0, 1, 0, 1}},
        {"point:clamp:0:0", "Tex.SampleLevel(s, float2(0.25, 0.5), 1)", {1, 0, 0, 1}},
        {"point:clamp:1:1", "Tex.SampleLevel(s, float2(0.25, 0.5), 0)", {0, 1, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sampler);
        Image image;
        const std::string ps =
            std::string("Texture2D Tex; SamplerState s;\nfloat4 main() : SV_Target { return ") + c.lookup + "; }\n";
        ASSERT_TRUE(draw(ps, "--size 1x1 --texture Tex='" + texture + "' --sampler s=" + c.sampler, image)) << errors;
        EXPECT_TRUE(pixelIs(image, 0, 0, c.expected, 2.0f / 255));
    }
    EXPECT_EQ(run("'" + write("x.shd", std::string(kFullScreen) + "float4 main() : SV_Target { return 1; }\n") + "' '" +
                  folder + "/o.dds' --sampler s=point:clamp:2:1"),
              2);
    EXPECT_NE(errors.find("MINLOD <= MAXLOD"), std::string::npos) << errors;
}

// Nothing drawn is a failure: no vertex stage, too few vertices for the topology.
TEST_F(HlslRulesTest, NothingToDrawExitsWithAMessage) {
    const std::string pixelOnly = write("p.shd", "[Fragment shader]\nfloat4 main() : SV_Target { return 1; }\n");
    EXPECT_EQ(run("'" + pixelOnly + "' '" + folder + "/o.dds'"), 1);
    EXPECT_NE(errors.find("no [Vertex shader] section"), std::string::npos) << errors;
    const std::string vertexOnly = write("v.shd", std::string(kFullScreen).substr(0, std::strlen(kFullScreen) - 18));
    EXPECT_EQ(run("'" + vertexOnly + "' '" + folder + "/o.dds'"), 1);
    EXPECT_NE(errors.find("no [Fragment shader] section"), std::string::npos) << errors;
    EXPECT_EQ(run("'" + vertexOnly + "' '" + folder + "/o.dds' --depth D32F"), 0) << errors;
    const std::string full = write("f.shd", std::string(kFullScreen) + "float4 main() : SV_Target { return 1; }\n");
    EXPECT_EQ(run("'" + full + "' '" + folder + "/o.dds' --vertices 2"), 1);
    EXPECT_NE(errors.find("nothing is drawn"), std::string::npos) << errors;
    EXPECT_EQ(run("'" + full + "' '" + folder + "/o.dds' --vertices 1 --topology points"), 0) << errors;
}

}  // namespace
