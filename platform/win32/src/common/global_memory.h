// Movable global memory as the clipboard uses it, plus the hooks the clipboard and the scripted
// layer need: taking a block over, and counting or failing allocations.
#pragma once

#include <windows.h>

#include <string>

namespace zd::win32 {

// The bytes of a live block; false for a handle that is not one of ours.
bool globalBlockBytes(HGLOBAL block, std::string &bytes);
// The clipboard takes a block over: it is freed here and the handle becomes invalid.
void globalBlockTake(HGLOBAL block);
int globalBlockCount();
void setGlobalAllocFails(bool fail);
void globalMemoryResetForTests();  // frees every block, clears the failure flag

}  // namespace zd::win32
