// Base types of the Windows API as the system uses them. Fixed-width on purpose: LONG, DWORD and
// HRESULT are 32-bit on every platform Windows runs on, whatever `long` is here.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef float FLOAT;
typedef char CHAR;
// Wide characters are the compiler's: wide literals and the wcs* functions take them as they are.
typedef wchar_t WCHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint8_t UINT8;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void VOID;
typedef void *PVOID;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;
typedef LONG *LPLONG;
typedef LONG *PLONG;
typedef BOOL *LPBOOL;

// A point in time as 100-nanosecond intervals since 1 January 1601 (UTC), split in two halves.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// A value unique to this machine until it restarts (an adapter's identity).
typedef struct _LUID {
    DWORD LowPart;
    LONG HighPart;
} LUID, *PLUID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Handles are opaque pointers; the layer maps each to an object of its own.
#define ZD_DECLARE_HANDLE(name) \
    struct name##__;            \
    typedef struct name##__ *name
ZD_DECLARE_HANDLE(HWND);
ZD_DECLARE_HANDLE(HINSTANCE);
ZD_DECLARE_HANDLE(HICON);
ZD_DECLARE_HANDLE(HCURSOR);
ZD_DECLARE_HANDLE(HMENU);
ZD_DECLARE_HANDLE(HDC);
ZD_DECLARE_HANDLE(HBRUSH);
ZD_DECLARE_HANDLE(HMONITOR);
ZD_DECLARE_HANDLE(HKEY);
typedef HINSTANCE HMODULE;
typedef void *HANDLE;
typedef HANDLE HGLOBAL;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

#define LOWORD(l) ((WORD) (((DWORD_PTR) (l)) & 0xffff))
#define HIWORD(l) ((WORD) ((((DWORD_PTR) (l)) >> 16) & 0xffff))
#define MAKELONG(a, b) \
    ((LONG) (((WORD) (((DWORD_PTR) (a)) & 0xffff)) | ((DWORD) ((WORD) (((DWORD_PTR) (b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM) (DWORD) MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM) (DWORD) MAKELONG(l, h))

#define WINAPI
#define CALLBACK
#define APIENTRY
