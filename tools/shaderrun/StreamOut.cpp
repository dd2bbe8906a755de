// shaderrun's --stream-out: see StreamOut.h.
#include "StreamOut.h"

#include <d3d10shader.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Returns false so that a caller can report a failure and leave in one return statement.
bool fail(const std::string &message) {
    std::fprintf(stderr, "shaderrun: %s\n", message.c_str());
    return false;
}

// The most a stream may take: far more than a shader run makes, small enough to allocate.
constexpr uint64_t kMaxStreamBytes = uint64_t(256) << 20;

}  // namespace

// The bytes are copied before the call goes on, because the caller's memory need not outlive it. A
// creation that fails on the inner device still replaces the kept code, while a null pointer
// leaves the earlier code in place.
HRESULT StageKeepingDevice::CreateVertexShader(const void *code, SIZE_T size, ID3D10VertexShader **out) {
    if (code) vertexCode.assign(static_cast<const uint8_t *>(code), static_cast<const uint8_t *>(code) + size);
    return inner->CreateVertexShader(code, size, out);
}

HRESULT StageKeepingDevice::CreateGeometryShader(const void *code, SIZE_T size, ID3D10GeometryShader **out) {
    if (code) geometryCode.assign(static_cast<const uint8_t *>(code), static_cast<const uint8_t *>(code) + size);
    return inner->CreateGeometryShader(code, size, out);
}

HRESULT StageKeepingDevice::CreatePixelShader(const void *code, SIZE_T size, ID3D10PixelShader **out) {
    if (code) pixelCode.assign(static_cast<const uint8_t *>(code), static_cast<const uint8_t *>(code) + size);
    return inner->CreatePixelShader(code, size, out);
}

// Call it after the shader is loaded and before the draw selects it, while the kept code is still
// this shader's. Pass a fresh capture, since outputs are appended to it. If only the buffer or
// query fails, the shader already has its streaming stage.
bool prepareStream(ID3D10Device1 *device, const StageKeepingDevice &kept, Shader &shader,
                   D3D10_PRIMITIVE_TOPOLOGY topology, uint64_t vertices, StreamCapture &out) {
    // The kept code alone cannot decide this: it belongs to the last geometry stage made on the
    // device, perhaps another shader's.
    const bool geometry = shader.geometryShader && !kept.geometryCode.empty();
    const std::vector<uint8_t> &code = geometry ? kept.geometryCode : kept.vertexCode;
    zd::ComPtr<ID3D10ShaderReflection> reflection;
    D3D10_SHADER_DESC desc{};
    if (code.empty() || FAILED(D3D10ReflectShader(code.data(), code.size(), reflection.put())) || !reflection ||
        FAILED(reflection->GetDesc(&desc)))
        return fail("--stream-out: the stage's code cannot be read");
    // Every output, whole: the declaration names them as the signature lists them.
    std::vector<D3D10_SO_DECLARATION_ENTRY> entries;
    UINT components = 0;
    for (UINT i = 0; i < desc.OutputParameters; ++i) {
        D3D10_SIGNATURE_PARAMETER_DESC p{};
        // A parameter with an empty mask must be skipped here, or the search for its first set bit
        // below would not end.
        if (FAILED(reflection->GetOutputParameterDesc(i, &p)) || !p.Mask) continue;
        // The mask has one bit per component from x to w: 0x3 gives first 0 and count 2, 0xC gives
        // first 2 and count 2.
        UINT first = 0, count = 0;
        while (!(p.Mask & (1u << first))) ++first;
        while (first + count < 4 && (p.Mask & (1u << (first + count)))) ++count;
        // The entry borrows the semantic name from the reflection, which therefore has to live
        // until the streaming stage is made.
        entries.push_back({p.SemanticName, p.SemanticIndex, BYTE(first), BYTE(count), 0});
        std::string name = p.SemanticName;
        // Index 0 is left out of the printed name: TEXCOORD for index 0, TEXCOORD1 for index 1.
        if (p.SemanticIndex) name += std::to_string(p.SemanticIndex);
        out.outputs.push_back({name, count, p.ComponentType});
        components += count;
    }
    if (entries.empty()) return fail("--stream-out: the stage writes no output to stream");
    if (components > D3D10_SO_SINGLE_BUFFER_COMPONENT_LIMIT)
        return fail("--stream-out: the stage's outputs have " + std::to_string(components) +
                    " components; one stream takes at most 64");
    // Every component takes four bytes and nothing pads them: a float4 and a float2 make 6
    // components, so a stride of 24. vertexLine relies on this packing.
    out.stride = components * 4;
    zd::ComPtr<ID3D10GeometryShader> streaming;
    // Direct3D also accepts a vertex stage's code here, which streams that stage's outputs with no
    // geometry stage written.
    if (FAILED(device->CreateGeometryShaderWithStreamOutput(code.data(), code.size(), entries.data(),
                                                            UINT(entries.size()), out.stride, streaming.put())) ||
        !streaming)
        return fail("--stream-out: the device refused to stream the stage's outputs");
    shader.geometryShader = streaming;

    // What one primitive streams, and the most the draw can make: a geometry stage emits at
    // most its vertex count per input primitive, a vertex stage at most three per vertex.
    UINT most = 3;
    if (geometry) {
        // Stream output writes strips out as separate primitives, so a line strip counts two
        // vertices per line and a triangle strip three per triangle.
        out.verticesPerPrimitive = desc.GSOutputTopology == D3D10_PRIMITIVE_TOPOLOGY_POINTLIST   ? 1
                                   : desc.GSOutputTopology == D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP ? 2
                                                                                                 : 3;
        most = desc.GSMaxOutputVertexCount ? desc.GSMaxOutputVertexCount : 1024;
    } else {
        out.verticesPerPrimitive =
            topology == D3D10_PRIMITIVE_TOPOLOGY_POINTLIST                                                    ? 1
            : topology == D3D10_PRIMITIVE_TOPOLOGY_LINELIST || topology == D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP ? 2
                                                                                                              : 3;
    }
    // Three vertices without a geometry stage, at a stride of 24, reserve 3 * 3 * 24 = 216 bytes.
    const uint64_t bytes = vertices * most * out.stride;
    if (bytes > kMaxStreamBytes)
        return fail("--stream-out: the draw could stream " + std::to_string(bytes >> 20) +
                    " MiB, more than the 256 MiB shaderrun keeps");
    // The limit checked above makes the narrowing to UINT lossless.
    D3D10_BUFFER_DESC b{UINT(bytes), D3D10_USAGE_DEFAULT, D3D10_BIND_STREAM_OUTPUT, 0, 0};
    const D3D10_QUERY_DESC q{D3D10_QUERY_SO_STATISTICS, 0};
    if (FAILED(device->CreateBuffer(&b, nullptr, out.buffer.put())) ||
        FAILED(device->CreateQuery(&q, out.statistics.put())))
        return fail("--stream-out: no buffer for the stream");
    return true;
}

// Belongs directly before the draw, after the other state is committed, so that the query counts
// this draw alone. Offset 0 writes from the start of the buffer.
void beginStream(ID3D10Device1 *device, StreamCapture &capture) {
    ID3D10Buffer *targets[] = {capture.buffer.get()};
    const UINT offsets[] = {0};
    device->SOSetTargets(1, targets, offsets);
    capture.statistics->Begin();
}

namespace {

// One vertex as "0: SV_POSITION=(-1, 1, 0.5, 1) TEXCOORD=(0, 1) ID=3".
std::string vertexLine(const StreamCapture &capture, uint64_t index, const uint8_t *bytes) {
    // Walks the bytes in the order prepareStream declared the outputs, four per component.
    std::string line = std::to_string(index) + ":";
    for (const StreamedOutput &o : capture.outputs) {
        line += " " + o.name + "=" + (o.components > 1 ? "(" : "");
        for (UINT c = 0; c < o.components; ++c, bytes += 4) {
            char text[32];
            uint32_t bits;
            std::memcpy(&bits, bytes, 4);
            float f;
            std::memcpy(&f, bytes, 4);
            // The same bits print by declared type: 0x3F800000 is 1 as a float and 1065353216 as
            // an unsigned integer. Nine significant digits are enough to recover a float exactly.
            if (o.type == D3D10_REGISTER_COMPONENT_UINT32) std::snprintf(text, sizeof text, "%u", bits);
            else if (o.type == D3D10_REGISTER_COMPONENT_SINT32) std::snprintf(text, sizeof text, "%d", int32_t(bits));
            else std::snprintf(text, sizeof text, "%.9g", double(f));
            line += (c ? ", " : "") + std::string(text);
        }
        line += o.components > 1 ? ")" : "";
    }
    return line + "\n";
}

}  // namespace

// Call it after beginStream and the draw. It ends the count, unbinds the buffer, then copies it to
// memory the CPU can read. A draw that streamed nothing leaves an empty file and still succeeds.
bool finishStream(ID3D10Device1 *device, StreamCapture &capture, const char *path) {
    capture.statistics->End();
    device->SOSetTargets(0, nullptr, nullptr);
    D3D10_QUERY_DATA_SO_STATISTICS stats{};
    // S_FALSE means the result is not ready yet, so this waits until the device has finished the
    // draw.
    HRESULT hr = S_FALSE;
    while (hr == S_FALSE) hr = capture.statistics->GetData(&stats, sizeof stats, 0);
    if (FAILED(hr)) return fail("--stream-out: the device did not say what was streamed");
    // An overfull buffer is only reported; the primitives that fit are still written.
    if (stats.PrimitivesStorageNeeded > stats.NumPrimitivesWritten)
        std::fprintf(stderr, "shaderrun: --stream-out: %llu of %llu primitives fit and are written\n",
                     static_cast<unsigned long long>(stats.NumPrimitivesWritten),
                     static_cast<unsigned long long>(stats.PrimitivesStorageNeeded));
    const uint64_t vertices = stats.NumPrimitivesWritten * capture.verticesPerPrimitive;
    D3D10_BUFFER_DESC d;
    // Starting from the buffer's own description keeps the sizes equal, as CopyResource requires;
    // a staging buffer may have no bind flags.
    capture.buffer->GetDesc(&d);
    d.Usage = D3D10_USAGE_STAGING;
    d.BindFlags = 0;
    d.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    zd::ComPtr<ID3D10Buffer> staging;
    void *mapped = nullptr;
    if (FAILED(device->CreateBuffer(&d, nullptr, staging.put())) || !staging)
        return fail("--stream-out: the stream cannot be read back");
    device->CopyResource(staging.get(), capture.buffer.get());
    if (FAILED(staging->Map(D3D10_MAP_READ, 0, &mapped))) return fail("--stream-out: the stream cannot be read back");
    FILE *file = std::fopen(path, "w");
    bool ok = file != nullptr;
    // Taken at once, because later calls may change errno.
    const int openError = errno;
    // The size test keeps reads inside the mapped buffer whatever the count says: 216 bytes at a
    // stride of 24 stop after vertex 8.
    for (uint64_t v = 0; ok && v < vertices && (v + 1) * capture.stride <= d.ByteWidth; ++v) {
        const std::string line = vertexLine(capture, v, static_cast<const uint8_t *>(mapped) + v * capture.stride);
        ok = std::fputs(line.c_str(), file) >= 0;
    }
    staging->Unmap();
    const int writeError = errno;
    // Closing flushes buffered text, so lines that seemed written can still fail here.
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok)
        return fail(std::string("couldn't write \"") + path + "\": " + std::strerror(file ? writeError : openError));
    return true;
}
