// SHGetSpecialFolderPathA: the backend names the folder; a path that does not fit MAX_PATH is a
// failure, never a truncated path.
#include "backend.h"

#include <shlobj.h>

#include <cstring>

using namespace zd::win32;

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL fCreate) {
    if (!pszPath) return FALSE;
    bool create = fCreate || (csidl & CSIDL_FLAG_CREATE);
    std::string path = backend().specialFolder(csidl & ~CSIDL_FLAG_CREATE, create);
    if (path.empty() || path.size() >= MAX_PATH) return FALSE;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}
