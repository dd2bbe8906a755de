// Whole shader files a user got wrong, run through the tool: each exits 1 without drawing and says
// why on stderr, naming the file and, where the fault has one, its line in the file.
#include "ShaderRunFixture.h"

namespace {

using zd::test::kFullScreen;

// Adds nothing to the fixture: SetUp gives each test its own temporary folder and TearDown removes
// it, so files written by one test never reach another.
class RefusedFilesTest : public zd::test::ShaderRunFixture {};

// Carries no section marker, so a case puts "[Vertex shader]" in front of it; the closing newline
// lets the next marker start its own line. Its outputs are SV_Position and a float2 TEXCOORD0,
// which the linkage cases contradict by reading TEXCOORD0 as int2 or asking for TEXCOORD1.
const char kOutStruct[] =
    "struct O { float4 p : SV_Position; float2 t : TEXCOORD0; };\n"
    "O main(uint id : SV_VertexID) { O o; o.p = float4(id & 1, id >> 1, 0, 1); o.t = 0.5; return o; }\n";

// Expected line numbers count from the top of the whole file, not from the stage's marker.
// kFullScreen takes six lines, so in the SV_Target8 case the blank line is 7 and main is 8, and in
// the geometry case the second main lands on 10. Adding a line to kFullScreen shifts both numbers.
// Linkage errors lie between two stages and so carry the file name alone.
TEST_F(RefusedFilesTest, EachExitsOneNamingTheFileAndLine) {
    struct Case {
        const char *what;
        std::string file;
        const char *inErrors;
    } cases[] = {
        {"a stage in a file with a byte order mark and CRLF lines",
         "\xEF\xBB\xBF[Vertex shader]\r\nfloat4 main(uint id : SV_VertexID) : SV_Position { return 0; }\r\n"
         "[Fragment shader]\r\nfloat4 main() : SV_Target\r\n{\r\n\treturn missing;\r\n}\r\n",
         "case.shd:6: 'missing' : unknown variable"},
        {"an error in the header seen by the vertex stage",
         "// shared\nfloat4 gain = undefinedThing;\n" + std::string(kFullScreen) +
             "float4 main() : SV_Target { return gain; }\n",
         "case.shd:2: 'undefinedThing' : unknown variable"},
        {"SV_Depth written by the vertex stage",
         "[Vertex shader]\nfloat4 main(uint id : SV_VertexID,\n            out float d : SV_Depth) : SV_Position {\n"
         "    d = 0; return 0; }\n[Fragment shader]\nfloat4 main() : SV_Target { return 1; }\n",
         "case.shd:3: error: invalid vs_4_1 output semantic 'SV_DEPTH'"},
        {"a geometry stage without maxvertexcount",
         std::string(kFullScreen) + "float4 main() : SV_Target { return 1; }\n[Geometry shader]\n"
                                    "struct V { float4 p : SV_Position; };\n"
                                    "void main(point V v[1], inout PointStream<V> s) { s.Append(v[0]); }\n",
         "case.shd:10: error: geometry stage 'main' has no [maxvertexcount(N)] attribute"},
        {"SV_Target8", std::string(kFullScreen) + "\nfloat4 main() : SV_Target8 { return 1; }\n",
         "case.shd:8: error: invalid ps_4_1 output semantic 'SV_TARGET8'"},
        // Stages meet by semantic; what the reader lacks is a linkage error, named before the draw.
        {"a pixel input the vertex stage does not write",
         std::string(kFullScreen) +
             "float4 main(float4 p : SV_Position, float4 c : COLOR0) : SV_Target { return c; }\n",
         "case.shd: the pixel stage reads COLOR0, which the vertex stage does not write"},
        {"a pixel input read as int, written as float",
         "[Vertex shader]\n" + std::string(kOutStruct) +
             "[Fragment shader]\nfloat4 main(float4 p : SV_Position, int2 t : TEXCOORD0) : SV_Target { return t.x; }\n",
         "case.shd: the pixel stage reads TEXCOORD0 as integer, the vertex stage writes it as float"},
        {"a geometry input the vertex stage does not write",
         "[Vertex shader]\n" + std::string(kOutStruct) +
             "[Geometry shader]\nstruct I { float4 p : SV_Position; float2 t : TEXCOORD1; };\n"
             "[maxvertexcount(3)] void main(triangle I v[3], inout TriangleStream<I> s) {\n"
             "    for (int i = 0; i < 3; ++i) s.Append(v[i]); }\n"
             "[Fragment shader]\nfloat4 main() : SV_Target { return 1; }\n",
         "case.shd: the geometry stage reads TEXCOORD1, which the vertex stage does not write"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, which is why the expected messages can spell out
        // "case.shd".
        const std::string shd = write("case.shd", c.file);
        // The single quotes are for the shell that run goes through. Exactly 1 is wanted: bad
        // arguments give 2, a timeout 124 and an abnormal end -1.
        EXPECT_EQ(run("'" + shd + "' '" + folder + "/o.dds'"), 1);
        // A substring is enough, since the text around the message may vary. run replaces errors
        // on every call, so this check has to come before the next case.
        EXPECT_NE(errors.find(c.inErrors), std::string::npos) << errors;
    }
}

// The stages still meet when the reader takes fewer of the writer's outputs, in another order, or
// reads an integer with the other signedness.
TEST_F(RefusedFilesTest, AReaderOfSomeOutputsDraws) {
    // Vertices 0, 1 and 2 land on (-1, 1), (3, 1) and (-1, -3), one triangle that covers the whole
    // target. The pixel stage skips SV_Position and TEXCOORD0 and takes only the last output;
    // matching by position instead of semantic would not give it COLOR3.
    const std::string shd = write("case.shd",
                                  "[Vertex shader]\n"
                                  "struct O { float4 p : SV_Position; float2 t : TEXCOORD0; float4 c : COLOR3; };\n"
                                  "O main(uint id : SV_VertexID) {\n"
                                  "    float2 uv = float2((id << 1) & 2, id & 2);\n"
                                  "    O o; o.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); o.t = 0.25;\n"
                                  "    o.c = float4(0.5, 0, 1, 1); return o; }\n"
                                  "[Fragment shader]\n"
                                  "float4 main(float4 c : COLOR3) : SV_Target { return c; }\n");
    const std::string dds = folder + "/o.dds";
    ASSERT_EQ(run("'" + shd + "' '" + dds + "' --size 2x2"), 0) << errors;
    Image image;
    ASSERT_TRUE(image.loadDDS(dds.c_str()));
    // All three vertices write the same colour, so interpolation leaves it unchanged at any pixel.
    EXPECT_TRUE(pixelIs(image, 1, 1, {0.5f, 0, 1, 1}));
    // An exact match must draw without any note, unlike the signedness case below, whose stderr is
    // left unchecked.
    EXPECT_EQ(errors, "");
    // An unsigned integer read as a signed one is the same bits: drawn, with the device's note.
    const std::string ints = write("ints.shd",
                                   "[Vertex shader]\n"
                                   "struct O { float4 p : SV_Position; uint n : TEXCOORD0; };\n"
                                   "O main(uint id : SV_VertexID) {\n"
                                   "    float2 uv = float2((id << 1) & 2, id & 2);\n"
                                   "    O o; o.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); o.n = 3;\n"
                                   "    return o; }\n"
                                   "[Fragment shader]\n"
                                   "float4 main(float4 p : SV_Position, int n : TEXCOORD0) : SV_Target {\n"
                                   "    return n; }\n");
    // The output path is reused, so the exit status must be asserted first, or a failed run could
    // leave the earlier picture to be read.
    ASSERT_EQ(run("'" + ints + "' '" + dds + "' --size 2x2"), 0) << errors;
    ASSERT_TRUE(image.loadDDS(dds.c_str()));
    // The scalar 3 is converted to float and spread over all four channels.
    EXPECT_TRUE(pixelIs(image, 1, 1, {3, 3, 3, 3}));
}

}  // namespace
