// The heap counter that benchmarks use to tell our allocations from the driver's: every
// allocating entry point counts once, on the side of whoever called it, only while counting is
// on; and memory passes freely between the replaced functions and the C library's own callers.
#include "tests/support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the compiler from dropping an allocation it can see is freed unused.
void *volatile sink;

template <class F>
HeapCounter::Counts countDuring(F &&work) {
    HeapCounter::reset();
    HeapCounter::setCounting(true);
    work();
    HeapCounter::setCounting(false);
    return HeapCounter::counts();
}

TEST(HeapCounter, EachAllocationCountsOnceOnTheProgramsSide) {
    struct {
        const char *name;
        void (*work)();
        uint64_t program;
    } cases[] = {
        {"malloc", [] { sink = std::malloc(24), std::free(sink); }, 1},
        {"calloc", [] { sink = std::calloc(3, 8), std::free(sink); }, 1},
        {"realloc from null, then larger",
         [] {
             sink = std::realloc(nullptr, 16);
             sink = std::realloc(sink, 4096);
             std::free(sink);
         },
         2},
        {"realloc to zero frees",
         [] {
             void *p = std::malloc(16);
             sink = std::realloc(p, 0);
         },
         1},
        {"aligned_alloc", [] { sink = std::aligned_alloc(64, 128), std::free(sink); }, 1},
        {"posix_memalign",
         [] {
             void *p = nullptr;
             if (posix_memalign(&p, 128, 100) == 0) sink = p, std::free(p);
         },
         1},
        {"posix_memalign, bad alignment",
         [] {
             void *p = nullptr;
             sink = posix_memalign(&p, 24, 100) == 0 ? p : nullptr;
         },
         0},
        {"free alone", [] { std::free(nullptr); }, 0},
        // The project's operator new (AllocationCounter), which allocates with malloc.
        {"operator new",
         [] {
             int *p = new int(7);
             sink = p;
             delete p;
         },
         1},
    };
    for (const auto &c : cases) {
        const HeapCounter::Counts counted = countDuring(c.work);
        EXPECT_EQ(counted.program, c.program) << c.name;
        EXPECT_EQ(counted.libraries, 0u) << c.name;
    }
}

TEST(HeapCounter, ASharedLibrarysAllocationIsTheLibrarysAndFreesOnOurSide) {
    char *copy = nullptr;
    const HeapCounter::Counts counted = countDuring([&] { copy = strdup("from the C library"); });
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "from the C library");
    std::free(copy);  // the replaced free takes what the library's call of malloc gave
    EXPECT_EQ(counted.program, 0u);
    EXPECT_EQ(counted.libraries, 1u);

    bool named = false;
    for (const HeapCounter::Site &s : HeapCounter::sites(16)) named = named || s.library.rfind("libc.so", 0) == 0;
    EXPECT_TRUE(named) << "strdup's call site is not named as the C library's";
}

TEST(HeapCounter, NothingCountsWhileCountingIsOff) {
    HeapCounter::reset();
    sink = std::malloc(32);
    std::free(sink);
    char *copy = strdup("x");
    std::free(copy);
    EXPECT_EQ(HeapCounter::counts().program, 0u);
    EXPECT_EQ(HeapCounter::counts().libraries, 0u);
    EXPECT_TRUE(HeapCounter::sites(16).empty());
}

TEST(HeapCounter, SitesNameTheProgramAndAddUpToTheCounts) {
    const HeapCounter::Counts counted = countDuring([] {
        for (int i = 0; i < 5; ++i) sink = std::malloc(8), std::free(sink);
    });
    uint64_t total = 0;
    for (const HeapCounter::Site &s : HeapCounter::sites(16)) {
        EXPECT_EQ(s.library, "program");
        total += s.count;
    }
    EXPECT_EQ(counted.program, 5u);
    EXPECT_EQ(total, 5u);
}

}  // namespace
