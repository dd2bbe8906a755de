// Buffers: creation with validation, initial data, and the renames behind a dynamic buffer's
// discarding maps.
#include <cstring>

#include "Device.h"
#include "Resources.h"

namespace zd::d3d10::gl {
namespace {

// The rule a buffer description breaks, or null.
const char *bufferRefusal(const D3D10_BUFFER_DESC &desc, const D3D10_SUBRESOURCE_DATA *initial) {
    if (desc.ByteWidth == 0) return "ByteWidth is 0";
    if (const char *rule = usageRefusal(desc.Usage, desc.CPUAccessFlags, desc.BindFlags)) return rule;
    if (desc.Usage == D3D10_USAGE_IMMUTABLE && (!initial || !initial->pSysMem))
        return "IMMUTABLE usage needs initial data";
    // A constant buffer binds as nothing else, holds whole vec4s and at most 4096 of them.
    if (!(desc.BindFlags & D3D10_BIND_CONSTANT_BUFFER)) return nullptr;
    if (desc.BindFlags != D3D10_BIND_CONSTANT_BUFFER) return "a constant buffer binds as nothing else";
    if (desc.ByteWidth % 16 != 0) return "a constant buffer's ByteWidth is not a multiple of 16";
    if (desc.ByteWidth > 4096 * 16) return "a constant buffer's ByteWidth is above 65536 (4096 vectors)";
    return nullptr;
}

// A dynamic buffer keeps at most this many renames; a discard that finds every one still in use
// by the GPU waits for the oldest.
constexpr size_t kMaxRenames = 8;

// One more rename for a dynamic buffer, at `at` in its list: storage that stays mapped while it
// lives, coherent, so what the CPU writes is what the next command reads, without a flush.
bool addRename(Buffer &buffer, size_t at) {
    Buffer::Rename r;
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    ZGL(objects, glCreateBuffers)(1, &r.name);
    // Dynamic storage too: a copy from a constant buffer writes into it with glNamedBufferSubData.
    ZGL(objects, glNamedBufferStorage)(r.name, buffer.desc.ByteWidth, nullptr, access | GL_DYNAMIC_STORAGE_BIT);
    r.memory = static_cast<uint8_t *>(ZGL(objects, glMapNamedBufferRange)(r.name, 0, buffer.desc.ByteWidth, access));
    if (!r.memory) {
        ZGL(objects, glDeleteBuffers)(1, &r.name);
        return false;
    }
    r.glCallsAtStart = glStats().glCalls();
    buffer.renames.insert(buffer.renames.begin() + static_cast<std::ptrdiff_t>(at), r);
    return true;
}

}  // namespace

// (Resources.h)
const char *usageRefusal(D3D10_USAGE usage, UINT cpu, UINT bind) {
    switch (usage) {
    case D3D10_USAGE_DEFAULT:
    case D3D10_USAGE_IMMUTABLE: return cpu == 0 ? nullptr : "DEFAULT and IMMUTABLE usage take no CPUAccessFlags";
    case D3D10_USAGE_DYNAMIC:
        return cpu == D3D10_CPU_ACCESS_WRITE ? nullptr
                                             : "DYNAMIC usage takes CPUAccessFlags D3D10_CPU_ACCESS_WRITE alone";
    case D3D10_USAGE_STAGING:
        if (bind != 0) return "STAGING usage takes no BindFlags";
        return cpu != 0 && (cpu & ~(D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE)) == 0
                   ? nullptr
                   : "STAGING usage takes CPUAccessFlags of READ, WRITE or both";
    default: return "Usage is not a D3D10_USAGE value";
    }
}

Buffer *bufferOf(ID3D10Resource *resource) {
    if (!resource) return nullptr;
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    return type == D3D10_RESOURCE_DIMENSION_BUFFER ? static_cast<Buffer *>(resource) : nullptr;
}

// ---- Buffers ----

HRESULT Device::CreateBuffer(const D3D10_BUFFER_DESC *desc, const D3D10_SUBRESOURCE_DATA *initial, ID3D10Buffer **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateBuffer", "no description");
    if (const char *rule = bufferRefusal(*desc, initial)) return refuse("CreateBuffer", "%s", rule);
    const bool constant = desc->BindFlags & D3D10_BIND_CONSTANT_BUFFER;
    if (!out) return S_FALSE;
    const void *bytes = initial ? initial->pSysMem : nullptr;
    auto *buffer = new Buffer(this, *desc);
    if (constant) {
        buffer->cpu.assign(desc->ByteWidth, 0);
        if (bytes) std::memcpy(buffer->cpu.data(), bytes, desc->ByteWidth);
    } else if (desc->Usage == D3D10_USAGE_DYNAMIC) {
        buffer->renames.reserve(kMaxRenames);
        if (!addRename(*buffer, 0)) {
            buffer->Release();
            return E_OUTOFMEMORY;
        }
        buffer->name = buffer->renames[0].name;
        if (bytes) std::memcpy(buffer->renames[0].memory, bytes, desc->ByteWidth);
    } else {
        ZGL(objects, glCreateBuffers)(1, &buffer->name);
        ZGL(objects, glNamedBufferData)(buffer->name, desc->ByteWidth, bytes, decodeBufferUsage(desc->Usage));
    }
    *out = buffer;
    return S_OK;
}

void Buffer::releaseGl() {
    if (renames.empty() && name) ZGL(objects, glDeleteBuffers)(1, &name);
    for (Rename &r : renames) {
        if (r.fence) ZGL(objects, glDeleteSync)(r.fence);
        ZGL(objects, glDeleteBuffers)(1, &r.name);  // unmaps it too
    }
    renames.clear();
    name = 0;
}

// The discarding map's rename. The rename being left gets a fence behind every command issued so
// far, the last that can read it; the next one (the oldest) is taken once its own fence has
// passed. While it has not, a new rename is made instead, up to kMaxRenames, then the oldest is
// waited for. A rename with no GL call made since it became current is read by nothing pending
// (maps of it make none), so a discard keeps it.
void Buffer::discard() {
    Rename &left = renames[current];
    if (left.glCallsAtStart == glStats().glCalls()) return;
    left.fence = ZGL(queries, glFenceSync)(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    size_t next = (current + 1) % renames.size();
    if (GLsync fence = renames[next].fence) {
        const bool passed = ZGL(queries, glClientWaitSync)(fence, 0, 0) != GL_TIMEOUT_EXPIRED;
        if (!passed && renames.size() < kMaxRenames && addRename(*this, current + 1)) {
            next = current + 1;
        } else {
            if (!passed) ZGL(queries, glClientWaitSync)(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            ZGL(objects, glDeleteSync)(fence);
            renames[next].fence = nullptr;
        }
    }
    current = next;
    renames[current].glCallsAtStart = glStats().glCalls();
    name = renames[current].name;
    id = nextObjectId();
}

}  // namespace zd::d3d10::gl
