// The scripted layer's system services: a settable clock that Sleep advances, recorded cursor,
// clipboard and message boxes, a configurable desktop folder and a scripted joystick.
#include "scripted_state.h"

#include "global_memory.h"
#include "message_params.h"

#include <shlobj.h>

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>

using namespace scripted;
using namespace scripted::detail;

namespace {
const HMODULE kModule = reinterpret_cast<HMODULE>(uintptr_t(0x400000));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(intptr_t(-2));
} // namespace

// ---- Process and time -----------------------------------------------------------------------

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if ((hModule && hModule != kModule) || !lpFilename || nSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string &path = state().moduleFileName;
    if (path.size() >= nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) { return lpModuleName ? nullptr : kModule; }

// Recorded, not applied: a test's own working directory stays where it is.
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName) return FALSE;
    state().currentDirectory = lpPathName;
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string dir = state().currentDirectory;
    if (dir.empty()) {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) dir = buf;
    }
    if (!lpBuffer || nBufferLength <= dir.size()) return DWORD(dir.size() + 1);
    std::memcpy(lpBuffer, dir.c_str(), dir.size() + 1);
    return DWORD(dir.size());
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString) std::fputs(lpOutputString, stderr);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    State &s = state();
    s.sleeps.push_back(dwMilliseconds);
    s.counter += int64_t(dwMilliseconds) * s.frequency / 1000;
}

DWORD WINAPI GetTickCount(void) { return DWORD(state().counter * 1000 / state().frequency); }

HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }

DWORD_PTR WINAPI SetThreadAffinityMask(HANDLE hThread, DWORD_PTR mask) {
    State &s = state();
    if (hThread != kCurrentThread || mask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD_PTR previous = s.affinity;
    s.affinity = mask;
    return previous;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount) {
    if (!lpPerformanceCount) return FALSE;
    State &s = state();
    s.counter += s.stepPerQuery;
    lpPerformanceCount->QuadPart = s.counter;
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency) {
    if (!lpFrequency) return FALSE;
    lpFrequency->QuadPart = state().frequency;
    return TRUE;
}

// ---- Cursor ----------------------------------------------------------------------------------

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    *lpPoint = state().cursor;
    return TRUE;
}

// As on the desktop, a warp comes back as one WM_MOUSEMOVE to the window under the cursor (the
// newest window here), in its client coordinates, behind what the current batch already holds;
// also a warp to where the cursor already is.
BOOL WINAPI SetCursorPos(int X, int Y) {
    State &s = state();
    s.cursor = POINT{X, Y};
    s.cursorMoves.push_back(s.cursor);
    if (Window *w = findWindow(scripted::currentWindow())) {
        POINT o = clientOrigin(*w);
        LPARAM at = zd::win32::pointParam(X - o.x, Y - o.y);
        postToCurrentBatch(Item{MSG{w->record.hwnd, WM_MOUSEMOVE, s.heldButtons, at, 0, {}}});
    }
    return TRUE;
}

int WINAPI ShowCursor(BOOL bShow) {
    State &s = state();
    s.showCursorCalls.push_back(bShow);
    s.showCursorCounter += bShow ? 1 : -1;
    return s.showCursorCounter;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    static HCURSOR current = nullptr;
    HCURSOR previous = current;
    current = hCursor;
    return previous;
}

// ---- Clipboard and message boxes ------------------------------------------------------------

BOOL WINAPI OpenClipboard(HWND) {
    State &s = state();
    if (s.failOpenClipboard || s.clipboardOpen) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.clipboardOpen = true;
    return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
    State &s = state();
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    s.clipboard.clear();
    ++s.clipboardEmptyCount;
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
    State &s = state();
    std::string bytes;
    if (!s.clipboardOpen || !hMem || !zd::win32::globalBlockBytes(hMem, bytes)) {
        SetLastError(s.clipboardOpen ? ERROR_INVALID_HANDLE : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (uFormat == CF_TEXT) s.clipboard = std::string(bytes.c_str());
    zd::win32::globalBlockTake(hMem);
    return hMem;
}

BOOL WINAPI CloseClipboard(void) {
    State &s = state();
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    s.clipboardOpen = false;
    return TRUE;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    State &s = state();
    s.boxes.push_back(MessageBoxRecord{hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType});
    return s.boxResult;
}

// ---- Shell --------------------------------------------------------------------------------------

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL) {
    int folder = csidl & ~CSIDL_FLAG_CREATE;
    const std::string &path = state().desktop;
    if (!pszPath || (folder != CSIDL_DESKTOPDIRECTORY && folder != CSIDL_DESKTOP) || path.empty() ||
        path.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}

// ---- Joystick -----------------------------------------------------------------------------------

UINT WINAPI joyGetNumDevs(void) { return 16; }

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, LPJOYCAPSA pjc, UINT cbjc) {
    if (!pjc || cbjc < sizeof(JOYCAPSA) || uJoyID >= 16) return JOYERR_PARMS;
    const State &s = state();
    if (uJoyID != JOYSTICKID1 || !s.joystick) return JOYERR_UNPLUGGED;
    *pjc = *s.joystick;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, LPJOYINFOEX pji) {
    if (!pji || pji->dwSize < sizeof(JOYINFOEX) || uJoyID >= 16) return JOYERR_PARMS;
    State &s = state();
    ++s.joystickPolls;
    if (uJoyID != JOYSTICKID1 || !s.joystick) return JOYERR_UNPLUGGED;
    if (s.failNextPoll) {
        s.failNextPoll = false;
        return JOYERR_UNPLUGGED;
    }
    if (!s.joystickStates.empty()) {
        s.lastJoystickState = s.joystickStates.front();
        s.joystickStates.pop_front();
    }
    const JoystickState &st = s.lastJoystickState;
    DWORD *positions[6] = {&pji->dwXpos, &pji->dwYpos, &pji->dwZpos, &pji->dwRpos, &pji->dwUpos, &pji->dwVpos};
    for (int a = 0; a < 6; ++a)
        if (pji->dwFlags & (JOY_RETURNX << a)) *positions[a] = st.pos[a];
    if (pji->dwFlags & JOY_RETURNBUTTONS) {
        pji->dwButtons = st.buttons;
        pji->dwButtonNumber = DWORD(std::popcount(st.buttons));
    }
    if (pji->dwFlags & JOY_RETURNPOV) pji->dwPOV = JOY_POVCENTERED;
    return JOYERR_NOERROR;
}
