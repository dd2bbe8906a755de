// .shd files: splitting at the markers (header, line values, CR/LF), the messages of a missing
// file and of a compile error (which must name the file's own line), and the reflection-based
// constants and bindings of compiled shaders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "RendererFixture.h"

namespace {

namespace fs = std::filesystem;

// Captures what loadShader hands to createShader, then compiles it for real.
class SplitCapture : public Direct3D10Renderer {
public:
    using Direct3D10Renderer::Direct3D10Renderer;
    // loadShader reaches this override through the virtual call. It notes the arguments first and
    // then passes them on unchanged, so the tests see both the split and the outcome of a real
    // compile.
    ShaderID createShader(const char *vs, const char *gs, const char *fs, int vsLine, int gsLine, int fsLine,
                          const char *header, const char *extra, const char *fileName) override {
        // A null pointer is stored as the text "(null)". This keeps a section that is absent from
        // the file apart from one that is there but empty, and avoids building a std::string from
        // null.
        texts[0] = vs ? vs : "(null)";
        texts[1] = gs ? gs : "(null)";
        texts[2] = fs ? fs : "(null)";
        lines[0] = vsLine;
        lines[1] = gsLine;
        lines[2] = fsLine;
        this->header = header ? header : "(null)";
        // Counted before the compile, so a file whose sections do not compile still counts as
        // handed over.
        ++calls;
        return Direct3D10Renderer::createShader(vs, gs, fs, vsLine, gsLine, fsLine, header, extra, fileName);
    }
    // Indexed vertex, geometry, fragment, like lines below. Both hold the values of the latest
    // call only.
    std::string texts[3], header;
    int lines[3] = {};
    int calls = 0;
};

// Has its own set-up instead of RendererTest's because the renderer must be a SplitCapture. Each
// test also gets a scratch folder for the files it writes.
class ShaderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        shownErrors.clear();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("zd_shd_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        renderer = std::make_unique<SplitCapture>(&device);
    }
    void TearDown() override {
        // The renderer has to go first: it holds device objects until it is destroyed, and the
        // count below would include them.
        renderer.reset();
        EXPECT_EQ(device.liveObjects(), 0);
        fs::remove_all(dir);
    }
    // Writes a file into the scratch folder, replacing one of the same name, and returns its full
    // path. Binary mode keeps CR/LF and zero bytes as given. The temporary stream closes at the
    // end of its statement, so the contents are complete before a caller loads the path.
    std::string write(const char *name, const std::string &contents) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    fs::path dir;
    // Declared before the renderer, so it is destroyed after it: the renderer keeps a pointer to
    // this device.
    zd::test::RecordingDevice device;
    std::unique_ptr<SplitCapture> renderer;
};

// Neither text ends in a line break, so each test decides whether one follows and the expected
// section text shows exactly where a section ends.
const char kVertexA[] = "float4 main(): SV_Position { return float4(0, 0, 0, 1); }";
const char kPixelB[] = "float4 main(): SV_Target { return float4(1, 0, 0, 1); }";

TEST_F(ShaderFileTest, SplitsSectionsWithTheirLineValues) {
    struct Case {
        const char *what;
        std::string file;
        std::string vs, fs, header;
        // A line value is the number of line breaks in the file before the section's text. In
        // "four lines" the vertex text follows one break and the fragment text three, giving 1 and
        // 3. With "\r\n\r\n" after the marker both pairs are skipped but still counted, giving 2.
        // A section that is absent also has 0, so only the "(null)" text tells it from one
        // starting on the first line.
        int vsLine, fsLine;
    } cases[] = {
        {"four lines", std::string("[Vertex shader]\n") + kVertexA + "\n[Fragment shader]\n" + kPixelB + "\n",
         std::string(kVertexA) + "\n", std::string(kPixelB) + "\n", "(null)", 1, 3},
        {"header before the first marker", std::string("// shared\n[Vertex shader]\n") + kVertexA, kVertexA, "(null)",
         "// shared\n", 2, 0},
        {"CR/LF pairs after a marker are skipped", std::string("[Vertex shader]\r\n\r\n") + kVertexA, kVertexA,
         "(null)", "(null)", 2, 0},
        {"text on the marker's own line belongs to the section", std::string("[Fragment shader]") + kPixelB, "(null)",
         kPixelB, "(null)", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every round rewrites the same file and loads it with the same renderer, so a result must
        // not depend on what was loaded under that name before.
        ShaderID id = renderer->loadShader(write("split.shd", c.file).c_str());
        EXPECT_GE(id, 0) << (shownErrors.empty() ? "" : shownErrors.back());
        EXPECT_EQ(renderer->texts[0], c.vs);
        EXPECT_EQ(renderer->texts[1], "(null)");
        EXPECT_EQ(renderer->texts[2], c.fs);
        EXPECT_EQ(renderer->header, c.header);
        EXPECT_EQ(renderer->lines[0], c.vsLine);
        EXPECT_EQ(renderer->lines[2], c.fsLine);
    }
    EXPECT_TRUE(shownErrors.empty());
}

TEST_F(ShaderFileTest, OnlyAFragmentSectionMakesAShaderWithoutVertexStage) {
    ShaderID id = renderer->loadShader(write("ps.shd", std::string("[Fragment shader]\n") + kPixelB).c_str());
    ASSERT_GE(id, 0);
    // With no vertex section there is no vertex bytecode to take an input signature from, so both
    // stay null while the load itself succeeds.
    EXPECT_EQ(renderer->shaders[id].vertexShader.get(), nullptr);
    EXPECT_EQ(renderer->shaders[id].inputSignature.get(), nullptr);
    EXPECT_NE(renderer->shaders[id].pixelShader.get(), nullptr);
}

TEST_F(ShaderFileTest, MissingFileAndFileWithoutSections) {
    const std::string missing = (dir / "nothere.shd").string();
    EXPECT_EQ(renderer->loadShader(missing.c_str()), HANDLE_NONE);
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Couldn't load \"" + missing + "\""});

    // A file far larger than any shader text (here a sparse 64 MiB one) is refused the same way,
    // without being read to its end.
    const std::string huge = write("huge.shd", "[Vertex shader]\n");
    // Growing the file leaves its first line a valid marker and makes the rest read as zeros. 64
    // << 20 is 67,108,864 bytes.
    fs::resize_file(huge, uint64_t(64) << 20);
    // The comparison below is with the whole list, so the message of the missing file has to be
    // dropped first.
    shownErrors.clear();
    EXPECT_EQ(renderer->loadShader(huge.c_str()), HANDLE_NONE);
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Couldn't load \"" + huge + "\""});

    // A file with a marker spelt wrong is refused with the file and the marker's line named,
    // never silently (a file without any section is named on stderr: see below).
    struct {
        // inMessage is searched for as a part of the message, because the full path with the
        // scratch folder comes before the name. Lines count from 1 here, unlike the line values
        // given to createShader. The second file shows that a marker's case matters, that leading
        // spaces do not hide it, and that a valid vertex section before it does not save the file.
        const char *name, *text, *inMessage;
    } refused[] = {
        {"pixel.shd", "[Pixel shader]\nfloat4 main() : SV_Target { return 1; }\n",
         "pixel.shd:1: error: unknown section"},
        {"case.shd", "[Vertex shader]\nfloat4 main() : SV_Position { return 1; }\n  [fragment Shader]\n",
         "case.shd:3: error: unknown section"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        shownErrors.clear();
        EXPECT_EQ(renderer->loadShader(write(c.name, c.text).c_str()), HANDLE_NONE);
        ASSERT_EQ(shownErrors.size(), 1u);
        EXPECT_NE(shownErrors[0].find(c.inMessage), std::string::npos) << shownErrors[0];
    }
    // None of the refused files may leave a shader record behind.
    EXPECT_EQ(renderer->shaders.count, 0);
}

// A file that gives no shader says on standard error which file and what is wrong with it; a
// FIFO (or anything else that is not a regular file) is refused at once instead of blocking.
TEST_F(ShaderFileTest, UnusableFilesAreNamedWithTheReason) {
#ifdef _WIN32
    // Windows has no FIFO: the folder stands for what is not a regular file.
    const std::string fifo = dir.string();
#else
    const std::string fifo = (dir / "fifo.shd").string();
    // Opening a FIFO for reading normally waits for a writer, and this one never gets any. A
    // loader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
    struct Case {
        // The reason is what must follow the path and ": " on standard error. The garbage file is
        // built with an explicit length of 20 because it contains a zero byte, at which a plain C
        // string would end. It also contains a correct marker, so the zero byte must outweigh the
        // marker.
        std::string path, reason;
        bool box;  // the "Couldn't load" box of a file that cannot be read
    } cases[] = {
        {fifo, "not a regular file", true},
        {dir.string(), "not a regular file", true},
        {write("empty.shd", ""), "the file is empty", false},
        {write("words.shd", "just words\n"), "no section marker", false},
        {write("garbage.shd", std::string("\x7f\x45\0\x01[Vertex shader]\n", 20)), "not a text file", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Each case expects its own count of 0 or 1, so messages must not add up over the rounds.
        shownErrors.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(renderer->loadShader(c.path.c_str()), HANDLE_NONE);
        // Ends the capture before the checks, so that their own failure output is not swallowed.
        // GoogleTest allows one stderr capture at a time, so each one has to be closed before the
        // next starts.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.path + ": " + c.reason), std::string::npos) << err;
        // A file that was read but has unusable contents is reported on standard error only,
        // without a box.
        EXPECT_EQ(shownErrors.size(), c.box ? 1u : 0u);
    }
    // A relative name that is not there: the message says where it was looked for.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(renderer->loadShader("zd-no-such-file.shd"), HANDLE_NONE);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        err.find("zd-no-such-file.shd: No such file or directory (looked for in " + fs::current_path().string() + ")"),
        std::string::npos)
        << err;
    // The font and texture loaders have to turn the FIFO down too; that this call returns at all
    // shows it did not block.
    EXPECT_EQ(renderer->loadFont(fifo.c_str(), fifo.c_str(), HANDLE_NONE), HANDLE_NONE);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(renderer->loadTexture(fifo.c_str(), HANDLE_NONE), HANDLE_NONE);
    const std::string textureErr = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(textureErr.find(fifo + ": not a regular file"), std::string::npos) << textureErr;
    EXPECT_EQ(renderer->shaders.count, 0);
}

// The seeds of the loader's fuzz target: the shapes of file the tests above exercise. Each must
// still make exactly the sections it made when it was chosen.
TEST_F(ShaderFileTest, WriteFuzzSeeds) {
    // sections only matters as zero or not zero: two sections still make a single createShader
    // call. The text "x" and "y" of geometry-first is no valid HLSL, which does no harm, as the
    // call is counted before the compile and the returned id is not checked.
    const struct {
        const char *name;
        std::string text;
        int sections;
    } seeds[] = {
        {"stages",
         std::string("// header\n[Vertex shader]\r\n\r\n") + kVertexA + "\n[Fragment shader]\n" + kPixelB + "\n", 2},
        {"geometry-first", std::string("[Geometry shader] tail\nx\n[Vertex shader]\ny\n"), 2},
        {"no-marker", "just words\n", 0},
        {"zero-byte", std::string("a\0[Vertex shader]\n", 19), 0},
    };
    // This folder is outside the scratch folder, so TearDown leaves the seeds in place for the
    // fuzz target.
    const fs::path folder = fs::path(ZD_FUZZ_SEED_DIR) / "fuzz_shd";
    fs::create_directories(folder);
    for (const auto &seed : seeds) {
        std::ofstream(folder / seed.name, std::ios::binary) << seed.text;
        // One renderer serves all the seeds, so the count has to restart for each.
        renderer->calls = 0;
        renderer->loadShader((folder / seed.name).string().c_str());
        EXPECT_EQ(renderer->calls, seed.sections ? 1 : 0) << seed.name;
    }
}

// The error is on line 6 of the file: the message must say so, and the stages after it are not
// compiled.
TEST_F(ShaderFileTest, CompileErrorNamesTheFileAndItsLine) {
    // Two header lines, a marker, the vertex text and a second marker put five line breaks before
    // the faulty text, so its line value is 5 and the message must say 6. The header reaches
    // createShader as a separate argument and must not shift that number.
    const std::string file = std::string("// header line 1\n") +
                             "// header line 2\n"
                             "[Vertex shader]\n" +
                             kVertexA + "\n" +
                             "[Fragment shader]\n"
                             "float4 main(): SV_Target { return undefinedThing; }\n";
    const std::string path = write("broken.shd", file);
    device.clearCalls();
    EXPECT_EQ(renderer->loadShader(path.c_str()), HANDLE_NONE);
    ASSERT_EQ(shownErrors.size(), 1u);
    // Wine's compiler ignores #line: there the message names the file, but not the file's line.
    const std::string where = wineShaderCompiler() ? path + ":" : path + ":6";
    EXPECT_NE(shownErrors[0].find(where), std::string::npos) << shownErrors[0];
    // The vertex section is valid, yet the failed fragment section must keep the whole shader from
    // being recorded.
    EXPECT_EQ(renderer->shaders.count, 0);
}

TEST_F(ShaderFileTest, VertexErrorStopsBeforeThePixelStage) {
    const std::string file =
        std::string("[Vertex shader]\nfloat4 main(): SV_Position { return nope; }\n") + "[Fragment shader]\n" + kPixelB;
    const std::string path = write("vs.shd", file);
    EXPECT_EQ(renderer->loadShader(path.c_str()), HANDLE_NONE);
    ASSERT_EQ(shownErrors.size(), 1u);
    EXPECT_NE(shownErrors[0].find(path + ":2"), std::string::npos) << shownErrors[0];
    // The pixel section would compile, so a count of 0 shows that the stage was never reached, not
    // that it failed.
    EXPECT_EQ(device.count("CreatePixelShader"), 0u);
}

// Constants and bindings of one compiled program.
class ShaderBindingTest : public RendererTest {
protected:
    // The base set-up comes first because it makes the renderer that the following calls use.
    void SetUp() override {
        RendererTest::SetUp();
        createDefaultRasterizers();
        // color is declared in both stages, offset only in the vertex stage and invSize only in
        // the pixel stage. Registers t3 and s1 differ from each other and from 0, so a mixed-up or
        // defaulted slot shows.
        shader = renderer->createShader(
            "float4 color; float4 offset; float4 main(float4 p: Position): SV_Position { return p * color + offset; }",
            nullptr,
            "Texture2D Tex: register(t3); SamplerState filter: register(s1); float4 color; float2 invSize;"
            "float4 main(float4 p: SV_Position): SV_Target { return Tex.Sample(filter, p.xy * invSize) * color; }",
            0, 0, 0, nullptr, nullptr, "bind.shd");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // with an invalid id.
        ASSERT_GE(shader, 0) << (shownErrors.empty() ? "" : shownErrors[0]);
        // The calls that set constants and bindings take only a name, which is looked up in the
        // selected shader.
        renderer->setShader(shader);
    }
    const Shader &record() { return renderer->shaders[shader]; }
    ShaderID shader = HANDLE_NONE;
};

TEST_F(ShaderBindingTest, ConstantSharedByTwoStagesIsOneRecord) {
    const Shader &s = record();
    ASSERT_EQ(s.constantCount, 3);  // color, invSize, offset: sorted by name
    EXPECT_STREQ(s.constants[0].name, "color");
    EXPECT_STREQ(s.constants[1].name, "invSize");
    EXPECT_STREQ(s.constants[2].name, "offset");
    // storage holds one pointer per stage into that stage's copy of the constants, and null for a
    // stage that does not declare the name.
    EXPECT_NE(s.constants[0].storage[STAGE_VERTEX], nullptr);
    EXPECT_EQ(s.constants[0].storage[STAGE_GEOMETRY], nullptr);
    EXPECT_NE(s.constants[0].storage[STAGE_PIXEL], nullptr);

    const float red[4] = {1, 0, 0, 1};
    renderer->setConstantBytes("color", red, 16);
    // dirtyFlags is indexed by stage and then by the buffer within it, which bufferIndex gives for
    // the constant. One call by name must mark the buffers of both stages.
    EXPECT_EQ(s.dirtyFlags[STAGE_VERTEX][s.constants[0].bufferIndex[STAGE_VERTEX]], 1);
    EXPECT_EQ(s.dirtyFlags[STAGE_PIXEL][s.constants[0].bufferIndex[STAGE_PIXEL]], 1);
    device.clearCalls();
    renderer->commitState();
    EXPECT_EQ(device.count("UpdateSubresource"), 2u);  // one buffer per stage
    auto updates = device.named("UpdateSubresource");
    ASSERT_EQ(updates.size(), 2u);
    // The constant's address minus the start of the stage's first buffer gives its byte offset, so
    // the check does not assume a layout. It is the vertex stage's offset, and the first recorded
    // upload is taken to be that stage's.
    const ptrdiff_t colorOffset = s.constants[0].storage[STAGE_VERTEX] - s.constantStorage[STAGE_VERTEX][0];
    EXPECT_EQ(std::memcmp(updates[0].bytes.data() + colorOffset, red, 16), 0);

    // The same value again: nothing dirty, nothing uploaded.
    renderer->setConstantBytes("color", red, 16);
    // Forgets the two uploads recorded above, which would otherwise be counted again.
    device.clearCalls();
    renderer->commitState();
    EXPECT_EQ(device.count("UpdateSubresource"), 0u);
}

TEST_F(ShaderBindingTest, UnknownNamesChangeNothing) {
    const float value[4] = {1, 2, 3, 4};
    // Each name differs from a declared one in spelling or only in case: colour for color, tex for
    // Tex, Filter for filter. Lookup must be exact, and the miss must be silent.
    renderer->setConstantBytes("colour", value, 16);
    renderer->bindTexture("tex", 0);
    renderer->bindSamplerState("Filter", 0);
    // The flags pointer can be null for a stage without constant buffers, such as the geometry
    // stage here, hence the test before reading.
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        EXPECT_EQ(record().dirtyFlags[stage] ? record().dirtyFlags[stage][0] : 0, 0);
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        for (int slot = 0; slot < TEXTURE_SLOT_COUNT; ++slot) {
            EXPECT_EQ(renderer->selectedTextures[stage][slot], HANDLE_NONE);
            EXPECT_EQ(renderer->selectedSamplers[stage][slot], HANDLE_NONE);
        }
    EXPECT_TRUE(shownErrors.empty());
}

TEST_F(ShaderBindingTest, BindingsReachOnlyTheSlotsTheStagesDeclare) {
    TextureID t = wrapped2D();
    SamplerStateID sampler =
        renderer->createSamplerState(FILTER_POINT, ADDRESS_WRAP, ADDRESS_WRAP, ADDRESS_WRAP, 0, 1, 0);
    renderer->bindTexture("Tex", t);
    renderer->bindSamplerState("filter", sampler);
    EXPECT_EQ(renderer->selectedTextures[STAGE_PIXEL][3], t);
    EXPECT_EQ(renderer->selectedSamplers[STAGE_PIXEL][1], sampler);
    // Counts the selected slots over all stages. Exactly one proves that the texture went to pixel
    // slot 3 and nowhere else.
    int selected = 0;
    for (auto &stage : renderer->selectedTextures)
        for (TextureID id : stage) selected += id != HANDLE_NONE;
    EXPECT_EQ(selected, 1);

    // With a sampler: it goes to the sampler slot numbered like the texture's.
    renderer->resetSelection(SEL_ALL);
    // The reset covers the shader too, so it has to be selected again before a name can be found.
    // Without the reset, sampler slot 1 would still hold the earlier binding and the last check
    // would fail.
    renderer->setShader(shader);
    renderer->bindTextureWithSampler("Tex", t, sampler);
    // The slot is 3 from the texture's t3, although the shader declares its sampler at s1.
    EXPECT_EQ(renderer->selectedSamplers[STAGE_PIXEL][3], sampler);
    EXPECT_EQ(renderer->selectedSamplers[STAGE_PIXEL][1], HANDLE_NONE);
}

TEST_F(ShaderBindingTest, CommitBindsStagesAndTheirConstantBuffers) {
    device.clearCalls();
    // Called directly instead of through commitState, so that only the shader's own calls are
    // recorded and the whole list can be compared, order included. The missing geometry stage is
    // still set to null, which unbinds one left by an earlier shader, but it gets no constant
    // buffer call.
    renderer->commitShader(shader);
    const Shader &s = record();
    const std::vector<std::string> expected = {
        "VSSetShader(" + device.nameOf(s.vertexShader.get()) + ")",
        "GSSetShader(null)",
        "PSSetShader(" + device.nameOf(s.pixelShader.get()) + ")",
        "VSSetConstantBuffers(0, 1, [" + device.nameOf(s.constantBuffers[STAGE_VERTEX][0]) + "])",
        "PSSetConstantBuffers(0, 1, [" + device.nameOf(s.constantBuffers[STAGE_PIXEL][0]) + "])",
    };
    EXPECT_EQ(device.texts(), expected);
}

// A geometry stage between the two others: each name is one record, with the entries of every
// stage that declares it, and each stage keeps its own slots.
TEST_F(ShaderBindingTest, GeometryStageJoinsTheRecordsOfBothNeighbours) {
    if (wineShaderCompiler()) GTEST_SKIP() << "Wine's HLSL compiler cannot compile a geometry stage";
    // Each constant is shared by a different pair of stages: a by vertex and pixel, b by vertex
    // and geometry, c by geometry and pixel. The texture and sampler registers differ between the
    // geometry and pixel stages, so a slot copied from the other stage shows.
    ShaderID three = renderer->createShader(
        "float4 a; float4 b; float4 main(float4 p: Position): SV_Position { return p * a + b; }",
        "float4 b; float4 c; Texture2D T: register(t2); SamplerState S: register(s4);\n"
        "struct V { float4 p: SV_Position; };\n"
        "[maxvertexcount(3)] void main(triangle V i[3], inout TriangleStream<V> o) {"
        " for (int k = 0; k < 3; ++k) { V v = i[k]; v.p = v.p * b + c + T.SampleLevel(S, float2(0, 0), 0);"
        " o.Append(v); } }",
        "float4 c; float4 a; Texture2D T: register(t5); SamplerState S: register(s0);"
        "float4 main(float4 p: SV_Position): SV_Target { return a + c + T.Sample(S, p.xy); }",
        0, 0, 0, nullptr, nullptr, "three.shd");
    ASSERT_GE(three, 0) << (shownErrors.empty() ? "" : shownErrors[0]);
    const Shader &s = renderer->shaders[three];
    // The buffer index expected per stage, in the order vertex, geometry, pixel; -1 means the
    // stage does not declare the constant, and its storage must then be null.
    struct Expected {
        const char *name;
        int buffer[3];
    } constants[] = {{"a", {0, -1, 0}}, {"b", {0, 0, -1}}, {"c", {-1, 0, 0}}};
    ASSERT_EQ(s.constantCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(constants[i].name);
        EXPECT_STREQ(s.constants[i].name, constants[i].name);
        for (int stage = 0; stage < STAGE_COUNT; ++stage) {
            EXPECT_EQ(s.constants[i].bufferIndex[stage], constants[i].buffer[stage]);
            EXPECT_EQ(s.constants[i].storage[stage] != nullptr, constants[i].buffer[stage] >= 0);
        }
    }
    ASSERT_EQ(s.textureBindingCount, 1);
    ASSERT_EQ(s.samplerBindingCount, 1);
    // One record carries the register of every stage: -1 for the vertex stage, which has no
    // texture, then t2 and t5.
    EXPECT_EQ(std::vector<int>(s.textureBindings[0].bindPoint, s.textureBindings[0].bindPoint + STAGE_COUNT),
              (std::vector<int>{-1, 2, 5}));
    EXPECT_EQ(std::vector<int>(s.samplerBindings[0].bindPoint, s.samplerBindings[0].bindPoint + STAGE_COUNT),
              (std::vector<int>{-1, 4, 0}));

    TextureID t = wrapped2D();
    SamplerStateID point =
        renderer->createSamplerState(FILTER_POINT, ADDRESS_WRAP, ADDRESS_WRAP, ADDRESS_WRAP, 0, 1, 0);
    renderer->setShader(three);
    // The sampler follows the texture's slots, so it is expected at 2 and 5 below and not at the
    // declared s4 and s0.
    renderer->bindTextureWithSampler("T", t, point);
    const float value[4] = {1, 2, 3, 4};
    renderer->setConstantBytes("b", value, 16);
    device.clearCalls();
    renderer->commitState();
    // Recorded calls show objects by the device's names for them, so the expected texts are built
    // from the same names.
    const std::string view = device.nameOf(renderer->textures[t].shaderResourceView.get());
    const std::string sampler = device.nameOf(renderer->samplerStates[point].get());
    const std::vector<std::string> bindings = {
        "GSSetShaderResources(2, 1, [" + view + "])", "PSSetShaderResources(5, 1, [" + view + "])",
        "GSSetSamplers(2, 1, [" + sampler + "])", "PSSetSamplers(5, 1, [" + sampler + "])"};
    const auto calls = device.texts();
    // Each call is only searched for, since commitState also sets other state and the order among
    // these does not matter here.
    for (const auto &call : bindings) EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    // The pixel stage's buffer holds only a and c, which were not set, so it must not be uploaded.
    EXPECT_EQ(device.count("UpdateSubresource"), 2u);  // "b" lives in the vertex and geometry stages
}

}  // namespace
