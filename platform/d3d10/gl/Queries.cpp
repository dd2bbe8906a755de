// Queries and predicates over GL's query objects and fences, and predication: what each kind
// counts, when its answer is ready, and which work a predicate skips.
//
//   kind                    GL                                         answer (GetDataSize)
//   EVENT                   a fence at End                             BOOL, TRUE once passed
//   OCCLUSION               SAMPLES_PASSED segments                    UINT64 samples
//   TIMESTAMP               a TIMESTAMP counter at End                 UINT64 ns
//   TIMESTAMP_DISJOINT      a fence at End                             1 GHz, never disjoint
//   PIPELINE_STATISTICS     segments of the eight statistics targets   the eight UINT64s
//   OCCLUSION_PREDICATE     SAMPLES_PASSED segments                    BOOL, any sample passed
//   SO_STATISTICS           PRIMITIVES_WRITTEN, PRIMITIVES_GENERATED   written, needed
//   SO_OVERFLOW_PREDICATE   the same two                               BOOL, needed > written
//
// EVENT and TIMESTAMP have no Begin. GetData before the first End is DXGI_ERROR_INVALID_CALL, as
// is GetData while begun; a data size other than GetDataSize's is E_INVALIDARG.
#include <cstdio>
#include <cstring>

#include "Device.h"

namespace zd::d3d10::gl {

namespace {

// The GL targets a counter group runs, in the order of the Direct3D answer's fields.
const GLenum kOcclusionTargets[] = {GL_SAMPLES_PASSED};
const GLenum kStatisticsTargets[] = {
    GL_VERTICES_SUBMITTED_ARB,
    GL_PRIMITIVES_SUBMITTED_ARB,
    GL_VERTEX_SHADER_INVOCATIONS_ARB,
    GL_GEOMETRY_SHADER_INVOCATIONS,
    GL_GEOMETRY_SHADER_PRIMITIVES_EMITTED_ARB,
    GL_CLIPPING_INPUT_PRIMITIVES_ARB,
    GL_CLIPPING_OUTPUT_PRIMITIVES_ARB,
    GL_FRAGMENT_SHADER_INVOCATIONS_ARB,
};
const GLenum kStreamOutTargets[] = {GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, GL_PRIMITIVES_GENERATED};

struct Targets {
    const GLenum *list;
    int count;
};
Targets targetsOf(CounterGroup group) {
    switch (group) {
    case CounterGroup::Occlusion: return {kOcclusionTargets, 1};
    case CounterGroup::Statistics: return {kStatisticsTargets, 8};
    case CounterGroup::StreamOut: return {kStreamOutTargets, 2};
    case CounterGroup::Uncounted: break;
    }
    return {nullptr, 0};
}

CounterGroup groupOf(D3D10_QUERY kind) {
    switch (kind) {
    case D3D10_QUERY_OCCLUSION:
    case D3D10_QUERY_OCCLUSION_PREDICATE: return CounterGroup::Occlusion;
    case D3D10_QUERY_PIPELINE_STATISTICS: return CounterGroup::Statistics;
    case D3D10_QUERY_SO_STATISTICS:
    case D3D10_QUERY_SO_OVERFLOW_PREDICATE: return CounterGroup::StreamOut;
    default: return CounterGroup::Uncounted;
    }
}

bool hasBegin(D3D10_QUERY kind) { return kind != D3D10_QUERY_EVENT && kind != D3D10_QUERY_TIMESTAMP; }
bool usesFence(D3D10_QUERY kind) { return kind == D3D10_QUERY_EVENT || kind == D3D10_QUERY_TIMESTAMP_DISJOINT; }

bool available(GLuint name) {
    GLuint done = 0;
    ZGL(queries, glGetQueryObjectuiv)(name, GL_QUERY_RESULT_AVAILABLE, &done);
    return done != 0;
}

uint64_t result64(GLuint name) {
    GLuint64 v = 0;
    ZGL(queries, glGetQueryObjectui64v)(name, GL_QUERY_RESULT, &v);
    return v;
}

}  // namespace

// Query names come from glGenQueries and take their target at their first Begin: Mesa's
// glCreateQueries refuses the pipeline-statistics targets.
QuerySegment::QuerySegment(int n) : count(n) { ZGL(objects, glGenQueries)(n, names); }
QuerySegment::~QuerySegment() { ZGL(objects, glDeleteQueries)(count, names); }

void QueryState::make(D3D10_QUERY k) {
    kind = k;
    group = groupOf(k);
    if (kind == D3D10_QUERY_TIMESTAMP) ZGL(objects, glGenQueries)(1, &timestamp);
}

void QueryState::begin(Device *device) {
    if (!hasBegin(kind)) return;
    if (phase == Phase::Begun && group != CounterGroup::Uncounted) device->endCounting(this);  // begins anew
    segments.clear();
    if (group != CounterGroup::Uncounted) device->beginCounting(this);
    phase = Phase::Begun;
}

void QueryState::end(Device *device) {
    if (hasBegin(kind) && phase != Phase::Begun) return;  // an End with no Begin is ignored
    if (group != CounterGroup::Uncounted) device->endCounting(this);
    if (kind == D3D10_QUERY_TIMESTAMP) ZGL(queries, glQueryCounter)(timestamp, GL_TIMESTAMP);
    if (usesFence(kind)) {
        if (fence) ZGL(objects, glDeleteSync)(fence);
        fence = ZGL(objects, glFenceSync)(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    phase = Phase::Ended;
}

UINT QueryState::dataSize() const {
    switch (kind) {
    case D3D10_QUERY_EVENT:
    case D3D10_QUERY_OCCLUSION_PREDICATE:
    case D3D10_QUERY_SO_OVERFLOW_PREDICATE: return sizeof(BOOL);
    case D3D10_QUERY_OCCLUSION:
    case D3D10_QUERY_TIMESTAMP: return sizeof(UINT64);
    case D3D10_QUERY_TIMESTAMP_DISJOINT: return sizeof(D3D10_QUERY_DATA_TIMESTAMP_DISJOINT);
    case D3D10_QUERY_PIPELINE_STATISTICS: return sizeof(D3D10_QUERY_DATA_PIPELINE_STATISTICS);
    case D3D10_QUERY_SO_STATISTICS: return sizeof(D3D10_QUERY_DATA_SO_STATISTICS);
    }
    return 0;
}

HRESULT QueryState::getData(void *data, UINT size, UINT flags) {
    if (data && size != dataSize()) return E_INVALIDARG;
    if (phase != Phase::Ended) return DXGI_ERROR_INVALID_CALL;
    const bool flush = !(flags & D3D10_ASYNC_GETDATA_DONOTFLUSH);
    // Ready when the fence has passed, or when every GL query behind it has its result.
    if (fence) {
        const GLenum r = ZGL(queries, glClientWaitSync)(fence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (r != GL_ALREADY_SIGNALED && r != GL_CONDITION_SATISFIED && r != GL_WAIT_FAILED) return S_FALSE;
    }
    bool ready = !timestamp || available(timestamp);
    for (const auto &segment : segments)
        for (int i = 0; ready && i < segment->count; ++i) ready = available(segment->names[i]);
    if (!ready) {
        if (flush) ZGL(submits, glFlush)();
        return S_FALSE;
    }
    if (!data) return S_OK;
    uint64_t values[8] = {};
    for (const auto &segment : segments)
        for (int i = 0; i < segment->count; ++i) values[i] += result64(segment->names[i]);
    if (timestamp) values[0] = result64(timestamp);
    switch (kind) {
    case D3D10_QUERY_EVENT: {
        const BOOL done = TRUE;
        std::memcpy(data, &done, sizeof done);
        break;
    }
    case D3D10_QUERY_OCCLUSION:
    case D3D10_QUERY_TIMESTAMP: std::memcpy(data, &values[0], sizeof(UINT64)); break;
    case D3D10_QUERY_TIMESTAMP_DISJOINT: {
        // GL's timestamps are nanoseconds and never jump, so every interval is measured at 1 GHz.
        D3D10_QUERY_DATA_TIMESTAMP_DISJOINT d{};
        d.Frequency = 1000000000ull;
        d.Disjoint = FALSE;
        std::memcpy(data, &d, sizeof d);
        break;
    }
    case D3D10_QUERY_PIPELINE_STATISTICS:
        std::memcpy(data, values, sizeof(D3D10_QUERY_DATA_PIPELINE_STATISTICS));
        break;
    case D3D10_QUERY_OCCLUSION_PREDICATE: {
        const BOOL any = values[0] != 0;
        std::memcpy(data, &any, sizeof any);
        break;
    }
    case D3D10_QUERY_SO_STATISTICS: {
        const D3D10_QUERY_DATA_SO_STATISTICS d{values[0], values[1]};
        std::memcpy(data, &d, sizeof d);
        break;
    }
    case D3D10_QUERY_SO_OVERFLOW_PREDICATE: {
        const BOOL overflow = values[1] > values[0];
        std::memcpy(data, &overflow, sizeof overflow);
        break;
    }
    }
    return S_OK;
}

bool QueryState::answer(bool wait, bool &value) {
    BOOL result = FALSE;
    HRESULT hr = getData(&result, sizeof result, 0);
    while (wait && hr == S_FALSE) {
        // The result is on its way: wait for the GPU rather than spin on the flush.
        for (const auto &segment : segments)
            for (int i = 0; i < segment->count; ++i) result64(segment->names[i]);
        hr = getData(&result, sizeof result, 0);
    }
    if (hr != S_OK) return false;
    value = result != FALSE;
    return true;
}

void QueryState::release(Device *device) {
    if (device && phase == Phase::Begun && group != CounterGroup::Uncounted) device->endCounting(this);
    phase = Phase::Fresh;
    segments.clear();
    if (timestamp) ZGL(objects, glDeleteQueries)(1, &timestamp);
    timestamp = 0;
    if (fence) ZGL(objects, glDeleteSync)(fence);
    fence = nullptr;
}

// ---- The device's side ----

void Device::closeSegment(CounterGroup group) {
    Counting &c = counting_[int(group)];
    if (!c.open) return;
    const Targets t = targetsOf(group);
    for (int i = 0; i < t.count; ++i) ZGL(queries, glEndQuery)(t.list[i]);
    c.open.reset();
}

void Device::openSegment(CounterGroup group) {
    Counting &c = counting_[int(group)];
    const Targets t = targetsOf(group);
    c.open = std::make_shared<QuerySegment>(t.count);
    for (int i = 0; i < t.count; ++i) ZGL(queries, glBeginQuery)(t.list[i], c.open->names[i]);
    for (QueryState *q : c.begun) q->segments.push_back(c.open);
}

void Device::beginCounting(QueryState *query) {
    closeSegment(query->group);
    counting_[int(query->group)].begun.push_back(query);
    openSegment(query->group);
}

void Device::endCounting(QueryState *query) {
    Counting &c = counting_[int(query->group)];
    closeSegment(query->group);
    for (size_t i = 0; i < c.begun.size(); ++i)
        if (c.begun[i] == query) {
            c.begun.erase(c.begun.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (!c.begun.empty()) openSegment(query->group);
}

// A draw that streams counts the primitives GL wrote for it. GL counts them into one query at a
// time, so while SO statistics are begun the draw gets a segment of its own, which those queries
// add up as any other.
void Device::beginStreamCount() {
    const CounterGroup group = CounterGroup::StreamOut;
    if (counting_[int(group)].open) {
        closeSegment(group);
        openSegment(group);
        streamSegment_ = counting_[int(group)].open;
        return;
    }
    if (!streamCountQuery_) ZGL(objects, glGenQueries)(1, &streamCountQuery_);
    ZGL(queries, glBeginQuery)(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, streamCountQuery_);
}

uint64_t Device::endStreamCount() {
    const CounterGroup group = CounterGroup::StreamOut;
    if (!streamSegment_) {
        ZGL(queries, glEndQuery)(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
        return result64(streamCountQuery_);
    }
    const std::shared_ptr<QuerySegment> segment = std::move(streamSegment_);
    closeSegment(group);
    openSegment(group);
    return result64(segment->names[0]);
}

namespace {

const char *queryRefusal(const D3D10_QUERY_DESC &desc, bool statistics) {
    if (unsigned(desc.Query) > D3D10_QUERY_SO_OVERFLOW_PREDICATE) return "Query is no D3D10_QUERY value";
    if (desc.MiscFlags & ~UINT(D3D10_QUERY_MISC_PREDICATEHINT)) return "MiscFlags names more than PREDICATEHINT";
    if (desc.Query == D3D10_QUERY_PIPELINE_STATISTICS && !statistics)
        return "pipeline statistics need GL_ARB_pipeline_statistics_query, which this driver lacks";
    return nullptr;
}

}  // namespace

HRESULT Device::CreateQuery(const D3D10_QUERY_DESC *desc, ID3D10Query **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateQuery", "no description");
    if (const char *why = queryRefusal(*desc, pipelineStatistics_)) return refuse("CreateQuery", "%s", why);
    if (!out) return S_FALSE;
    *out = new Query(this, *desc);
    return S_OK;
}

HRESULT Device::CreatePredicate(const D3D10_QUERY_DESC *desc, ID3D10Predicate **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreatePredicate", "no description");
    if (desc->Query != D3D10_QUERY_OCCLUSION_PREDICATE && desc->Query != D3D10_QUERY_SO_OVERFLOW_PREDICATE)
        return refuse("CreatePredicate", "Query %d is neither OCCLUSION_PREDICATE nor SO_OVERFLOW_PREDICATE",
                      int(desc->Query));
    if (const char *why = queryRefusal(*desc, pipelineStatistics_)) return refuse("CreatePredicate", "%s", why);
    if (!out) return S_FALSE;
    *out = new Predicate(this, *desc);
    return S_OK;
}

void Device::SetPredication(ID3D10Predicate *predicate, BOOL value) {
    countD3dCall();
    predicate_.share(predicate);
    predicateValue_ = value;
}

void Device::GetPredication(ID3D10Predicate **predicate, BOOL *value) {
    countD3dCall();
    if (predicate) {
        *predicate = predicate_.get();
        if (*predicate) (*predicate)->AddRef();
    }
    if (value) *value = predicateValue_;
}

// The work is skipped when the predicate's answer equals the value it was set with. A predicate
// never ended has no answer and skips nothing.
bool Device::predicatedAway() {
    if (!predicate_) return false;
    bool answer = false;
    if (!static_cast<Predicate *>(predicate_.get())->state.answer(true, answer)) return false;
    return answer == (predicateValue_ != FALSE);
}

bool Device::beginPredicatedDraw() {
    if (!predicate_) return true;
    QueryState &q = static_cast<Predicate *>(predicate_.get())->state;
    if (q.kind != D3D10_QUERY_OCCLUSION_PREDICATE || q.phase != QueryState::Phase::Ended || q.segments.size() != 1)
        return !predicatedAway();
    // GL draws when samples passed, or with the inverted mode when none did: the answer that
    // skips is the value set, so the draw is made on the other one. The GPU decides; nothing waits.
    ZGL(state, glBeginConditionalRender)
    (q.segments[0]->names[0], predicateValue_ ? GL_QUERY_WAIT_INVERTED : GL_QUERY_WAIT);
    conditionalRenderOn_ = true;
    return true;
}

void Device::endPredicatedDraw() {
    if (!conditionalRenderOn_) return;
    ZGL(state, glEndConditionalRender)();
    conditionalRenderOn_ = false;
}

}  // namespace zd::d3d10::gl
