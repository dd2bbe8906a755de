// MessageBoxA: a missing caption reads "Error" and a missing text is empty; the backend shows
// or records the box and gives the answer.
#include "backend.h"

using namespace zd::win32;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    return backend().messageBox(hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType);
}
