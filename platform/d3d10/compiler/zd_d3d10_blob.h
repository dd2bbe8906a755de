// The layer's ID3D10Blob: a heap-owned copy of some bytes with a reference count. The compiler
// returns code, signatures and error texts in it; the device may make its own with createBlob.
#pragma once

#include <cstddef>

#include <d3d10.h>

namespace zd::d3d10 {

// A new blob holding a copy of `size` bytes at `data` (zero-filled when `data` is null), with one
// reference. E_OUTOFMEMORY and a null *blob when it cannot be allocated; E_INVALIDARG without `blob`.
HRESULT createBlob(const void *data, size_t size, ID3D10Blob **blob);

}  // namespace zd::d3d10
