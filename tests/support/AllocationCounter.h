// Counts the heap allocations of a test or benchmark program. Linking zd_alloc_counter replaces
// the program's global operator new and delete with ones over malloc and free that count while
// counting is on, so only programs that measure allocations may link it.
#pragma once

#include <cstdint>

struct AllocationCounter {
    // Counting is off until a program turns it on; the count stays until reset.
    static void setCounting(bool on);
    static uint64_t count();
    static void reset();

    // While one lives on a thread, that thread's allocations are not counted (a benchmark uses it
    // to count the renderer's allocations apart from those of the device beneath it).
    struct Pause {
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
    };
};
