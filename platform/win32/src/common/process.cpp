// Process and time services: the module handle and path (truncated and terminated as the
// platform does), the working directory with its buffer-size protocol, sleeping, the tick count,
// thread affinity and the performance counter. The values come from the backend.
#include "backend.h"

#include <cstdio>
#include <cstring>

namespace {
const HMODULE kModule = reinterpret_cast<HMODULE>(uintptr_t(0x400000));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(intptr_t(-2));
}  // namespace

using namespace zd::win32;

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule && hModule != kModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path;
    if (!backend().modulePath(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (path.size() >= nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return DWORD(path.size());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) { return lpModuleName ? nullptr : kModule; }

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName || !backend().setCurrentDirectory(lpPathName)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// The length without the zero, or the size needed with it when the buffer is too small.
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string dir;
    if (!backend().currentDirectory(dir)) return 0;
    if (!lpBuffer || nBufferLength <= dir.size()) return DWORD(dir.size() + 1);
    std::memcpy(lpBuffer, dir.c_str(), dir.size() + 1);
    return DWORD(dir.size());
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString) std::fputs(lpOutputString, stderr);
}

void WINAPI Sleep(DWORD dwMilliseconds) { backend().sleep(dwMilliseconds); }

DWORD WINAPI GetTickCount(void) { return backend().tickCount(); }

HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }

// Returns the previous mask; a mask naming no processor this process may use fails.
DWORD_PTR WINAPI SetThreadAffinityMask(HANDLE hThread, DWORD_PTR dwThreadAffinityMask) {
    DWORD_PTR previous = 0;
    if (hThread != kCurrentThread || dwThreadAffinityMask == 0 ||
        !backend().setAffinity(dwThreadAffinityMask, previous)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return previous;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount) {
    if (!lpPerformanceCount) return FALSE;
    lpPerformanceCount->QuadPart = backend().performanceCounter();
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency) {
    if (!lpFrequency) return FALSE;
    lpFrequency->QuadPart = backend().performanceFrequency();
    return TRUE;
}
