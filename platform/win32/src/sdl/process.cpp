// Process and time services over POSIX: the executable path from /proc, the working directory,
// sleeping, thread affinity and a nanosecond performance counter on the monotonic clock.
#include <windows.h>

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "registry_file.h"

namespace {

const HMODULE kModule = reinterpret_cast<HMODULE>(uintptr_t(0x400000));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(intptr_t(-2));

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

} // namespace

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule && hModule != kModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (DWORD(n) >= nSize) { // truncated and terminated, as the platform does
        std::memcpy(lpFilename, path, nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path, size_t(n));
    lpFilename[n] = 0;
    SetLastError(ERROR_SUCCESS);
    return DWORD(n);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) { return lpModuleName ? nullptr : kModule; }

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    // A relative settings path means the folder the program started in, not the one it moves to.
    zd::win32::registryPinPath();
    if (!lpPathName || chdir(lpPathName) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    char path[4096];
    if (!getcwd(path, sizeof path)) return 0;
    DWORD len = DWORD(std::strlen(path));
    if (!lpBuffer || nBufferLength <= len) return len + 1; // the size needed, with the zero
    std::memcpy(lpBuffer, path, len + 1);
    return len;
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString) std::fputs(lpOutputString, stderr);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    timespec left{time_t(dwMilliseconds / 1000), long(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

DWORD WINAPI GetTickCount(void) { return DWORD(monotonicNanoseconds() / 1000000); }

HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }

DWORD_PTR WINAPI SetThreadAffinityMask(HANDLE hThread, DWORD_PTR dwThreadAffinityMask) {
    const std::vector<int> &cpus = processProcessors();
    if (hThread != kCurrentThread || dwThreadAffinityMask == 0 || cpus.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    cpu_set_t current;
    CPU_ZERO(&current);
    if (sched_getaffinity(0, sizeof current, &current) != 0) return 0;
    DWORD_PTR previous = 0;
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    bool any = false;
    for (size_t i = 0; i < cpus.size() && i < sizeof(DWORD_PTR) * 8; ++i) {
        if (CPU_ISSET(cpus[i], &current)) previous |= DWORD_PTR(1) << i;
        if (dwThreadAffinityMask & (DWORD_PTR(1) << i)) {
            CPU_SET(cpus[i], &wanted);
            any = true;
        }
    }
    // A mask naming no processor of this process fails, as it does on the platform.
    if (!any || sched_setaffinity(0, sizeof wanted, &wanted) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return previous;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount) {
    if (!lpPerformanceCount) return FALSE;
    lpPerformanceCount->QuadPart = monotonicNanoseconds();
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency) {
    if (!lpFrequency) return FALSE;
    lpFrequency->QuadPart = 1000000000;
    return TRUE;
}
