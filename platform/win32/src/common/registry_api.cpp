// The Reg* functions over a registry document. The document is read from its store when the first
// key is opened and written back when a key opened for writing is closed after a change, so an
// unchanged run never touches the store.
#include "registry_backend.h"

#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>

namespace zd::win32 {
namespace {

constexpr std::string_view kRootPath = "HKEY_CURRENT_USER";
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

struct KeyHandle {
    std::string path;
    REGSAM access = 0;
    std::vector<RegistryEntry> enumeration;  // values as of enumerationGeneration
    uint64_t enumerationGeneration = ~uint64_t(0);
};

struct RegistryState {
    RegistryDocument doc;
    LSTATUS loadStatus = ERROR_SUCCESS;
    bool dirty = false;
    std::unordered_map<HKEY, std::unique_ptr<KeyHandle>> handles;
    // Keys made with REG_OPTION_VOLATILE in this process (upper case: paths match without case).
    // Their children must be volatile too.
    std::set<std::string> volatileKeys;
    int setCalls = 0;
};

RegistryState &state() {
    static RegistryState s;
    return s;
}

// A fresh view of the store whenever no key is open, so edits made between runs (or by tests
// between calls) are seen.
void reloadIfIdle() {
    RegistryState &s = state();
    if (!s.handles.empty()) return;
    s.doc = RegistryDocument();
    s.loadStatus = registryLoad(s.doc);
    s.dirty = false;
}

// The key a handle names. The predefined root has every right and no handle of its own.
struct Resolved {
    std::string path;
    REGSAM access = 0;
    KeyHandle *handle = nullptr;
    bool valid = false;
};

// The roots other than HKEY_CURRENT_USER exist but hold nothing here, and nothing may be written
// under them.
bool isEmptyRoot(HKEY key) { return key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS; }

bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::string upper(std::string_view path) {
    std::string out(path);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

Resolved resolve(HKEY key) {
    Resolved r;
    if (isEmptyRoot(key)) {
        r.access = KEY_READ;
        r.valid = true;  // an empty path: no value is ever found under it
        return r;
    }
    if (key == HKEY_CURRENT_USER) {
        reloadIfIdle();
        r.path = std::string(kRootPath);
        r.access = KEY_ALL_ACCESS;
        r.valid = true;
        return r;
    }
    auto &handles = state().handles;
    auto it = handles.find(key);
    if (it == handles.end()) return r;
    r.path = it->second->path;
    r.access = it->second->access;
    r.handle = it->second.get();
    r.valid = true;
    return r;
}

HKEY newHandle(std::string path, REGSAM access) {
    auto handle = std::make_unique<KeyHandle>();
    handle->path = std::move(path);
    handle->access = access;
    HKEY h = reinterpret_cast<HKEY>(handle.get());
    state().handles.emplace(h, std::move(handle));
    return h;
}

// A change made straight through the predefined root has no close to wait for.
LSTATUS noteChange(const Resolved &r) {
    RegistryState &s = state();
    s.dirty = true;
    if (r.handle) return ERROR_SUCCESS;
    LSTATUS status = registryCommit(s.doc);
    if (status == ERROR_SUCCESS) s.dirty = false;
    return status;
}

// Shared by query and enumeration: type, then data with the buffer-size protocol. The buffer's
// size is read before anything is written, so lpType and lpcbData may name one DWORD. A string
// stored without its terminating zero gets one in the buffer when there is room for it (the size
// reported stays the stored one).
LSTATUS copyData(const RegistryData &data, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    const DWORD capacity = lpcbData ? *lpcbData : 0;
    const DWORD size = DWORD(data.bytes.size());
    if (lpType) *lpType = data.type;
    if (lpData) {
        if (capacity < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, data.bytes.data(), size);
        if (isStringType(data.type) && capacity > size && (size == 0 || data.bytes.back() != 0)) lpData[size] = 0;
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS openOrCreate(HKEY hKey, LPCSTR lpSubKey, DWORD options, REGSAM sam, PHKEY phkResult, LPDWORD disposition,
                     bool create) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    const bool predefined = hKey == HKEY_CURRENT_USER || isEmptyRoot(hKey);
    // An unknown handle leaves the out-handle as the caller had it.
    if (!predefined && state().handles.find(hKey) == state().handles.end()) return ERROR_INVALID_HANDLE;
    *phkResult = nullptr;
    std::string_view sub = lpSubKey ? lpSubKey : "";
    // A relative path that starts at a separator is malformed, as for every other object name.
    if (!sub.empty() && sub.front() == '\\') return ERROR_BAD_PATHNAME;
    if (!validKeyName(sub)) return create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
    // Opening a predefined root itself hands back that root.
    if (!create && predefined && sub.empty()) {
        if (hKey == HKEY_CURRENT_USER) reloadIfIdle();
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    if (isEmptyRoot(hKey)) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (create) {
        if (LSTATUS status = registryCreateCheck(); status != ERROR_SUCCESS) return status;
    }
    Resolved parent = resolve(hKey);
    RegistryState &s = state();
    if (s.loadStatus != ERROR_SUCCESS) return s.loadStatus;  // never write over a store we could not read
    std::string path = joinKeyPath(parent.path, sub);
    bool exists = path == kRootPath || s.doc.keyExists(path);
    if (!exists && !create) return ERROR_FILE_NOT_FOUND;
    if (!exists) {
        // Every key created on the way must agree with a volatile ancestor.
        const bool isVolatile = options & REG_OPTION_VOLATILE;
        const std::string key = upper(path);
        if (!isVolatile) {
            for (const std::string &v : s.volatileKeys)
                if (key.size() > v.size() && key.compare(0, v.size(), v) == 0 && key[v.size()] == '\\')
                    return ERROR_CHILD_MUST_BE_VOLATILE;
        } else {
            s.volatileKeys.insert(key);
        }
        s.dirty = true;
    }
    s.doc.createKey(path);
    if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *phkResult = newHandle(std::move(path), sam);
    return ERROR_SUCCESS;
}

}  // namespace

int registryOpenHandleCount() { return int(state().handles.size()); }
int registrySetCallCount() { return state().setCalls; }

void registryResetForTests() {
    RegistryState &s = state();
    s.handles.clear();
    s.doc = RegistryDocument();
    s.loadStatus = ERROR_SUCCESS;
    s.dirty = false;
    s.volatileKeys.clear();
    s.setCalls = 0;
}

}  // namespace zd::win32

using namespace zd::win32;

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return openOrCreate(hKey, lpSubKey, 0, samDesired, phkResult, nullptr, false);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD dwOptions, REGSAM samDesired,
                               const SECURITY_ATTRIBUTES *, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return openOrCreate(hKey, lpSubKey, dwOptions, samDesired, phkResult, lpdwDisposition, true);
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    Resolved r = resolve(hKey);
    if (!r.valid) return ERROR_INVALID_HANDLE;
    if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;

    const RegistryDocument &doc = state().doc;
    std::vector<RegistryEntry> rootValues;
    const std::vector<RegistryEntry> *values = &rootValues;
    if (r.handle) {
        if (r.handle->enumerationGeneration != doc.generation()) {
            r.handle->enumeration = doc.values(r.path);
            r.handle->enumerationGeneration = doc.generation();
        }
        values = &r.handle->enumeration;
    } else {
        rootValues = doc.values(r.path);
    }
    if (dwIndex >= values->size()) return ERROR_NO_MORE_ITEMS;
    const RegistryEntry &entry = (*values)[dwIndex];
    // A name without room for its zero, or data without room, writes neither; the type and the
    // data size needed are reported either way.
    const DWORD capacity = lpcbData ? *lpcbData : 0;
    const DWORD size = DWORD(entry.data.bytes.size());
    if (entry.name.size() + 1 > *lpcchValueName || (lpData && capacity < size)) {
        if (lpType) *lpType = entry.data.type;
        if (lpcbData) *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpValueName, entry.name.c_str(), entry.name.size() + 1);
    *lpcchValueName = DWORD(entry.name.size());
    return copyData(entry.data, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
    Resolved r = resolve(hKey);
    if (!r.valid) return ERROR_INVALID_HANDLE;
    if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    auto entry = state().doc.find(r.path, lpValueName ? lpValueName : "");
    if (!entry) return ERROR_FILE_NOT_FOUND;
    return copyData(entry->data, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE *lpData, DWORD cbData) {
    Resolved r = resolve(hKey);
    if (!r.valid) return ERROR_INVALID_HANDLE;
    if (!(r.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::string_view name = lpValueName ? lpValueName : "";
    if (!validValueName(name) || (!lpData && cbData)) return ERROR_INVALID_PARAMETER;
    RegistryData data;
    data.type = dwType;
    if (cbData) data.bytes.assign(lpData, lpData + cbData);
    // A string written without its terminating zero is stored with one.
    if ((dwType == REG_SZ || dwType == REG_EXPAND_SZ) && (data.bytes.empty() || data.bytes.back() != 0))
        data.bytes.push_back(0);
    ++state().setCalls;
    if (!state().doc.set(r.path, name, data)) return ERROR_SUCCESS;
    return noteChange(r);
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    Resolved r = resolve(hKey);
    if (!r.valid) return ERROR_INVALID_HANDLE;
    if (!(r.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!state().doc.remove(r.path, lpValueName ? lpValueName : "")) return ERROR_FILE_NOT_FOUND;
    return noteChange(r);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    if (hKey == HKEY_CURRENT_USER || isEmptyRoot(hKey)) return ERROR_SUCCESS;
    RegistryState &s = state();
    auto it = s.handles.find(hKey);
    if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
    bool writer = (it->second->access & kWriteRights) != 0;
    s.handles.erase(it);
    if (!writer || !s.dirty) return ERROR_SUCCESS;
    LSTATUS status = registryCommit(s.doc);
    if (status == ERROR_SUCCESS) s.dirty = false;
    return status;
}
