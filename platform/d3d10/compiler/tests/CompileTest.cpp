// Compilation through the whole pipeline: what compiles, what fails, and that failures read as
// the compiler's messages with the right file and line.
#include <gtest/gtest.h>

#include <random>

#include <spirv-tools/libspirv.hpp>

#include "SpirvPasses.h"
#include "TestShaders.h"

namespace zd::test {
using namespace zd::d3d10;
namespace {

// Checks that a `#line` directive moves the line numbers in messages: the stage text is only a
// part of its file, and a message has to point at the place in the file.
TEST(Compile, LineDirectiveNumbersTheStageText) {
    // Line 7 of the stage text holds the syntax error; the directive says the text starts at 12.
    const std::string text =
        "#line 12\n"
        "float4 color;\n"
        "float4 main() : SV_Target\n"
        "{\n"
        "    float4 a = color;\n"
        "    float4 b = a * 2;\n"
        "    float4 c = b + 1;\n"
        "    return c +* ;\n"
        "}\n";
    CompiledShader out;
    std::string errors;
    // The asserting form ends the test if the compile succeeds, since there would be no message to
    // look into.
    ASSERT_FALSE(compileHlsl(hlsl(text, "ps_4_1", "viewTex.shd"), out, errors));
    // The directive numbers the line after itself, so `float4 color;` is 12 and the `return`, six
    // lines further down, is 18. The colon after the number keeps a longer one such as 180 from
    // matching.
    EXPECT_NE(errors.find("viewTex.shd:18:"), std::string::npos) << errors;
}

TEST(Compile, UnknownIdentifierIsNamedWithItsLine) {
    const std::string text = "float4 main() : SV_Target\n{\n    return undefinedThing;\n}\n";
    CompiledShader out;
    std::string errors;
    ASSERT_FALSE(compileHlsl(hlsl(text, "ps_4_0", "compress.shd"), out, errors));
    EXPECT_NE(errors.find("compress.shd:3: 'undefinedThing' : unknown variable"), std::string::npos) << errors;
}

// Compiles one source per kind of stage and checks a telling fragment of the GLSL, not the whole
// text, so that changes in the generator's layout do not break the test.
TEST(Compile, ShadersOfTheRendererAndTheDemoCompile) {
    // Both textured stages get the same header in front, so what it declares is seen alike by the
    // vertex and the pixel stage.
    const std::string texturedVs = std::string(kTexturedHeader) + kTexturedVs;
    const std::string texturedPs = std::string(kTexturedHeader) + kTexturedPs;
    struct Case {
        const char *what;
        std::string text;
        const char *profile;
        const char *inGlsl;  // a line the GLSL must hold
    } cases[] = {
        {"coloured vertex stage", kPlainVs, "vs_4_1", "gl_Position"},
        {"coloured pixel stage", kPlainPs, "ps_4_1", "out vec4"},
        {"textured vertex stage", texturedVs, "vs_4_1", "in vec2"},
        {"textured pixel stage", texturedPs, "ps_4_1", "uniform sampler2D zd_texture0"},
        {"quad from the vertex index", kQuadVs, "vs_4_1", "gl_VertexID"},
        {"block encoder writing uint2", kBlockPs, "ps_4_1", "out uvec2"},
        {"geometry stage", kPassGs, "gs_4_1", "EmitVertex()"},
        {"4.0 profile", kPlainPs, "ps_4_0", "out vec4"},
    };
    for (const Case &c : cases) {
        // Adds the case's name to failures raised inside this pass of the loop, which otherwise
        // all carry the same line.
        SCOPED_TRACE(c.what);
        CompiledShader out = compileOrFail(c.text, c.profile);
        // The GLSL version does not follow the shader profile: 4.0 and 4.1 sources are both
        // expected to give 450.
        EXPECT_NE(out.glsl.find("#version 450"), std::string::npos);
        EXPECT_NE(out.glsl.find(c.inGlsl), std::string::npos) << out.glsl;
        // A compile fills two results, and the GLSL checks above would not notice that the SPIR-V
        // had been left out.
        EXPECT_FALSE(out.spirv.empty());
    }
}

TEST(Compile, MalformedSourcesFailWithAMessage) {
    // The seed is fixed and the standard defines this generator's sequence, so the garbage is the
    // same in each run and a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage(4096, '\0');
    for (char &c : garbage) c = char(random());
    const std::string pixel = "float4 main() : SV_Target { return 1; }";
    // Worked numbers for the limits: Direct3D 10 has 128 texture slots (t0 to t127), so t200 is
    // outside; its shader constant buffers are b0 to b13, so b14 is the first one refused; 5000
    // float4 values of 16 bytes take 80000 bytes, more than the 65536 allowed.
    struct Case {
        const char *what;
        std::string text;
        const char *profile;
        const char *entry;
        // A fragment the message must hold. Rows that expect `test.shd` check that the file is
        // named, and `ecursion` leaves out the first letter so that either case of it matches.
        const char *inErrors;
    } cases[] = {
        {"empty source", "", "ps_4_1", "main", "empty"},
        {"binary garbage", garbage, "vs_4_1", "main", "test.shd"},
        {"missing entry point", pixel, "ps_4_1", "psMain", "entry point 'psMain' not found"},
        {"unknown profile", pixel, "ps_5_0", "main", "unsupported shader profile 'ps_5_0'"},
        // glslang itself crashes on this one; the crash stays in the compiler's process.
        {"pixel stage under a geometry profile",
         "Texture2D Tex; SamplerState filter; float2 invSize;\n"
         "struct PsIn { float4 position: SV_Position; float2 texCoord: Texord; };\n"
         "uint2 main(PsIn In) : SV_Target {\n"
         " float4 c = Tex.Sample(filter, In.texCoord + invSize);\n"
         " return uint2(c.x * 255, 7);\n"
         "}\n",
         "gs_4_1", "main", "test.shd: error: the compiler failed on this source"},
        {"unterminated comment", "/* float4 main() : SV_Target { return 1; }", "ps_4_1", "main", "comment"},
        {"include without a handler", "#include \"other.h\"\n" + pixel, "ps_4_1", "main", "include"},
        {"recursion", "float4 f(float4 a) { return f(a); } float4 main() : SV_Target { return f(1); }", "ps_4_1",
         "main", "ecursion"},
        {"texture register past the slots",
         "Texture2D t : register(t200); SamplerState s;"
         "float4 main(float2 uv : TEXCOORD0) : SV_Target { return t.Sample(s, uv); }",
         "ps_4_1", "main", "texture 't' is bound outside"},
        {"constant buffer register past the slots",
         "cbuffer C : register(b14) { float4 x; } float4 main() : SV_Target { return x; }", "ps_4_1", "main",
         "constant buffer 'C' is bound outside"},
        {"a semantic read twice (the matrix takes TEXCOORD2 to 5)",
         "float4 main(float4 r : TEXCOORD4, float4x4 m : TEXCOORD2) : SV_Target { return m[1] + r; }", "ps_4_1", "main",
         "input semantic TEXCOORD4 is used twice"},
        {"constant buffer larger than 64 KiB", "float4 x[5000]; float4 main() : SV_Target { return x[7]; }", "ps_4_1",
         "main", "at most 65536"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HlslSource source = hlsl(c.text, c.profile);
        // The entry point is set separately because the `hlsl` call gives only text and profile;
        // the missing entry point row depends on it.
        source.entryPoint = c.entry;
        // Declared inside the loop, so the emptiness checked below is this compile's and not a
        // leftover of an earlier row.
        CompiledShader out;
        std::string errors;
        EXPECT_FALSE(compileHlsl(source, out, errors));
        EXPECT_NE(errors.find(c.inErrors), std::string::npos) << errors;
        // A failed compile must leave no GLSL behind that a caller could take for a result.
        EXPECT_TRUE(out.glsl.empty());
    }
}

TEST(Compile, NullTextAndNullProfileFail) {
    CompiledShader out;
    std::string errors;
    HlslSource source;
    source.text = nullptr;
    // The length claims ten bytes that do not exist: the compile has to look at the pointer before
    // it trusts the length.
    source.length = 10;
    EXPECT_FALSE(compileHlsl(source, out, errors));
    EXPECT_FALSE(errors.empty());
    // The source built from this text is used in a later statement, so the text stays in a named
    // string instead of a temporary.
    const std::string pixel = kPlainPs;
    source = hlsl(pixel, nullptr);
    EXPECT_FALSE(compileHlsl(source, out, errors));
    EXPECT_NE(errors.find("unsupported shader profile"), std::string::npos) << errors;
}

TEST(Compile, DefinesReachThePreprocessor) {
    const std::string text = "float4 main() : SV_Target { return float4(GAIN, 0, 0, 1); }";
    HlslSource source = hlsl(text, "ps_4_1");
    CompiledShader out;
    std::string errors;
    // The failing compile comes first to show that nothing else defines GAIN; the second one
    // changes only the defines, so its success is due to the macro.
    EXPECT_FALSE(compileHlsl(source, out, errors)) << "GAIN is undefined without the macro";
    source.defines = {{"GAIN", "0.25"}};
    ASSERT_TRUE(compileHlsl(source, out, errors)) << errors;
    // Finding the value in the output shows that the macro expanded to its text, not merely that
    // the name was defined.
    EXPECT_NE(out.glsl.find("0.25"), std::string::npos) << out.glsl;
}

// Any semantics fit as long as the stage's varyings fit in GL's 32 locations: custom names that
// once shared a location compile side by side, and the 33rd vector is refused by name.
TEST(Compile, VaryingsFitUpToTheLocationLimit) {
    const std::string custom =
        "float4 main(float4 a : WORLDPOS, float4 b : NORMAL, float4 c : LIGHTDIR,"
        " float4 d : TANGENT, float4 e : DEPTH, float4 f : SHADOWCOORD) : SV_Target"
        " { return a + b + c + d + e + f; }";
    CompiledShader out;
    std::string errors;
    ASSERT_TRUE(compileHlsl(hlsl(custom, "ps_4_1"), out, errors)) << errors;
    ASSERT_EQ(out.inputs.size(), 6u);
    // Each float4 takes one location, handed out in declaration order, so the six semantics get 0
    // to 5 whatever their names are.
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(out.inputs[i].location, i);

    // The array takes one location per element, 0 to 31, which uses up all 32; COLOR0 would need
    // location 32.
    std::string wide = "float4 main(float4 a[32] : TEXCOORD0, float4 b : COLOR0) : SV_Target { return a[31] + b; }";
    ASSERT_FALSE(compileHlsl(hlsl(wide, "ps_4_1"), out, errors));
    EXPECT_NE(errors.find("input COLOR0 does not fit"), std::string::npos) << errors;
}

// Code the validator refuses is reported at the source line its OpLine names, with the file the
// OpString gives, and the remainders the front end emits become their truncating kinds.
TEST(SpirvPasses, ValidationNamesTheLineAndRemaindersTruncate) {
    const char *text = R"(OpCapability Shader
OpMemoryModel Logical GLSL450
OpEntryPoint Fragment %main "main"
OpExecutionMode %main OriginUpperLeft
%file = OpString "broken.shd"
%void = OpTypeVoid
%fn = OpTypeFunction %void
%int = OpTypeInt 32 1
%float = OpTypeFloat 32
%seven = OpConstant %int -7
%two = OpConstant %int 2
%one = OpConstant %float 1
%main = OpFunction %void None %fn
%entry = OpLabel
OpLine %file 41 1
%rem = OpSMod %int %seven %two
OpLine %file 42 3
%bad = OpFAdd %float %one %void
OpReturn
OpFunctionEnd
)";
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    std::vector<uint32_t> spirv;
    ASSERT_TRUE(tools.Assemble(text, &spirv));
    std::string errors;
    EXPECT_FALSE(validateSpirv(spirv, "fallback.shd", errors));
    EXPECT_EQ(errors.rfind("broken.shd:42: error: this construct is not translated", 0), 0u) << errors;

    // OpSMod gives a result with the divisor's sign, OpSRem one with the dividend's: for -7 and 2
    // that is 1 against -1. HLSL's `%` truncates, so -1 is the result wanted.
    useTruncatingRemainders(spirv);
    std::string disassembly;
    ASSERT_TRUE(tools.Disassemble(spirv, &disassembly));
    EXPECT_NE(disassembly.find("OpSRem"), std::string::npos) << disassembly;
    EXPECT_EQ(disassembly.find("OpSMod"), std::string::npos);
    // The lines go last: validation reads its source position from OpLine, so stripping them
    // earlier would cost the message its file and line.
    stripDebugLines(spirv);
    ASSERT_TRUE(tools.Disassemble(spirv, &disassembly));
    EXPECT_EQ(disassembly.find("OpLine"), std::string::npos) << disassembly;
}

}  // namespace
}  // namespace zd::test
