// The Reg* functions over a registry document. The document is read from its store when the first
// key is opened and written back when a key opened for writing is closed after a change, so an
// unchanged run never touches the store.
#include "registry_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
    std::vector<std::string> subKeys;  // sub-key names as of subKeyGeneration
    uint64_t subKeyGeneration = ~uint64_t(0);
    bool deleted = false;  // its key was deleted: every call but RegCloseKey fails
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
    // The store keeps no times: a key changed in this process reports when, any other key the
    // time the store was read (it was last written no later than that).
    std::unordered_map<std::string, FILETIME> writeTimes;  // by upper-case path
    FILETIME loadTime = {};
};

RegistryState &state() {
    static RegistryState s;
    return s;
}

FILETIME now() {
    // 100 ns intervals between 1601-01-01 and 1970-01-01.
    constexpr uint64_t kUnixEpoch = 116444736000000000ull;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t t = kUnixEpoch + uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
    return FILETIME{DWORD(t), DWORD(t >> 32)};
}

// A fresh view of the store whenever no key is open, so edits made between runs (or by tests
// between calls) are seen.
void reloadIfIdle() {
    RegistryState &s = state();
    if (!s.handles.empty()) return;
    s.doc = RegistryDocument();
    s.loadStatus = registryLoad(s.doc);
    s.dirty = false;
    s.writeTimes.clear();
    s.loadTime = now();
}

// The key a handle names. The predefined root has every right and no handle of its own.
struct Resolved {
    std::string path;
    REGSAM access = 0;
    KeyHandle *handle = nullptr;
    bool valid = false;
    LSTATUS error = ERROR_INVALID_HANDLE;  // why it is not valid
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
    if (it->second->deleted) {
        r.error = ERROR_KEY_DELETED;
        return r;
    }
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

void touch(std::string_view path) { state().writeTimes[upper(path)] = now(); }

FILETIME writeTime(std::string_view path) {
    const RegistryState &s = state();
    auto it = s.writeTimes.find(upper(path));
    return it == s.writeTimes.end() ? s.loadTime : it->second;
}

std::string parentPath(std::string_view path) { return std::string(path.substr(0, path.rfind('\\'))); }

// A change made straight through the predefined root has no close to wait for.
LSTATUS noteChange(const Resolved &r) {
    RegistryState &s = state();
    s.dirty = true;
    touch(r.path);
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
    if (!parent.valid) return parent.error;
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
        touch(path);
        touch(parentPath(path));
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
    s.writeTimes.clear();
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
    if (!r.valid) return r.error;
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
    if (!r.valid) return r.error;
    if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    auto entry = state().doc.find(r.path, lpValueName ? lpValueName : "");
    if (!entry) return ERROR_FILE_NOT_FOUND;
    return copyData(entry->data, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE *lpData, DWORD cbData) {
    Resolved r = resolve(hKey);
    if (!r.valid) return r.error;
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
    if (!r.valid) return r.error;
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

namespace {

// The key a handle names, when it is valid and was opened with `right`.
LSTATUS resolveWith(HKEY key, REGSAM right, Resolved &r) {
    r = resolve(key);
    if (!r.valid) return r.error;
    return (r.access & right) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The key a read names: hKey itself, or its sub-key opened for querying and closed by the
// destructor.
struct QueriedKey {
    HKEY key = nullptr;
    bool opened = false;
    LSTATUS status = ERROR_SUCCESS;
    QueriedKey(HKEY hKey, LPCSTR lpSubKey) {
        if (!lpSubKey || !*lpSubKey) {
            key = hKey;
            return;
        }
        status = openOrCreate(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key, nullptr, false);
        opened = status == ERROR_SUCCESS;
    }
    ~QueriedKey() {
        if (opened) RegCloseKey(key);
    }
    QueriedKey(const QueriedKey &) = delete;
    QueriedKey &operator=(const QueriedKey &) = delete;
};

// The RRF_RT_* bit that accepts a value type; types without one pass only RRF_RT_ANY.
DWORD typeRestriction(DWORD type) {
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return RRF_RT_ANY;
    }
}

// %NAME% becomes the variable's value; a name that is not set, and a lone %, stay as written.
std::vector<uint8_t> expandVariables(const std::vector<uint8_t> &bytes) {
    std::string text(bytes.begin(), bytes.end());
    text.resize(std::strlen(text.c_str()));
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i++];
            continue;
        }
        const std::string name = text.substr(i + 1, close - i - 1);
        const char *value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += value;
            i = close + 1;
        } else {
            out += text.substr(i, close - i);  // keep "%NAME"; the closing % may open the next one
            i = close;
        }
    }
    std::vector<uint8_t> result(out.begin(), out.end());
    result.push_back(0);
    return result;
}

// The zeros a string type promises its reader: one after REG_SZ and REG_EXPAND_SZ, two after a
// REG_MULTI_SZ list.
void terminate(RegistryData &data) {
    const size_t zeros = data.type == REG_MULTI_SZ ? 2 : isStringType(data.type) ? 1 : 0;
    size_t have = 0;
    while (have < zeros && have < data.bytes.size() && data.bytes[data.bytes.size() - 1 - have] == 0) ++have;
    data.bytes.insert(data.bytes.end(), zeros - have, 0);
}

LSTATUS getValue(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                 LPDWORD pcbData) {
    const DWORD types = dwFlags & RRF_RT_ANY;
    if (!types || (pvData && !pcbData)) return ERROR_INVALID_PARAMETER;
    if ((dwFlags & RRF_SUBKEY_WOW6464KEY) && (dwFlags & RRF_SUBKEY_WOW6432KEY)) return ERROR_INVALID_PARAMETER;
    // Asking for REG_EXPAND_SZ alone only makes sense unexpanded: expansion turns it into REG_SZ.
    if ((types & RRF_RT_REG_EXPAND_SZ) && types != RRF_RT_ANY && !(dwFlags & RRF_NOEXPAND))
        return ERROR_INVALID_PARAMETER;
    // There is one registry view here: the 32- and 64-bit views are the same keys.
    QueriedKey key(hkey, lpSubKey);
    if (key.status != ERROR_SUCCESS) return key.status;
    Resolved r;
    if (LSTATUS status = resolveWith(key.key, KEY_QUERY_VALUE, r)) return status;
    auto entry = state().doc.find(r.path, lpValue ? lpValue : "");
    if (!entry) return ERROR_FILE_NOT_FOUND;
    RegistryData data = entry->data;
    if (data.type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
        data.bytes = expandVariables(data.bytes);
        data.type = REG_SZ;
    }
    terminate(data);
    if (!(types & typeRestriction(data.type))) return ERROR_UNSUPPORTED_TYPE;
    // A number asked for as RRF_RT_DWORD or RRF_RT_QWORD may be stored as binary of its size.
    const size_t size = data.bytes.size();
    if (data.type == REG_BINARY && ((types == RRF_RT_DWORD && size != 4) || (types == RRF_RT_QWORD && size != 8)))
        return ERROR_DATATYPE_MISMATCH;
    return copyData(data, pdwType, static_cast<LPBYTE>(pvData), pcbData);
}

}  // namespace

LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (lpSubKey && *lpSubKey) return openOrCreate(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult, nullptr, false);
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    Resolved r = resolve(hKey);
    if (!r.valid) return r.error;
    *phkResult = hKey;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (lpSubKey && *lpSubKey)
        return openOrCreate(hKey, lpSubKey, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, phkResult, nullptr, true);
    return RegOpenKeyA(hKey, lpSubKey, phkResult);
}

LSTATUS WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    QueriedKey key(hKey, lpSubKey);
    if (key.status != ERROR_SUCCESS) return key.status;
    Resolved r;
    if (LSTATUS status = resolveWith(key.key, KEY_QUERY_VALUE, r)) return status;
    // A key without an unnamed value reads as the empty string.
    RegistryData data{REG_SZ, {0}};
    if (auto entry = state().doc.find(r.path, "")) data = entry->data;
    if (data.type != REG_SZ) return ERROR_INVALID_DATA;
    terminate(data);
    DWORD size = lpcbData ? DWORD(std::max<LONG>(*lpcbData, 0)) : 0;
    LSTATUS status = copyData(data, nullptr, reinterpret_cast<LPBYTE>(lpData), lpcbData ? &size : nullptr);
    if (lpcbData) *lpcbData = LONG(size);
    return status;
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    Resolved r;
    if (LSTATUS status = resolveWith(hKey, KEY_ENUMERATE_SUB_KEYS, r)) return status;
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    const RegistryDocument &doc = state().doc;
    std::vector<std::string> rootKeys;
    const std::vector<std::string> *keys = &rootKeys;
    if (r.handle) {
        if (r.handle->subKeyGeneration != doc.generation()) {
            r.handle->subKeys = doc.subKeys(r.path);
            r.handle->subKeyGeneration = doc.generation();
        }
        keys = &r.handle->subKeys;
    } else if (!r.path.empty()) {
        rootKeys = doc.subKeys(r.path);
    }
    if (dwIndex >= keys->size()) return ERROR_NO_MORE_ITEMS;
    const std::string &name = (*keys)[dwIndex];
    if (name.size() + 1 > *lpcchName || (lpClass && *lpcchClass < 1)) return ERROR_MORE_DATA;
    std::memcpy(lpName, name.c_str(), name.size() + 1);
    *lpcchName = DWORD(name.size());
    if (lpClass) {
        lpClass[0] = 0;
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime) *lpftLastWriteTime = writeTime(joinKeyPath(r.path, name));
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                PFILETIME lpftLastWriteTime) {
    Resolved r;
    if (LSTATUS status = resolveWith(hKey, KEY_QUERY_VALUE, r)) return status;
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    if (lpClass && *lpcchClass < 1) return ERROR_MORE_DATA;
    const RegistryDocument &doc = state().doc;
    std::vector<std::string> keys;
    std::vector<RegistryEntry> values;
    if (!r.path.empty()) {
        keys = doc.subKeys(r.path);
        values = doc.values(r.path);
    }
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    for (const std::string &k : keys) longestKey = std::max(longestKey, DWORD(k.size()));
    for (const RegistryEntry &v : values) {
        longestName = std::max(longestName, DWORD(v.name.size()));
        longestData = std::max(longestData, DWORD(v.data.bytes.size()));
    }
    // Keys have no class and no security descriptor of their own here.
    if (lpClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = DWORD(keys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = longestKey;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = DWORD(values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = longestName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = longestData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = writeTime(r.path);
    return ERROR_SUCCESS;
}

// The key's rights do not matter, as documented; the change is stored at once, since no close of
// a writing handle need follow.
LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    Resolved r = resolve(hKey);
    if (!r.valid) return r.error;
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    std::string_view sub = lpSubKey;
    if (!sub.empty() && sub.front() == '\\') return ERROR_BAD_PATHNAME;
    if (!validKeyName(sub)) return ERROR_FILE_NOT_FOUND;
    RegistryState &s = state();
    if (isEmptyRoot(hKey)) return sub.empty() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (s.loadStatus != ERROR_SUCCESS) return s.loadStatus;
    const std::string path = joinKeyPath(r.path, sub);
    if (path == kRootPath) return ERROR_ACCESS_DENIED;  // the root itself
    if (!s.doc.keyExists(path)) return ERROR_FILE_NOT_FOUND;
    if (!s.doc.subKeys(path).empty()) return ERROR_ACCESS_DENIED;
    s.doc.removeKey(path);
    // A parent that existed only through this key keeps existing, now with a header of its own.
    const std::string parent = parentPath(path);
    if (parent != kRootPath) s.doc.createKey(parent);
    const std::string key = upper(path);
    s.volatileKeys.erase(key);
    s.writeTimes.erase(key);
    for (auto &[h, handle] : s.handles)
        if (equalsNoCase(handle->path, path)) handle->deleted = true;
    touch(parent);
    s.dirty = true;
    LSTATUS status = registryCommit(s.doc);
    if (status == ERROR_SUCCESS) s.dirty = false;
    return status;
}

LSTATUS WINAPI RegGetValueA(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                            LPDWORD pcbData) {
    const DWORD capacity = pcbData ? *pcbData : 0;
    LSTATUS status = getValue(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
    if (status != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && pvData && capacity)
        std::memset(pvData, 0, capacity);
    return status;
}
