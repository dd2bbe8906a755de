// The settings store against the platform's own registry (Wine's, in ./dev windows): what it writes
// is what Windows tools read from HKEY_CURRENT_USER\SOFTWARE\Tarvo, a run that changes nothing
// leaves the registry untouched, and values of other types are never replaced.
#include "framework/BaseApp.h"
#include "framework/Config.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

BaseApp *app = nullptr;

namespace {

// An application with no device and an empty frame: only the settings it reads and writes count.
class QuietApp : public BaseApp {
public:
    const char *getTitle() const override { return "Quiet"; }
    bool checkCapabilities() override { return true; }
    bool createDevice() override { return true; }
    void destroyDevice() override {}
    void beginFrame() override {}
    void renderFrame() override {}
    void endFrame() override {}
    bool captureScreenshot(Image &) override { return false; }
};

const char kKey[] = "SOFTWARE\\Tarvo";

void deleteKey() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[260];
    DWORD size = sizeof name;
    while (RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        RegDeleteValueA(key, name);
        size = sizeof name;
    }
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
}

FILETIME lastWriteTime() {
    FILETIME t = {};
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return t;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &t);
    RegCloseKey(key);
    return t;
}

// A value as the registry holds it: its type and its bytes.
struct Stored {
    DWORD type = REG_NONE;
    std::string bytes;
};

Stored readValue(const char *name) {
    Stored out;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    BYTE data[64];
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, &out.type, data, &size) == ERROR_SUCCESS)
        out.bytes.assign(reinterpret_cast<const char *>(data), size);
    RegCloseKey(key);
    return out;
}

std::string dwordBytes(uint32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }

class Registry : public ::testing::Test {
protected:
    void SetUp() override { deleteKey(); }
    void TearDown() override { deleteKey(); }
};

TEST_F(Registry, ChangedSettingsAreStoredAsDwordsAndReadBack) {
    struct Case {
        const char *name;
        void (*set)(Config &);
        uint32_t bits;
    } cases[] = {
        {"KeyLeft", [](Config &c) { c.setInt("KeyLeft", 'A'); }, 0x41},
        {"WindowedWidth", [](Config &c) { c.setInt("WindowedWidth", -3); }, 0xFFFFFFFDu},
        {"MouseSensibility", [](Config &c) { c.setFloat("MouseSensibility", 0.25f); }, 0x3E800000u},
    };
    {
        Config config;
        EXPECT_FALSE(config.load());  // no key yet
        for (const Case &c : cases) c.set(config);
        EXPECT_TRUE(config.save());
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stored v = readValue(c.name);
        EXPECT_EQ(v.type, DWORD(REG_DWORD));
        EXPECT_EQ(v.bytes, dwordBytes(c.bits));
    }
    Config again;
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.getInt("keyleft", 0), 'A');  // names compare without case
    EXPECT_EQ(again.getInt("WindowedWidth", 0), -3);
    EXPECT_EQ(again.getFloat("MouseSensibility", 0.0f), 0.25f);
}

TEST_F(Registry, ARunThatChangesNothingLeavesTheRegistryAlone) {
    // One run of the program as far as the settings go: constructed (reads), the fields loaded,
    // the window closed (stores) and the object deleted (writes).
    auto run = [](const std::function<void(BaseApp &)> &change) {
        QuietApp *a = new QuietApp();
        app = a;
        a->loadSettings();
        change(*a);
        a->storeSettings();
        delete a;
        app = nullptr;
    };
    // The first run finds no key and writes every setting, as new entries.
    run([](BaseApp &a) { a.keyLeft = 'Q'; });
    EXPECT_EQ(readValue("KeyLeft").bytes, dwordBytes('Q'));
    EXPECT_EQ(readValue("KeyRight").bytes, dwordBytes(VK_RIGHT));
    const FILETIME written = lastWriteTime();

    Sleep(50);
    int keyLeft = 0;
    run([&](BaseApp &a) { keyLeft = a.keyLeft; });
    EXPECT_EQ(keyLeft, 'Q');
    const FILETIME after = lastWriteTime();
    EXPECT_EQ(CompareFileTime(&written, &after), 0) << "the registry was written by a run that changed nothing";
}

TEST_F(Registry, AValueOfAnotherTypeIsNeverReplaced) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const char text[] = "yes";
    ASSERT_EQ(RegSetValueExA(key, "ShowFPS", 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof text),
              ERROR_SUCCESS);
    RegCloseKey(key);

    Config config;
    ASSERT_TRUE(config.load());
    EXPECT_FALSE(config.getBool("ShowFPS", false));  // not a setting: the default
    config.setInt("ShowFPS", 1);
    config.setInt("KeyRight", 'D');
    EXPECT_TRUE(config.save());
    Stored v = readValue("ShowFPS");
    EXPECT_EQ(v.type, DWORD(REG_SZ));
    EXPECT_EQ(v.bytes, std::string(text, sizeof text));
    EXPECT_EQ(readValue("KeyRight").bytes, dwordBytes('D'));
}

}  // namespace
