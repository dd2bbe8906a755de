// The replaced global operator new and delete behind AllocationCounter: every allocation of the
// program goes through here. The count is atomic: other threads may allocate while it is read.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
thread_local int pauseDepth = 0;

// Over-aligned blocks: the C runtime of the Windows build has no aligned_alloc, and its aligned
// blocks must go back through _aligned_free, not free.
void *alignedAlloc(size_t alignment, size_t size) {
#ifdef _WIN32
    return _aligned_malloc(size, alignment);
#else
    return std::aligned_alloc(alignment, size);
#endif
}
void alignedFree(void *p) {
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

}  // namespace

void AllocationCounter::setCounting(bool on) { counting.store(on, std::memory_order_relaxed); }
uint64_t AllocationCounter::count() { return allocations.load(std::memory_order_relaxed); }
void AllocationCounter::reset() { allocations.store(0, std::memory_order_relaxed); }

AllocationCounter::Pause::Pause() { ++pauseDepth; }
AllocationCounter::Pause::~Pause() { --pauseDepth; }

void *operator new(size_t size) {
    if (counting.load(std::memory_order_relaxed) && pauseDepth == 0)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void *operator new[](size_t size) { return operator new(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

// Every other form of the global operators as well, so that no allocation of the program, the
// standard library's nothrow and over-aligned ones included, pairs our delete with another new.
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

void *operator new(size_t size, std::align_val_t align) {
    if (counting.load(std::memory_order_relaxed) && pauseDepth == 0)
        allocations.fetch_add(1, std::memory_order_relaxed);
    size_t a = size_t(align) < sizeof(void *) ? sizeof(void *) : size_t(align);
    size_t rounded = (size + a - 1) / a * a;
    if (void *p = alignedAlloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}
void *operator new[](size_t size, std::align_val_t align) { return operator new(size, align); }
void *operator new(size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
    try {
        return operator new(size, align);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](size_t size, std::align_val_t align, const std::nothrow_t &tag) noexcept {
    return operator new(size, align, tag);
}
void operator delete(void *p, std::align_val_t) noexcept { alignedFree(p); }
void operator delete[](void *p, std::align_val_t) noexcept { alignedFree(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { alignedFree(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { alignedFree(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { alignedFree(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { alignedFree(p); }
