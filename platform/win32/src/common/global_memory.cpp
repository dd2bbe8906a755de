// GlobalAlloc and friends. Handles are checked against the live blocks, so a stale or foreign
// handle gets a clean failure instead of a wild pointer.
#include "global_memory.h"

#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace zd::win32 {
namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    SIZE_T size = 0;
    UINT flags = 0;
    int locks = 0;
};

struct GlobalState {
    std::unordered_map<HGLOBAL, std::unique_ptr<Block>> blocks;
    bool failAlloc = false;
};

GlobalState &state() {
    static GlobalState s;
    return s;
}

Block *find(HGLOBAL h) {
    auto it = state().blocks.find(h);
    return it == state().blocks.end() ? nullptr : it->second.get();
}

}  // namespace

bool globalBlockBytes(HGLOBAL block, std::string &bytes) {
    Block *b = find(block);
    if (!b) return false;
    bytes.assign(reinterpret_cast<const char *>(b->bytes.get()), b->size);
    return true;
}

void globalBlockTake(HGLOBAL block) { state().blocks.erase(block); }

int globalBlockCount() { return int(state().blocks.size()); }

void setGlobalAllocFails(bool fail) { state().failAlloc = fail; }

void globalMemoryResetForTests() {
    state().blocks.clear();
    state().failAlloc = false;
}

}  // namespace zd::win32

using namespace zd::win32;

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    GlobalState &s = state();
    if (s.failAlloc) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    auto block = std::make_unique<Block>();
    // One byte more than asked, so even a zero-sized block has an address to lock.
    block->bytes.reset(new (std::nothrow) unsigned char[dwBytes + 1]);
    if (!block->bytes || dwBytes == SIZE_T(-1)) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    std::memset(block->bytes.get(), 0, dwBytes + 1);
    block->size = dwBytes;
    block->flags = uFlags;
    HGLOBAL h = block.get();
    s.blocks.emplace(h, std::move(block));
    return h;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
    Block *b = find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++b->locks;
    return b->bytes.get();
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
    Block *b = find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks > 0) --b->locks;
    // TRUE while the block is still locked; FALSE with no error once it is unlocked.
    SetLastError(ERROR_SUCCESS);
    return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    auto &blocks = state().blocks;
    auto it = blocks.find(hMem);
    if (it == blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;  // failure returns the handle
    }
    blocks.erase(it);
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
    Block *b = find(hMem);
    return b ? b->size : 0;
}
