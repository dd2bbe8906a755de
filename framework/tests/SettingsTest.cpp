// The settings store against the scripted registry: lookups, change tracking, what load reads and
// save writes; then the whole settings table through a run of the program.
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <scripted_win32.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace {

// Checks the settings at two levels against a registry held by the scripted Win32 layer. The
// ConfigStore tests drive a Config directly: they seed values under this key, load, change
// entries, save and compare what was written. The Settings tests go through runOnce, which runs
// the program for one frame, copies its fields and asks it to close, so that loading and storing
// both take place. The scripted registry is shared state, so each fixture resets it first, and a
// test has to seed its values before the load or the run.
const char kKey[] = "SOFTWARE\\Tarvo";

// Copies the bit pattern instead of converting the number, since floats are stored as DWORDs with
// the same bits: 0.003f becomes 0x3B449BA6, where a cast would give 0.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Takes a snapshot of the DWORD values under the key, by their exact stored names. Other types are
// left out and the map sorts by name, so tests of types or of the write order read registryValues
// directly.
std::map<std::string, DWORD> registryDwords() {
    std::map<std::string, DWORD> out;
    for (const auto &v : zd::test::scripted::registryValues(kKey)) {
        if (v.type != REG_DWORD) continue;
        DWORD d = 0;
        std::memcpy(&d, v.data.data(), 4);
        out[v.name] = d;
    }
    return out;
}

class ConfigStore : public ::testing::Test {
protected:
    void SetUp() override { zd::test::scripted::reset(); }
};

// One stored DWORD serves all three getters, because the entry keeps no type: 0x3C23D70A reads as
// 0.01f through getFloat and as the plain integer through getInt. A stored (DWORD) -5 comes back
// signed.
TEST_F(ConfigStore, LookupsIgnoreCaseAndFallBackToTheDefault) {
    zd::test::scripted::setRegistryDword(kKey, "ShowFPS", 0);
    zd::test::scripted::setRegistryDword(kKey, "MouseSensibility", 0x3C23D70A);
    zd::test::scripted::setRegistryDword(kKey, "KeyLeft", (DWORD) -5);
    Config config;
    ASSERT_TRUE(config.load());
    // Loading must close the key it opened, or each run would leave a handle behind.
    EXPECT_EQ(zd::test::scripted::openRegistryKeys(), 0);

    EXPECT_FALSE(config.getBool("showfps", true));
    EXPECT_FALSE(config.getBool("SHOWFPS", true));
    EXPECT_EQ(config.getInt("keyLEFT", 0), -5);
    EXPECT_EQ(config.getFloat("MouseSensibility", 0), 0.01f);
    EXPECT_EQ(config.getInt("MouseSensibility", 0), 0x3C23D70A);
    EXPECT_TRUE(config.getBool("Missing", true));
    EXPECT_EQ(config.getInt("Missing", 42), 42);
    EXPECT_EQ(config.getFloat("Missing", 0.5f), 0.5f);
    // A name that only shares a prefix is another name.
    EXPECT_EQ(config.getInt("KeyLef", 7), 7);
    // The comparison has to cover the full length in both directions: neither a shorter nor a
    // longer name may match "KeyLeft".
    EXPECT_EQ(config.getInt("KeyLeftX", 7), 7);
}

// The values to be skipped sit between the two good ones, so the test also fails if the
// enumeration stops at the first value it can't take.
TEST_F(ConfigStore, LoadTakesDwordValuesOnlyInTheirOrder) {
    zd::test::scripted::setRegistryDword(kKey, "First", 1);
    zd::test::scripted::setRegistryString(kKey, "Text", "hello");
    // Four bytes long, like a DWORD, so only a check of the type can keep it out.
    zd::test::scripted::setRegistryValue(kKey, "Blob", REG_BINARY, {1, 2, 3, 4});
    zd::test::scripted::setRegistryDword(kKey, std::string(300, 'n'), 9);  // longer than a name may be
    zd::test::scripted::setRegistryDword(kKey, "Second", 2);
    Config config;
    ASSERT_TRUE(config.load());
    ASSERT_EQ(config.getCount(), 2);
    EXPECT_STREQ(config.getEntry(0).name, "First");
    EXPECT_STREQ(config.getEntry(1).name, "Second");
    // Loaded entries start clean; otherwise the next save would write back everything it had read.
    EXPECT_FALSE(config.getEntry(0).dirty);
    EXPECT_EQ(config.getInt("Text", -1), -1);
    EXPECT_EQ(config.getInt("Blob", -1), -1);
}

// A failed load is no error for the program: the store stays usable and each lookup gives its
// default, as on a first run.
TEST_F(ConfigStore, MissingKeyLeavesTheStoreEmpty) {
    Config config;
    EXPECT_FALSE(config.load());
    EXPECT_EQ(config.getCount(), 0);
    EXPECT_EQ(config.getInt("ShowFPS", 3), 3);
    // Nothing changed, so saving touches nothing, not even to create the key.
    EXPECT_TRUE(config.save());
    EXPECT_FALSE(zd::test::scripted::registryKeyExists(kKey));
    EXPECT_EQ(zd::test::scripted::registrySetCount(), 0);
}

// An entry is written when a set call found a different value, not when its final value differs
// from the registry. The seeds cover both the equal and the changed case for ints and floats.
TEST_F(ConfigStore, SaveWritesExactlyTheChangedAndNewEntries) {
    zd::test::scripted::setRegistryDword(kKey, "Same", 1);
    zd::test::scripted::setRegistryDword(kKey, "Changed", 2);
    zd::test::scripted::setRegistryDword(kKey, "Zero", bitsOf(0.0f));
    zd::test::scripted::setRegistryDword(kKey, "NotANumber", bitsOf(std::numeric_limits<float>::quiet_NaN()));
    zd::test::scripted::setRegistryDword(kKey, "Back", 5);
    Config config;
    ASSERT_TRUE(config.load());

    config.setInt("same", 1);                                                // equal: stays clean
    config.setInt("Changed", 3);                                             // differs
    config.setFloat("Zero", -0.0f);                                          // equal as floats, though the bits differ
    config.setFloat("NotANumber", std::numeric_limits<float>::quiet_NaN());  // NaN is never equal
    config.setInt("Back", 6);
    config.setInt("Back", 5);  // changed and changed back: still written
    config.setInt("New", -1);  // appended
    config.setFloat("NewFloat", 0.003f);

    EXPECT_TRUE(config.save());
    // "Zero" must still have the bits 0: had -0.0f been written, it would be 0x80000000. "Back"
    // holds 5 whether or not it was written, so only the count below proves the write.
    std::map<std::string, DWORD> want = {{"Same", 1},
                                         {"Changed", 3},
                                         {"Zero", 0},
                                         {"NotANumber", bitsOf(std::numeric_limits<float>::quiet_NaN())},
                                         {"Back", 5},
                                         {"New", 0xFFFFFFFF},
                                         {"NewFloat", 0x3B449BA6}};
    EXPECT_EQ(registryDwords(), want);
    // Five writes: Changed, NotANumber, Back, New and NewFloat. Same and Zero stayed clean, and
    // seeding values does not count.
    EXPECT_EQ(zd::test::scripted::registrySetCount(), 5);
    EXPECT_EQ(zd::test::scripted::openRegistryKeys(), 0);
}

// All names are built in one reused buffer, so the lookups work only if the store keeps its own
// copy of each name. The second loop asks in lower case and also checks that growing kept the
// values, the order and the dirty marks.
TEST_F(ConfigStore, GrowsWithoutLosingEntries) {
    Config config;
    char name[16];
    for (int i = 0; i < 100; i++) {
        std::snprintf(name, sizeof name, "Value%d", i);
        config.setInt(name, i * 3);
    }
    ASSERT_EQ(config.getCount(), 100);
    for (int i = 0; i < 100; i++) {
        std::snprintf(name, sizeof name, "value%d", i);
        EXPECT_EQ(config.getInt(name, -1), i * 3);
        EXPECT_TRUE(config.getEntry(i).dirty);
    }
    EXPECT_STREQ(config.getEntry(99).name, "Value99");
}

// With the key impossible to create, save reports failure and tries neither of the two entries.
TEST_F(ConfigStore, AKeyThatCannotBeCreatedWritesNothing) {
    Config config;
    config.setInt("A", 1);
    config.setInt("B", 2);
    zd::test::scripted::failRegistryCreate(true);
    EXPECT_FALSE(config.save());
    EXPECT_EQ(zd::test::scripted::registrySetCount(), 0);
    EXPECT_FALSE(zd::test::scripted::registryKeyExists(kKey));
}

// The string is not loaded, so setInt adds ShowFPS as a new entry, and only save can notice that
// the registry holds another type under that name. It skips that entry, still writes KeyFPS and
// still reports success.
TEST_F(ConfigStore, AValueOfAnotherTypeIsNeverReplaced) {
    zd::test::scripted::setRegistryString(kKey, "ShowFPS", "0");
    Config config;
    ASSERT_TRUE(config.load());
    config.setInt("ShowFPS", 1);
    config.setInt("KeyFPS", 32);
    EXPECT_TRUE(config.save());
    auto v = zd::test::scripted::registryValue(kKey, "ShowFPS");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->type, (DWORD) REG_SZ);
    EXPECT_EQ(zd::test::scripted::registryDword(kKey, "KeyFPS"), std::optional<DWORD>(32));
}

// ---- The settings table through a run of the program --------------------------------------------

class Settings : public ::testing::Test {
protected:
    // The counter step is set after the reset, an order that the second-run test repeats. A fixed
    // step per query keeps the time in a run independent of the real clock.
    void SetUp() override {
        zd::test::scripted::reset();
        zd::test::scripted::setCounterStepPerQuery(1000);
    }

    // Runs the program for one frame and returns the fields as the frame saw them.
    struct Seen {
        bool showFPS, invertMouse, fullscreen;
        float mouseSensitivity;
        int width, height, fullscreenWidth, fullscreenHeight, antiAliasSamples;
        // In the order of the list in runOnce: left, right, up, down, forward, backward, reset,
        // FPS, options, screenshot, benchmark.
        int keys[11];
        // Strafe X, Y, Z, then turn X, Y; inverts uses the same order.
        int axes[5];
        bool inverts[5];
        int optionsButton;
    };
    // The fields are copied before the change is applied, so the result shows what was loaded,
    // while the change shows only in what the run stores on closing. A test can thus check both
    // directions with one run.
    Seen runOnce(std::function<void(BaseApp &)> change = nullptr) {
        Seen seen{};
        zd::test::TestAppOptions s;
        s.onFrame = [&](BaseApp &a, int) {
            seen = Seen{
                a.showFPS,
                a.invertMouse,
                a.fullscreen,
                a.mouseSensitivity,
                a.width,
                a.height,
                a.fullscreenWidth,
                a.fullscreenHeight,
                a.antiAliasSamples,
                {a.keyLeft, a.keyRight, a.keyUp, a.keyDown, a.keyForward, a.keyBackward, a.keyReset, a.keyFPS,
                 a.keyOptions, a.keyScreenshot, a.keyBenchmark},
                {a.strafeXAxis, a.strafeYAxis, a.strafeZAxis, a.turnXAxis, a.turnYAxis},
                {a.strafeXAxisInvert, a.strafeYAxisInvert, a.strafeZAxisInvert, a.turnXAxisInvert, a.turnYAxisInvert},
                a.optionsButton};
            if (change) change(a);
            // Asked for in the frame itself, so the run ends by the normal closing path, the one
            // that stores the settings.
            zd::test::scripted::closeRequest();
        };
        zd::test::runProgram(s, record);
        return seen;
    }

    zd::test::TestAppRecord record;
};

// Starts from an empty registry, so each field has to come from its default and each stored row
// from the run itself.
TEST_F(Settings, FirstRunTakesTheDefaultsAndStoresTheWrittenRows) {
    Seen seen = runOnce();
    EXPECT_TRUE(seen.showFPS);
    EXPECT_FALSE(seen.invertMouse);
    EXPECT_FALSE(seen.fullscreen);
    EXPECT_EQ(seen.mouseSensitivity, 0.003f);
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(seen.height, 480);
    EXPECT_EQ(seen.fullscreenWidth, 640);
    EXPECT_EQ(seen.fullscreenHeight, 480);
    EXPECT_EQ(seen.antiAliasSamples, 0);
    // The last key, VK_F10 for the benchmark, has a default like the others but is missing from
    // the stored rows below: it is read and never written.
    int keys[11] = {VK_LEFT, VK_RIGHT, VK_CONTROL, VK_SHIFT, VK_UP, VK_DOWN, VK_RETURN, VK_SPACE, VK_F1, VK_F9, VK_F10};
    for (int i = 0; i < 11; i++) EXPECT_EQ(seen.keys[i], keys[i]) << "key " << i;
    int axes[5] = {0, 1, 2, 3, 4};
    bool inverts[5] = {false, true, true, false, true};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(seen.axes[i], axes[i]) << "axis " << i;
        EXPECT_EQ(seen.inverts[i], inverts[i]) << "invert " << i;
    }
    EXPECT_EQ(seen.optionsButton, 7);

    // Comparing the whole map also catches a row too many, such as KeyBenchmark. The sensitivity
    // appears as the bits of 0.003f.
    std::map<std::string, DWORD> want = {{"ShowFPS", 1},
                                         {"InvertMouse", 0},
                                         {"MouseSensibility", 0x3B449BA6},
                                         {"FullscreenWidth", 640},
                                         {"FullscreenHeight", 480},
                                         {"Fullscreen", 0},
                                         {"WindowedWidth", 640},
                                         {"WindowedHeight", 480},
                                         {"AntiAliasSamples", 0},
                                         {"KeyLeft", 37},
                                         {"KeyRight", 39},
                                         {"KeyUp", 17},
                                         {"KeyDown", 16},
                                         {"KeyForward", 38},
                                         {"KeyBackward", 40},
                                         {"KeyReset", 13},
                                         {"KeyFPS", 32},
                                         {"KeyOptions", 112},
                                         {"KeyScreenshot", 120},
                                         {"StrafeXAxis", 0},
                                         {"StrafeYAxis", 1},
                                         {"StrafeZAxis", 2},
                                         {"TurnXAxis", 3},
                                         {"TurnYAxis", 4},
                                         {"StrafeXAxisInvert", 0},
                                         {"StrafeYAxisInvert", 1},
                                         {"StrafeZAxisInvert", 1},
                                         {"TurnXAxisInvert", 0},
                                         {"TurnYAxisInvert", 1},
                                         {"OptionsButton", 7}};
    EXPECT_EQ(registryDwords(), want);
    // Written in table order.
    auto values = zd::test::scripted::registryValues(kKey);
    ASSERT_FALSE(values.empty());
    // The scripted registry lists values in the order they were first written, so its two ends
    // show where the writing began and stopped.
    EXPECT_EQ(values.front().name, "ShowFPS");
    EXPECT_EQ(values.back().name, "OptionsButton");
}

// Only the windowed width is seeded, which separates two cases: an existing value must stay at
// 300, and a missing one must not be created.
TEST_F(Settings, FullScreenUsesTheFullScreenSizeAndLeavesTheWindowedSizeAlone) {
    zd::test::scripted::setRegistryDword(kKey, "Fullscreen", 1);
    zd::test::scripted::setRegistryDword(kKey, "FullscreenWidth", 1024);
    zd::test::scripted::setRegistryDword(kKey, "FullscreenHeight", 768);
    zd::test::scripted::setRegistryDword(kKey, "WindowedWidth", 300);
    Seen seen = runOnce([](BaseApp &a) {
        a.width = 1000;  // whatever the window did, full screen stores no windowed size
        a.height = 700;
    });
    EXPECT_TRUE(seen.fullscreen);
    EXPECT_EQ(seen.width, 1024);
    EXPECT_EQ(seen.height, 768);
    auto stored = registryDwords();
    EXPECT_EQ(stored["WindowedWidth"], 300u);
    // Uses count, because operator[] would insert a zero for a missing name and hide that it was
    // never stored.
    EXPECT_EQ(stored.count("WindowedHeight"), 0u);
    EXPECT_EQ(stored.count("KeyBenchmark"), 0u);
}

// The text "0" must not be taken for false: the field gets its default, true, and the stored
// string survives the save at the end of the run.
TEST_F(Settings, AStringShowFPSIsIgnoredAndKept) {
    zd::test::scripted::setRegistryString(kKey, "ShowFPS", "0");
    Seen seen = runOnce();
    EXPECT_TRUE(seen.showFPS);
    auto v = zd::test::scripted::registryValue(kKey, "ShowFPS");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->type, (DWORD) REG_SZ);
    // Going through c_str ends the text at its first NUL, so a terminator stored with the data
    // makes no difference.
    EXPECT_EQ(std::string(v->data.begin(), v->data.end()).c_str(), std::string("0"));
}

// The seed is false and the frame sets true, which forces a write. It has to go to the name found
// at load; a write under the table's own spelling could leave two values for one setting.
TEST_F(Settings, ALowerCaseNameIsFoundAndWrittenBackUnderItsOwnCase) {
    zd::test::scripted::setRegistryDword(kKey, "showfps", 0);
    Seen seen = runOnce([](BaseApp &a) {
        a.showFPS = true;
        EXPECT_STREQ(a.config.getEntry(0).name, "showfps");
    });
    EXPECT_FALSE(seen.showFPS);
    int matches = 0;
    // Accepts both spellings, so that a second value under the table's name would show as two
    // matches.
    for (const auto &v : zd::test::scripted::registryValues(kKey))
        if (v.name == "showfps" || v.name == "ShowFPS") {
            matches++;
            EXPECT_EQ(v.name, "showfps");
        }
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(zd::test::scripted::registryDword(kKey, "showfps"), std::optional<DWORD>(1));
}

// Values are taken as stored where they make sense as bits: an axis of -1 is kept and not replaced
// by its default of 2.
TEST_F(Settings, StoredBitsReadBackAsTheirValues) {
    zd::test::scripted::setRegistryDword(kKey, "MouseSensibility", 0x3C23D70A);
    zd::test::scripted::setRegistryDword(kKey, "InvertMouse", 7);  // any non-zero value is true
    zd::test::scripted::setRegistryDword(kKey, "StrafeZAxis", (DWORD) -1);
    Seen seen = runOnce();
    EXPECT_EQ(seen.mouseSensitivity, 0.01f);
    EXPECT_TRUE(seen.invertMouse);
    EXPECT_EQ(seen.axes[2], -1);
    // Bools go back as 0 or 1.
    EXPECT_EQ(zd::test::scripted::registryDword(kKey, "InvertMouse"), std::optional<DWORD>(1));
}

// A sensitivity whose bits are no number (a damaged value) would turn the camera by NaN or
// infinity on the first mouse move and leave nothing on the screen: it reads as the default.
TEST_F(Settings, ASensitivityThatIsNoNumberReadsAsTheDefault) {
    // A fresh registry for each case, because the run before has already stored its settings
    // there.
    for (DWORD bits : {DWORD(0x7FC00000), DWORD(0x7F800000), DWORD(0xFF800000)}) {  // NaN, +inf, -inf
        SCOPED_TRACE(bits);
        zd::test::scripted::reset();
        zd::test::scripted::setRegistryDword(kKey, "MouseSensibility", bits);
        Seen seen = runOnce();
        EXPECT_EQ(seen.mouseSensitivity, 0.003f);
    }
}

// The rows of the first run are put back after a reset, with their types and order, so the
// counters cover the second run alone. Each setting has to survive the round trip exactly: a
// single value that came back different would be marked as changed and written.
TEST_F(Settings, ASecondRunThatChangesNothingWritesNothing) {
    runOnce();
    auto first = zd::test::scripted::registryValues(kKey);
    ASSERT_FALSE(first.empty());

    zd::test::scripted::reset();
    zd::test::scripted::setCounterStepPerQuery(1000);
    for (const auto &v : first) zd::test::scripted::setRegistryValue(kKey, v.name, v.type, v.data);
    runOnce();
    EXPECT_EQ(zd::test::scripted::registrySetCount(), 0);
    // With no changed entry there is nothing to commit either, so the registry is left alone
    // altogether.
    EXPECT_EQ(zd::test::scripted::registryCommitCount(), 0);
}

}  // namespace
