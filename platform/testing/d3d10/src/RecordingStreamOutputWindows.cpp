// The stream-output operations of the recording device, for the Windows build, where the device
// implements the real interface and its table has them. Recorded as the other operations are: the
// targets and offsets copied, a creation refused without an out-pointer or when a test asked it
// to fail; nothing is bound, so reading the targets back gives empty slots.
#include "RecordingObjects.h"

namespace zd::test {

HRESULT RecordingDevice::CreateGeometryShaderWithStreamOutput(const void *, SIZE_T length,
                                                              const D3D10_SO_DECLARATION_ENTRY *entries,
                                                              UINT numEntries, UINT stride,
                                                              ID3D10GeometryShader **out) {
    CallBuilder b(*this, "CreateGeometryShaderWithStreamOutput");
    b.i(int64_t(length)).i(numEntries).i(stride);
    for (UINT k = 0; entries && k < numEntries; ++k) {
        const D3D10_SO_DECLARATION_ENTRY &e = entries[k];
        b.word(std::string(e.SemanticName ? e.SemanticName : "gap") + std::to_string(e.SemanticIndex) + " from " +
               std::to_string(e.StartComponent) + " x" + std::to_string(e.ComponentCount) + " slot " +
               std::to_string(e.OutputSlot));
    }
    HRESULT result = S_OK;
    if (!out) result = E_INVALIDARG;
    else if (takeFailure("CreateGeometryShaderWithStreamOutput")) result = E_FAIL;
    if (FAILED(result)) {
        if (out) *out = nullptr;
        b.done(result);
        return result;
    }
    *out = new RecPlain<ID3D10GeometryShader>(this, "GeometryShader");
    b.done(S_OK, *out);
    return S_OK;
}

void RecordingDevice::SOSetTargets(UINT num, ID3D10Buffer *const *targets, const UINT *offsets) {
    if (!recording) {
        ++totalCalls;
        return;
    }
    CallBuilder b(*this, "SOSetTargets");
    b.i(num).objects(reinterpret_cast<const void *const *>(targets), num);
    std::string text = "offsets {";
    for (UINT k = 0; k < num; ++k) {
        b.call.offsets.push_back(offsets ? offsets[k] : 0);
        text += (k ? ", " : "") + std::to_string(b.call.offsets.back());
    }
    b.word(text + "}").done();
}

void RecordingDevice::SOGetTargets(UINT num, ID3D10Buffer **targets, UINT *offsets) {
    CallBuilder(*this, "SOGetTargets").i(num).done();
    for (UINT k = 0; k < num; ++k) {
        if (targets) targets[k] = nullptr;
        if (offsets) offsets[k] = 0;
    }
}

void RecordingDevice::DrawAuto() { CallBuilder(*this, "DrawAuto").done(); }

}  // namespace zd::test
