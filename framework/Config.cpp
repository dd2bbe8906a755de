// The settings store and its registry traffic. All values live as REG_DWORDs under one key of
// HKEY_CURRENT_USER; a float is stored as the DWORD holding its IEEE-754 bits.
#include "framework/Config.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// load() copies this path into keyPath; save() falls back on it when there is no copy.
const char kKeyPath[] = "SOFTWARE\\Tarvo";

// Case-insensitive comparison for ASCII letters, independent of the locale: setting names are
// plain ASCII, and the registry compares them this way.
bool sameName(const char *a, const char *b) {
    for (;; a++, b++) {
        // Unsigned bytes keep characters above 127 from turning negative. A shorter name ends the
        // loop at its terminator: "ab" against "abc" compares 0 with 'c' and returns false before
        // reading further.
        unsigned char ca = (unsigned char) *a, cb = (unsigned char) *b;
        if (ca >= 'A' && ca <= 'Z') ca = (unsigned char) (ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = (unsigned char) (cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// Returns a malloc block the caller must free, or null when memory runs out.
char *copyText(const char *text) {
    size_t length = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(length));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

// Copying the bytes keeps the exact bit pattern without breaking the aliasing rules: 1.0f becomes
// 0x3F800000, and bitsFloat turns it back.
uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

Config::Config()
    : capacity(0), count(0), entries(nullptr), keyPath(nullptr), foreignCapacity(0), foreignCount(0),
      foreignNames(nullptr) {}

Config::~Config() {
    for (int i = 0; i < count; i++) std::free(entries[i].name);
    std::free(entries);
    std::free(keyPath);
    for (int i = 0; i < foreignCount; i++) std::free(foreignNames[i]);
    std::free(foreignNames);
}

int Config::find(const char *name) const {
    for (int i = 0; i < count; i++)
        if (sameName(entries[i].name, name)) return i;
    return -1;
}

// Adds without looking for the name, so the setters call find() first. The store keeps its own
// copy of the name, freed in the destructor.
bool Config::append(const char *name, uint32_t value, bool dirty) {
    if (count == capacity) {
        // Capacity runs 8, 16, 32 and so on. The result goes into a separate pointer because a
        // failed realloc leaves the old block valid, and the entries must survive it.
        int grown = capacity == 0 ? 8 : capacity * 2;
        void *bigger = std::realloc(entries, sizeof(ConfigEntry) * (size_t) grown);
        if (!bigger) return false;
        entries = static_cast<ConfigEntry *>(bigger);
        capacity = grown;
    }
    char *copy = copyText(name);
    if (!copy) return false;
    entries[count] = ConfigEntry{copy, value, dirty};
    count++;
    return true;
}

bool Config::isForeign(const char *name) const {
    for (int i = 0; i < foreignCount; i++)
        if (sameName(foreignNames[i], name)) return true;
    return false;
}

// Keeps the names of registry values that are not DWORDs. save() skips them, so a setting of the
// same name never overwrites such a value. When memory runs out the name is simply not remembered.
void Config::rememberForeign(const char *name) {
    if (foreignCount == foreignCapacity) {
        int grown = foreignCapacity == 0 ? 8 : foreignCapacity * 2;
        void *bigger = std::realloc(foreignNames, sizeof(char *) * (size_t) grown);
        if (!bigger) return;
        foreignNames = static_cast<char **>(bigger);
        foreignCapacity = grown;
    }
    char *copy = copyText(name);
    if (copy) foreignNames[foreignCount++] = copy;
}

bool Config::getBool(const char *name, bool def) const {
    int i = find(name);
    // Any nonzero value counts as true, and the default applies only when the name is absent.
    return i < 0 ? def : entries[i].value != 0;
}

int Config::getInt(const char *name, int def) const {
    int i = find(name);
    // The stored bits are read back as signed, so 0xFFFFFFFF gives -1, matching what setInt stores
    // for it.
    return i < 0 ? def : (int) (int32_t) entries[i].value;
}

float Config::getFloat(const char *name, float def) const {
    int i = find(name);
    return i < 0 ? def : bitsFloat(entries[i].value);
}

void Config::setInt(const char *name, int value) {
    uint32_t bits = (uint32_t) value;
    int i = find(name);
    if (i < 0) {
        append(name, bits, true);
    } else if (entries[i].value != bits) {
        entries[i].value = bits;
        entries[i].dirty = true;
    }
}

void Config::setFloat(const char *name, float value) {
    int i = find(name);
    if (i < 0) {
        append(name, floatBits(value), true);
    } else if (!(bitsFloat(entries[i].value) == value)) {
        entries[i].value = floatBits(value);
        entries[i].dirty = true;
    }
}

bool Config::load() {
    // Freed first so that a repeated load() does not leak the earlier copy.
    std::free(keyPath);
    keyPath = copyText(kKeyPath);
    if (!keyPath) return false;

    HKEY key;
    // The key is absent until a first save creates it. The store then stays empty, the getters
    // return their defaults, and false is no reason to stop.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;

    char name[256];
    for (DWORD index = 0;; index++) {
        // Reset on every pass, because RegEnumValueA takes the buffer size here and overwrites it
        // with the length of the name.
        DWORD nameLength = sizeof name;
        DWORD type = REG_NONE;
        LSTATUS status = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr);
        // A name too long for the buffer is skipped like a value of another type. Any other
        // failure ends the walk: going on past it could loop forever on a key that went away.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        if (type != REG_DWORD) {
            rememberForeign(name);
            continue;
        }

        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS)
            continue;
        // Added clean: the registry already holds this value, so only a later change makes save()
        // write it.
        append(name, value, false);
    }
    RegCloseKey(key);
    return true;
}

bool Config::save() {
    HKEY key = nullptr;
    bool allWritten = true;
    for (int i = 0; i < count; i++) {
        if (!entries[i].dirty || isForeign(entries[i].name)) continue;
        // The key is opened, or created, at the first value that needs writing. With nothing
        // changed, the registry is not touched.
        if (!key) {
            const char *path = keyPath ? keyPath : kKeyPath;
            char keyClass[] = "REG_SZ";  // the platform takes the class as LPSTR
            if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                return false;
        }
        DWORD value = entries[i].value;
        // The remaining values are still written when one fails; the result says so.
        if (RegSetValueExA(key, entries[i].name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value) !=
            ERROR_SUCCESS)
            allWritten = false;
    }
    if (key) RegCloseKey(key);
    return allWritten;
}
