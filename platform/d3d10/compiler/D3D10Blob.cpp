// ID3D10Blob over a std::vector: the one byte container every blob of the layer uses.
#include "zd_d3d10_blob.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace zd::d3d10 {
namespace {

class HeapBlob final : public ID3D10Blob {
public:
    explicit HeapBlob(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    HRESULT QueryInterface(REFIID riid, void **ppv) override { return zdQueryInterface<ID3D10Blob>(this, riid, ppv); }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    LPVOID GetBufferPointer() override { return bytes.data(); }
    SIZE_T GetBufferSize() override { return bytes.size(); }

private:
    std::atomic<ULONG> refs{1};
    std::vector<uint8_t> bytes;
};

}  // namespace

HRESULT createBlob(const void *data, size_t size, ID3D10Blob **blob) {
    if (!blob) return E_INVALIDARG;
    *blob = nullptr;
    try {
        std::vector<uint8_t> bytes(size);
        if (data && size) std::memcpy(bytes.data(), data, size);
        *blob = new HeapBlob(std::move(bytes));
        return S_OK;
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error &) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace zd::d3d10
