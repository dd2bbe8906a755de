// A device that forwards every operation to another one and counts it, generated from the layer's
// operation list so no operation can be missed. While the inner device runs, the benchmark's
// allocation counter is paused: only the renderer's own allocations are counted.
#pragma once

#include <d3d10_1.h>
#include <zd_com.h>

#include <cstdint>

#include "tests/support/AllocationCounter.h"

class CountingDevice final : public ID3D10Device1 {
    // What every operation of the list does around the inner device's (ZD_D3D10_DEFINE_FORWARD);
    // defined ahead of them, which deduce their results from it.
    template <class Call>
    decltype(auto) forward(Call &&call) {
        ++calls;
        AllocationCounter::Pause paused;
        return call(inner);
    }

public:
    explicit CountingDevice(ID3D10Device1 *wrapped) : inner(wrapped) {}
    HRESULT QueryInterface(REFIID riid, void **ppv) override {
        return zdQueryInterface<ID3D10Device1>(this, riid, ppv);
    }
    ULONG AddRef() override { return inner->AddRef(); }
    ULONG Release() override { return inner->Release(); }
    ZD_D3D10_DEVICE_METHODS(ZD_D3D10_DEFINE_FORWARD)
    ZD_D3D10_DEVICE1_METHODS(ZD_D3D10_DEFINE_FORWARD)

    ID3D10Device1 *inner;
    uint64_t calls = 0;
};
