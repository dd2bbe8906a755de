// The recording Direct3D 10.1 device: every call, with copies of the arrays and bytes it was given,
// appended to a list that tests read; creations succeed with objects that remember their
// descriptions, unless a test asked the next creation of a kind to fail. Reference counts are
// tracked so a test can check that nothing leaks.
#pragma once

#include <d3d10_1.h>
#include <zd_com.h>
#include <zd_d3d10_device_methods.h>
#include <zd_private_data.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zd::test {

struct RecordedCall {
    std::string method;                               // "PSSetShaderResources", "Map", "Unmap", "GetData", ...
    std::vector<int64_t> ints;                        // integer and enumeration arguments, in order
    std::vector<float> floats;                        // float arguments (blend factors, clear colours, depth)
    std::vector<const void *> objects;                // interface arguments; arrays copied element by element
    std::vector<uint32_t> strides;                    // IASetVertexBuffers
    std::vector<uint32_t> offsets;                    // IASetVertexBuffers, SOSetTargets
    std::vector<uint8_t> bytes;                       // UpdateSubresource data, or the bytes a Map/Unmap changed
    uint32_t byteOffset = 0;                          // where `bytes` start in the destination
    std::vector<D3D10_SUBRESOURCE_DATA> initialData;  // creations with initial data
    const void *created = nullptr;                    // the object a successful creation returned
    HRESULT result = S_OK;
    std::string text;  // compact readable form: "RSSetState(RasterizerState#3)"
};

class RecordingDevice : public ID3D10Device1 {
public:
    RecordingDevice();
    // Virtual of its own: the real headers' IUnknown has no destructor, the layer's a virtual one.
    virtual ~RecordingDevice();

    HRESULT QueryInterface(REFIID riid, void **ppv) override {
        return zdQueryInterface<ID3D10Device1>(this, riid, ppv);
    }
    ULONG AddRef() override;
    ULONG Release() override;
    ZD_D3D10_DEVICE_METHODS(ZD_D3D10_DECLARE_OVERRIDE)
    ZD_D3D10_DEVICE1_METHODS(ZD_D3D10_DECLARE_OVERRIDE)

    // The next call of `method` (a Create* name) fails with E_FAIL and a null object.
    void failNext(const char *method);
    // How many GetData calls of an event query report "not yet" before the result is ready.
    void setQueryPolls(int polls) { queryPolls = polls; }

    // With recording off the device still works and counts calls but keeps no list and allocates
    // nothing per call, so a benchmark can count the caller's allocations alone.
    void setRecording(bool on) { recording = on; }
    uint64_t callCount() const { return totalCalls; }

    void clearCalls() { calls.clear(); }
    std::vector<std::string> texts() const;
    // The calls whose method is `method`.
    std::vector<RecordedCall> named(const char *method) const;
    size_t count(const char *method) const;

    // Objects created by this device and not yet released to zero.
    int liveObjects() const { return int(live.size()); }
    std::string nameOf(const void *object) const;

    std::vector<RecordedCall> calls;

    // Used by the objects this device creates.
    void born(const void *object, const char *kind);
    void died(const void *object);
    RecordedCall &record(RecordedCall call);
    bool takeFailure(const char *method);
    int queryPolls = 0;
    bool recording = true;
    uint64_t totalCalls = 0;
    UINT exceptionMode = 0;
    UINT textFilterWidth = 0, textFilterHeight = 0;
    zd::PrivateData privateData;  // the program's data on the device

private:
    std::map<const void *, std::string> live;
    std::map<std::string, int> pendingFailures;
    int serial = 0;
    ULONG refs = 1;
};

}  // namespace zd::test
