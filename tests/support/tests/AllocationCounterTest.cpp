// The allocation counter that the "allocates nothing" tests rest on: every form of the global
// operator new counts once while counting is on, nothing counts while it is off, a pause hides
// only its own thread's allocations, and reset starts again from zero.
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <thread>

namespace {

// Keeps the compiler from dropping an allocation it can see is freed unused.
void *volatile sink;

uint64_t countedDuring(const std::function<void()> &work) {
    AllocationCounter::reset();
    AllocationCounter::setCounting(true);
    work();
    AllocationCounter::setCounting(false);
    return AllocationCounter::count();
}

// Hands the allocation to `sink` first, so the compiler cannot drop the pair.
template <class T>
void keepAndDelete(T *p) {
    sink = p;
    delete p;
}
template <class T>
void keepAndDeleteArray(T *p) {
    sink = p;
    delete[] p;
}

struct alignas(64) Wide {
    char bytes[64];
};

TEST(AllocationCounter, EachFormOfNewCountsOnceWhileCounting) {
    struct {
        const char *name;
        std::function<void()> work;
        uint64_t counted;
    } cases[] = {
        {"new", [] { keepAndDelete(new int(7)); }, 1},
        {"new[]", [] { keepAndDeleteArray(new char[40]); }, 1},
        {"nothrow new", [] { keepAndDelete(new (std::nothrow) int(7)); }, 1},
        {"over-aligned new", [] { keepAndDelete(new Wide()); }, 1},
        {"over-aligned new[]", [] { keepAndDeleteArray(new Wide[3]); }, 1},
        {"a string too long for its own buffer",
         [] {
             std::string s(100, 'x');
             sink = s.data();
         },
         1},
        {"delete alone", [] { delete static_cast<int *>(nullptr); }, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(countedDuring(c.work), c.counted) << c.name;
}

TEST(AllocationCounter, OffPausedAndResetCountNothing) {
    AllocationCounter::reset();
    keepAndDelete(new int(1));
    EXPECT_EQ(AllocationCounter::count(), 0u) << "counted while off";

    // A pause hides this thread's allocations, not another thread's.
    const uint64_t counted = countedDuring([] {
        AllocationCounter::Pause paused;
        keepAndDelete(new int(2));
        std::thread other([] { keepAndDelete(new int(3)); });
        other.join();
    });
    // std::thread allocates its state on this thread, inside the pause; the other thread's new is
    // the only one counted.
    EXPECT_EQ(counted, 1u);

    EXPECT_EQ(countedDuring([] {}), 0u) << "reset leaves a count behind";
}

}  // namespace
