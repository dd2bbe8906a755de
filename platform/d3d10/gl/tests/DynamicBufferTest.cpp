// Dynamic vertex and index buffers as Direct3D maps them: a discard hands out memory that no draw
// already issued reads, while those draws keep what they were given; a no-overwrite map writes
// into the same memory, so what earlier draws use stays; bindings follow the buffer's discards
// without being set again; copies read the current contents; and maps the platform refuses are
// refused here too.
#include <zd_d3d10_gl_stats.h>

#include "GlTestSupport.h"

#include <algorithm>

namespace zd::test {
namespace {

const char *kStripeVS = R"(
struct VsIn { float2 pos : Position; float2 uv : Texcoord; };
struct VsOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VsOut main(VsIn i) { VsOut o; o.pos = float4(i.pos, 0.5, 1); o.uv = i.uv; return o; }
)";
const char *kStripePS =
    "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return float4(uv, 0, 1); }";

constexpr UINT kStripes = 16, kWidth = 2 * kStripes, kHeight = 4;
constexpr UINT kQuadBytes = 4 * 16;

// Stripe i: two pixels wide, red i * 17, green full.
void stripeQuad(UINT i, float out[16]) {
    const float x0 = -1.0f + 2.0f * float(i) / kStripes, x1 = -1.0f + 2.0f * float(i + 1) / kStripes;
    const float red = float(i * 17) / 255.0f;
    const float quad[16] = {x0, 1, red, 1, x1, 1, red, 1, x0, -1, red, 1, x1, -1, red, 1};
    std::memcpy(out, quad, sizeof quad);
}
uint32_t stripeColour(UINT i) { return 0xff00ff00u | (i * 17); }

}  // namespace

class DynamicBufferTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        std::vector<uint8_t> code;
        vs = vertexShader(kStripeVS, &code);
        ps = pixelShader(kStripePS);
        ComPtr<ID3D10Blob> signature;
        ASSERT_EQ(D3D10GetInputSignatureBlob(code.data(), code.size(), signature.put()), S_OK);
        const D3D10_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}};
        ASSERT_EQ(
            device->CreateInputLayout(elements, 2, signature->GetBufferPointer(), signature->GetBufferSize(), il.put()),
            S_OK);
        out = target(kWidth, kHeight, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
        bindTarget(rtv.get(), kWidth, kHeight);
        D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
        ASSERT_EQ(device->CreateRasterizerState(&rd, noCull.put()), S_OK);
        device->RSSetState(noCull.get());
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        device->IASetInputLayout(il.get());
        clear();
    }
    ComPtr<ID3D10Buffer> dynamicBuffer(UINT size, UINT bind, const void *initial = nullptr) {
        D3D10_BUFFER_DESC d{size, D3D10_USAGE_DYNAMIC, bind, D3D10_CPU_ACCESS_WRITE, 0};
        D3D10_SUBRESOURCE_DATA init{initial, 0, 0};
        ComPtr<ID3D10Buffer> b;
        EXPECT_EQ(device->CreateBuffer(&d, initial ? &init : nullptr, b.put()), S_OK);
        return b;
    }
    void bindVertices(ID3D10Buffer *buffer, UINT offset) {
        UINT stride = 16;
        device->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    }
    void clear() {
        const float black[4] = {0, 0, 0, 1};
        device->ClearRenderTargetView(rtv.get(), black);
    }
    // Which stripes show their colour; the others must be black.
    void expectStripes(const std::vector<bool> &drawn, const char *what) {
        const std::vector<uint8_t> pixels = readBack(out.get());
        for (UINT i = 0; i < kStripes; ++i)
            for (UINT x : {2 * i, 2 * i + 1})
                EXPECT_EQ(pixel(pixels, kWidth, x, kHeight / 2), drawn[i] ? stripeColour(i) : 0xff000000u)
                    << what << ": stripe " << i << ", x " << x;
    }

    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10PixelShader> ps;
    ComPtr<ID3D10InputLayout> il;
    ComPtr<ID3D10Texture2D> out;
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10RasterizerState> noCull;
};

// Each discard comes after a draw that read the previous contents, more of them in a row than the
// buffer can have in flight, with nothing flushed in between, or with a Flush (which fences what
// the renames left so far wait for) every few stripes; the binding is set once. Where the new
// contents live is the device's choice: memory that no draw has read yet, or memory whose draws
// have all finished (a busy or small machine may well have finished them). An event query behind
// each draw tells which draws are done, so a discard that hands out memory a pending draw still
// reads is caught here even where the driver happens to read vertices early; the stripes then
// show that every draw kept the contents it was given.
TEST_F(DynamicBufferTest, EachDiscardGivesMemoryNoIssuedDrawReadsAndEveryDrawKeepsItsContents) {
    for (UINT flushEvery : {0u, 3u}) {
        SCOPED_TRACE(flushEvery ? "a Flush every 3 stripes" : "nothing flushed");
        clear();
        ComPtr<ID3D10Buffer> stream = dynamicBuffer(kQuadBytes, D3D10_BIND_VERTEX_BUFFER);
        bindVertices(stream.get(), 0);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        // For each piece of memory handed out: the query behind the last draw that read it, and
        // which stripe that was. Queries finish in the order they were issued.
        struct Reader {
            void *memory;
            ComPtr<ID3D10Query> done;
            UINT stripe;
        };
        std::vector<Reader> readers;
        const D3D10_QUERY_DESC event{D3D10_QUERY_EVENT, 0};
        for (UINT i = 0; i < kStripes; ++i) {
            void *mapped = nullptr;
            ASSERT_EQ(stream->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
            ASSERT_NE(mapped, nullptr);
            auto reader =
                std::find_if(readers.begin(), readers.end(), [&](const Reader &r) { return r.memory == mapped; });
            if (reader != readers.end()) {
                EXPECT_EQ(reader->done->GetData(nullptr, 0, D3D10_ASYNC_GETDATA_DONOTFLUSH), S_OK)
                    << "discard " << i << " handed out the memory of stripe " << reader->stripe
                    << "'s draw, which has not finished";
            }
            stripeQuad(i, static_cast<float *>(mapped));
            stream->Unmap();
            device->Draw(4, 0);
            if (reader == readers.end()) reader = readers.insert(readers.end(), Reader{mapped, {}, 0});
            ASSERT_EQ(device->CreateQuery(&event, reader->done.put()), S_OK);
            reader->done->End();
            reader->stripe = i;
            if (flushEvery && i % flushEvery == flushEvery - 1) device->Flush();
        }
        expectStripes(std::vector<bool>(kStripes, true), "one discard per stripe");
    }
}

// A discard does not end the driver's batch of work with a fence of its own: renames left one
// after another share one, made later (at Flush or Present, or once a few of them wait for it).
TEST_F(DynamicBufferTest, DiscardsBetweenDrawsShareTheirFence) {
    ComPtr<ID3D10Buffer> stream = dynamicBuffer(kQuadBytes, D3D10_BIND_VERTEX_BUFFER);
    bindVertices(stream.get(), 0);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    const uint64_t fencesBefore = zd::d3d10::glStats().gl.queries;
    for (UINT i = 0; i < 3; ++i) {
        void *mapped = nullptr;
        ASSERT_EQ(stream->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        stripeQuad(i, static_cast<float *>(mapped));
        stream->Unmap();
        device->Draw(4, 0);
    }
    EXPECT_EQ(zd::d3d10::glStats().gl.queries - fencesBefore, 0u) << "a discard fenced or waited";
    device->Flush();
    std::vector<bool> drawn(kStripes, false);
    drawn[0] = drawn[1] = drawn[2] = true;
    expectStripes(drawn, "three discards");
}

TEST_F(DynamicBufferTest, NoOverwriteAppendsAndKeepsWhatEarlierDrawsUse) {
    ComPtr<ID3D10Buffer> stream = dynamicBuffer(4 * kQuadBytes, D3D10_BIND_VERTEX_BUFFER);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    void *first = nullptr;
    ASSERT_EQ(stream->Map(D3D10_MAP_WRITE_DISCARD, 0, &first), S_OK);
    stripeQuad(3, static_cast<float *>(first));
    stream->Unmap();
    bindVertices(stream.get(), 0);
    device->Draw(4, 0);
    // Two more batches behind it, each drawn from its own offset.
    for (UINT batch = 1; batch <= 2; ++batch) {
        void *mapped = nullptr;
        ASSERT_EQ(stream->Map(D3D10_MAP_WRITE_NO_OVERWRITE, 0, &mapped), S_OK);
        EXPECT_EQ(mapped, first) << "batch " << batch;
        stripeQuad(3 + 4 * batch, reinterpret_cast<float *>(static_cast<uint8_t *>(mapped) + batch * kQuadBytes));
        stream->Unmap();
        bindVertices(stream.get(), batch * kQuadBytes);
        device->Draw(4, 0);
    }
    std::vector<bool> drawn(kStripes, false);
    drawn[3] = drawn[7] = drawn[11] = true;
    expectStripes(drawn, "three batches");
    // The first batch is still there for a draw that comes later.
    clear();
    bindVertices(stream.get(), 0);
    device->Draw(4, 0);
    drawn[7] = drawn[11] = false;
    expectStripes(drawn, "the first batch drawn again");
}

// Six indices per stripe into fixed vertices, written after a discard each time; the index
// buffer is bound once.
TEST_F(DynamicBufferTest, ADynamicIndexBufferIsReadAfterEachOfItsDiscards) {
    std::vector<float> vertices(kStripes * 16);
    for (UINT i = 0; i < kStripes; ++i) stripeQuad(i, vertices.data() + i * 16);
    D3D10_BUFFER_DESC vd{UINT(vertices.size() * 4), D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA init{vertices.data(), 0, 0};
    ComPtr<ID3D10Buffer> vb;
    ASSERT_EQ(device->CreateBuffer(&vd, &init, vb.put()), S_OK);
    bindVertices(vb.get(), 0);
    ComPtr<ID3D10Buffer> indices = dynamicBuffer(16, D3D10_BIND_INDEX_BUFFER);
    device->IASetIndexBuffer(indices.get(), DXGI_FORMAT_R16_UINT, 0);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    std::vector<bool> drawn(kStripes, false);
    for (UINT i = 0; i < kStripes; i += 2) {
        void *mapped = nullptr;
        ASSERT_EQ(indices->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        const uint16_t base = uint16_t(4 * i);
        const uint16_t six[8] = {
            base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3), 0,
            0};
        std::memcpy(mapped, six, sizeof six);
        indices->Unmap();
        device->DrawIndexed(6, 0, 0);
        drawn[i] = true;
    }
    expectStripes(drawn, "every other stripe by index");
}

TEST_F(DynamicBufferTest, CopiesReadTheContentsOfTheLatestMap) {
    const uint8_t initial[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ComPtr<ID3D10Buffer> dynamic = dynamicBuffer(16, D3D10_BIND_VERTEX_BUFFER, initial);
    D3D10_BUFFER_DESC sd{16, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    ComPtr<ID3D10Buffer> staging;
    ASSERT_EQ(device->CreateBuffer(&sd, nullptr, staging.put()), S_OK);
    auto copied = [&] {
        device->CopyResource(staging.get(), dynamic.get());
        void *read = nullptr;
        EXPECT_EQ(staging->Map(D3D10_MAP_READ, 0, &read), S_OK);
        std::vector<uint8_t> bytes(16);
        if (read) std::memcpy(bytes.data(), read, 16);
        staging->Unmap();
        return bytes;
    };
    EXPECT_EQ(copied(), std::vector<uint8_t>(initial, initial + 16));
    // A draw from it, then a discard: the copy reads the new contents, not the drawn ones.
    bindVertices(dynamic.get(), 0);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_POINTLIST);
    device->Draw(1, 0);
    void *mapped = nullptr;
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    std::memset(mapped, 0xab, 16);
    dynamic->Unmap();
    EXPECT_EQ(copied(), std::vector<uint8_t>(16, 0xab));
}

TEST_F(DynamicBufferTest, MapsThePlatformRefusesAreRefused) {
    ComPtr<ID3D10Buffer> dynamic = dynamicBuffer(64, D3D10_BIND_VERTEX_BUFFER);
    const float data[16] = {};
    D3D10_BUFFER_DESC dd{64, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_BUFFER_DESC id{64, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA init{data, 0, 0};
    ComPtr<ID3D10Buffer> fixed, immutable;
    ASSERT_EQ(device->CreateBuffer(&dd, nullptr, fixed.put()), S_OK);
    ASSERT_EQ(device->CreateBuffer(&id, &init, immutable.put()), S_OK);
    struct {
        const char *name;
        ID3D10Buffer *buffer;
        D3D10_MAP type;
        HRESULT expected;
    } cases[] = {
        {"a dynamic buffer is not read", dynamic.get(), D3D10_MAP_READ, E_INVALIDARG},
        {"nor written without a hint", dynamic.get(), D3D10_MAP_WRITE, E_INVALIDARG},
        {"nor both", dynamic.get(), D3D10_MAP_READ_WRITE, E_INVALIDARG},
        {"a default buffer is not mapped", fixed.get(), D3D10_MAP_WRITE_DISCARD, E_INVALIDARG},
        {"nor an immutable one", immutable.get(), D3D10_MAP_WRITE_NO_OVERWRITE, E_INVALIDARG},
    };
    for (const auto &c : cases) {
        void *mapped = reinterpret_cast<void *>(uintptr_t(1));
        EXPECT_EQ(c.buffer->Map(c.type, 0, &mapped), c.expected) << c.name;
        EXPECT_EQ(mapped, nullptr) << c.name;
    }
    EXPECT_EQ(dynamic->Map(D3D10_MAP_WRITE_DISCARD, 0, nullptr), E_INVALIDARG);

    // One map at a time; an unmap of a buffer that is not mapped does nothing.
    void *mapped = nullptr, *again = reinterpret_cast<void *>(uintptr_t(1));
    dynamic->Unmap();
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    EXPECT_EQ(dynamic->Map(D3D10_MAP_WRITE_NO_OVERWRITE, 0, &again), E_FAIL);
    EXPECT_EQ(again, nullptr);
    dynamic->Unmap();
    dynamic->Unmap();
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_NO_OVERWRITE, 0, &again), S_OK);
    EXPECT_EQ(again, mapped);
    dynamic->Unmap();

    // A buffer keeps its device alive: released by the program first, the device still serves
    // the buffer's maps.
    fixed.reset();
    immutable.reset();
    device->ClearState();
    device.reset();
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    EXPECT_NE(mapped, nullptr);
    dynamic->Unmap();
}

}  // namespace zd::test
