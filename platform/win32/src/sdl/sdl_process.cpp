// Process and time over POSIX: the executable path from /proc, the working directory, sleeping,
// thread affinity and a nanosecond performance counter on the monotonic clock.
#include "registry_file.h"
#include "sdl_backend.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zd::win32 {
namespace {

int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Processor numbers in affinity masks count the processors this process was allowed to use when
// it started, so "processor 0" is the first one it may run on, also inside a restricted set.
const std::vector<int> &processProcessors() {
    static const std::vector<int> cpus = [] {
        std::vector<int> out;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &set)) out.push_back(cpu);
        return out;
    }();
    return cpus;
}

}  // namespace

// The whole path, however long: a result that fills the buffer may have been cut, so the buffer
// grows until it does not.
bool SdlBackend::modulePath(std::string &path) {
    std::string buf(4096, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) return false;
        if (size_t(n) < buf.size()) {
            path.assign(buf.data(), size_t(n));
            return true;
        }
        if (buf.size() >= (size_t(1) << 20)) return false;
        buf.resize(buf.size() * 2);
    }
}

bool SdlBackend::setCurrentDirectory(const char *path) {
    // A relative settings path means the folder the program started in, not the one it moves to.
    registryPinPath();
    return chdir(path) == 0;
}

bool SdlBackend::currentDirectory(std::string &path) {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return false;
    path = buf;
    return true;
}

void SdlBackend::sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

DWORD SdlBackend::tickCount() { return DWORD(monotonicNanoseconds() / 1000000); }

bool SdlBackend::setAffinity(DWORD_PTR mask, DWORD_PTR &previous) {
    const std::vector<int> &cpus = processProcessors();
    cpu_set_t current;
    CPU_ZERO(&current);
    if (cpus.empty() || sched_getaffinity(0, sizeof current, &current) != 0) return false;
    previous = 0;
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    bool any = false;
    for (size_t i = 0; i < cpus.size() && i < sizeof(DWORD_PTR) * 8; ++i) {
        if (CPU_ISSET(cpus[i], &current)) previous |= DWORD_PTR(1) << i;
        if (mask & (DWORD_PTR(1) << i)) {
            CPU_SET(cpus[i], &wanted);
            any = true;
        }
    }
    return any && sched_setaffinity(0, sizeof wanted, &wanted) == 0;
}

int64_t SdlBackend::performanceCounter() { return monotonicNanoseconds(); }

}  // namespace zd::win32
