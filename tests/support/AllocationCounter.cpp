// The replaced global operator new and delete behind AllocationCounter: every allocation of the
// program goes through here. The count is atomic: other threads may allocate while it is read.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
thread_local int pauseDepth = 0;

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
