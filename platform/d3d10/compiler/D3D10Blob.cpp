// ID3D10Blob over a std::vector: the one byte container every blob of the layer uses.
#include "zd_d3d10_blob.h"

#include <zd_com.h>

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace zd::d3d10 {
namespace {

// Counted atomically: the compiler's entry points, and so their blobs, may be used on any thread.
class HeapBlob final : public zd::RefCounted<ID3D10Blob, std::atomic<ULONG>> {
public:
    explicit HeapBlob(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    LPVOID GetBufferPointer() override { return bytes.data(); }
    SIZE_T GetBufferSize() override { return bytes.size(); }

private:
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
