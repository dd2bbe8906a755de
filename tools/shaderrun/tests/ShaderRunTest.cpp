// shaderrun as a black box: shader files written to a temporary folder, drawn by the tool, and the
// DDS it writes read back and compared pixel by pixel; a failed load exits 1 with the message.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "ShaderRunFixture.h"

namespace {

using ShaderRunTest = zd::test::ShaderRunFixture;
using zd::test::kFullScreen;

// --set writes consecutive 32-bit words from the variable's start, in Direct3D packing.
TEST_F(ShaderRunTest, ConstantsOfEveryTypeArriveAtTheirOffsets) {
    struct {
        const char *what;
        const char *pixelStage;
        const char *options;
        float expected[4];
    } cases[] = {
        {"float4 and int4",
         "float4 c; int4 m; float4 main() : SV_Target { return c * m; }",
         "--set c=f:0.5,1,1.5,2 --set m=i:2,-1,0,3",
         {1, -1, 0, 6}},
        {"uint and bool",
         "uint u; bool b; float4 main() : SV_Target { return b ? float4(u, u >> 16, 0, 1) : 0; }",
         "--set u=u:0x30002 --set b=b:1",
         {196610, 3, 0, 1}},
        {"float3 then float, float2 pairs",
         "cbuffer P { float3 a; float b; float2 c; float2 d; }\n"
         "float4 main() : SV_Target { return float4(a.z, b, c.y, d.x); }",
         "--set a=f:1,2,3 --set b=f:4 --set c=f:5,6 --set d=f:7,8",
         {3, 4, 6, 7}},
        {"float3 after a float",
         "float a; float3 v; float4 main() : SV_Target { return float4(a, v); }",
         "--set a=f:9 --set v=f:1,2,3",
         {9, 1, 2, 3}},
        {"packoffset in any order",
         "cbuffer P { float a : packoffset(c1.y); float4 b : packoffset(c0); }\n"
         "float4 main() : SV_Target { return float4(a, b.x, b.w, 0); }",
         "--set a=f:5 --set b=f:7,0,0,8",
         {5, 7, 8, 0}},
        {"a float array indexed by a constant",
         "float t[4]; int i; float4 main() : SV_Target { return float4(t[i], t[3], i, 0); }",
         "--set t=f:10,0,0,0,11,0,0,0,12,0,0,0,13 --set i=i:2",
         {12, 13, 2, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        ASSERT_TRUE(draw(c.pixelStage, std::string("--size 4x4 ") + c.options, image)) << errors;
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.format, FORMAT_RGBA32F);
        EXPECT_TRUE(pixelIs(image, 1, 2, c.expected));
    }
}

// Textures are loaded and bound by name; samplers filter by point unless --sampler says linear.
TEST_F(ShaderRunTest, TexturesAndSamplers) {
    Image texture;
    // 2x2 (a 2x1 picture would be a 1D texture): red on the left, blue on the right.
    uint8_t *p = texture.createEmpty(FORMAT_RGBA8, 2, 2);
    ASSERT_NE(p, nullptr);
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
    std::copy(texels, texels + 16, p);
    const std::string image = folder + "/two.dds";
    ASSERT_TRUE(texture.saveDDS(image.c_str()));
    const std::string ps =
        "Texture2D Tex; SamplerState s;\n"
        "float4 main() : SV_Target { return Tex.Sample(s, float2(0.5, 0.5)); }";
    Image point, linear;
    ASSERT_TRUE(draw(ps, "--size 2x2 --texture Tex='" + image + "'", point)) << errors;
    EXPECT_TRUE(pixelIs(point, 0, 0, {0, 0, 1, 1}));
    ASSERT_TRUE(draw(ps, "--size 2x2 --texture Tex='" + image + "' --sampler s=linear", linear)) << errors;
    EXPECT_TRUE(pixelIs(linear, 0, 0, {0.5f, 0, 0.5f, 1}, 2.0f / 255));  // filtered at 8 bits
}

// Four vertices as a strip cover the target; as a list only the first triangle's half.
TEST_F(ShaderRunTest, VerticesAndTopology) {
    const std::string shd = write("quad.shd",
                                  "[Vertex shader]\n"
                                  "float4 main(uint id : SV_VertexID) : SV_Position {\n"
                                  "    return float4(id & 1 ? 1 : -1, id & 2 ? -1 : 1, 0, 1); }\n"
                                  "[Fragment shader]\nfloat4 main() : SV_Target { return 1; }\n");
    const std::string dds = folder + "/quad.dds";
    Image strip, list;
    ASSERT_EQ(run("'" + shd + "' '" + dds + "' --size 8x8 --vertices 4 --topology strip"), 0) << errors;
    ASSERT_TRUE(strip.loadDDS(dds.c_str()));
    EXPECT_TRUE(pixelIs(strip, 7, 7, {1, 1, 1, 1}));
    ASSERT_EQ(run("'" + shd + "' '" + dds + "' --size 8x8 --vertices 4"), 0) << errors;
    ASSERT_TRUE(list.loadDDS(dds.c_str()));
    EXPECT_TRUE(pixelIs(list, 0, 0, {1, 1, 1, 1}));
    EXPECT_TRUE(pixelIs(list, 7, 7, {0, 0, 0, 0}));
}

// Each instance covers its own column of the target, placed and coloured by SV_InstanceID; one
// instance is the plain draw.
TEST_F(ShaderRunTest, InstancesAreDrawnEachWithItsId) {
    const std::string shd =
        write("columns.shd",
              "struct V { float4 p : SV_Position; float id : ID; };\n"
              "[Vertex shader]\n"
              "V main(uint id : SV_VertexID, uint i : SV_InstanceID) {\n"
              "    float x0 = -1 + i * 0.5, x1 = x0 + 0.5;\n"
              "    V v; v.p = float4(id & 1 ? x1 : x0, id & 2 ? -1 : 1, 0, 1); v.id = i; return v; }\n"
              "[Fragment shader]\nfloat4 main(V v) : SV_Target { return float4(v.id, 1, 0, 1); }\n");
    const std::string dds = folder + "/columns.dds";
    const struct {
        const char *instances;
        float columns[4];  // red in each 2-pixel column; -1 for an empty one
    } cases[] = {{"1", {0, -1, -1, -1}}, {"3", {0, 1, 2, -1}}, {"4", {0, 1, 2, 3}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.instances);
        ASSERT_EQ(
            run("'" + shd + "' '" + dds + "' --size 8x2 --vertices 4 --topology strip --instances " + c.instances), 0)
            << errors;
        Image image;
        ASSERT_TRUE(image.loadDDS(dds.c_str()));
        for (int column = 0; column < 4; ++column) {
            const float red = c.columns[column];
            const float want[4] = {red < 0 ? 0 : red, red < 0 ? 0.0f : 1.0f, 0, red < 0 ? 0.0f : 1.0f};
            EXPECT_TRUE(pixelIs(image, column * 2 + 1, 1, want)) << "column " << column;
        }
    }
    for (const char *bad : {"0", "-2", "many"}) {
        EXPECT_EQ(run("'" + shd + "' '" + dds + "' --instances " + bad), 2) << bad;
        EXPECT_NE(errors.find("--instances wants a count"), std::string::npos) << errors;
    }
}

// --stream-out: one line per vertex the stage before the rasteriser emits, every output of its
// signature by semantic, integers as integers; the target may be left out.
TEST_F(ShaderRunTest, StreamOutWritesEveryEmittedVertexWithItsOutputs) {
    const std::string header =
        "struct V { float4 pos : SV_Position; float2 uv : TEXCOORD2; int id : ID; };\n"
        "[Vertex shader]\n"
        "V main(uint i : SV_VertexID) {\n"
        "    V v; v.pos = float4(i, -0.5, 0, 1); v.uv = float2(i * 0.25, 1); v.id = -int(i);\n"
        "    return v; }\n";
    const std::string lines = header +
                              "[Geometry shader]\n"
                              "[maxvertexcount(2)]\n"
                              "void main(point V v[1], inout LineStream<V> s) {\n"
                              "    V o = v[0]; s.Append(o); o.uv.y = 2; s.Append(o); }\n";
    const struct {
        const char *what, *text, *options, *expected;
    } cases[] = {
        {"the vertex stage", header.c_str(), "--topology points --vertices 2",
         "0: SV_POSITION=(0, -0.5, 0, 1) TEXCOORD2=(0, 1) ID=0\n"
         "1: SV_POSITION=(1, -0.5, 0, 1) TEXCOORD2=(0.25, 1) ID=-1\n"},
        {"a geometry stage's lines", lines.c_str(), "--topology points --vertices 2",
         "0: SV_POSITION=(0, -0.5, 0, 1) TEXCOORD2=(0, 1) ID=0\n"
         "1: SV_POSITION=(0, -0.5, 0, 1) TEXCOORD2=(0, 2) ID=0\n"
         "2: SV_POSITION=(1, -0.5, 0, 1) TEXCOORD2=(0.25, 1) ID=-1\n"
         "3: SV_POSITION=(1, -0.5, 0, 1) TEXCOORD2=(0.25, 2) ID=-1\n"},
        {"a triangle's three vertices", header.c_str(), "--vertices 4",
         "0: SV_POSITION=(0, -0.5, 0, 1) TEXCOORD2=(0, 1) ID=0\n"
         "1: SV_POSITION=(1, -0.5, 0, 1) TEXCOORD2=(0.25, 1) ID=-1\n"
         "2: SV_POSITION=(2, -0.5, 0, 1) TEXCOORD2=(0.5, 1) ID=-2\n"},
    };
    const std::string txt = folder + "/stream.txt";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shd = write("stream.shd", c.text);
        ASSERT_EQ(run("'" + shd + "' --stream-out '" + txt + "' " + c.options), 0) << errors;
        std::ifstream in(txt);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), c.expected);
    }
    // With a target the image is written too; a text file that cannot be made says why.
    const std::string shd =
        write("stream.shd", header + "[Fragment shader]\nfloat4 main() : SV_Target { return 1; }\n");
    EXPECT_EQ(run("'" + shd + "' '" + folder + "/out.dds' --stream-out '" + txt + "'"), 0) << errors;
    Image image;
    EXPECT_TRUE(image.loadDDS((folder + "/out.dds").c_str()));
    EXPECT_EQ(run("'" + shd + "' --stream-out '" + folder + "/missing/stream.txt'"), 1);
    EXPECT_NE(errors.find("No such file or directory"), std::string::npos) << errors;
    EXPECT_EQ(run("'" + shd + "'"), 2);  // no target and no stream: nothing to write
}

// A failed load exits 1 with what loadShader showed; bad arguments exit 2 with the usage.
TEST_F(ShaderRunTest, FailuresSayWhy) {
    const std::string bad = write("bad.shd", "[Fragment shader]\nfloat4 main() : SV_Target { return nothing; }\n");
    EXPECT_EQ(run("'" + bad + "' '" + folder + "/o.dds'"), 1);
    EXPECT_NE(errors.find("bad.shd:2:"), std::string::npos) << errors;
    EXPECT_EQ(run("'" + folder + "/missing.shd' '" + folder + "/o.dds'"), 1);
    EXPECT_NE(errors.find("Couldn't load \"" + folder + "/missing.shd\""), std::string::npos) << errors;
    const std::string good = write("good.shd", std::string(kFullScreen) + "float4 main() : SV_Target { return 1; }\n");
    for (const char *options : {"--size 0x4", "--format NOPE", "--set x=q:1", "--set x=i:abc", "--topology fan", ""}) {
        SCOPED_TRACE(options);
        const std::string args = *options ? "'" + good + "' '" + folder + "/o.dds' " + options : "'" + good + "'";
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(errors.find("usage: shaderrun"), std::string::npos) << errors;
    }
}

// What keeps the tool from drawing or saving is named on stderr with exit status 1: a file that is
// no shader file, a FIFO as input or output (refused at once), a constant the shader lacks.
TEST_F(ShaderRunTest, UnusableFilesAndUnknownConstantsExitOneWithTheReason) {
    const std::string good = write("good.shd", std::string(kFullScreen) + "float4 main() : SV_Target { return 1; }\n");
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = "'" + folder + "/o.dds'";
    struct Case {
        std::string args, message;
    } cases[] = {
        {"'" + write("empty.shd", "") + "' " + out, "empty.shd: the file is empty"},
        {"'" + write("plain.shd", "float4 main() : SV_Target { return 1; }\n") + "' " + out,
         "plain.shd: no section marker"},
        {"'" + fifo + "' " + out, "fifo: not a regular file"},
        {"'" + good + "' '" + fifo + "'", "fifo\": not a regular file"},
        {"'" + good + "' " + out + " --set nope=f:1", "has no constant \"nope\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args), 1);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

}  // namespace
