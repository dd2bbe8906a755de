// The replaced C heap functions behind HeapCounter. Each forwards to glibc's own entry point of
// the same function, so memory from either side may be freed by the other; while counting is on
// it also counts the call by its return address, in a fixed table (a counter that allocated
// would count itself). Other threads (the GL driver's workers) allocate too: every count is
// atomic.
#include "tests/support/HeapCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <dlfcn.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *p);
// The executable's code, as the default linker script marks it.
extern char __executable_start[];
extern char etext[];
}

namespace {

// Call sites by return address; a site that finds the table full is counted but not placed.
constexpr size_t kSites = 4096;
struct SiteSlot {
    std::atomic<uintptr_t> address{0};
    std::atomic<uint64_t> count{0};
    std::atomic<uint64_t> bytes{0};
};
SiteSlot siteTable[kSites];

std::atomic<bool> counting{false};
std::atomic<uint64_t> fromProgram{0}, fromLibraries{0};

bool inProgram(const void *address) {
    const char *a = static_cast<const char *>(address);
    return a >= __executable_start && a < etext;
}

void place(uintptr_t address, size_t bytes) {
    size_t i = (address >> 4) * 0x9E3779B97F4A7C15ull >> 52;  // 12 bits: kSites slots
    for (size_t probe = 0; probe < kSites; ++probe, i = (i + 1) % kSites) {
        uintptr_t expected = 0;
        uintptr_t held = siteTable[i].address.load(std::memory_order_relaxed);
        if (held == 0 && siteTable[i].address.compare_exchange_strong(expected, address, std::memory_order_relaxed))
            held = address;
        else if (held == 0) held = expected;
        if (held == address) {
            siteTable[i].count.fetch_add(1, std::memory_order_relaxed);
            siteTable[i].bytes.fetch_add(bytes, std::memory_order_relaxed);
            return;
        }
    }
}

void note(const void *caller, size_t bytes) {
    if (!counting.load(std::memory_order_relaxed)) return;
    (inProgram(caller) ? fromProgram : fromLibraries).fetch_add(1, std::memory_order_relaxed);
    place(reinterpret_cast<uintptr_t>(caller), bytes);
}

}  // namespace

void HeapCounter::setCounting(bool on) { counting.store(on, std::memory_order_relaxed); }

HeapCounter::Counts HeapCounter::counts() {
    return Counts{fromProgram.load(std::memory_order_relaxed), fromLibraries.load(std::memory_order_relaxed)};
}

void HeapCounter::reset() {
    fromProgram.store(0, std::memory_order_relaxed);
    fromLibraries.store(0, std::memory_order_relaxed);
    for (SiteSlot &s : siteTable) {
        s.address.store(0, std::memory_order_relaxed);
        s.count.store(0, std::memory_order_relaxed);
        s.bytes.store(0, std::memory_order_relaxed);
    }
}

std::vector<HeapCounter::Site> HeapCounter::sites(size_t most) {
    std::vector<Site> out;
    for (const SiteSlot &s : siteTable) {
        const uintptr_t address = s.address.load(std::memory_order_relaxed);
        const uint64_t count = s.count.load(std::memory_order_relaxed);
        if (!address || !count) continue;
        Site site;
        site.count = count;
        site.bytes = s.bytes.load(std::memory_order_relaxed);
        Dl_info info{};
        const void *where = reinterpret_cast<const void *>(address);
        if (inProgram(where)) site.library = "program";
        if (dladdr(where, &info)) {
            if (site.library.empty() && info.dli_fname) {
                site.library = info.dli_fname;
                site.library = site.library.substr(site.library.find_last_of('/') + 1);
            }
            if (info.dli_sname) site.function = info.dli_sname;
        }
        if (site.function.empty()) {
            const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
            char text[32];
            std::snprintf(text, sizeof text, "+0x%zx", size_t(address - base));
            site.function = text;
        }
        out.push_back(site);
    }
    std::sort(out.begin(), out.end(), [](const Site &a, const Site &b) { return a.count > b.count; });
    if (out.size() > most) out.resize(most);
    return out;
}

// The replaced functions. glibc declares them noexcept in C++.
extern "C" {

void *malloc(size_t size) noexcept {
    note(__builtin_return_address(0), size);
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) noexcept {
    note(__builtin_return_address(0), count * size);
    return __libc_calloc(count, size);
}

void *realloc(void *p, size_t size) noexcept {
    if (size) note(__builtin_return_address(0), size);
    return __libc_realloc(p, size);
}

void free(void *p) noexcept { __libc_free(p); }

void *memalign(size_t alignment, size_t size) noexcept {
    note(__builtin_return_address(0), size);
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) noexcept {
    note(__builtin_return_address(0), size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
    if (alignment < sizeof(void *) || (alignment & (alignment - 1))) return EINVAL;
    note(__builtin_return_address(0), size);
    void *p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
