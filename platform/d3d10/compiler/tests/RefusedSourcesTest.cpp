// Sources as users get them wrong, compiled as the renderer compiles a stage of a .shd file: each
// fails with E_FAIL, no code and an error text that names the file and the user's line; the
// neighbours that are right still compile.
#include <gtest/gtest.h>

#include <d3dx10.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "zd_d3d10_blob.h"

namespace zd::test {
namespace {

// Both calls of the compiler in these tests use these flags, the helper's and the direct one in
// the warnings test, so acceptance, refusal and warnings are all checked under the same matrix
// layout and strictness.
constexpr UINT kRendererFlags = D3D10_SHADER_PACK_MATRIX_ROW_MAJOR | D3D10_SHADER_ENABLE_STRICTNESS;

// What a test needs from one compile, held as plain values. Nothing here refers to a blob, so both
// blobs can be released before the checks run.
struct Result {
    // Kept apart from the code flag because the tests check both: a failure must return E_FAIL and
    // also leave no code behind.
    HRESULT hr;
    // Records only that a code blob came back; its contents are not looked at.
    bool code;
    // Empty when there was no error blob. An empty blob would look the same here, so a test that
    // must tell the two apart has to call the compiler itself.
    std::string text;
};

// Compiles one text to the end and gathers the outcome. The entry point is fixed as "main" and the
// file name as "user.shd", which is why the expected messages begin with that name unless a #line
// or an include changes it. Without an include handler, a live #include in the source is an error.
Result compile(const std::string &source, const char *profile, ID3D10Include *include = nullptr) {
    // Both start as null because they are read below whatever the result is; a pointer the call
    // leaves alone then counts as "no blob".
    ID3D10Blob *code = nullptr, *errors = nullptr;
    Result r;
    // The length is passed explicitly, so the text is not measured by a terminator. With no thread
    // pump given, the call returns only when the compile is done, and the outputs can be read
    // straight away.
    r.hr = D3DX10CompileFromMemory(source.data(), source.size(), "user.shd", nullptr, include, "main", profile,
                                   kRendererFlags, 0, nullptr, &code, &errors, nullptr);
    r.code = code != nullptr;
    // The text is copied as a C string, so it ends at the first zero byte. The copy has to come
    // before the Release calls, after which the buffer may be gone.
    if (errors) r.text = static_cast<const char *>(errors->GetBufferPointer());
    if (code) code->Release();
    if (errors) errors->Release();
    return r;
}

// What the renderer puts before a stage that starts on line 21 of its file.
std::string stage(const std::string &text) { return "#line 21\n" + text; }

TEST(RefusedSources, EachNamesTheFileAndTheLine) {
    // A correct vertex stage, shared by the cases whose fault lies elsewhere: in an include
    // directive, in the profile's name, or in a profile of another stage.
    const std::string vsOut = "float4 main(uint id : SV_VertexID) : SV_Position { return 0; }\n";
    // One wrong source and the message it must produce. A new case needs only a row in the table,
    // since the loop below treats all rows alike.
    struct Case {
        // Used only as the trace label, so a failed check says which row it belongs to.
        const char *what;
        // A std::string because rows are assembled at run time by stage() and concatenation; a
        // literal pointer could not hold the generated long line.
        std::string source;
        // Part of what is tested, since the same text may be right for one stage and wrong for
        // another: the valid vertex text fails under ps_4_0 because a pixel stage cannot write
        // SV_POSITION.
        const char *profile;
        // A part of the error text, not the whole, so several rows stop in the middle of a
        // message. The line is the one the compiler reports, which need not be where the mistake
        // was typed: a missing return semantic is reported at the opening brace on 22, not at
        // main() on 21, and an unknown name inside a macro at the macro's use on 24, not its
        // definition on 21 and 22.
        const char *inErrors;
    } cases[] = {
        // System values a stage cannot have.
        {"SV_Depth written by the vertex stage",
         stage("float4 main(uint id : SV_VertexID,\n            out float d : SV_Depth) : SV_Position {\n"
               "    d = 0; return 0; }\n"),
         "vs_4_1", "user.shd:22: error: invalid vs_4_1 output semantic 'SV_DEPTH'"},
        {"SV_Target in the vertex stage's output struct",
         stage("struct O { float4 p : SV_Position;\n    float4 c : SV_Target; };\n"
               "O main() { O o; o.p = 0; o.c = 1; return o; }\n"),
         "vs_4_1", "user.shd:22: error: invalid vs_4_1 output semantic 'SV_TARGET'"},
        {"SV_Target8",
         stage("struct P { float4 a : SV_Target0;\n\n    float4 b : SV_Target8; };\n"
               "P main() { P p; p.a = 1; p.b = 2; return p; }\n"),
         "ps_4_1", "user.shd:23: error: invalid ps_4_1 output semantic 'SV_TARGET8': legal indices are 0 to 7"},
        {"SV_IsFrontFace read by the vertex stage",
         stage("\nfloat4 main(bool f : SV_IsFrontFace) : SV_Position { return f; }\n"), "vs_4_1",
         "user.shd:22: error: invalid vs_4_1 input semantic 'SV_ISFRONTFACE'"},
        {"SV_Coverage under ps_4_0", stage("float4 main(out uint m : SV_Coverage) : SV_Target { m = 1; return 1; }\n"),
         "ps_4_0", "user.shd:21: error: invalid ps_4_0 output semantic 'SV_COVERAGE'"},
        {"SV_Coverage read by a 4.x pixel stage",
         stage("float4 main(uint m : SV_Coverage) : SV_Target { return m; }\n"), "ps_4_1",
         "user.shd:21: error: invalid ps_4_1 input semantic 'SV_COVERAGE'"},
        {"a misspelt system value", stage("\nfloat4 main(uint id : SV_VertexID) : SV_Positon { return 0; }\n"),
         "vs_4_1", "user.shd:22: error: invalid vs_4_1 output semantic 'SV_POSITON': no system value"},
        {"a system value of a later shader model",
         stage("float4 main(out float d : SV_DepthGreaterEqual) : SV_Target { d = 1; return 1; }\n"), "ps_4_1",
         "user.shd:21: error: invalid ps_4_1 output semantic 'SV_DEPTHGREATEREQUAL'"},
        {"a pixel output under a Direct3D 9 name", stage("float4 main() : COLOR0 { return 1; }\n"), "ps_4_1",
         "user.shd:21: error: invalid ps_4_1 output semantic 'COLOR0'"},
        {"SV_Depth1", stage("float4 main(out float d : SV_Depth1) : SV_Target { d = 0; return 1; }\n"), "ps_4_1",
         "user.shd:21: error: invalid ps_4_1 output semantic 'SV_DEPTH1'"},
        // Every input and output of the entry point needs a semantic.
        {"a pixel input without a semantic", stage("\nfloat4 main(float4 c) : SV_Target { return c; }\n"), "ps_4_1",
         "user.shd:22: error: 'main': input parameter 'c' has no semantic"},
        {"a vertex input without a semantic", stage("float4 main(float4 p) : SV_Position { return p; }\n"), "vs_4_1",
         "user.shd:21: error: 'main': input parameter 'p' has no semantic"},
        {"a return value without a semantic", stage("float4 main()\n{ return 1; }\n"), "ps_4_1",
         "user.shd:22: error: 'main': the return value has no semantic"},
        {"a struct member without a semantic",
         stage("struct O { float4 p : SV_Position;\n    float4 c; };\nO main() { O o; o.p = 0; o.c = 1; return o; }\n"),
         "vs_4_1", "user.shd:22: error: 'main': member 'c' of the return value has no semantic"},
        // What needs a pixel stage, in the entry point or a function it calls.
        {"Sample in a function the vertex stage calls",
         stage("Texture2D t; SamplerState s;\nfloat4 read(float2 uv) {\n    return t.Sample(s, uv); }\n"
               "float4 main(uint id : SV_VertexID) : SV_Position { return read(0); }\n"),
         "vs_4_1", "user.shd:23: error: Sample, SampleBias, SampleCmp and CalculateLevelOfDetail take their level"},
        {"ddx in a geometry stage",
         stage("struct V { float4 p : SV_Position; };\n[maxvertexcount(1)] void main(point V v[1], "
               "inout PointStream<V> s) {\n    V o; o.p = ddx(v[0].p); s.Append(o); }\n"),
         "gs_4_1", "user.shd:23: error: ddx, ddy and fwidth are only available to a pixel stage (profile gs_4_1)"},
        {"discard in a vertex stage",
         stage("float4 main(uint id : SV_VertexID) : SV_Position {\n    if (id > 2) discard;\n    return 0; }\n"),
         "vs_4_0", "user.shd:22: error: discard is only available to a pixel stage (profile vs_4_0)"},
        {"a function declared and called but never defined",
         stage("float tint(float x);\nfloat4 main() : SV_Target {\n    return tint(1); }\n"), "ps_4_1",
         "user.shd:23: error: 'tint' is called but has no body"},
        // A geometry stage must say how many vertices it emits.
        {"geometry stage without maxvertexcount",
         stage("struct V { float4 p : SV_Position; };\n\nvoid main(point V v[1], inout PointStream<V> s) {\n"
               "    s.Append(v[0]); }\n"),
         "gs_4_1", "user.shd:23: error: geometry stage 'main' has no [maxvertexcount(N)] attribute"},
        {"maxvertexcount(0)",
         stage("struct V { float4 p : SV_Position; };\n[maxvertexcount(0)]\nvoid main(point V v[1], inout "
               "PointStream<V> s) { s.Append(v[0]); }\n"),
         "gs_4_1", "user.shd:23: error: maxvertexcount(0) is outside 1 to 1024"},
        {"more than 1024 scalars emitted",
         stage("struct V { float4 p : SV_Position; float4 c : COLOR0; };\n[maxvertexcount(129)]\n"
               "void main(point V v[1], inout PointStream<V> s) { s.Append(v[0]); }\n"),
         "gs_4_1", "user.shd:23: error: maxvertexcount(129) times the 8 scalars of each vertex is over the 1024"},
        {"a triangle read as two vertices",
         stage("struct V { float4 p : SV_Position; };\n[maxvertexcount(3)]\n"
               "void main(triangle V v[2], inout TriangleStream<V> s) { s.Append(v[0]); }\n"),
         "gs_4_1", "user.shd:23: error: the input primitive has 3 vertices; 'v' holds 2"},
        {"no output stream",
         stage("struct V { float4 p : SV_Position; };\n[maxvertexcount(3)]\nvoid main(triangle V v[3]) { }\n"),
         "gs_4_1", "user.shd:23: error: geometry stage 'main' has no output stream"},
        // Two resources of a kind at one register.
        {"textures at one register",
         stage("Texture2D a : register(t0);\n// b\nTexture2D b : register(t0); SamplerState s;\n"
               "float4 main(float4 p : SV_Position) : SV_Target { return a.Sample(s, p.xy) + b.Sample(s, p.xy); }\n"),
         "ps_4_1", "user.shd:23: error: textures 'a' and 'b' overlap at register t0"},
        {"a texture array running into the next texture",
         stage("Texture2D a[2] : register(t3); Texture2D b : register(t4); SamplerState s;\n"
               "float4 main(float4 p : SV_Position) : SV_Target {\n"
               "    return a[1].Sample(s, p.xy) + b.Sample(s, p.xy); }\n"),
         "ps_4_1", "user.shd:21: error: textures 'a' and 'b' overlap at register t4"},
        {"samplers at one register",
         stage("Texture2D t; SamplerState a : register(s2); SamplerState b : register(s2);\n"
               "float4 main(float4 p : SV_Position) : SV_Target { return t.Sample(a, p.xy) + t.Sample(b, p.xy); }\n"),
         "ps_4_1", "user.shd:21: error: samplers 'a' and 'b' overlap at register s2"},
        {"constant buffers at one register",
         stage("cbuffer A : register(b1) { float4 x; }\ncbuffer B : register(b1) { float4 y; }\n"
               "float4 main() : SV_Target { return x + y; }\n"),
         "ps_4_1", "user.shd:22: error: constant buffers 'A' and 'B' overlap at register b1"},
        {"a 17th sampler",
         stage("Texture2D t;\n#line 40\nSamplerState s : register(s16);\n"
               "float4 main(float4 p : SV_Position) : SV_Target { return t.Sample(s, p.xy); }\n"),
         "ps_4_1", "user.shd:40: error: sampler 's' is bound outside the 16 slots"},
        {"a 129th texture",
         stage("/* Texture2D t : register(t0); */\nTexture2D t : register(t128); SamplerState s;\n"
               "float4 main(float4 p : SV_Position) : SV_Target { return t.Sample(s, p.xy); }\n"),
         "ps_4_1", "user.shd:22: error: texture 't' is bound outside the 128 slots"},
        {"a constant buffer over 4096 registers",
         stage("cbuffer C { float4 x[4097]; }\n"
               "float4 main(uint id : SV_VertexID) : SV_Position { return x[id]; }\n"),
         "vs_4_1", "user.shd:21: error: constant buffer 'C' holds 65552 bytes; at most 65536 fit"},
        {"SV_ClipDistance2",
         stage("struct O { float4 p : SV_Position; float c : SV_ClipDistance2; };\n"
               "O main() { O o; o.p = 0; o.c = 1; return o; }\n"),
         "vs_4_1", "user.shd:21: 'SV_CLIPDISTANCE2' : invalid clip semantic"},
        // Lines through macros, #line and the text's own bytes.
        {"an unknown name in a macro defined lines above",
         stage("#define SCALE(x) ((x) * \\\n    gain)\n\nfloat4 main() : SV_Target { return SCALE(2); }\n"), "ps_4_1",
         "user.shd:24: 'gain' : unknown variable"},
        {"a #line naming another file",
         stage("#line 7 \"common.hlsl\"\nfloat4 main() : SV_Target { return missing; }\n"), "ps_4_1",
         "common.hlsl:7: 'missing' : unknown variable"},
        {"carriage returns and tabs", stage("float4 main() : SV_Target\r\n{\r\n\treturn missing;\r\n}\r\n"), "ps_4_1",
         "user.shd:23: 'missing' : unknown variable"},
        {"a byte order mark before the header",
         "\xEF\xBB\xBF// header\n" + stage("\nfloat4 main() : SV_Target { return missing; }\n"), "ps_4_1",
         "user.shd:22: 'missing' : unknown variable"},
        {"a Latin-1 byte in a name", stage("\nfloat4 main() : SV_Target { float caf\xE9 = 1; return 1; }\n"), "ps_4_1",
         "user.shd:22:"},
        {"an unterminated comment", stage("float4 main() : SV_Target { return 1; }\n/* never\nclosed\n"), "ps_4_1",
         "user.shd:22: 'comment' : End of input in comment"},
        {"a very long line",
         stage("float4 main() : SV_Target { return 0" +
               [] {
                   // Built by a lambda called on the spot, so the long text can stand inside the
                   // table's initializer.
                   std::string terms;
                   for (int i = 0; i < 4000; ++i) terms += " + 1";
                   return terms;
               }() +
               " + missing; }\n"),
         "ps_4_1", "user.shd:21: 'missing' : unknown variable"},
        {"an include without a handler", stage("\n#include \"common.hlsl\"\n" + vsOut), "vs_4_1",
         "user.shd:22: '#include' : Could not process include directive"},
        // The entry point and the profile.
        {"a file of only comments", stage("// to be written\n"), "ps_4_1",
         "user.shd: error: entry point 'main' not found"},
        {"an unknown profile", stage(vsOut), "xs_4_0", "user.shd: error: unsupported shader profile 'xs_4_0'"},
        {"a shader model 5 profile", stage(vsOut), "vs_5_0", "user.shd: error: unsupported shader profile 'vs_5_0'"},
        {"a pixel profile for a vertex entry", stage(vsOut), "ps_4_0",
         "user.shd:21: error: invalid ps_4_0 output semantic 'SV_POSITION': a pixel stage cannot write it"},
    };
    // The checks in the loop are EXPECTs, so one wrong row is reported and the rows after it still
    // run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // No handler is passed, which the row with an #include relies on for its error.
        const Result r = compile(c.source, c.profile);
        EXPECT_EQ(r.hr, E_FAIL);
        // Checked besides the result, because a caller that tests only the code pointer must not
        // find code after a failed compile.
        EXPECT_FALSE(r.code);
        // A search rather than a comparison: other messages may stand before or after the expected
        // one. The full text is printed when it is not found.
        EXPECT_NE(r.text.find(c.inErrors), std::string::npos) << r.text;
    }
}

// The system values each stage may use, at the ends of their ranges, and resources that share no
// register, with and without registers of their own.
TEST(RefusedSources, RightInterfacesAndBindingsStillCompile) {
    // Pairs of source and profile; the loop adds the #line header. Some rows sit exactly on a
    // limit that the refusing test crosses: the line stream's vertex has a float4 and three more,
    // 16 scalars, and 64 x 16 = 1024 is still allowed, as are SV_Target0 and SV_Target7 at the two
    // ends of 0 to 7.
    const char *const cases[][2] = {
        {"struct P { float4 a : SV_Target0; float4 b : SV_Target7; float d : SV_Depth; };\n"
         "P main(float4 p : SV_Position, bool f : SV_IsFrontFace, uint id : SV_PrimitiveID) {\n"
         "    P o; o.a = p; o.b = f ? id : 0; o.d = 0.5; return o; }\n",
         "ps_4_1"},
        {"float4 main(out uint m : SV_Coverage, uint i : SV_SampleIndex) : SV_Target { m = 1; return i; }\n", "ps_4_1"},
        {"struct O { float4 p : SV_Position; float c : SV_ClipDistance0; };\n"
         "O main(uint v : SV_VertexID, uint i : SV_InstanceID) { O o; o.p = v; o.c = i; return o; }\n",
         "vs_4_0"},
        {"struct V { float4 p : SV_Position; float4 c[3] : COLOR0; };\n"
         "[maxvertexcount(64)] void main(lineadj V v[4], inout LineStream<V> s) {\n"
         "    for (int i = 0; i < 64; ++i) s.Append(v[i % 4]); }\n",
         "gs_4_1"},
        {"struct V { float4 p : SV_Position; uint layer : SV_RenderTargetArrayIndex; };\n"
         "[maxvertexcount(1)] void main(point float4 v[1] : SV_Position, uint id : SV_PrimitiveID,\n"
         "                              inout PointStream<V> s) { V o; o.p = v[0]; o.layer = id; s.Append(o); }\n",
         "gs_4_1"},
        {"Texture2D a : register(t1); Texture2D b; Texture2D c[2] : register(t4); Texture2D d;\n"
         "SamplerState s : register(s0); SamplerState q;\n"
         "cbuffer A : register(b0) { float4 x; } cbuffer B { float4 y; }\n"
         "float4 main(float4 p : SV_Position) : SV_Target {\n"
         "    return a.Sample(s, p.xy) + b.Sample(q, p.xy) + c[1].Sample(s, p.xy) + d.Sample(q, p.xy) + x + y; }\n",
         "ps_4_1"},
        // Pixel-only operations in a function the stage never calls, and the samplings a vertex
        // stage has.
        {"Texture2D t; SamplerState s;\n"
         "float4 unused(float2 uv) { if (uv.x < 0) discard; return ddx(uv).xyxy + t.Sample(s, uv); }\n"
         "float4 main(uint id : SV_VertexID) : SV_Position {\n"
         "    return t.SampleLevel(s, 0, 0) + t.SampleGrad(s, 0, 0, 0) + t.Load(int3(0, 0, 0)); }\n",
         "vs_4_1"},
        {"\xEF\xBB\xBF"
         "float4 main() : SV_Target { return 1; }\n",
         "ps_4_1"},
    };
    for (const auto &c : cases) {
        // These rows have no label, so the source itself names the failing case.
        SCOPED_TRACE(c[0]);
        // The header goes in front of the row's text, so in the row that begins with a byte order
        // mark the mark stands at the start of the second line, not of the whole source. It must
        // be accepted there too.
        const Result r = compile(stage(c[0]), c[1]);
        EXPECT_EQ(r.hr, S_OK) << r.text;
        // S_OK alone would not show that there is something to run, so the blob is checked as
        // well.
        EXPECT_TRUE(r.code);
    }
}

// A compile that succeeds with warnings gives the code and the warnings in the error blob, each
// time (it is not answered from the cache without them); one without warnings gives no blob.
TEST(RefusedSources, WarningsComeInTheErrorBlobOfACompileThatSucceeds) {
    const std::string warned = stage(
        "float4 main(float4 p : SV_Position) : SV_Target {\n"
        "    [unrool] for (int i = 0; i < 2; ++i) p += 1;\n    return p; }\n");
    // The second round compiles exactly the same text with the same profile and flags, the case in
    // which a cached result could come back. A single round would not notice warnings that appear
    // only the first time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Result r = compile(warned, "ps_4_1");
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_TRUE(r.code);
        EXPECT_NE(r.text.find("user.shd:22: 'unrool' : unrecognized attribute"), std::string::npos) << r.text;
        // The search is case-sensitive and looks for the upper-case word, in the style of the
        // "WARNING:" prefix compared below. A warning must not come labelled as an error.
        EXPECT_EQ(r.text.find("ERROR"), std::string::npos) << r.text;
    }
    // A vector narrowed without a constructor or a cast is an implicit truncation: one warning for
    // each such line, none for what is written as a conversion.
    const Result truncated = compile(stage("float4 v;\n"
                                           "float3 f(float3 x) { return x; }\n"
                                           "float4 main() : SV_Target {\n"
                                           "    float2 a = v;\n"
                                           "    float3 b = float3(v) + (float3) v + ( float3 )(v);\n"
                                           "    float3 c = f(v);\n"
                                           "    a = float2(v) + v;\n"
                                           "    float s = v.x + v.y;\n"
                                           "    return float4(a, b.x, c.x + s); }\n"),
                                     "ps_4_1");
    EXPECT_EQ(truncated.hr, S_OK);
    // Compared whole, so an extra warning fails as surely as a lost one. The text's first line is
    // 21: the plain assignment is on 24, the argument passed to f on 26, and on 27 the bare v is
    // narrowed although float2(v) beside it is not reported. The three spellings of a conversion
    // on 25 give nothing.
    EXPECT_EQ(truncated.text,
              "WARNING: user.shd:24: implicit truncation of vector type\n"
              "WARNING: user.shd:26: implicit truncation of vector type\n"
              "WARNING: user.shd:27: implicit truncation of vector type\n");
    // The compiler is called directly because Result turns a null blob and an empty one into the
    // same empty text, and here the difference is the point.
    ID3D10Blob *code = nullptr, *errors = nullptr;
    const std::string clean = stage("float4 main() : SV_Target { return 1; }\n");
    EXPECT_EQ(D3DX10CompileFromMemory(clean.data(), clean.size(), "user.shd", nullptr, nullptr, "main", "ps_4_1",
                                      kRendererFlags, 0, nullptr, &code, &errors, nullptr),
              S_OK);
    // A caller may take any error blob as a sign that there is something to show, so a compile
    // with nothing to say must leave the pointer null.
    EXPECT_EQ(errors, nullptr);
    if (code) code->Release();
}

// An include handler over a few named texts, recording what it was asked.
class Files final : public ID3D10Include {
public:
    // Open hands out pointers into these strings and later compares against them, so the map must
    // be filled before the compile and left unchanged until it ends.
    std::map<std::string, std::string> texts;
    std::vector<std::string> opened;  // "L name" or "S name", with the parent's name after a '<'
    // Opens not yet closed. It must be back at zero after a compile, whether that succeeded or
    // failed.
    int open = 0;

    // Finds a text by its exact name; local and system includes search the same map and differ
    // only in the record. An unknown name returns E_FAIL before anything is recorded, counted or
    // written to the outputs.
    HRESULT Open(D3D10_INCLUDE_TYPE type, LPCSTR name, LPCVOID parent, LPCVOID *data, UINT *bytes) override {
        auto it = texts.find(name);
        if (it == texts.end()) return E_FAIL;
        std::string record = std::string(type == D3D10_INCLUDE_SYSTEM ? "S " : "L ") + name;
        // The parent is recognised by address, not by content: it matches only when the compiler
        // passes back the very pointer an earlier Open gave out. The top-level source is not in
        // the map, so an include from it gets no "<" part.
        for (const auto &[other, text] : texts)
            if (parent == text.data()) record += " < " + other;
        opened.push_back(record);
        *data = it->second.data();
        *bytes = UINT(it->second.size());
        // Counted only on success, since a refused Open gives the compiler nothing to close.
        ++open;
        return S_OK;
    }
    // The pointer is ignored; only the balance of opens and closes is kept, so the order of
    // closing is not checked.
    HRESULT Close(LPCVOID) override {
        --open;
        return S_OK;
    }
};

// #include asks the handler, local or system, with the including file's data as the parent;
// messages name the included file and its line, and the including file's lines after it stay
// its own. What the handler cannot give fails at the directive, unless it is left out.
TEST(RefusedSources, IncludesGoThroughTheHandlerAndKeepTheirLines) {
    // Calls tint() without declaring it, so the text put in front, or a file it includes, has to
    // supply the function. This makes a successful compile proof that the included text was really
    // used.
    const std::string main = "float4 main() : SV_Target { return tint(); }\n";
    struct Case {
        const char *what;
        // What the handler can supply, by name. An empty map makes each request fail.
        std::map<std::string, std::string> files;
        std::string source;
        const char *inErrors;  // null: compiles
        std::vector<std::string> opened;
    } cases[] = {
        {"a local include",
         {{"common.hlsl", "float4 tint()\n{ return 1; }\n"}},
         stage("#include \"common.hlsl\"\n" + main),
         nullptr,
         {"L common.hlsl"}},
        {"a nested system include",
         {{"a.hlsl", "#include <b.hlsl>\nfloat4 tint() { return base(); }\n"},
          {"b.hlsl", "float4 base() { return 1; }"}},
         stage("#include \"a.hlsl\"\n" + main),
         nullptr,
         {"L a.hlsl", "S b.hlsl < a.hlsl"}},
        {"an error in the included file",
         {{"common.hlsl", "// tints\n\nfloat4 tint() { return missing; }\n"}},
         stage("#include \"common.hlsl\"\n" + main),
         "common.hlsl:3: 'missing' : unknown variable",
         {"L common.hlsl"}},
        {"an error after the include",
         {{"common.hlsl", "float4 tint()\n{\nreturn 1;\n}"}},
         stage("#include \"common.hlsl\"\n\nfloat4 main() : SV_Target { return missing; }\n"),
         "user.shd:23: 'missing' : unknown variable",
         {"L common.hlsl"}},
        {"a file the handler lacks",
         {},
         stage("\n#include \"gone.hlsl\"\n" + main),
         "user.shd:22: '#include' : Could not process include directive",
         {}},
        {"a file the handler lacks, left out",
         {},
         stage("#if 0\n#include \"gone.hlsl\"\n#endif\nfloat4 tint() { return 1; }\n" + main),
         nullptr,
         {}},
        {"an include in a comment",
         {},
         stage("/* not this:\n#include \"gone.hlsl\"\n*/\nfloat4 tint() { return 1; }\n" + main),
         nullptr,
         {}},
        {"a #pragma once file included twice",
         {{"once.hlsl", "#pragma once\nfloat4 tint() { return 1; }\n"}},
         stage("#include \"once.hlsl\"\n#include \"once.hlsl\"\n" + main),
         nullptr,
         {"L once.hlsl"}},
        {"a file that includes itself",
         {{"loop.hlsl", "#include \"loop.hlsl\"\n"}},
         stage("#include \"loop.hlsl\"\n" + main),
         "loop.hlsl:1: '#include' : Could not process include directive",
         std::vector<std::string>(32, "L loop.hlsl < loop.hlsl")},
    };
    // The row's 32 records were all filled in with loop.hlsl as the parent, but the first request
    // comes from the top-level source and has none. This addresses the last row by position, so a
    // row added after it would be changed instead. The handler would supply the file without end;
    // the compiler has to stop after 32 opens and fail at the directive.
    cases[std::size(cases) - 1].opened.front() = "L loop.hlsl";
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new handler for each row, so that records and the open count do not carry over.
        Files files;
        // Copied before the compile: the addresses given out belong to this copy, and it outlives
        // the call.
        files.texts = c.files;
        const Result r = compile(c.source, "ps_4_1", &files);
        if (c.inErrors) {
            EXPECT_EQ(r.hr, E_FAIL);
            EXPECT_NE(r.text.find(c.inErrors), std::string::npos) << r.text;
        } else {
            // For the rows with a directive that is left out, this is the real check. A refused
            // request leaves no record, so the empty list below would look the same if the handler
            // had been asked.
            EXPECT_EQ(r.hr, S_OK) << r.text;
        }
        // Checked for failed compiles too: an error inside an included file must not change which
        // files were asked for before it.
        EXPECT_EQ(files.opened, c.opened);
        // This matters most on the failing rows, where the compile stops with files still open, up
        // to 32 deep in the file that includes itself.
        EXPECT_EQ(files.open, 0) << "every file opened is closed";
    }
}

}  // namespace
}  // namespace zd::test
