// Registry semantics shared by the file-backed layer and the scripted one: typed values kept in
// order, names matched without case but stored with theirs, the buffer-size protocol of
// enumeration and query, and access rights checked.
#include "RegistryContract.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// RegCreateKeyExA takes the class as LPSTR, as the platform does.
static char kRegSzClass[] = "REG_SZ";

namespace {

// Two levels deep, so creating this key has to create its parent as well; the first test checks
// that by opening "software".
constexpr const char *kKey = "SOFTWARE\\Tarvo";

// Each test starts from an emptied store and usually writes through create(), closes, then reads
// through openRead(). The two steps are needed because the handle from create() carries no read
// right.
struct RegistryContract : ::testing::Test {
    void SetUp() override { resetRegistryStore(); }

    // Opens with KEY_WRITE alone. The check is an EXPECT because a fatal assertion returns without
    // a value, which a function returning HKEY cannot do; after a failure the caller gets whatever
    // handle the call left, null at the start.
    static HKEY create() {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, kRegSzClass, REG_OPTION_NON_VOLATILE,
                                                 KEY_WRITE, nullptr, &key, &disposition));
        return key;
    }
    static HKEY openRead() {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key));
        return key;
    }
    static void setDword(HKEY key, const char *name, DWORD v) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4));
    }
    // The length includes the terminating zero, so "twelve chars" is stored as 13 bytes, the size
    // later tests expect back.
    static void setString(HKEY key, const char *name, const char *text) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                                                DWORD(std::strlen(text) + 1)));
    }
};

TEST_F(RegistryContract, MissingKeyFailsToOpenAndCreateReportsNew) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key));
    EXPECT_EQ(nullptr, key);
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, kRegSzClass, 0, KEY_WRITE, nullptr, &key, &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    // Repeating the same call must succeed and differ in the disposition alone: create is also the
    // way to open an existing key for writing.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, kRegSzClass, 0, KEY_WRITE, nullptr, &key, &disposition));
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    RegCloseKey(key);
    // The parent of an existing key exists too.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &key));
    RegCloseKey(key);
}

TEST_F(RegistryContract, ValuesRoundTripInOrderWithTypes) {
    HKEY key = create();
    setDword(key, "FullscreenWidth", 1024);
    setString(key, "Label", "a \"quoted\" \\ text");
    setDword(key, "MouseSensibility", 0x3B449BA6);
    ASSERT_EQ(ERROR_SUCCESS, RegCloseKey(key));

    key = openRead();
    // Sizes are in stored bytes: the label has 17 characters once the C escapes are resolved, plus
    // its zero, hence 18.
    struct Expected {
        const char *name;
        DWORD type;
        DWORD size;
    } expected[] = {{"FullscreenWidth", REG_DWORD, 4}, {"Label", REG_SZ, 18}, {"MouseSensibility", REG_DWORD, 4}};
    for (DWORD i = 0; i < 3; ++i) {
        char name[256];
        DWORD length = 256, type = 0, size = 0;
        // A null data pointer with a size pointer asks for the size without copying. The length is
        // in-out: it enters as the buffer's capacity, 256, and leaves as the name's length without
        // the zero, so it is declared afresh for each index.
        ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(key, i, name, &length, nullptr, &type, nullptr, &size)) << i;
        EXPECT_STREQ(expected[i].name, name);
        EXPECT_EQ(std::strlen(expected[i].name), length);
        EXPECT_EQ(expected[i].type, type);
        EXPECT_EQ(expected[i].size, size);
    }
    char name[256];
    DWORD length = 256;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr));

    DWORD value = 0, size = 4, type = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key, "MouseSensibility", nullptr, &type, reinterpret_cast<BYTE *>(&value), &size));
    EXPECT_EQ(0x3B449BA6u, value);
    char text[64] = {};
    size = sizeof text;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Label", nullptr, &type, reinterpret_cast<BYTE *>(text), &size));
    EXPECT_STREQ("a \"quoted\" \\ text", text);
    EXPECT_EQ(REG_SZ, type);
    RegCloseKey(key);
}

TEST_F(RegistryContract, NamesMatchWithoutCaseAndKeepTheirStoredCase) {
    HKEY key = create();
    setDword(key, "showfps", 0);
    setDword(key, "SHOWFPS", 1);  // updates the same value
    RegCloseKey(key);

    key = openRead();
    // Starts at 7, a value no call stored, so reading 1 shows both that the query wrote the result
    // and that the second set replaced the first.
    DWORD value = 7, size = 4;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key, "ShowFPS", nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size));
    EXPECT_EQ(1u, value);
    char name[256];
    DWORD length = 256;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("showfps", name);
    // The call above left 7 here, the length of "showfps"; the capacity has to be restored before
    // the next one. Index 1 being empty shows that the two spellings made one value.
    length = 256;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
}

TEST_F(RegistryContract, ShortBuffersReportMoreData) {
    HKEY key = create();
    setString(key, "ALongerName", "twelve chars");
    RegCloseKey(key);
    key = openRead();

    // The stored name has 11 characters and the data 13 bytes. Each row gives the two capacities
    // passed in, then the result and what both counters hold afterwards. On success the name
    // length is 11 without its zero, though the buffer must have room for 12.
    struct Case {
        DWORD nameBuffer, dataBuffer;
        LSTATUS result;
        DWORD nameLengthAfter, dataSizeAfter;
    } cases[] = {
        {256, 64, ERROR_SUCCESS, 11, 13},
        {12, 13, ERROR_SUCCESS, 11, 13},      // exactly enough for name + zero and the data
        {11, 64, ERROR_MORE_DATA, 11, 13},    // no room for the name's zero: the data size still comes back
        {256, 12, ERROR_MORE_DATA, 256, 13},  // data short by one: the size needed, and no name
    };
    for (const Case &c : cases) {
        char name[256] = {}, data[64] = {};
        DWORD length = c.nameBuffer, size = c.dataBuffer, type = 0;
        EXPECT_EQ(c.result, RegEnumValueA(key, 0, name, &length, nullptr, &type, reinterpret_cast<BYTE *>(data), &size))
            << c.nameBuffer << "/" << c.dataBuffer;
        EXPECT_EQ(c.nameLengthAfter, length);
        EXPECT_EQ(c.dataSizeAfter, size);
        // The type is reported in the overflow rows too, so a caller can learn the type and needed
        // size from a failed call and retry with a larger data buffer.
        EXPECT_EQ(REG_SZ, type);
        // The buffer was zeroed above, so a first byte still at zero means that the failed call
        // put nothing there. A caller that ignores the error then sees an empty name and not a cut
        // one.
        if (c.result != ERROR_SUCCESS) {
            EXPECT_EQ(0, name[0]) << "a name written on overflow";
        }
    }
    DWORD size = 4;
    char small[4];
    // A query by name follows the same protocol: 4 bytes are too few, and the size comes back as
    // the 13 needed.
    EXPECT_EQ(ERROR_MORE_DATA,
              RegQueryValueExA(key, "alongername", nullptr, nullptr, reinterpret_cast<BYTE *>(small), &size));
    EXPECT_EQ(13u, size);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "Absent", nullptr, nullptr, nullptr, &size));
    RegCloseKey(key);
}

TEST_F(RegistryContract, RightsAndHandlesAreChecked) {
    HKEY key = create();
    setDword(key, "A", 1);
    DWORD v = 0, size = 4;
    // A key opened for writing only cannot be read, and one opened for reading cannot be written.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(key, "A", nullptr, nullptr, reinterpret_cast<BYTE *>(&v), &size));
    RegCloseKey(key);
    key = openRead();
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExA(key, "A", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    // The variable still holds the old handle value after the close, so this and the next call
    // check that a closed handle is recognised and not taken for an open key.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));  // closed already
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExA(key, "A", nullptr, nullptr, nullptr, &size));

    key = create();
    // A name that would break the file's line structure is refused, not written.
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegSetValueExA(key, "two\nlines", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4));
    // Null data is refused here because the size claims 4 bytes to read from it.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExA(key, "x", 0, REG_DWORD, nullptr, 4));
    RegCloseKey(key);
    HKEY bad = nullptr;
    // Once the C escapes are resolved the path has two backslashes in a row, which leaves an empty
    // component between them. Such a path is rejected as a whole.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\\\Empty", 0, nullptr, 0, KEY_WRITE,
                                                       nullptr, &bad, nullptr));
}

TEST_F(RegistryContract, StringsGetTheirTerminatorWrittenAndRead) {
    HKEY key = create();
    // Four bytes without a zero: stored with one, so five come back.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE *>("abcd"), 4));
    RegCloseKey(key);
    key = openRead();
    char data[8];
    // Filled with 'x' so that the zero after "abcd" can come from nowhere but the query; with a
    // zeroed buffer the string comparison would pass without it.
    std::memset(data, 'x', sizeof data);
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Bare", nullptr, &type, reinterpret_cast<BYTE *>(data), &size));
    EXPECT_EQ(5u, size);
    EXPECT_STREQ("abcd", data);
    // The type and the size may share one DWORD: the size is read before the type is written.
    DWORD shared = sizeof data;
    // On entry the DWORD is the capacity, 8. Were the type stored first, REG_SZ (1) would be taken
    // as the capacity and the call would fail with ERROR_MORE_DATA. The size must also be stored
    // last, or 1 would remain in place of 5.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Bare", nullptr, &shared, reinterpret_cast<BYTE *>(data), &shared));
    EXPECT_EQ(5u, shared);
    RegCloseKey(key);
}

TEST_F(RegistryContract, RootsPathsAndVolatileKeysAnswerTheirCodes) {
    // A made-up non-null value, so that an out-handle cleared or replaced by the failing call
    // would show.
    HKEY key = reinterpret_cast<HKEY>(uintptr_t(0x1234));
    // A null handle leaves the out-handle alone.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegOpenKeyExA(nullptr, "", 0, KEY_READ, &key));
    EXPECT_EQ(reinterpret_cast<HKEY>(uintptr_t(0x1234)), key);
    // A predefined root opened with no sub-key is handed back as it is.
    const struct {
        HKEY root;
        const char *sub;
    } roots[] = {
        {HKEY_CLASSES_ROOT, nullptr}, {HKEY_CLASSES_ROOT, ""}, {HKEY_CURRENT_USER, ""}, {HKEY_LOCAL_MACHINE, nullptr}};
    // Closing a predefined root reports success and must leave the root usable: the queries after
    // the loop use HKEY_CLASSES_ROOT again and expect a missing value or key, not an invalid
    // handle.
    for (const auto &r : roots) {
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(r.root, r.sub, 0, KEY_READ, &key));
        EXPECT_EQ(r.root, key);
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    }
    DWORD size = 4;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(HKEY_CLASSES_ROOT, "Absent", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CLASSES_ROOT, "Absent", 0, KEY_READ, &key));

    // The rows run in order against one store, and the later ones depend on the volatile "Passing"
    // key made by the second. A lasting child under it is refused in either case of the path, a
    // volatile child is accepted. "PassingBy" merely shares the leading letters, so the parent has
    // to be matched by whole components, not as a text prefix.
    const struct {
        const char *path;
        DWORD options;
        LSTATUS result;
    } creates[] = {
        {"\\SOFTWARE\\Lead", REG_OPTION_NON_VOLATILE, ERROR_BAD_PATHNAME},
        {"SOFTWARE\\Passing", REG_OPTION_VOLATILE, ERROR_SUCCESS},
        {"SOFTWARE\\Passing\\Kept", REG_OPTION_NON_VOLATILE, ERROR_CHILD_MUST_BE_VOLATILE},
        {"software\\passing\\Kept", REG_OPTION_NON_VOLATILE, ERROR_CHILD_MUST_BE_VOLATILE},
        {"SOFTWARE\\Passing\\Brief", REG_OPTION_VOLATILE, ERROR_SUCCESS},
        {"SOFTWARE\\PassingBy", REG_OPTION_NON_VOLATILE, ERROR_SUCCESS},
    };
    for (const auto &c : creates) {
        EXPECT_EQ(c.result,
                  RegCreateKeyExA(HKEY_CURRENT_USER, c.path, 0, nullptr, c.options, KEY_WRITE, nullptr, &key, nullptr))
            << c.path;
        // The refused rows give no handle to close, and the variable may still hold one closed in
        // an earlier pass.
        if (c.result == ERROR_SUCCESS) RegCloseKey(key);
    }
    EXPECT_EQ(ERROR_BAD_PATHNAME, RegOpenKeyExA(HKEY_CURRENT_USER, "\\SOFTWARE", 0, KEY_READ, &key));
}

}  // namespace
