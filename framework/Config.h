// The settings store: named 32-bit values, filled from the registry once at start-up, read and
// changed by name while the program runs, and written back (changed entries only) at exit.
#pragma once

#include <cstdint>

struct ConfigEntry {
    char *name;      // owned copy
    uint32_t value;  // a signed integer, a bool as 0 or 1, or the bits of a float
    bool dirty;      // changed or created since loading
};

class Config {
public:
    Config();
    ~Config();
    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;

    // Reads every REG_DWORD value of the key; false when the key cannot be opened (the store then
    // stays empty and every lookup gives its default).
    bool load();
    // Writes the dirty entries; with none, the registry is not touched. A value of another type
    // with the same name is left as it is. False when the key cannot be created or a value could
    // not be written.
    bool save();

    // Lookups ignore case and take the first matching entry; without one they give `def`.
    bool getBool(const char *name, bool def) const;
    int getInt(const char *name, int def) const;
    float getFloat(const char *name, float def) const;

    // Changes a matching entry when the value differs, or appends a new entry; both mark it dirty.
    void setInt(const char *name, int value);
    // As setInt, comparing as floats: any value that is not equal (NaN included) is a change.
    void setFloat(const char *name, float value);

    int getCount() const { return count; }
    const ConfigEntry &getEntry(int index) const { return entries[index]; }

private:
    int find(const char *name) const;
    // Appends an entry; false when memory runs out (the setting is then not kept).
    bool append(const char *name, uint32_t value, bool dirty);

    bool isForeign(const char *name) const;
    void rememberForeign(const char *name);

    int capacity;
    int count;
    ConfigEntry *entries;
    char *keyPath;

    // Names of the key's values that are not REG_DWORDs. They are not settings to this store,
    // and save() never replaces them with one.
    int foreignCapacity;
    int foreignCount;
    char **foreignNames;
};
