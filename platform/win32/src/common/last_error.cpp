// The calling thread's last error code, which failing calls set as the platform's do.
#include <windows.h>

#ifdef _WIN32
// The Windows build runs the scripted double inside a real process, whose C and C++ runtime keep
// the thread's last error in the platform's own slot and read it around their thread-local
// storage: the double uses that slot (a thread_local of its own would recurse through the
// runtime into these functions). The platform's two functions stay unshadowed for that
// (platform/windows/WindowsBuild.cmake).
extern "C" DWORD platformGetLastError(void) __asm__("GetLastError");
extern "C" void platformSetLastError(DWORD) __asm__("SetLastError");

DWORD WINAPI GetLastError(void) { return platformGetLastError(); }
void WINAPI SetLastError(DWORD dwErrCode) { platformSetLastError(dwErrCode); }
#else
namespace {
thread_local DWORD lastError = 0;
}

DWORD WINAPI GetLastError(void) { return lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }
#endif
