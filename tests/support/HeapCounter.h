// Counts the C heap's allocations of a whole process and says who made them. Linking
// zd_heap_counter replaces malloc, calloc, realloc and the aligned forms with ones over glibc's
// own that count while counting is on, and tell the program's own code (the executable, where
// every library of ours is linked in) from the shared libraries beneath it (the GL driver, SDL,
// the C library). The C++ operators of AllocationCounter allocate with malloc, so each of them
// counts here once more as the program's. Only benchmarks that need that split may link it, and
// never with a sanitizer, which brings a heap of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HeapCounter {
    struct Counts {
        uint64_t program = 0;    // called from the executable's own code
        uint64_t libraries = 0;  // called from a shared library's code
    };

    // Counting is off until a program turns it on; the counts stay until reset.
    static void setCounting(bool on);
    static Counts counts();
    static void reset();

    // Where the counted allocations came from since the last reset, most first: the library's
    // file name (or "program"), the calling function's name where the dynamic symbols know it,
    // the count and the bytes asked for. Read it with counting off; it allocates.
    struct Site {
        std::string library, function;
        uint64_t count = 0, bytes = 0;
    };
    static std::vector<Site> sites(size_t most);
};
