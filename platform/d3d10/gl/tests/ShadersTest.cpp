// Shader stages as the device links and feeds them: inputs found by semantic whatever order the
// stages declare them in, one relink per location layout and none in a steady frame, and constant
// buffers read in Direct3D packing, with zeros past the end of a small buffer.
#include <zd_d3d10_gl_stats.h>

#include "GlTestSupport.h"
#include "ShaderCache.h"
#include "shader_blob.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zd::test {
using namespace zd::d3d10;
namespace {

const char kWritesColourFirst[] = R"(
struct V { float4 p : SV_Position; float4 c : COLOR0; float4 t : TEXCOORD0; };
V main(uint id : SV_VertexID) {
    V o; float2 uv = float2((id << 1) & 2, id & 2);
    o.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); o.c = 0.25; o.t = 0.75; return o;
})";
const char kWritesTexcoordFirst[] = R"(
struct V { float4 p : SV_Position; float4 t : TEXCOORD0; float4 c : COLOR0; };
V main(uint id : SV_VertexID) {
    V o; float2 uv = float2((id << 1) & 2, id & 2);
    o.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); o.c = 0.25; o.t = 0.75; return o;
})";

class ShadersTest : public GlDeviceTest {
protected:
    uint32_t drawWith(ID3D10VertexShader *vs, ID3D10PixelShader *ps) {
        device->VSSetShader(vs);
        device->PSSetShader(ps);
        device->Draw(3, 0);
        return pixel(readBack(colour.get()), 4, 1, 1);
    }
    void SetUp() override {
        GlDeviceTest::SetUp();
        colour = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, view.put());
        bindTarget(view.get(), 4, 4);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
    ComPtr<ID3D10RenderTargetView> view;
    ComPtr<ID3D10Texture2D> colour;
};

TEST_F(ShadersTest, StagesMeetBySemanticAndRelinkOncePerLayout) {
    ComPtr<ID3D10VertexShader> colourFirst = vertexShader(kWritesColourFirst);
    ComPtr<ID3D10VertexShader> texcoordFirst = vertexShader(kWritesTexcoordFirst);
    ComPtr<ID3D10PixelShader> ps = pixelShader(
        "float4 main(float4 t : TEXCOORD0, float4 c : COLOR0) : SV_Target { return float4(c.x, t.x, 0, 1); }");
    const uint32_t expected = 0xff00bf40u;  // (0.25, 0.75, 0, 1) as RGBA8, little-endian
    EXPECT_EQ(drawWith(colourFirst.get(), ps.get()), expected);
    EXPECT_EQ(drawWith(texcoordFirst.get(), ps.get()), expected);
    // Both layouts are linked now: going back and forth makes no GL object.
    const uint64_t objects = glStats().gl.objects;
    device->VSSetShader(colourFirst.get());
    device->Draw(3, 0);
    device->VSSetShader(texcoordFirst.get());
    device->Draw(3, 0);
    EXPECT_EQ(glStats().gl.objects, objects);
    EXPECT_EQ(pixel(readBack(colour.get()), 4, 1, 1), expected);
}

// What the pixel stage reads and the vertex stage does not write (or writes as another type, or
// with fewer components) is a linkage error named on stderr when the two first meet at a draw,
// once per pairing however often they draw; the draw still happens, as it does on Direct3D.
TEST_F(ShadersTest, LinkageErrorsAreNamedOncePerPairingOfStages) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kWritesColourFirst);
    ComPtr<ID3D10VertexShader> other = vertexShader(kWritesTexcoordFirst);
    const struct {
        const char *pixel, *message;
    } cases[] = {
        {"float4 main(float4 c : COLOR0) : SV_Target { return c; }", ""},
        {"float4 main(float4 c : COLOR1) : SV_Target { return c; }",
         "d3d10: Draw: vertex shader - pixel shader linkage error: the pixel shader reads COLOR1, which the vertex "
         "shader does not write\n"},
        {"float4 main(int4 c : COLOR0) : SV_Target { return c; }",
         "d3d10: Draw: vertex shader - pixel shader linkage error: COLOR0 is float in the vertex shader and int in "
         "the pixel shader\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixel);
        ComPtr<ID3D10PixelShader> ps = pixelShader(c.pixel);
        testing::internal::CaptureStderr();
        drawWith(vs.get(), ps.get());
        drawWith(vs.get(), ps.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // Another vertex stage is another pairing; going back to the first says nothing again.
        testing::internal::CaptureStderr();
        drawWith(other.get(), ps.get());
        drawWith(vs.get(), ps.get());
        drawWith(other.get(), ps.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

// b sits at 16, past the end of a 16-byte buffer: Direct3D reads 0 there. int and float share
// the buffer at their packed offsets (n in the word after a's three floats).
TEST_F(ShadersTest, ConstantBuffersAreReadInDirect3DPacking) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kWritesColourFirst);
    ComPtr<ID3D10PixelShader> ps =
        pixelShader("float3 a; int n; float4 b; float4 main() : SV_Target { return float4(a.z, n / 255.0, b.x, 1); }");
    struct {
        float a[3];
        int32_t n;
    } bytes = {{0, 0, 0.5f}, 128};
    ComPtr<ID3D10Buffer> small = constantBuffer(&bytes, sizeof bytes);
    ID3D10Buffer *buffers[] = {small.get()};
    device->PSSetConstantBuffers(0, 1, buffers);
    EXPECT_EQ(drawWith(vs.get(), ps.get()), 0xff008080u);
}

// Binding points are handed out in turn; however many programs came before, the blocks of the
// vertex and the pixel stage of one draw never share a point (each reads its own buffer).
TEST_F(ShadersTest, StagesOfOneDrawNeverShareAUniformBinding) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(R"(
float4 fromVertex;
struct V { float4 p : SV_Position; float4 c : COLOR0; };
V main(uint id : SV_VertexID) {
    V o; float2 uv = float2((id << 1) & 2, id & 2);
    o.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); o.c = fromVertex; return o;
})");
    std::vector<ComPtr<ID3D10PixelShader>> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(
            pixelShader("float4 fromPixel; float4 main(float4 c : COLOR0) : SV_Target"
                        " { return float4(c.x, fromPixel.y, 0, 1); }"));
    const float vertexValue[4] = {0.25f, 0, 0, 0}, pixelValue[4] = {0, 0.75f, 0, 0};
    ComPtr<ID3D10Buffer> vb = constantBuffer(vertexValue, 16), pb = constantBuffer(pixelValue, 16);
    ID3D10Buffer *v[] = {vb.get()}, *p[] = {pb.get()};
    device->VSSetConstantBuffers(0, 1, v);
    device->PSSetConstantBuffers(0, 1, p);
    for (const auto &ps : many) EXPECT_EQ(drawWith(vs.get(), ps.get()), 0xff00bf40u);
}

// Compiled code comes from outside the device: a record that names more inputs than there are
// locations, an empty block or a copy run past its block is refused with its rule, never used.
TEST_F(ShadersTest, ForgedCodeIsRefusedWithItsRule) {
    const std::vector<uint8_t> real =
        compile("float4 c; float4 main(float4 t : TEXCOORD0) : SV_Target { return c + t; }", "ps_4_1");
    struct {
        const char *what;
        void (*forge)(CompiledShader &);
        const char *rule;
    } cases[] = {
        {"33 inputs", [](CompiledShader &s) { s.inputs.resize(33, s.inputs[0]); }, "more inputs than locations"},
        {"an empty block", [](CompiledShader &s) { s.constantBlocks[0].glSize = 0; },
         "a constant buffer slot or size out of range"},
        {"a run past its block", [](CompiledShader &s) { s.constantBlocks[0].runs[0].size = 4096; },
         "a constant buffer copy run out of range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CompiledShader shader;
        ASSERT_TRUE(parseCompiledShader(real.data(), real.size(), shader));
        ASSERT_FALSE(shader.constantBlocks.empty());
        c.forge(shader);
        const std::vector<uint8_t> forged = serializeCompiledShader(shader);
        ID3D10PixelShader *ps = reinterpret_cast<ID3D10PixelShader *>(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(device->CreatePixelShader(forged.data(), forged.size(), &ps), E_INVALIDARG);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("d3d10: CreatePixelShader: the code names ") + c.rule + "\n");
        EXPECT_EQ(ps, nullptr);
    }
}

// A cache entry that passes the cache's checks (here a byte of its GLSL damaged and the checksum
// made to match) but that the device refuses: the device still gets a working program, from a
// fresh compile, and the entry on disk is the fresh record again, so the next start works too.
TEST_F(ShadersTest, ACachedRecordTheDeviceRefusesIsCompiledAfreshAndReplaced) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/zd-refused-cache.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const char *old = std::getenv("ZANDORIA_SHADER_CACHE");
    const std::string previous = old ? old : "";
    setenv("ZANDORIA_SHADER_CACHE", folder.c_str(), 1);

    const std::string source = "float4 main() : SV_Target { return float4(0.25, 0.5, 0.75, 1); }";
    const std::vector<uint8_t> good = compile(source, "ps_4_1");
    std::vector<fs::path> entries;
    for (const auto &e : fs::directory_iterator(folder)) entries.push_back(e.path());
    ASSERT_EQ(entries.size(), 1u);
    std::string entry;
    {
        std::ifstream in(entries[0], std::ios::binary);
        entry.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string original = entry;
    const size_t kHeader = 56, kChecksumAt = 48;
    const size_t main = entry.find("void main()", kHeader);
    ASSERT_NE(main, std::string::npos);
    entry[main + 5] = '#';  // "void m#in()": no GL compiler takes that
    const uint64_t sum = shaderCacheChecksum(entry.data() + kHeader, entry.size() - kHeader);
    for (int i = 0; i < 8; ++i) entry[kChecksumAt + i] = char(sum >> (8 * i));
    std::ofstream(entries[0], std::ios::binary | std::ios::trunc) << entry;

    const std::vector<uint8_t> damaged = compile(source, "ps_4_1");  // from the cache
    EXPECT_NE(damaged, good);
    ComPtr<ID3D10PixelShader> ps;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device->CreatePixelShader(damaged.data(), damaged.size(), ps.put()), S_OK);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("compiled afresh"), std::string::npos) << err;
    ASSERT_TRUE(ps);
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    EXPECT_EQ(drawWith(vs.get(), ps.get()), 0xFFBF8040u);
    {
        std::ifstream in(entries[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
    }
    EXPECT_EQ(compile(source, "ps_4_1"), good);

    if (previous.empty()) unsetenv("ZANDORIA_SHADER_CACHE");
    else setenv("ZANDORIA_SHADER_CACHE", previous.c_str(), 1);
    fs::remove_all(folder);
}

// Each SV_Target<n> reaches the target bound at slot n, whatever slots around it are empty; an
// output whose slot has no target is dropped, and a target the stage has no output for is left
// as it was.
TEST_F(ShadersTest, PixelOutputsReachTheSlotsTheyName) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    device->VSSetShader(vs.get());
    ComPtr<ID3D10RenderTargetView> views[3];
    ComPtr<ID3D10Texture2D> textures[3];
    for (int i = 0; i < 3; ++i) textures[i] = target(1, 1, DXGI_FORMAT_R32G32B32A32_UINT, views[i].put());
    const D3D10_VIEWPORT viewport = {0, 0, 1, 1, 0, 1};
    device->RSSetViewports(1, &viewport);
    ComPtr<ID3D10PixelShader> all = pixelShader(
        "struct O { uint4 a : SV_Target0; uint4 b : SV_Target1; uint4 c : SV_Target2; };\n"
        "O main() { O o; o.a = 10; o.b = 11; o.c = 12; return o; }");
    ComPtr<ID3D10PixelShader> gap = pixelShader(
        "struct O { uint4 a : SV_Target0; uint4 c : SV_Target2; };\n"
        "O main() { O o; o.a = 10; o.c = 12; return o; }");
    struct {
        const char *what;
        ID3D10PixelShader *shader;
        bool bound[3];
        uint32_t expected[3];  // first word of each target; 0 where nothing is written
    } cases[] = {
        {"three outputs, slots 0 and 2", all.get(), {true, false, true}, {10, 0, 12}},
        {"three outputs, slot 1", all.get(), {false, true, false}, {0, 11, 0}},
        {"three outputs, all slots", all.get(), {true, true, true}, {10, 11, 12}},
        {"outputs 0 and 2, slots 0 and 2", gap.get(), {true, false, true}, {10, 0, 12}},
        {"outputs 0 and 2, slot 2", gap.get(), {false, false, true}, {0, 0, 12}},
        // a target the stage does not write keeps what it held
        {"outputs 0 and 2, slot 1", gap.get(), {false, true, false}, {0, 0, 0}},
        {"outputs 0 and 2, all slots", gap.get(), {true, true, true}, {10, 0, 12}},
    };
    const float zeros[4] = {0, 0, 0, 0};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ID3D10RenderTargetView *bound[3] = {};
        for (int i = 0; i < 3; ++i) {
            device->ClearRenderTargetView(views[i].get(), zeros);
            if (c.bound[i]) bound[i] = views[i].get();
        }
        device->OMSetRenderTargets(3, bound, nullptr);
        device->PSSetShader(c.shader);
        device->Draw(3, 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(firstWords(textures[i].get())[0], c.expected[i]) << "target " << i;
    }
}

// SV_Coverage written by the pixel stage masks the samples it covers (multisampling on): with 4
// samples, a mask of one bit (or two) leaves the rest at the clear colour, and the resolve
// averages them.
TEST_F(ShadersTest, CoverageOutputMasksSamples) {
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    device->VSSetShader(vs.get());
    ComPtr<ID3D10RenderTargetView> msView;
    ComPtr<ID3D10Texture2D> ms = target(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, msView.put(), 4);
    ComPtr<ID3D10Texture2D> resolved = target(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr);
    bindTarget(msView.get(), 1, 1);
    D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, TRUE, FALSE};
    ComPtr<ID3D10RasterizerState> multisample;
    ASSERT_EQ(S_OK, device->CreateRasterizerState(&rd, multisample.put()));
    device->RSSetState(multisample.get());
    struct {
        const char *pixel;
        uint32_t expected;  // the resolved pixel, RGBA8 as a word (red in the low byte)
    } cases[] = {
        {"float4 main(out uint m : SV_Coverage) : SV_Target { m = 1; return 1; }", 0x40404040},
        {"float4 main(out uint m : SV_Coverage) : SV_Target { m = 6; return 1; }", 0x80808080},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixel);
        const float clear[4] = {0, 0, 0, 0};
        device->ClearRenderTargetView(msView.get(), clear);
        ComPtr<ID3D10PixelShader> ps = pixelShader(c.pixel);
        device->PSSetShader(ps.get());
        device->Draw(3, 0);
        device->ResolveSubresource(resolved.get(), 0, ms.get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
        const uint32_t got = pixel(readBack(resolved.get()), 1, 0, 0);
        for (int channel = 0; channel < 4; ++channel) {
            const int a = int(got >> (8 * channel) & 0xff), b = int(c.expected >> (8 * channel) & 0xff);
            EXPECT_NEAR(a, b, 2) << "channel " << channel << " of 0x" << std::hex << got;
        }
    }
}

}  // namespace
}  // namespace zd::test
