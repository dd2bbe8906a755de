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
    if (initial && !initial->pSysMem) return "the initial data has no pSysMem";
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

// (Resources.h) Resources the GPU cannot write take none of the binds it writes through.
constexpr UINT kGpuWrites = D3D10_BIND_RENDER_TARGET | D3D10_BIND_DEPTH_STENCIL | D3D10_BIND_STREAM_OUTPUT;

const char *usageRefusal(D3D10_USAGE usage, UINT cpu, UINT bind) {
    switch (usage) {
    case D3D10_USAGE_DEFAULT: return cpu == 0 ? nullptr : "DEFAULT and IMMUTABLE usage take no CPUAccessFlags";
    case D3D10_USAGE_IMMUTABLE:
        if (cpu != 0) return "DEFAULT and IMMUTABLE usage take no CPUAccessFlags";
        return bind & kGpuWrites ? "IMMUTABLE usage cannot bind as a render, depth or stream-output target" : nullptr;
    case D3D10_USAGE_DYNAMIC:
        if (cpu != D3D10_CPU_ACCESS_WRITE) return "DYNAMIC usage takes CPUAccessFlags D3D10_CPU_ACCESS_WRITE alone";
        return bind & kGpuWrites ? "DYNAMIC usage cannot bind as a render, depth or stream-output target" : nullptr;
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
    for (Rename &r : renames) ZGL(objects, glDeleteBuffers)(1, &r.name);  // unmaps it too
    renames.clear();
    name = 0;
}

// The discarding map's rename. The rename being left takes the device's current rename serial,
// whose fence, made later, comes behind every command issued so far, the last that can read it;
// the next one (the oldest) is taken once its serial is done. While it is not, a new rename is
// made instead, up to kMaxRenames, then the oldest is waited for. A rename with no GL call made
// since it became current is read by nothing pending (maps of it make none), so a discard keeps
// it.
void Buffer::discard() {
    Rename &left = renames[current];
    if (left.glCallsAtStart == glStats().glCalls()) return;
    left.leftSerial = device->leaveRename();
    size_t next = (current + 1) % renames.size();
    if (const uint64_t serial = renames[next].leftSerial) {
        const bool passed = device->renameDone(serial);
        if (!passed && renames.size() < kMaxRenames && addRename(*this, current + 1)) {
            next = current + 1;
        } else {
            if (!passed) device->waitForRename(serial);
            renames[next].leftSerial = 0;
        }
    }
    current = next;
    renames[current].glCallsAtStart = glStats().glCalls();
    name = renames[current].name;
    id = nextObjectId();
}

// ---- The fences behind the renames ----

// A fence ends the driver's batch of work (llvmpipe flushes its scene for one), so the renames
// left between two fences share one: made at the next Present or Flush, or once a few renames
// wait for it, or when a discard must reuse a rename it covers.
constexpr uint64_t kRenamesPerFence = 4;

uint64_t Device::leaveRename() {
    const uint64_t serial = renameSerial_;
    if (++renamesUnfenced_ >= kRenamesPerFence) fenceLeftRenames();
    return serial;
}

void Device::fenceLeftRenames() {
    if (renamesUnfenced_ == 0) return;
    // The slot's fence is kRenameFences serials old and was never seen passed: wait for it.
    if (renameSerial_ > kRenameFences) waitForRename(renameSerial_ - kRenameFences);
    renameFences_[renameSerial_ % kRenameFences] = ZGL(queries, glFenceSync)(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    ++renameSerial_;
    renamesUnfenced_ = 0;
}

bool Device::renameDone(uint64_t serial) {
    if (serial <= renamesDoneThrough_) return true;
    if (serial >= renameSerial_) return false;  // no fence yet: its readers may not even be submitted
    GLsync fence = renameFences_[serial % kRenameFences];
    if (ZGL(queries, glClientWaitSync)(fence, 0, 0) == GL_TIMEOUT_EXPIRED) return false;
    retireRenames(serial);
    return true;
}

void Device::waitForRename(uint64_t serial) {
    if (renameDone(serial)) return;
    if (serial >= renameSerial_) fenceLeftRenames();  // the serial still gathering renames
    ZGL(queries, glClientWaitSync)
    (renameFences_[serial % kRenameFences], GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    retireRenames(serial);
}

// Fences pass in the order they were made: `serial`'s passing is every older one's too.
void Device::retireRenames(uint64_t serial) {
    for (uint64_t s = renamesDoneThrough_ + 1; s <= serial; ++s) {
        GLsync &fence = renameFences_[s % kRenameFences];
        if (fence) ZGL(objects, glDeleteSync)(fence);
        fence = nullptr;
    }
    renamesDoneThrough_ = serial;
}

}  // namespace zd::d3d10::gl
