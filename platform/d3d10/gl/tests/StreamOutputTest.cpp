// Stream output as Direct3D 10 makes it: a declaration's elements written per vertex into one
// interleaved buffer or one element into each of several, gaps and unnamed bytes left as they
// were, a vertex stage's code passing its outputs through, offsets of -1 appending, whole
// primitives dropped once a buffer is full, DrawAuto drawing what was written, the statistics
// and overflow queries counting it, and the declarations, bindings and buffers Direct3D refuses.
#include "GlTestSupport.h"

namespace zd::test {
namespace {

// Vertex i of a list of full-target triangles, with values that say which vertex it was.
const char *kVS = R"(
struct V { float4 pos : SV_Position; float4 a : TEXCOORD0; uint id : ID; };
V main(uint i : SV_VertexID) {
    V o;
    uint k = i % 3;
    o.pos = float4(k == 1 ? 3 : -1, k == 2 ? -3 : 1, 0.5, 1);
    o.a = float4(100 + i, 200 + i, 300 + i, 400 + i);
    o.id = i;
    return o;
}
)";
// Passes each triangle on, adding 1000 to a.x so the stream shows the geometry stage ran.
const char *kGS = R"(
struct V { float4 pos : SV_Position; float4 a : TEXCOORD0; uint id : ID; };
[maxvertexcount(3)]
void main(triangle V v[3], inout TriangleStream<V> s) {
    for (int k = 0; k < 3; ++k) { V o = v[k]; o.a.x += 1000; s.Append(o); }
}
)";
const char *kRedPS = "float4 main() : SV_Target { return float4(1, 0, 0, 1); }";

// What untouched bytes of a target hold.
constexpr float kMarker = -7.0f;

// Copies the bits without converting the value, because an integer output such as ID lands in the
// stream as a raw word while the tests hold the stream as floats. A small id becomes a tiny but
// distinct float, so asFloat(2) still compares unequal to asFloat(3).
float asFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The words one element writes for vertex i of the VS's draw (with the GS's +1000 when `gs`).
std::vector<float> elementWords(const D3D10_SO_DECLARATION_ENTRY &e, uint32_t i, bool gs) {
    // Holds the whole output before the element's components are cut from it: four words for the
    // float4 outputs and for a gap, but just one for ID, so a caller must keep StartComponent plus
    // ComponentCount within that size.
    std::vector<float> all;
    const std::string name = e.SemanticName ? e.SemanticName : "";
    // The same corner choice as the vertex shader makes, so the two have to change together.
    const uint32_t k = i % 3;
    if (name == "SV_Position") all = {k == 1 ? 3.0f : -1.0f, k == 2 ? -3.0f : 1.0f, 0.5f, 1.0f};
    else if (name == "TEXCOORD")
        all = {float(100 + i + (gs ? 1000 : 0)), float(200 + i), float(300 + i), float(400 + i)};
    else if (name == "ID") all = {asFloat(i)};
    else all = {kMarker, kMarker, kMarker, kMarker};  // a gap
    // A gap has no output to start within, so its words are taken from the front. For TEXCOORD
    // with StartComponent 1 and ComponentCount 2, vertex 3 of a geometry-stage draw has {1103,
    // 203, 303, 403} and yields {203, 303}.
    const uint32_t start = e.SemanticName ? e.StartComponent : 0;
    return std::vector<float>(all.begin() + start, all.begin() + start + e.ComponentCount);
}

}  // namespace

// Fixture whose tests share one vertex shader that needs no vertex buffer and differ in the
// stream-output declaration. A test makes a geometry shader with streaming(), a marked buffer with
// target(), binds both, draws, and reads the result back with words().
class StreamOutputTest : public GlDeviceTest {
protected:
    // Leaves the vertex shader and triangle-list topology bound, so a test need only add a
    // geometry shader and a target before it draws. The pixel shader is made here but not bound;
    // the one test that rasterises binds it itself.
    void SetUp() override {
        GlDeviceTest::SetUp();
        vs = vertexShader(kVS, &vsCode);
        // Kept as bytecode rather than as a shader, since the declaration is fixed when the shader
        // is created and each test brings its own.
        gsCode = compile(kGS, "gs_4_0");
        ps = pixelShader(kRedPS);
        device->VSSetShader(vs.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }

    // Makes a geometry shader that streams `entries`. With `fromVertexCode` it is created from the
    // vertex shader's bytecode, so no geometry program runs and a.x keeps its value without the
    // added 1000. A failure is recorded but does not stop the test, so a caller about to use the
    // result in a loop checks it for null. A stride of 0 goes with declarations that spread over
    // several buffers.
    ComPtr<ID3D10GeometryShader> streaming(const std::vector<D3D10_SO_DECLARATION_ENTRY> &entries, UINT stride,
                                           bool fromVertexCode = false) {
        const std::vector<uint8_t> &code = fromVertexCode ? vsCode : gsCode;
        ComPtr<ID3D10GeometryShader> gs;
        EXPECT_EQ(device->CreateGeometryShaderWithStreamOutput(code.data(), code.size(), entries.data(),
                                                               UINT(entries.size()), stride, gs.put()),
                  S_OK);
        return gs;
    }
    // A stream-output buffer of `bytes`, every word kMarker.
    ComPtr<ID3D10Buffer> target(UINT bytes, UINT bind = D3D10_BIND_STREAM_OUTPUT) {
        // One float per four bytes, so `bytes` should be a multiple of 4; otherwise the initial
        // data would be shorter than the buffer.
        std::vector<float> marker(bytes / 4, kMarker);
        D3D10_BUFFER_DESC d{bytes, D3D10_USAGE_DEFAULT, bind, 0, 0};
        D3D10_SUBRESOURCE_DATA init{marker.data(), 0, 0};
        ComPtr<ID3D10Buffer> b;
        EXPECT_EQ(device->CreateBuffer(&d, &init, b.put()), S_OK);
        return b;
    }
    // Reads a whole buffer back as 32-bit words through a staging copy, because a default-usage
    // buffer cannot be mapped. If the map fails the result is all zeros rather than markers, so
    // checks for untouched words fail too.
    std::vector<float> words(ID3D10Buffer *buffer) {
        D3D10_BUFFER_DESC d;
        buffer->GetDesc(&d);
        // The size is kept from the source, as CopyResource needs both buffers equally large; the
        // bind flags go because a staging resource may have none.
        d.Usage = D3D10_USAGE_STAGING;
        d.BindFlags = 0;
        d.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        ComPtr<ID3D10Buffer> staging;
        EXPECT_EQ(device->CreateBuffer(&d, nullptr, staging.put()), S_OK);
        device->CopyResource(staging.get(), buffer);
        void *data = nullptr;
        std::vector<float> out(d.ByteWidth / 4);
        if (staging->Map(D3D10_MAP_READ, 0, &data) == S_OK) {
            std::memcpy(out.data(), data, d.ByteWidth);
            staging->Unmap();
        }
        return out;
    }
    // Binds one buffer to slot 0 and empties the later slots. The offset is in bytes, so 8 starts
    // at word 2, and 0xffffffff continues where the buffer's last stream ended.
    void bind(ID3D10Buffer *b, UINT offset = 0) {
        ID3D10Buffer *targets[] = {b};
        device->SOSetTargets(1, targets, &offset);
    }
    ComPtr<ID3D10Query> query(D3D10_QUERY kind) {
        D3D10_QUERY_DESC d{kind, 0};
        ComPtr<ID3D10Query> q;
        EXPECT_EQ(device->CreateQuery(&d, q.put()), S_OK);
        return q;
    }

    std::vector<uint8_t> vsCode, gsCode;
    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10PixelShader> ps;
};

TEST_F(StreamOutputTest, ElementsAreWrittenAtTheirOffsetsAndGapsAreLeftAsTheyWere) {
    using E = D3D10_SO_DECLARATION_ENTRY;
    // The gap case shows the layout best: vertex 1 fills its 16 bytes with 401, two words left at
    // kMarker, then id 1. In the last case the declaration order puts TEXCOORD first although the
    // shader outputs the position first.
    struct {
        const char *what;
        std::vector<E> entries;
        UINT stride;
        bool fromVertexCode;
    } cases[] = {
        {"position and a whole output", {{"SV_Position", 0, 0, 4, 0}, {"TEXCOORD", 0, 0, 4, 0}}, 32, false},
        {"middle components", {{"TEXCOORD", 0, 1, 2, 0}}, 8, false},
        {"a gap between two elements",
         {{"TEXCOORD", 0, 3, 1, 0}, {nullptr, 0, 0, 2, 0}, {"ID", 0, 0, 1, 0}},
         16,
         false},
        {"a stride wider than the elements", {{"ID", 0, 0, 1, 0}, {"TEXCOORD", 0, 0, 1, 0}}, 20, false},
        {"one element in each of two buffers", {{"TEXCOORD", 0, 2, 2, 0}, {"ID", 0, 0, 1, 1}}, 0, false},
        {"through from the vertex stage's code", {{"TEXCOORD", 0, 0, 4, 0}, {"SV_Position", 0, 1, 1, 0}}, 20, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ID3D10GeometryShader> gs = streaming(c.entries, c.stride, c.fromVertexCode);
        ASSERT_TRUE(gs);
        // The layout each buffer should hold: with several buffers each has its element packed.
        const bool several = c.entries.back().OutputSlot != 0;
        // In the two-buffer case the declaration's stride is 0, so each buffer's own comes from
        // its element: two components of TEXCOORD give 8 bytes and ID gives 4.
        const UINT strides[2] = {several ? 4u * c.entries[0].ComponentCount : c.stride,
                                 several ? 4u * c.entries[1].ComponentCount : 0};
        // Room for two vertices more than are drawn, so a write past the sixth shows up as a lost
        // marker.
        const UINT vertices = 6, room = 8;
        ComPtr<ID3D10Buffer> buffers[2] = {target(strides[0] * room), several ? target(strides[1] * room) : nullptr};
        ID3D10Buffer *bound[] = {buffers[0].get(), buffers[1].get()};
        const UINT zeros[] = {0, 0};
        device->SOSetTargets(2, bound, zeros);
        device->GSSetShader(gs.get());
        device->Draw(vertices, 0);
        device->SOSetTargets(0, nullptr, nullptr);
        for (int b = 0; b < (several ? 2 : 1); ++b) {
            // Starting from markers means whatever no element covers is expected untouched,
            // including the tail of a wide stride and the two spare vertices.
            std::vector<float> expected(strides[b] / 4 * room, kMarker);
            for (uint32_t v = 0; v < vertices; ++v) {
                // Counted in words: with a 20-byte stride vertex 2 starts at word 10, its two
                // elements fill words 10 and 11, and words 12 to 14 stay markers.
                uint32_t at = v * strides[b] / 4;
                for (const E &e : c.entries) {
                    if (e.OutputSlot != b) continue;
                    // Just the geometry program adds 1000 to a.x, so the expected values leave it
                    // out when the shader came from vertex code.
                    const std::vector<float> w = elementWords(e, v, !c.fromVertexCode);
                    std::copy(w.begin(), w.end(), expected.begin() + at);
                    at += e.ComponentCount;
                }
            }
            const std::vector<float> got = words(buffers[b].get());
            ASSERT_EQ(got.size(), expected.size());
            // Compared by bits, since some words are ids and not floats; a float comparison would,
            // for one, take 0 and -0 as equal.
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(std::memcmp(&got[i], &expected[i], 4), 0)
                    << "buffer " << b << " word " << i << ": " << got[i] << ", expected " << expected[i];
        }
    }
}

TEST_F(StreamOutputTest, StreamedPrimitivesAreStillRasterised) {
    ComPtr<ID3D10RenderTargetView> rtv;
    // Qualified because the fixture's own target(), which makes a buffer, hides the base class's
    // function of that name.
    ComPtr<ID3D10Texture2D> out = GlDeviceTest::target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    bindTarget(rtv.get(), 4, 4);
    device->PSSetShader(ps.get());
    // Both kinds of streaming shader have to pass their primitives on to the rasteriser as well as
    // to the buffer.
    for (bool fromVertexCode : {false, true}) {
        SCOPED_TRACE(fromVertexCode ? "through from vertex code" : "geometry stage");
        const FLOAT black[4] = {0, 0, 0, 1};
        // Cleared on each pass, so the red left by the first cannot satisfy the second.
        device->ClearRenderTargetView(rtv.get(), black);
        ComPtr<ID3D10GeometryShader> gs = streaming({{"ID", 0, 0, 1, 0}}, 4, fromVertexCode);
        ComPtr<ID3D10Buffer> b = target(64);
        bind(b.get());
        device->GSSetShader(gs.get());
        device->Draw(3, 0);
        // Word 2 is the id of the triangle's last vertex, which shows the whole primitive was
        // streamed.
        EXPECT_EQ(words(b.get())[2], asFloat(2));
        // Red is the bytes 255, 0, 0, 255, which read as a little-endian word give 0xff0000ff. The
        // triangle's corners (-1, 1), (3, 1) and (-1, -3) cover the whole target, so any pixel
        // would do.
        EXPECT_EQ(pixel(readBack(out.get()), 4, 2, 2), 0xff0000ffu);
    }
}

TEST_F(StreamOutputTest, ADrawThatOnlyStreamsLeavesLaterClearsWorking) {
    ComPtr<ID3D10GeometryShader> gs = streaming({{"ID", 0, 0, 1, 0}}, 4);
    device->GSSetShader(gs.get());
    ComPtr<ID3D10Buffer> b = target(64);
    bind(b.get());
    device->Draw(3, 0);  // no target: rasterisation is off for it
    // A depth-only clear of a depth-stencil format goes through a framebuffer.
    D3D10_TEXTURE2D_DESC d{
        4, 4, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
    ComPtr<ID3D10Texture2D> depth;
    ComPtr<ID3D10DepthStencilView> dsv;
    ASSERT_EQ(device->CreateTexture2D(&d, nullptr, depth.put()), S_OK);
    ASSERT_EQ(device->CreateDepthStencilView(depth.get(), nullptr, dsv.put()), S_OK);
    // Sets depth to 1 and stencil to 7 first, so that the depth-only clear after it has a depth to
    // change and a stencil to keep. Its own stencil argument of 0 must be ignored.
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 1.0f, 7);
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH, 0.0f, 0);
    const std::vector<uint8_t> bytes = readBack(depth.get());
    ASSERT_EQ(bytes.size(), 4u * 4 * 4);
    uint32_t texel;
    std::memcpy(&texel, bytes.data(), 4);
    // The format keeps depth in the low 24 bits and stencil in the top 8, so the expected word is
    // 0x07000000. A clear that had no effect would leave the depth bits set.
    EXPECT_EQ(texel, 7u << 24);  // depth 0, stencil kept
}

TEST_F(StreamOutputTest, MinusOneAppendsWhereTheLastStreamStoppedAndAnOffsetStartsAgain) {
    ComPtr<ID3D10GeometryShader> gs = streaming({{"ID", 0, 0, 1, 0}}, 4);
    device->GSSetShader(gs.get());
    ComPtr<ID3D10Buffer> b = target(64);
    // Eight bytes in, so words 0 and 1 lie before the stream.
    bind(b.get(), 8);
    device->Draw(3, 0);  // ids 0 1 2 at words 2 to 4
    device->Draw(3, 3);  // the next draw goes on: 3 4 5 at words 5 to 7
    // Unbinding in between shows that the end of the stream is remembered with the buffer and not
    // with the binding.
    device->SOSetTargets(0, nullptr, nullptr);
    bind(b.get(), 0xffffffffu);
    device->Draw(3, 6);  // 6 7 8 at words 8 to 10
    std::vector<float> w = words(b.get());
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(w[2 + i], asFloat(i)) << i;
    // Nine ids from word 2 end at word 10, so word 11 must be untouched.
    EXPECT_EQ(w[11], kMarker);
    // An explicit offset overrides the remembered end, and the new stream overwrites the old one
    // from there.
    bind(b.get(), 4);
    device->Draw(3, 12);  // 12 13 14 at words 1 to 3
    w = words(b.get());
    EXPECT_EQ(w[1], asFloat(12));
    EXPECT_EQ(w[3], asFloat(14));
    // The three new vertices end at word 3, so word 4 still holds id 2 from the first draw.
    EXPECT_EQ(w[4], asFloat(2));
}

// Each vertex streams 4 bytes and each triangle 12, so two triangles need 24. With 16 bytes the
// second triangle has room for one vertex, yet none of it may be written: word 3 stays kMarker.
// The storage needed counts both triangles whether or not they fit.
TEST_F(StreamOutputTest, AFullBufferDropsWholePrimitivesAndTheQueriesSaySo) {
    ComPtr<ID3D10GeometryShader> gs = streaming({{"ID", 0, 0, 1, 0}}, 4);
    device->GSSetShader(gs.get());
    struct {
        const char *what;
        UINT bytes, vertices;
        UINT64 written, needed;
        BOOL overflow;
    } cases[] = {
        {"room for all", 24, 6, 2, 2, FALSE},
        {"room for one triangle and a vertex", 16, 6, 1, 2, TRUE},
        {"room for less than a triangle", 8, 6, 0, 2, TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ID3D10Buffer> b = target(c.bytes);
        bind(b.get());
        ComPtr<ID3D10Query> stats = query(D3D10_QUERY_SO_STATISTICS);
        ComPtr<ID3D10Query> overflow = query(D3D10_QUERY_SO_OVERFLOW_PREDICATE);
        // Both queries are open around the same draw, so the counts and the overflow answer
        // describe the same stream.
        stats->Begin();
        overflow->Begin();
        device->Draw(c.vertices, 0);
        overflow->End();
        stats->End();
        const auto s = answer<D3D10_QUERY_DATA_SO_STATISTICS>(stats.get());
        EXPECT_EQ(s.NumPrimitivesWritten, c.written);
        EXPECT_EQ(s.PrimitivesStorageNeeded, c.needed);
        EXPECT_EQ(answer<BOOL>(overflow.get()), c.overflow);
        const std::vector<float> w = words(b.get());
        // Ids fill three words per primitive written, and everything after them must still be
        // marked, which catches a partly written triangle.
        for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i], i < c.written * 3 ? asFloat(uint32_t(i)) : kMarker) << i;
    }
}

TEST_F(StreamOutputTest, DrawAutoDrawsWhatTheStreamWroteFromTheSlotsOffset) {
    // Six vertices of two triangles are streamed into `stream`, with no render target.
    ComPtr<ID3D10GeometryShader> gs = streaming({{"SV_Position", 0, 0, 4, 0}, {"TEXCOORD", 0, 0, 4, 0}}, 32);
    device->GSSetShader(gs.get());
    // Needs both binds because it is first written as a stream and then read as vertices.
    ComPtr<ID3D10Buffer> stream = target(32 * 8, D3D10_BIND_STREAM_OUTPUT | D3D10_BIND_VERTEX_BUFFER);
    bind(stream.get());
    device->Draw(6, 0);
    // The buffer must leave its stream-output slot before it can be bound as a vertex buffer; a
    // binding made while it still streams takes no effect.
    device->SOSetTargets(0, nullptr, nullptr);
    // A vertex takes 8 words, four of position and then four of `a`, so this is word 12: 100 + 1
    // from the vertex shader and 1000 from the geometry shader.
    EXPECT_EQ(words(stream.get())[8 + 4], 1101.0f);  // vertex 1's a.x

    // Drawn again with a vertex stage that reads it and streams it on, so the count is seen.
    std::vector<uint8_t> readerCode;
    ComPtr<ID3D10VertexShader> reader = vertexShader(R"(
struct V { float4 pos : SV_Position; float4 a : TEXCOORD0; };
V main(float4 pos : POSITION, float4 a : TEXCOORD0) { V o; o.pos = pos; o.a = a; return o; }
)",
                                                     &readerCode);
    // Mirrors the streamed layout: position at byte 0 and `a` at byte 16 of each 32-byte vertex.
    const D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D10_INPUT_PER_VERTEX_DATA, 0},
    };
    ComPtr<ID3D10InputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, readerCode.data(), readerCode.size(), layout.put()), S_OK);
    device->IASetInputLayout(layout.get());
    device->VSSetShader(reader.get());
    // Made from the fixture's vertex code, while the reader is the stage bound. This works because
    // both output `a` as TEXCOORD0 directly after the position, so changing either output struct
    // can break the match.
    ComPtr<ID3D10GeometryShader> through = streaming({{"TEXCOORD", 0, 0, 1, 0}}, 4, true);
    device->GSSetShader(through.get());
    // The stream wrote 6 x 32 = 192 bytes of a 256-byte buffer. From offset 96 that leaves 96
    // bytes, three vertices, and so one triangle starting at vertex 3's 1103. From 160 it leaves
    // one vertex and no triangle; counting to the buffer's end instead would give three vertices
    // and a triangle.
    struct {
        UINT offset;
        UINT64 primitives;
        float first;
    } cases[] = {{0, 2, 1100}, {96, 1, 1103}, {160, 0, kMarker}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        ID3D10Buffer *vb[] = {stream.get()};
        const UINT stride = 32;
        device->IASetVertexBuffers(0, 1, vb, &stride, &c.offset);
        // A fresh marked buffer for each case, so a draw of nothing leaves kMarker in word 0.
        ComPtr<ID3D10Buffer> copy = target(64);
        bind(copy.get());
        ComPtr<ID3D10Query> stats = query(D3D10_QUERY_SO_STATISTICS);
        stats->Begin();
        device->DrawAuto();
        stats->End();
        EXPECT_EQ(answer<D3D10_QUERY_DATA_SO_STATISTICS>(stats.get()).NumPrimitivesWritten, c.primitives);
        EXPECT_EQ(words(copy.get())[0], c.first);
    }
}

TEST_F(StreamOutputTest, EachTopologyStreamsItsPrimitivesThroughTheVertexStage) {
    ComPtr<ID3D10GeometryShader> gs = streaming({{"ID", 0, 0, 1, 0}}, 4, true);
    device->GSSetShader(gs.get());
    struct {
        D3D10_PRIMITIVE_TOPOLOGY topology;
        UINT vertices;
        UINT64 primitives;
        std::vector<uint32_t> firstIds;  // of the first primitive
    } cases[] = {
        {D3D10_PRIMITIVE_TOPOLOGY_POINTLIST, 3, 3, {0, 1, 2}},
        {D3D10_PRIMITIVE_TOPOLOGY_LINELIST, 4, 2, {0, 1, 2, 3}},
        {D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP, 3, 2, {0, 1, 1, 2}},
        {D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 4, 2, {0, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topology);
        device->IASetPrimitiveTopology(c.topology);
        ComPtr<ID3D10Buffer> b = target(64);
        bind(b.get());
        ComPtr<ID3D10Query> stats = query(D3D10_QUERY_SO_STATISTICS);
        stats->Begin();
        device->Draw(c.vertices, 0);
        stats->End();
        EXPECT_EQ(answer<D3D10_QUERY_DATA_SO_STATISTICS>(stats.get()).NumPrimitivesWritten, c.primitives);
        const std::vector<float> w = words(b.get());
        for (size_t i = 0; i < c.firstIds.size(); ++i) EXPECT_EQ(w[i], asFloat(c.firstIds[i])) << i;
    }
}

TEST_F(StreamOutputTest, DeclarationsDirect3DRefuses) {
    using E = D3D10_SO_DECLARATION_ENTRY;
    // The stage's outputs are SV_Position, TEXCOORD0 and the one-component ID, and each case
    // breaks one rule against them. The strides sit near their limits: 12 is under the 16 bytes of
    // a float4, 18 is not a multiple of 4, and 2052 is one word over 2048.
    struct {
        const char *what;
        std::vector<E> entries;
        UINT stride;
    } cases[] = {
        {"slot 4", {{"ID", 0, 0, 1, 4}}, 4},
        {"no components", {{"ID", 0, 0, 0, 0}}, 4},
        {"five components", {{nullptr, 0, 0, 5, 0}}, 20},
        {"past the fourth component", {{"TEXCOORD", 0, 2, 3, 0}}, 12},
        {"an output the stage lacks", {{"NORMAL", 0, 0, 3, 0}}, 12},
        {"a semantic index the stage lacks", {{"TEXCOORD", 1, 0, 4, 0}}, 16},
        {"more components than the output has", {{"ID", 0, 0, 2, 0}}, 8},
        {"a stride below the elements", {{"TEXCOORD", 0, 0, 4, 0}}, 12},
        {"a stride not of whole words", {{"TEXCOORD", 0, 0, 4, 0}}, 18},
        {"a stride above 2048", {{"TEXCOORD", 0, 0, 4, 0}}, 2052},
        {"two elements in one of several buffers", {{"TEXCOORD", 0, 0, 4, 1}, {"ID", 0, 0, 1, 1}}, 0},
        {"a gap among several buffers", {{"TEXCOORD", 0, 0, 4, 0}, {nullptr, 0, 0, 1, 1}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ID3D10GeometryShader> gs;
        EXPECT_EQ(device->CreateGeometryShaderWithStreamOutput(gsCode.data(), gsCode.size(), c.entries.data(),
                                                               UINT(c.entries.size()), c.stride, gs.put()),
                  E_INVALIDARG);
        EXPECT_EQ(gs.get(), nullptr);
    }
    ComPtr<ID3D10GeometryShader> gs;
    // A count of one with no array to read is refused, whereas a count of zero with a null array
    // is accepted further down.
    EXPECT_EQ(device->CreateGeometryShaderWithStreamOutput(gsCode.data(), gsCode.size(), nullptr, 1, 4, gs.put()),
              E_INVALIDARG);
    const std::vector<uint8_t> psCode = compile(kRedPS, "ps_4_0");
    const E id = {"ID", 0, 0, 1, 0};
    // The declaration would suit the geometry stage, but pixel shader code cannot be a source for
    // stream output.
    EXPECT_EQ(device->CreateGeometryShaderWithStreamOutput(psCode.data(), psCode.size(), &id, 1, 4, gs.put()),
              E_INVALIDARG);
    // No declaration streams nothing, from either stage's code.
    EXPECT_EQ(device->CreateGeometryShaderWithStreamOutput(gsCode.data(), gsCode.size(), nullptr, 0, 0, gs.put()),
              S_OK);
    EXPECT_EQ(device->CreateGeometryShaderWithStreamOutput(vsCode.data(), vsCode.size(), nullptr, 0, 0, gs.put()),
              S_OK);
}

TEST_F(StreamOutputTest, TargetsReadBackWithReferencesAndClearStateUnbindsThem) {
    ComPtr<ID3D10Buffer> a = target(16), b = target(16);
    ID3D10Buffer *bound[] = {a.get(), b.get()};
    const UINT offsets[] = {4, 0xffffffffu};
    device->SOSetTargets(2, bound, offsets);
    // Four slots are asked for with two bound, so the last two show that empty slots come back as
    // null.
    ID3D10Buffer *got[4] = {};
    UINT gotOffsets[4] = {};
    device->SOGetTargets(4, got, gotOffsets);
    EXPECT_EQ(got[0], a.get());
    EXPECT_EQ(got[1], b.get());
    EXPECT_EQ(got[2], nullptr);
    EXPECT_EQ(gotOffsets[0], 4u);
    EXPECT_EQ(gotOffsets[1], 0xffffffffu);
    // Each buffer returned carries a reference of its own: ours and the getter's (binding it adds
    // none a program sees), and this AddRef's.
    EXPECT_EQ(got[0]->AddRef(), 3u);
    // Gives back the AddRef above and then the getter's reference, leaving the one held by `a`.
    got[0]->Release();
    got[0]->Release();
    got[1]->Release();
    // Fewer buffers empty the slots after them.
    device->SOSetTargets(1, bound, offsets);
    // The offsets may be left out with a null pointer. The getter adds a reference to got[0]
    // again, which is released after the check.
    device->SOGetTargets(2, got, nullptr);
    EXPECT_EQ(got[1], nullptr);
    got[0]->Release();
    // A buffer not made to be a stream-output target binds as nothing.
    ComPtr<ID3D10Buffer> vertexOnly = target(16, D3D10_BIND_VERTEX_BUFFER);
    ID3D10Buffer *wrong[] = {vertexOnly.get()};
    device->SOSetTargets(1, wrong, offsets);
    device->SOGetTargets(1, got, nullptr);
    EXPECT_EQ(got[0], nullptr);
    // Bound again with offset 4 so that ClearState has both a buffer and a nonzero offset to
    // reset.
    device->SOSetTargets(1, bound, offsets);
    device->ClearState();
    device->SOGetTargets(1, got, gotOffsets);
    EXPECT_EQ(got[0], nullptr);
    EXPECT_EQ(gotOffsets[0], 0u);
}

TEST_F(StreamOutputTest, ABufferIsNeverAnInputAndAStreamTargetAtOnce) {
    ComPtr<ID3D10Buffer> b = target(16, D3D10_BIND_STREAM_OUTPUT | D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER);
    ID3D10Buffer *input[] = {b.get()};
    const UINT stride = 4, offset = 0;
    // Counts how many of the two input bindings, vertex slot 0 and the index buffer, hold `b`. The
    // getters add a reference to what they return, so each non-null result is released.
    auto inputs = [&] {
        ID3D10Buffer *vertices = nullptr, *indices = nullptr;
        device->IAGetVertexBuffers(0, 1, &vertices, nullptr, nullptr);
        device->IAGetIndexBuffer(&indices, nullptr, nullptr);
        const int bound = (vertices == b.get()) + (indices == b.get());
        if (vertices) vertices->Release();
        if (indices) indices->Release();
        return bound;
    };
    device->IASetVertexBuffers(0, 1, input, &stride, &offset);
    device->IASetIndexBuffer(b.get(), DXGI_FORMAT_R16_UINT, 0);
    EXPECT_EQ(inputs(), 2);
    bind(b.get());  // unbinds the inputs
    EXPECT_EQ(inputs(), 0);
    device->IASetVertexBuffers(0, 1, input, &stride, &offset);  // binds nothing while it streams
    device->IASetIndexBuffer(b.get(), DXGI_FORMAT_R16_UINT, 0);
    EXPECT_EQ(inputs(), 0);
    device->SOSetTargets(0, nullptr, nullptr);
    device->IASetVertexBuffers(0, 1, input, &stride, &offset);
    // One and not two: the index buffer set while `b` was streaming was dropped rather than kept
    // for later, and unbinding the stream does not bring back the earlier inputs.
    EXPECT_EQ(inputs(), 1);
}

TEST_F(StreamOutputTest, StreamOutputBindsOnDefaultBuffersOnly) {
    // Each refused case is otherwise well formed, so the stream-output bind is what gets it
    // refused: the dynamic buffer has its CPU write access, and 16 bytes is a valid constant
    // buffer size.
    struct {
        const char *what;
        D3D10_USAGE usage;
        UINT bind, cpu;
        HRESULT expected;
    } cases[] = {
        {"default", D3D10_USAGE_DEFAULT, D3D10_BIND_STREAM_OUTPUT, 0, S_OK},
        {"with vertex and shader resource binds", D3D10_USAGE_DEFAULT,
         D3D10_BIND_STREAM_OUTPUT | D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_SHADER_RESOURCE, 0, S_OK},
        {"dynamic", D3D10_USAGE_DYNAMIC, D3D10_BIND_STREAM_OUTPUT, D3D10_CPU_ACCESS_WRITE, E_INVALIDARG},
        {"immutable", D3D10_USAGE_IMMUTABLE, D3D10_BIND_STREAM_OUTPUT, 0, E_INVALIDARG},
        {"with a constant bind", D3D10_USAGE_DEFAULT, D3D10_BIND_STREAM_OUTPUT | D3D10_BIND_CONSTANT_BUFFER, 0,
         E_INVALIDARG},
    };
    // Initial data is given in every case because an immutable buffer cannot be created without
    // it.
    const float data[4] = {};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        D3D10_BUFFER_DESC d{16, c.usage, c.bind, c.cpu, 0};
        D3D10_SUBRESOURCE_DATA init{data, 0, 0};
        ComPtr<ID3D10Buffer> b;
        EXPECT_EQ(device->CreateBuffer(&d, &init, b.put()), c.expected);
    }
    // Stream output goes to buffers, so a texture asking for the bind is refused even in a format
    // a stream can write.
    D3D10_TEXTURE2D_DESC t{4, 4, 1, 1, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_STREAM_OUTPUT,
                           0, 0};
    ComPtr<ID3D10Texture2D> texture;
    EXPECT_EQ(device->CreateTexture2D(&t, nullptr, texture.put()), E_INVALIDARG);

    // The formats whose values stream output writes: 32-bit components, one to four.
    struct {
        DXGI_FORMAT format;
        bool streamed;
    } formats[] = {{DXGI_FORMAT_R32G32B32A32_FLOAT, true}, {DXGI_FORMAT_R32G32B32_UINT, true},
                   {DXGI_FORMAT_R32G32_SINT, true},        {DXGI_FORMAT_R32_FLOAT, true},
                   {DXGI_FORMAT_R8G8B8A8_UNORM, false},    {DXGI_FORMAT_R16G16_FLOAT, false},
                   {DXGI_FORMAT_D32_FLOAT, false}};
    for (const auto &f : formats) {
        UINT support = 0;
        ASSERT_EQ(device->CheckFormatSupport(f.format, &support), S_OK) << f.format;
        // Just this one bit of the support mask is compared, as the formats differ in their other
        // uses. D32_FLOAT has a 32-bit component too, but as a depth format it is not streamed.
        EXPECT_EQ((support & D3D10_FORMAT_SUPPORT_SO_BUFFER) != 0, f.streamed) << f.format;
    }
}

}  // namespace zd::test
