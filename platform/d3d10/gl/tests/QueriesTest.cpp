// Every query kind with its answer's size and the calls it refuses, occlusion counts and
// predicates, timestamps, pipeline statistics, and predication skipping draws and clears.
#include "GlTestSupport.h"

namespace zd::test {

// Every test starts from a bound 8 by 8 target cleared to black and shaders that paint it red. One
// draw covers all 64 texels, which is where the expected sample counts come from.
class QueriesTest : public GlDeviceTest {
protected:
    // The base SetUp has to run first, because everything after it needs the device.
    void SetUp() override {
        GlDeviceTest::SetUp();
        vs = vertexShader(kFullScreenVS);
        ps = pixelShader("float4 main() : SV_Target { return float4(1, 0, 0, 1); }");
        out = target(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
        bindTarget(rtv.get(), 8, 8);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        clear(0, 0, 0);
    }
    // After a failed creation the pointer comes back as it is, normally empty, so callers that
    // must not go on check it themselves.
    ComPtr<ID3D10Query> query(D3D10_QUERY kind) {
        D3D10_QUERY_DESC d{kind, 0};
        ComPtr<ID3D10Query> q;
        EXPECT_EQ(device->CreateQuery(&d, q.put()), S_OK) << kind;
        return q;
    }
    ComPtr<ID3D10Predicate> predicate(D3D10_QUERY kind = D3D10_QUERY_OCCLUSION_PREDICATE) {
        D3D10_QUERY_DESC d{kind, 0};
        ComPtr<ID3D10Predicate> p;
        EXPECT_EQ(device->CreatePredicate(&d, p.put()), S_OK) << kind;
        return p;
    }
    // Three vertices make one triangle that covers the whole target: 64 samples for each call.
    void drawFull() { device->Draw(3, 0); }
    // Alpha is fixed at 1, so the top byte of a cleared texel is always ff.
    void clear(float r, float g, float b) {
        const FLOAT c[4] = {r, g, b, 1};
        device->ClearRenderTargetView(rtv.get(), c);
    }
    // Reading back involves a copy, so no predicate may be set when this is called.
    uint32_t centre() { return pixel(readBack(out.get()), 8, 4, 4); }

    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10PixelShader> ps;
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out;
};

TEST_F(QueriesTest, EveryKindHasItsSizeAndRefusesCallsOutOfOrder) {
    struct {
        D3D10_QUERY kind;
        UINT size;
        // Events and timestamps mark a single moment and have only End; the others measure a span
        // and need Begin first.
        bool hasBegin;
    } kinds[] = {
        {D3D10_QUERY_EVENT, sizeof(BOOL), false},
        {D3D10_QUERY_OCCLUSION, sizeof(UINT64), true},
        {D3D10_QUERY_TIMESTAMP, sizeof(UINT64), false},
        {D3D10_QUERY_TIMESTAMP_DISJOINT, sizeof(D3D10_QUERY_DATA_TIMESTAMP_DISJOINT), true},
        {D3D10_QUERY_PIPELINE_STATISTICS, sizeof(D3D10_QUERY_DATA_PIPELINE_STATISTICS), true},
        {D3D10_QUERY_OCCLUSION_PREDICATE, sizeof(BOOL), true},
        {D3D10_QUERY_SO_STATISTICS, sizeof(D3D10_QUERY_DATA_SO_STATISTICS), true},
        {D3D10_QUERY_SO_OVERFLOW_PREDICATE, sizeof(BOOL), true},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(int(k.kind));
        ComPtr<ID3D10Query> q = query(k.kind);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->GetDataSize(), k.size);
        // Larger than any answer in the table, with room for the call below that asks for one byte
        // too many.
        uint8_t data[128] = {};
        EXPECT_EQ(q->GetData(data, k.size, 0), DXGI_ERROR_INVALID_CALL);  // never issued
        if (k.hasBegin) {
            q->Begin();
            EXPECT_EQ(q->GetData(data, k.size, 0), DXGI_ERROR_INVALID_CALL);  // still running
        }
        drawFull();
        q->End();
        // A wrong size is refused whether or not the answer has arrived, so no waiting is needed
        // first.
        EXPECT_EQ(q->GetData(data, k.size + 1, 0), E_INVALIDARG);
        HRESULT hr = S_FALSE;
        // S_FALSE means the answer is not ready yet. The limit turns an answer that never comes
        // into a failure instead of a hang, and any other code ends the loop at once.
        for (int spins = 0; spins < 10000000 && hr == S_FALSE; ++spins) hr = q->GetData(data, k.size, 0);
        EXPECT_EQ(hr, S_OK);
        // With no buffer and size 0 the call only asks whether the answer is ready.
        EXPECT_EQ(q->GetData(nullptr, 0, 0), S_OK);
        D3D10_QUERY_DESC desc{};
        q->GetDesc(&desc);
        EXPECT_EQ(desc.Query, k.kind);
    }
    // The kinds run from 0 to 7, so 8 is the first value past the end.
    D3D10_QUERY_DESC bad{D3D10_QUERY(8), 0};
    ComPtr<ID3D10Query> refused;
    EXPECT_EQ(device->CreateQuery(&bad, refused.put()), E_INVALIDARG);
    // A plain occlusion query answers with a number of samples and cannot serve as a predicate.
    D3D10_QUERY_DESC notPredicate{D3D10_QUERY_OCCLUSION, 0};
    ComPtr<ID3D10Predicate> refusedPredicate;
    EXPECT_EQ(device->CreatePredicate(&notPredicate, refusedPredicate.put()), E_INVALIDARG);
    D3D10_QUERY_DESC hint{D3D10_QUERY_OCCLUSION_PREDICATE, D3D10_QUERY_MISC_PREDICATEHINT};
    EXPECT_EQ(device->CreatePredicate(&hint, refusedPredicate.put()), S_OK);
}

TEST_F(QueriesTest, OcclusionCountsSamplesAndPredicatesSayWhetherAnyPassed) {
    ComPtr<ID3D10Query> samples = query(D3D10_QUERY_OCCLUSION);
    ComPtr<ID3D10Predicate> any = predicate();
    samples->Begin();
    any->Begin();
    drawFull();
    samples->End();
    any->End();
    // One sample for each texel of the 8 by 8 target.
    EXPECT_EQ(answer<UINT64>(samples.get()), 64u);
    EXPECT_EQ(answer<BOOL>(any.get()), TRUE);

    // The same objects are begun again, so an answer left over from the first run would show up as
    // 64 and TRUE.
    samples->Begin();
    any->Begin();
    samples->End();  // nothing drawn
    any->End();
    EXPECT_EQ(answer<UINT64>(samples.get()), 0u);
    EXPECT_EQ(answer<BOOL>(any.get()), FALSE);
}

// Queries of one kind may overlap: each counts what was drawn while it was begun.
TEST_F(QueriesTest, OverlappingQueriesOfOneKindEachCountTheirOwnSpan) {
    // The outer query spans both draws (2 x 64 = 128), the inner one only the second (64), and the
    // predicate begins after both and sees none.
    ComPtr<ID3D10Query> outer = query(D3D10_QUERY_OCCLUSION), inner = query(D3D10_QUERY_OCCLUSION);
    ComPtr<ID3D10Predicate> late = predicate();
    outer->Begin();
    drawFull();
    inner->Begin();
    drawFull();
    late->Begin();
    // The query begun first also ends first, so the spans overlap without being nested.
    outer->End();
    inner->End();
    late->End();
    EXPECT_EQ(answer<UINT64>(outer.get()), 128u);
    EXPECT_EQ(answer<UINT64>(inner.get()), 64u);
    EXPECT_EQ(answer<BOOL>(late.get()), FALSE);
    // A query released while begun leaves the others counting.
    outer->Begin();
    {
        ComPtr<ID3D10Query> dropped = query(D3D10_QUERY_OCCLUSION);
        // Goes out of scope with no End, while the outer query is still counting.
        dropped->Begin();
    }
    drawFull();
    outer->End();
    // Also shows that a query begun again starts from 0: one draw gives 64, not 64 on top of the
    // earlier 128.
    EXPECT_EQ(answer<UINT64>(outer.get()), 64u);
}

TEST_F(QueriesTest, TimestampsAdvanceAtTheDisjointQuerysFrequency) {
    ComPtr<ID3D10Query> disjoint = query(D3D10_QUERY_TIMESTAMP_DISJOINT);
    ComPtr<ID3D10Query> first = query(D3D10_QUERY_TIMESTAMP), second = query(D3D10_QUERY_TIMESTAMP);
    // The disjoint query has to enclose both timestamps, since its frequency and its flag apply
    // only to stamps taken within its span.
    disjoint->Begin();
    first->End();
    for (int i = 0; i < 20; ++i) drawFull();
    second->End();
    disjoint->End();
    const auto d = answer<D3D10_QUERY_DATA_TIMESTAMP_DISJOINT>(disjoint.get());
    // A thousand million ticks a second, so one tick is a nanosecond.
    EXPECT_EQ(d.Frequency, 1000000000u);
    EXPECT_EQ(d.Disjoint, FALSE);
    const UINT64 t1 = answer<UINT64>(first.get()), t2 = answer<UINT64>(second.get());
    EXPECT_GT(t1, 0u);
    // Equal stamps are allowed, because a coarse clock may not move between the two.
    EXPECT_GE(t2, t1);
}

TEST_F(QueriesTest, PipelineStatisticsCountOneTriangle) {
    ComPtr<ID3D10Query> stats = query(D3D10_QUERY_PIPELINE_STATISTICS);
    stats->Begin();
    drawFull();
    stats->End();
    const auto s = answer<D3D10_QUERY_DATA_PIPELINE_STATISTICS>(stats.get());
    // The input counts follow from Draw(3, 0) alone and are exact. The shader and clipper counts
    // below are lower bounds, as a GPU may do more work than the minimum.
    EXPECT_EQ(s.IAVertices, 3u);
    EXPECT_EQ(s.IAPrimitives, 1u);
    EXPECT_GE(s.VSInvocations, 3u);
    // No geometry shader is bound, so this has to be exactly 0.
    EXPECT_EQ(s.GSInvocations, 0u);
    EXPECT_GE(s.CInvocations, 1u);
    EXPECT_GE(s.PSInvocations, 64u);
}

// Work is skipped when the predicate's answer equals the value set with it: draws through the
// GPU's conditional rendering, clears and copies by the answer itself.
TEST_F(QueriesTest, PredicationSkipsWorkWhenTheAnswerIsTheValueSet) {
    // Each predicate is run once up front, and its answer is then used by several cases below.
    ComPtr<ID3D10Predicate> none = predicate(), some = predicate();
    none->Begin();
    none->End();  // no samples: FALSE
    some->Begin();
    drawFull();
    some->End();  // TRUE
    clear(0, 0, 0);

    struct {
        const char *what;
        // Borrowed from none and some, which outlive the table.
        ID3D10Predicate *predicate;
        BOOL value;
        bool drawn;
    } cases[] = {
        {"FALSE answer, FALSE value: skipped", none.get(), FALSE, false},
        {"FALSE answer, TRUE value: drawn", none.get(), TRUE, true},
        {"TRUE answer, TRUE value: skipped", some.get(), TRUE, false},
        {"TRUE answer, FALSE value: drawn", some.get(), FALSE, true},
        {"no predicate: drawn", nullptr, TRUE, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left its own predicate set; the clear to black must run in
        // every case.
        device->SetPredication(nullptr, FALSE);
        clear(0, 0, 0);
        device->SetPredication(c.predicate, c.value);
        drawFull();
        device->SetPredication(nullptr, FALSE);  // the read-back's copy would be predicated too
        // Red over black if the draw ran (0xff0000ff), and still black if it was skipped
        // (0xff000000).
        EXPECT_EQ(centre(), c.drawn ? 0xff0000ffu : 0xff000000u);
        device->SetPredication(c.predicate, c.value);
        clear(0, 1, 0);  // a clear is predicated as well
        device->SetPredication(nullptr, FALSE);
        // Green replaces the red where work runs. A skipped case is still black, because its draw
        // was skipped as well.
        EXPECT_EQ(centre(), c.drawn ? 0xff00ff00u : 0xff000000u);
    }

    device->SetPredication(some.get(), TRUE);
    ID3D10Predicate *got = nullptr;
    BOOL value = FALSE;
    device->GetPredication(&got, &value);
    EXPECT_EQ(got, some.get());
    EXPECT_EQ(value, TRUE);
    // GetPredication hands out a reference, which has to be given back.
    if (got) got->Release();
    device->ClearState();
    device->GetPredication(&got, &value);
    EXPECT_EQ(got, nullptr);
    // value was TRUE from the call before, so FALSE here shows that ClearState reset it and the
    // getter wrote it.
    EXPECT_EQ(value, FALSE);
}

}  // namespace zd::test
