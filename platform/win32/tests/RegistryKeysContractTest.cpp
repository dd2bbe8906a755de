// Keys as a settings program walks and tidies them, the same on the file-backed layer and the
// scripted one: sub-key enumeration, key information, deletion, the typed reads of RegGetValueA
// and the older RegOpenKeyA / RegCreateKeyA / RegQueryValueA forms.
#include "RegistryContract.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets (or with a null value removes) a variable of the environment the expansion reads, as each
// C runtime allows: msvcrt has no setenv, and its _putenv removes a variable given "NAME=".
void setVariable(const char *name, const char *value) {
#ifdef _WIN32
    _putenv((std::string(name) + "=" + (value ? value : "")).c_str());
#else
    // The third argument makes setenv replace a value that is already there, so the result does
    // not depend on what the surrounding environment held.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
#endif
}

// Each test starts from an emptied store, so the exact lists and counts it expects hold whatever
// ran before. There is no TearDown: a test closes the handles it opens.
struct RegistryKeys : ::testing::Test {
    void SetUp() override { resetRegistryStore(); }

    // Opens the key if it exists and makes it, with its missing parents, if not. The rights in sam
    // belong to the returned handle, which lets a test reopen an existing key with fewer rights
    // and see calls refused. The caller closes the handle; a failure is recorded and the test goes
    // on.
    static HKEY createKey(const char *path, REGSAM sam = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, sam, nullptr, &key, nullptr))
            << path;
        return key;
    }
    // For keys that only have to exist: the handle is closed at once and the key stays in the
    // store.
    static void make(const char *path) { RegCloseKey(createKey(path)); }
    // The size is stored as given, so for strings the caller counts the closing zero, or leaves it
    // out on purpose. A null or empty name writes the unnamed value. The ASSERT leaves only this
    // helper, not the test that called it.
    static void set(HKEY key, const char *name, DWORD type, const void *data, DWORD size) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size)) << name;
    }
    static std::vector<std::string> subKeys(HKEY key) {
        std::vector<std::string> out;
        char name[256];
        DWORD length = sizeof name;
        // The length is the buffer's room on the way in and the name's length, without its zero,
        // on the way out. It must be reset at each step: after a five-letter name a six-letter
        // one, which needs 7, would no longer fit. Any error ends the loop, so a refused call
        // looks like the end of the list.
        for (DWORD i = 0; RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, length = sizeof name)
            out.push_back(name);
        return out;
    }
};

TEST_F(RegistryKeys, SubKeysEnumerateInStoredOrderOnceEach) {
    // Making the deepest key also makes Tarvo and Profiles above it. "Second" comes before "first"
    // on purpose: an alphabetical listing would turn them round and fail the check below.
    make("SOFTWARE\\Tarvo\\Profiles\\Second");
    make("SOFTWARE\\Tarvo\\Profiles\\first");
    make("SOFTWARE\\Tarvo\\Profiles\\SECOND\\Deeper");  // the same key, named in another case
    make("SOFTWARE\\Tarvo\\Window");

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", 0, KEY_READ, &key));
    // Only direct children are listed, and Profiles appears once although three of the paths above
    // run through it.
    EXPECT_EQ((std::vector<std::string>{"Profiles", "Window"}), subKeys(key));
    HKEY profiles = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(key, "profiles", 0, KEY_READ, &profiles));
    // The spelling of the first creation is kept; "SECOND" added Deeper below the existing key and
    // neither renamed nor doubled it.
    EXPECT_EQ((std::vector<std::string>{"Second", "first"}), subKeys(profiles));

    // The name buffer protocol: room for the zero or ERROR_MORE_DATA with nothing written; the
    // class, which keys do not have here, comes back empty.
    struct Case {
        // Both are capacities that count the closing zero. "Second" has six letters, so 7 is just
        // enough and 6 is one short. In the last case the name fits, but a class buffer of 0
        // cannot take even the zero of an empty class, and the whole call fails.
        DWORD nameBuffer, classBuffer;
        LSTATUS result;
        // On success this is the name's length without its zero; on failure it is the value passed
        // in, left as it was.
        DWORD lengthAfter;
    } cases[] = {
        {7, 4, ERROR_SUCCESS, 6},
        {6, 4, ERROR_MORE_DATA, 6},
        {256, 0, ERROR_MORE_DATA, 256},
    };
    for (const Case &c : cases) {
        // The name starts as zeros so that a failed call can be shown to have written nothing; the
        // class starts with 'x' so that a successful one can be shown to have written its zero.
        char name[256] = {}, cls[4] = {'x'};
        DWORD length = c.nameBuffer, classLength = c.classBuffer;
        FILETIME time = {};
        EXPECT_EQ(c.result, RegEnumKeyExA(profiles, 0, name, &length, nullptr, cls, &classLength, &time))
            << c.nameBuffer << "/" << c.classBuffer;
        EXPECT_EQ(c.lengthAfter, length);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_STREQ("Second", name);
            EXPECT_EQ(0, cls[0]);
            EXPECT_EQ(0u, classLength);
            // A FILETIME counts 100 ns steps from 1601, so any present-day time has a non-zero
            // high half. Zero would mean the time was not filled in.
            EXPECT_NE(0u, time.dwHighDateTime);
        } else {
            EXPECT_EQ(0, name[0]);
        }
    }
    char name[256];
    DWORD length = sizeof name;
    // The two sub-keys have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExA(profiles, 2, name, &length, nullptr, nullptr, nullptr, nullptr));
    // The fifth argument is reserved and must be null; the address of length serves here only as
    // some non-null pointer.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegEnumKeyExA(profiles, 0, name, &length, &length, nullptr, nullptr, nullptr));
    RegCloseKey(profiles);
    RegCloseKey(key);

    // Listing sub-keys takes KEY_ENUMERATE_SUB_KEYS; the empty roots have none.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_QUERY_VALUE, &key));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS,
              RegEnumKeyExA(HKEY_LOCAL_MACHINE, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"SOFTWARE"}), subKeys(HKEY_CURRENT_USER));
}

TEST_F(RegistryKeys, InfoCountsKeysAndValuesWithTheirLongestLengths) {
    HKEY key = createKey("SOFTWARE\\Tarvo");
    const DWORD dword = 42;
    set(key, "ShowFPS", REG_DWORD, &dword, 4);
    set(key, "WindowTitle", REG_SZ, "a title", 8);
    make("SOFTWARE\\Tarvo\\Joystick");
    make("SOFTWARE\\Tarvo\\Keys");

    // The class length starts at 9 so that the 0 expected below must have been written by the
    // call. The local subKeys hides the fixture's helper of that name in this test.
    DWORD subKeys = 0, longestKey = 0, longestClass = 9, values = 0, longestName = 0, longestData = 0, security = 9;
    DWORD classLength = 8;
    char cls[8] = {'x'};
    FILETIME before = {};
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(key, cls, &classLength, nullptr, &subKeys, &longestKey, &longestClass,
                                              &values, &longestName, &longestData, &security, &before));
    EXPECT_EQ(2u, subKeys);
    // Name lengths leave out the closing zero, while the data length further down is in bytes and
    // includes it.
    EXPECT_EQ(8u, longestKey);  // "Joystick"
    EXPECT_EQ(2u, values);
    EXPECT_EQ(11u, longestName);  // "WindowTitle"
    EXPECT_EQ(8u, longestData);   // "a title" and its zero
    EXPECT_EQ(0u, longestClass);
    EXPECT_EQ(0u, classLength);
    EXPECT_EQ(0, cls[0]);
    EXPECT_NE(0u, before.dwHighDateTime);

    // Every out-parameter may be left out; a reserved one or a class without its length may not.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr));
    // The fourth argument is the reserved one; &values only makes it non-null.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryInfoKeyA(key, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryInfoKeyA(key, cls, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);

    // A key opened without KEY_QUERY_VALUE may not be asked.
    key = createKey("SOFTWARE\\Tarvo", KEY_SET_VALUE);
    // The key already exists, so createKey opened it with the right to set values and no more. The
    // refusal depends on the handle's rights, not on what the key holds.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
}

TEST_F(RegistryKeys, DeletingTakesAKeyWithoutSubKeysAndItsValues) {
    HKEY key = createKey("SOFTWARE\\Tarvo\\Old");
    const DWORD dword = 7;
    set(key, "Kept", REG_DWORD, &dword, 4);
    RegCloseKey(key);
    make("SOFTWARE\\Tarvo\\Old\\Child");

    HKEY tarvo = createKey("SOFTWARE\\Tarvo", KEY_READ);  // the key's rights do not matter
    struct Case {
        const char *sub;
        LSTATUS result;
    } cases[] = {
        {nullptr, ERROR_INVALID_PARAMETER}, {"Absent", ERROR_FILE_NOT_FOUND},
        {"\\Old", ERROR_BAD_PATHNAME},      {"Old", ERROR_ACCESS_DENIED},  // it has a sub-key
        {"old\\child", ERROR_SUCCESS},      {"Old\\Child", ERROR_FILE_NOT_FOUND},
    };
    // The cases run in order on one tree. Old is refused while Child exists, "old\\child" then
    // removes Child, and the same path in other case is no longer found. That leaves Old without
    // sub-keys, which the deletion below needs.
    for (const Case &c : cases) EXPECT_EQ(c.result, RegDeleteKeyA(tarvo, c.sub)) << (c.sub ? c.sub : "null");

    // A handle to the key deleted under it fails every call but its close.
    HKEY old = nullptr;
    // Opened before the deletion, with all rights, so that the errors below come from the missing
    // key and not from missing access.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(tarvo, "Old", 0, KEY_ALL_ACCESS, &old));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(tarvo, "OLD"));
    DWORD value = 0, size = 4;
    EXPECT_EQ(ERROR_KEY_DELETED,
              RegQueryValueExA(old, "Kept", nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size));
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExA(old, "Kept", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dword), 4));
    HKEY child = nullptr;
    EXPECT_EQ(ERROR_KEY_DELETED, RegCreateKeyA(old, "Again", &child));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(old));
    // An empty sub-key names the handle's own key, here the root itself, which cannot be deleted.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, ""));
    RegCloseKey(tarvo);

    // Gone from the store, values and all: a key made again under the name starts empty.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo\\Old", 0, KEY_READ, &old));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo\\Old", &old));
    // With no data buffer this only asks whether the value exists.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(old, "Kept", nullptr, nullptr, nullptr, &size));
    // An empty sub-key deletes the key the handle names.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(old, ""));
    // The handle still has to be closed although its key is gone.
    RegCloseKey(old);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo\\Old", 0, KEY_READ, &old));
    // Deleting a key leaves its parent in place.
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", 0, KEY_READ, &old));
    RegCloseKey(old);
}

TEST_F(RegistryKeys, GetValueRestrictsTypesAndTerminatesStrings) {
    // One variable is set and one surely absent, so both outcomes of the expansion are known
    // whatever the environment holds.
    setVariable("ZD_REGISTRY_TEST_DIR", "/home/tarvo");
    setVariable("ZD_REGISTRY_TEST_UNSET", nullptr);
    HKEY key = createKey("SOFTWARE\\Tarvo");
    const DWORD dword = 0x2a;
    // Eight different bytes, so the expected "\x88\x77..." also pins the order, lowest byte first.
    const uint64_t qword = 0x1122334455667788ull;
    const BYTE four[4] = {1, 2, 3, 4};
    set(key, "Dword", REG_DWORD, &dword, 4);
    set(key, "Qword", REG_QWORD, &qword, 8);
    set(key, "Four", REG_BINARY, four, 4);
    set(key, "Three", REG_BINARY, four, 3);
    set(key, "Text", REG_SZ, "abc", 4);
    set(key, "Path", REG_EXPAND_SZ, "%ZD_REGISTRY_TEST_DIR%\\x", 25);
    set(key, "Unset", REG_EXPAND_SZ, "%ZD_REGISTRY_TEST_UNSET%%", 26);
    set(key, "List", REG_MULTI_SZ, "a\0b", 3);  // stored without its two closing zeros
    RegCloseKey(key);

    struct Case {
        const char *value;
        // A mask of the types the caller accepts. RRF_RT_DWORD and RRF_RT_QWORD also admit
        // REG_BINARY, but only of 4 or 8 bytes: "Four" passes as a DWORD, while "Three" is a
        // mismatch. With RRF_RT_REG_BINARY any length will do.
        DWORD flags;
        LSTATUS result;
        // The type after expansion: "Path" is stored as REG_EXPAND_SZ but reported as REG_SZ,
        // which is why a mask of RRF_RT_REG_SZ accepts it. With RRF_NOEXPAND it keeps its stored
        // type, and the same mask refuses it.
        DWORD type;
        // Built with an explicit length because the bytes contain zeros. "Path" shrinks from 25
        // stored bytes to 14: 11 for the folder, 2 for "\\x" and the zero. "List" grows from 3 to
        // 5 as its two closing zeros are added. An unset variable stays as written.
        std::string data;  // bytes expected on success
    } cases[] = {
        {"Dword", RRF_RT_REG_DWORD, ERROR_SUCCESS, REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {"Dword", RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {"Dword", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, 0, ""},
        {"Dword", RRF_RT_QWORD, ERROR_UNSUPPORTED_TYPE, 0, ""},
        {"Qword", RRF_RT_QWORD, ERROR_SUCCESS, REG_QWORD, std::string("\x88\x77\x66\x55\x44\x33\x22\x11", 8)},
        {"Four", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, std::string("\1\2\3\4", 4)},
        {"Three", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, ""},
        {"Three", RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY, std::string("\1\2\3", 3)},
        {"Four", RRF_RT_QWORD, ERROR_DATATYPE_MISMATCH, 0, ""},
        {"Text", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, std::string("abc\0", 4)},
        {"Text", RRF_RT_ANY, ERROR_SUCCESS, REG_SZ, std::string("abc\0", 4)},
        {"Path", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, std::string("/home/tarvo\\x\0", 14)},
        {"Path", RRF_RT_ANY, ERROR_SUCCESS, REG_SZ, std::string("/home/tarvo\\x\0", 14)},
        {"Path", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0, ""},
        {"Path", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ,
         std::string("%ZD_REGISTRY_TEST_DIR%\\x\0", 25)},
        {"Path", RRF_RT_REG_SZ | RRF_NOEXPAND, ERROR_UNSUPPORTED_TYPE, 0, ""},
        {"Unset", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, std::string("%ZD_REGISTRY_TEST_UNSET%%\0", 26)},
        {"List", RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {"Absent", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0, ""},
        {"Dword", 0, ERROR_INVALID_PARAMETER, 0, ""},
        {"Dword", RRF_RT_ANY | RRF_SUBKEY_WOW6432KEY | RRF_SUBKEY_WOW6464KEY, ERROR_INVALID_PARAMETER, 0, ""},
    };
    for (const Case &c : cases) {
        char data[64];
        DWORD type = 0, size = sizeof data;
        EXPECT_EQ(c.result, RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", c.value, c.flags, &type, data, &size))
            << c.value << " " << std::hex << c.flags;
        // After a refusal the type and the data are not compared.
        if (c.result != ERROR_SUCCESS) continue;
        EXPECT_EQ(c.type, type) << c.value;
        EXPECT_EQ(c.data, std::string(data, size)) << c.value;
        // The size alone, with no buffer, is what the read needs.
        DWORD needed = 0;
        // The size must be that of the finished result, not of the stored bytes: 14 for the
        // expanded "Path" and 5 for "List".
        EXPECT_EQ(ERROR_SUCCESS,
                  RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", c.value, c.flags, nullptr, nullptr, &needed));
        EXPECT_EQ(c.data.size(), needed) << c.value;
    }

    // A short buffer: the size needed; with RRF_ZEROONFAILURE the buffer is cleared as well.
    char data[8];
    std::memset(data, 'x', sizeof data);
    // One byte short of "abc" and its zero.
    DWORD size = 3;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", "Text", RRF_RT_REG_SZ, nullptr, data, &size));
    EXPECT_EQ(4u, size);
    EXPECT_EQ('x', data[0]);
    // The call before raised size to 4, so it has to be set back to 3.
    size = 3;
    EXPECT_EQ(ERROR_UNSUPPORTED_TYPE, RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", "Text",
                                                   RRF_RT_REG_DWORD | RRF_ZEROONFAILURE, nullptr, data, &size));
    // Only the 3 bytes the caller declared are cleared; the other five keep their 'x'. The failure
    // here is a refused type, so clearing is not tied to a short buffer.
    EXPECT_EQ(std::string("\0\0\0xxxxx", 8), std::string(data, 8));
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", "Text", RRF_RT_ANY, nullptr, data, nullptr));
    size = sizeof data;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Absent", "Text", RRF_RT_ANY, nullptr, data, &size));

    // Through an open handle with no sub-key, which needs KEY_QUERY_VALUE.
    key = createKey("SOFTWARE\\Tarvo", KEY_SET_VALUE);
    size = sizeof data;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegGetValueA(key, nullptr, "Text", RRF_RT_ANY, nullptr, data, &size));
    RegCloseKey(key);
    key = createKey("SOFTWARE", KEY_READ);
    size = sizeof data;
    // The sub-key is taken relative to the handle, and both it and the value name match without
    // regard to case.
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueA(key, "tarvo", "text", RRF_RT_REG_SZ, nullptr, data, &size));
    EXPECT_STREQ("abc", data);
    RegCloseKey(key);
}

TEST_F(RegistryKeys, OlderFormsOpenCreateAndReadTheUnnamedValue) {
    // RegCreateKeyA makes the key with every right: it can be written and read through one handle.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo\\Help", &key));
    set(key, nullptr, REG_SZ, "index.html", 11);
    char text[32] = {};
    // The older call takes a signed LONG for the size, not a DWORD.
    LONG size = sizeof text;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueA(key, nullptr, text, &size));
    EXPECT_STREQ("index.html", text);
    // Ten letters and the closing zero.
    EXPECT_EQ(11, size);
    // An empty sub-key hands the same handle back, for both forms.
    HKEY same = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyA(key, "", &same));
    // Both names now hold one handle, so the single RegCloseKey below is enough.
    EXPECT_EQ(key, same);
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyA(key, nullptr, &same));
    EXPECT_EQ(key, same);
    const DWORD dword = 1;
    set(key, "Number", REG_DWORD, &dword, 4);
    RegCloseKey(key);

    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo", &key));
    struct Case {
        const char *sub;
        LONG buffer;
        LSTATUS result;
        // A short buffer reports the 11 bytes needed; for a missing key the size stays as passed
        // in.
        LONG sizeAfter;
        // Null where the call fails and the buffer is not compared.
        const char *text;
    } cases[] = {
        {"Help", 32, ERROR_SUCCESS, 11, "index.html"},
        {"HELP", 11, ERROR_SUCCESS, 11, "index.html"},
        {"Help", 10, ERROR_MORE_DATA, 11, nullptr},
        {nullptr, 32, ERROR_SUCCESS, 1, ""},  // no unnamed value: the empty string
        {"Absent", 32, ERROR_FILE_NOT_FOUND, 32, nullptr},
    };
    for (const Case &c : cases) {
        // Filled with 'x' so that the closing zero, and the empty string for a key without an
        // unnamed value, must come from the call.
        std::memset(text, 'x', sizeof text);
        size = c.buffer;
        EXPECT_EQ(c.result, RegQueryValueA(key, c.sub, text, &size)) << (c.sub ? c.sub : "null");
        EXPECT_EQ(c.sizeAfter, size);
        if (c.text) {
            EXPECT_STREQ(c.text, text);
        }
    }
    // With no buffer the size passed in does not matter: the call succeeds and reports what a read
    // needs.
    size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueA(key, "Help", nullptr, &size));
    EXPECT_EQ(11, size);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyA(key, "Absent", &same));
    RegCloseKey(key);

    // An unnamed value that is not a string cannot be read this way.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Tarvo\\Numbered", &key));
    set(key, "", REG_DWORD, &dword, 4);
    size = sizeof text;
    // The buffer has ample room, so the error can only be about the type.
    EXPECT_EQ(ERROR_INVALID_DATA, RegQueryValueA(key, nullptr, text, &size));
    RegCloseKey(key);
}

}  // namespace
