// The resources this layer keeps in code, the same in the real layer and in the scripted double:
// the executable's icon 101 and the standard arrow cursor, as the handles LoadIconA and
// LoadCursorA give out.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zd::win32 {

constexpr int kAppIconResource = 101;
const HICON kAppIcon = reinterpret_cast<HICON>(uintptr_t(0x1C0));
const HCURSOR kArrowCursor = reinterpret_cast<HCURSOR>(uintptr_t(0x1C1));

}  // namespace zd::win32
