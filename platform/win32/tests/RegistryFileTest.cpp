// The file behind HKEY_CURRENT_USER: its text, atomic replacement, untouched when nothing changed,
// and lines it does not understand kept as they are and skipped.
#include "RegistryContract.h"
#include "registry_backend.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <random>

// RegCreateKeyExA takes the class as LPSTR, as the platform does.
static char kRegSzClass[] = "REG_SZ";

namespace {

// Kept outside the fixture because resetRegistryStore() is a free function declared in the shared
// header; it sets both, and the tests read the path from here.
std::filesystem::path registryFile;
std::unique_ptr<TempFolder> folder;

}  // namespace

// The backend is reset before the path changes, so that each test begins on its own file. Nothing
// here creates "sub": a test either makes it or relies on the layer to do so at the first write.
// The last argument of setenv replaces the path left by the previous test.
void resetRegistryStore() {
    zd::win32::registryResetForTests();
    folder = std::make_unique<TempFolder>();
    registryFile = folder->path / "sub" / "registry.reg";
    setenv("ZANDORIA_REGISTRY_FILE", registryFile.c_str(), 1);
}

namespace {

using zd::win32::RegistryData;
using zd::win32::RegistryDocument;

const char *kKeyPath = "SOFTWARE\\Tarvo";

struct RegistryFile : ::testing::Test {
    void SetUp() override { resetRegistryStore(); }
    void TearDown() override { folder.reset(); }

    // Runs a whole create, set and close, because the tests look at the file once the key has been
    // closed. A failed assertion ends this helper but not the calling test, which then fails on
    // its own checks.
    static void setDword(const char *name, DWORD v) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, kRegSzClass, 0, KEY_WRITE, nullptr, &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4));
        ASSERT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    }
    // Lists the value names in stored order; a key that cannot be opened gives an empty list. The
    // loop restores the length to 256 at each step because the call replaces it with the name's
    // length, which would be too small a capacity for a longer name after a short one.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
        char name[256];
        DWORD length = 256;
        for (DWORD i = 0; RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, length = 256)
            out.push_back(name);
        RegCloseKey(key);
        return out;
    }
};

TEST_F(RegistryFile, WritesTheRegFormatIntoANewFolder) {
    setDword("FullscreenWidth", 42);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, kRegSzClass, 0, KEY_WRITE, nullptr, &key, nullptr));
    const char text[] = "C:\\dir \"x\"";
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof text);
    const char twoLines[] = "a\nb";
    RegSetValueExA(key, "Lines", 0, REG_SZ, reinterpret_cast<const BYTE *>(twoLines), sizeof twoLines);
    RegCloseKey(key);
    // 42 is written as eight hex digits, 0000002a. In "Path" each backslash and quote gains a
    // backslash, and the final zero is left out. "Lines" holds a newline, which would split a
    // quoted value over two lines, so its bytes are listed under type 1 (REG_SZ), zero included.
    EXPECT_EQ(
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n"
        "\"FullscreenWidth\"=dword:0000002a\n"
        "\"Path\"=\"C:\\\\dir \\\"x\\\"\"\n"
        "\"Lines\"=hex(1):61,0a,62,00\n",
        TempFolder::read(registryFile));
    struct stat st {};
    ASSERT_EQ(0, stat(registryFile.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);  // settings are the user's own
}

TEST_F(RegistryFile, RewriteReplacesTheFileAndLeavesNoTemporary) {
    setDword("A", 1);
    struct stat before {};
    ASSERT_EQ(0, stat(registryFile.c_str(), &before));
    setDword("A", 2);
    struct stat after {};
    ASSERT_EQ(0, stat(registryFile.c_str(), &after));
    // The old file still exists while its replacement is being made, so the two cannot share an
    // inode number. Equal numbers would mean that the file was overwritten in place, where an
    // interruption could leave half of it.
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place, not rewritten in place
    size_t entries = 0;
    for (auto &e : std::filesystem::directory_iterator(registryFile.parent_path())) {
        (void) e;
        ++entries;
    }
    // The folder may hold the registry file and nothing else; a temporary left behind would make
    // two.
    EXPECT_EQ(1u, entries);
    EXPECT_NE(std::string::npos, TempFolder::read(registryFile).find("\"A\"=dword:00000002\n"));
}

TEST_F(RegistryFile, AnUnchangedCloseLeavesTheFileAlone) {
    std::filesystem::create_directories(registryFile.parent_path());
    // CRLF endings, a comment and a last line without a newline are details that a needless
    // rewrite would be likely to alter.
    const std::string text = "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\r\n\"A\"=dword:00000001\r\n; no newline at the end";
    TempFolder::write(registryFile, text);
    // Both times are set far in the past, so even a rewrite with identical bytes would be caught
    // by the modification time.
    struct timespec old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, registryFile.c_str(), old, 0));

    setDword("a", 1);  // the same value under another case: nothing changes
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key));
    RegCloseKey(key);

    EXPECT_EQ(text, TempFolder::read(registryFile));
    struct stat st {};
    ASSERT_EQ(0, stat(registryFile.c_str(), &st));
    EXPECT_EQ(1000000, st.st_mtim.tv_sec);
}

TEST_F(RegistryFile, LinesItCannotReadAreSkippedAndKept) {
    std::filesystem::create_directories(registryFile.parent_path());
    // Each unreadable line fails in its own way: no key yet, an unclosed name, nine hex digits, an
    // empty byte, a deletion mark, plain words, a line of 1 MiB, an unknown escape. The line with
    // zero bytes is built with an explicit length of 4, since a plain C string would end at its
    // first zero.
    std::string garbage =
        "\"Orphan\"=dword:00000001\n"  // before any key
        "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n"
        "\"Good\"=dword:00000005\n"
        "\"NoClose=dword:00000001\n"
        "\"TooWide\"=dword:123456789\n"
        "\"BadHex\"=hex:1,,2\n"
        "\"Deleted\"=-\n"
        "\"Binary\"=\"\x01\xff\x7f\"\n"
        "some words\n" +
        std::string(1 << 20, 'x') + "\n" + std::string("\"Esc\"=\"bad\\qescape\"\n") + std::string("\0\0\x80\n", 4) +
        "\"Last\"=hex(b):01,00,00,00,00,00,00,00\n";
    TempFolder::write(registryFile, garbage);

    // The orphan is missing because it stands before any key. The raw bytes in "Binary" do not
    // make it unreadable, and "Last" is read although its type is given as a number, hex(b).
    EXPECT_EQ((std::vector<std::string>{"Good", "Binary", "Last"}), names());
    setDword("New", 9);
    std::string after = TempFolder::read(registryFile);
    // Every original line is still there, in place; the new value follows the key's last value.
    std::string expected = garbage + "\"New\"=dword:00000009\n";
    EXPECT_EQ(expected, after);
}

TEST_F(RegistryFile, AFileItCannotReadIsNeverReplaced) {
    // A folder cannot be read as a file by any user, whereas removed permissions would not stop a
    // test run as root.
    std::filesystem::create_directories(registryFile);  // a folder where the file should be
    HKEY key = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key));
    // Create has to fail as well. If it treated the unreadable file as an empty store, a later
    // close could write that empty store over the user's settings.
    EXPECT_NE(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, kRegSzClass, 0, KEY_WRITE, nullptr, &key, nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(registryFile));
}

// Value lines the reader accepts, and what they hold.
TEST(RegistryDocumentParse, ValueLines) {
    // The bytes are what the registry calls would hand out: a dword is stored low byte first, so
    // 0000002a becomes 42, 0, 0, 0; quoted text gains a zero; hex bytes are taken as listed,
    // without one. Rows that do not parse leave type and bytes unused.
    struct Case {
        const char *line;
        bool parsed;
        DWORD type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"\"a\"=dword:0000002a", true, REG_DWORD, {42, 0, 0, 0}},
        {"  \"a\" = DWORD:ffffffff  ", true, REG_DWORD, {255, 255, 255, 255}},
        {"\"a\"=\"x\\\"y\\\\z\"", true, REG_SZ, {'x', '"', 'y', '\\', 'z', 0}},
        {"\"a\"=hex:01,02, ff", true, REG_BINARY, {1, 2, 255}},
        {"\"a\"=hex(2):41,00", true, 2, {0x41, 0}},
        {"\"a\"=hex:", true, REG_BINARY, {}},
        {"@=\"default\"", true, REG_SZ, {'d', 'e', 'f', 'a', 'u', 'l', 't', 0}},
        {"\"a\"=dword:", false, 0, {}},
        {"\"a\"=dword:123456789", false, 0, {}},
        {"\"a\"=dword:zz", false, 0, {}},
        {"\"a=dword:1", false, 0, {}},
        {"\"a\"=\"unterminated", false, 0, {}},
        {"\"a\"=\"x\" trailing", false, 0, {}},
        {"\"a\"=hex:123", false, 0, {}},
        {"\"a\"=hex(zz):00", false, 0, {}},
        {"\"a\" dword:1", false, 0, {}},
    };
    for (const Case &c : cases) {
        auto doc = RegistryDocument::parse(std::string("[K]\n") + c.line + "\n");
        auto entry = doc.find("K", c.line[0] == '@' ? "" : "a");
        ASSERT_EQ(c.parsed, entry.has_value()) << c.line;
        if (!entry) continue;
        EXPECT_EQ(c.type, entry->data.type) << c.line;
        EXPECT_EQ(c.bytes, entry->data.bytes) << c.line;
        // Reached by the accepted lines. Odd spacing and "DWORD" in capitals come back as written,
        // so the document keeps the original text beside the decoded value.
        EXPECT_EQ(std::string("[K]\n") + c.line + "\n", doc.serialize()) << "kept verbatim: " << c.line;
    }
}

TEST(RegistryDocumentParse, LongHexContinuesOnTheNextLines) {
    auto doc = RegistryDocument::parse("[K]\n\"a\"=hex:01,02,\\\n  03,04\n\"b\"=dword:00000001\n");
    // The backslash at the end of the line joins the next one, giving four bytes. Finding "b"
    // afterwards shows that the parser resumes at the right line.
    auto a = doc.find("K", "a");
    ASSERT_TRUE(a);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), a->data.bytes);
    EXPECT_TRUE(doc.find("K", "b"));
}

// New values join the last section of their key, in the order they were set, when other sections
// follow it; lookups keep finding every line after inserts and after a removal among them.
TEST(RegistryDocumentParse, NewValuesJoinTheirSectionWhenAnotherFollows) {
    // Key A has two sections with B between them, so the place of an insert shows which section
    // was chosen. "dword:3" also shows that fewer than eight digits are accepted.
    auto doc =
        RegistryDocument::parse("[A]\n\"x\"=dword:00000001\n\n[B]\n\"y\"=dword:00000002\n[A]\n\"z\"=dword:3\n[C]\n");
    auto dword = [](uint8_t v) { return RegistryData{REG_DWORD, {v, 0, 0, 0}}; };
    for (uint8_t i = 0; i < 3; ++i) doc.set("a", "n" + std::to_string(i), dword(i));
    doc.set("B", "w", dword(9));
    // Removing a line from the middle shifts those after it. The sets that follow, and the lookups
    // at the end, would hit wrong lines if stored positions were not adjusted.
    EXPECT_TRUE(doc.remove("A", "N1"));
    doc.set("A", "n3", dword(3));
    doc.set("D", "d", dword(4));
    // "w" lands after "y", ahead of A's second section; n0, n2 and n3 follow "z" in that second
    // section. D had no section, so one is added at the end after a blank line.
    EXPECT_EQ(
        "[A]\n\"x\"=dword:00000001\n\n[B]\n\"y\"=dword:00000002\n\"w\"=dword:00000009\n[A]\n\"z\"=dword:3\n"
        "\"n0\"=dword:00000000\n\"n2\"=dword:00000002\n\"n3\"=dword:00000003\n[C]\n\n[D]\n\"d\"=dword:00000004\n",
        doc.serialize());
    for (const char *name : {"x", "z", "n0", "n2", "n3"}) EXPECT_TRUE(doc.find("A", name)) << name;
    EXPECT_FALSE(doc.find("A", "n1"));
    EXPECT_TRUE(doc.find("b", "W"));
}

// Whatever the bytes, parsing keeps them: serialising an untouched document gives them back, and
// a value written into it survives a second parse.
TEST(RegistryDocumentParse, ArbitraryBytesRoundTrip) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    const char alphabet[] = "[]\"\\@=:,-hexdword0123456789abcdefHKEY_\n\r\t \x01\xff";
    for (int round = 0; round < 500; ++round) {
        std::string text;
        size_t length = rng() % 300;
        // Drawing from the format's own characters makes brackets, quotes and continuations
        // frequent. The - 1 leaves out the zero that ends the literal.
        for (size_t i = 0; i < length; ++i) text.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        if (!text.empty() && text.back() != '\n') text.push_back('\n');
        RegistryDocument doc = RegistryDocument::parse(text);
        ASSERT_EQ(text, doc.serialize());
        // The name holds a quote and a backslash, so it must be escaped on writing and restored on
        // reading, whatever random lines precede it. The lookup uses a capital V to check case
        // matching on such a name too.
        doc.set("HKEY_CURRENT_USER\\K", "v\"\\", RegistryData{REG_SZ, {'q', 0}});
        RegistryDocument again = RegistryDocument::parse(doc.serialize());
        auto v = again.find("HKEY_CURRENT_USER\\K", "V\"\\");
        ASSERT_TRUE(v) << text;
        EXPECT_EQ((std::vector<uint8_t>{'q', 0}), v->data.bytes);
    }
}

}  // namespace
