// The recording device's calls: each one appends a RecordedCall (arguments, copied arrays and
// bytes, a readable text) and, for creations, hands out a Recorded object unless a failure was
// asked for.
#include <cstdio>
#include <cstring>

#include "RecordingObjects.h"

namespace zd::test {

// ---- CallBuilder ----

CallBuilder::CallBuilder(RecordingDevice &d, const char *method) : device(d), live(d.recording) {
    // Counted before the live test, so totalCalls also includes calls made while recording is off.
    // The live flag is fixed at construction and decides whether this builder stores its
    // arguments.
    ++device.totalCalls;
    if (!live) return;
    call.method = method;
    call.text = std::string(method) + "(";
}

// Separates whole arguments; objects and floats write the commas inside their own brackets.
void CallBuilder::separator() {
    if (!first) call.text += ", ";
    first = false;
}

CallBuilder &CallBuilder::i(int64_t value) {
    if (!live) return *this;
    separator();
    call.ints.push_back(value);
    call.text += std::to_string(value);
    return *this;
}

// Shares call.ints with i, so only the text differs: 255 is stored as 255 and shown as 0xFF.
CallBuilder &CallBuilder::hex(uint32_t value) {
    if (!live) return *this;
    separator();
    call.ints.push_back(value);
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    call.text += text;
    return *this;
}

// The text is rounded to six significant digits by %g, while call.floats keeps the exact value.
CallBuilder &CallBuilder::f(float value) {
    if (!live) return *this;
    separator();
    call.floats.push_back(value);
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    call.text += text;
    return *this;
}

// The name is looked up now, so the text stays readable after the object dies.
CallBuilder &CallBuilder::o(const void *object) {
    if (!live) return *this;
    separator();
    call.objects.push_back(object);
    call.text += device.nameOf(object);
    return *this;
}

CallBuilder &CallBuilder::objects(const void *const *array, unsigned count) {
    if (!live) return *this;
    separator();
    call.text += "[";
    for (unsigned k = 0; k < count; ++k) {
        const void *object = array ? array[k] : nullptr;
        call.objects.push_back(object);
        if (k) call.text += ", ";
        call.text += device.nameOf(object);
    }
    call.text += "]";
    return *this;
}

CallBuilder &CallBuilder::floats(const float *values, unsigned count) {
    if (!live) return *this;
    separator();
    call.text += "{";
    for (unsigned k = 0; k < count; ++k) {
        float v = values ? values[k] : 0.0f;
        call.floats.push_back(v);
        char text[32];
        std::snprintf(text, sizeof(text), k ? ", %g" : "%g", double(v));
        call.text += text;
    }
    call.text += "}";
    return *this;
}

// Adds to the text only; callers that need the value for checks store it in call themselves.
CallBuilder &CallBuilder::word(const std::string &text) {
    if (!live) return *this;
    separator();
    call.text += text;
    return *this;
}

// Ends the chain, since call is moved into the device's list. The result refers to the stored
// record, or to this builder's own call when not live, which lasts only as long as the builder.
RecordedCall &CallBuilder::done(HRESULT result, const void *created) {
    if (!live) return call;
    call.text += ")";
    call.result = result;
    call.created = created;
    if (result != S_OK) call.text += " -> E_FAIL";
    else if (created) call.text += " -> " + device.nameOf(created);
    return device.record(std::move(call));
}

// ---- Objects ----

HRESULT RecBuffer::Map(D3D10_MAP mapType, UINT mapFlags, void **data) {
    CallBuilder b(*device, "Map");
    b.o(this).i(mapType).hex(mapFlags);
    // A second Map without an Unmap fails, as does a buffer without CPU access. The failNext queue
    // is not consulted here.
    if (mapped || !(desc.CPUAccessFlags & (D3D10_CPU_ACCESS_WRITE | D3D10_CPU_ACCESS_READ))) {
        *data = nullptr;
        b.done(E_FAIL);
        return E_FAIL;
    }
    mapped = true;
    // Unmap compares the memory with this copy to find what the caller wrote.
    if (device->recording) snapshot = memory;
    *data = memory.data();
    b.done();
    return S_OK;
}

// Records the bytes that changed while the buffer was mapped, from the first to the last.
void RecBuffer::Unmap() {
    CallBuilder b(*device, "Unmap");
    b.o(this);
    if (mapped && device->recording) {
        // Narrows the range from both ends. Changes at bytes 4 and 9 give first 4 and last 10, so
        // 6 bytes are recorded, including the unchanged ones between. With no change both equal
        // the size and 0 bytes are recorded.
        size_t first = 0, last = memory.size();
        while (first < memory.size() && memory[first] == snapshot[first]) ++first;
        while (last > first && memory[last - 1] == snapshot[last - 1]) --last;
        b.call.byteOffset = uint32_t(first);
        b.call.bytes.assign(memory.begin() + long(first), memory.begin() + long(last));
        b.word("offset " + std::to_string(first) + ", " + std::to_string(last - first) + " bytes");
    }
    mapped = false;
    b.done();
}

// ---- Device bookkeeping ----

RecordingDevice::RecordingDevice() = default;
RecordingDevice::~RecordingDevice() = default;

ULONG RecordingDevice::AddRef() { return ++refs; }
ULONG RecordingDevice::Release() { return refs > 0 ? --refs : 0; }  // lives on the test's stack

// Requests add up: calling this twice makes the next two creations of that name fail.
void RecordingDevice::failNext(const char *method) { ++pendingFailures[method]; }

bool RecordingDevice::takeFailure(const char *method) {
    auto it = pendingFailures.find(method);
    // A used-up entry stays in the map with 0, so finding it is not enough.
    if (it == pendingFailures.end() || it->second == 0) return false;
    --it->second;
    return true;
}

// The serial is shared by all kinds, so numbers do not repeat between them. A reused address
// simply gets a new name.
void RecordingDevice::born(const void *object, const char *kind) {
    live[object] = std::string(kind) + "#" + std::to_string(++serial);
}

void RecordingDevice::died(const void *object) { live.erase(object); }

// Reports "dead" for any address not registered at the moment, including one that was never
// registered.
std::string RecordingDevice::nameOf(const void *object) const {
    if (!object) return "null";
    auto it = live.find(object);
    return it == live.end() ? "dead" : it->second;
}

RecordedCall &RecordingDevice::record(RecordedCall call) {
    calls.push_back(std::move(call));
    return calls.back();
}

std::vector<std::string> RecordingDevice::texts() const {
    std::vector<std::string> out;
    for (const auto &c : calls) out.push_back(c.text);
    return out;
}

// Returns copies, so the result stays valid while further calls are recorded.
std::vector<RecordedCall> RecordingDevice::named(const char *method) const {
    std::vector<RecordedCall> out;
    for (const auto &c : calls)
        if (c.method == method) out.push_back(c);
    return out;
}

// Counts recorded calls only, unlike totalCalls.
size_t RecordingDevice::count(const char *method) const {
    size_t n = 0;
    for (const auto &c : calls) n += c.method == method;
    return n;
}

}  // namespace zd::test
