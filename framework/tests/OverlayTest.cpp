// The frame overlay: widgets drawn back to front with dead ones deleted, the frame counter, the
// benchmark file and the numbering of screenshots on the desktop.
#include "WindowedApp.h"
#include "gui/controls/Dialog.h"
#include "renderer/testing/RecordingRenderer.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

using zd::test::Probe;

class OverlayTest : public zd::test::WindowedAppTest {
protected:
    void SetUp() override {
        WindowedAppTest::SetUp();
        a->renderer = &renderer;
        a->uiFont = renderer.addDecodingFont();
        a->bilinearClampSampler = 101;
        a->translucentBlend = 102;
        a->depthDisabled = 103;
        a->showFPS = false;
    }
    // The marker letters the probes drew, in drawing order.
    std::string drawnWidgets() const {
        std::string s;
        for (const auto &d : renderer.draws)
            if (d.primitive == PRIMITIVE_POINT_LIST) s += char(d.vertices[0]);
        return s;
    }
    std::string fileText(const std::filesystem::path &path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void touch(const char *name) { std::ofstream(desktop / name) << "x"; }

    RecordingRenderer renderer;
};

TEST_F(OverlayTest, WidgetsAreDrawnBackToFrontAndDeadOnesAreDeletedAndForgotten) {
    int deaths = 0;
    Probe *back = new Probe("A", 0, 0, 10, 10, &deaths);
    Probe *dead = new Probe("B", 0, 0, 10, 10, &deaths);
    Probe *hidden = new Probe("C", 0, 0, 10, 10, &deaths);
    Probe *front = new Probe("D", 0, 0, 10, 10, &deaths);
    for (Probe *p : {back, dead, hidden, front}) a->widgets.pushFront(p);
    hidden->setVisible(false);
    dead->kill();

    a->drawOverlay();
    ASSERT_EQ(renderer.orthos.size(), 1u);
    EXPECT_EQ(renderer.orthos[0], (std::vector<float>{0, 640, 0, 480}));
    EXPECT_EQ(drawnWidgets(), "AD");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a->widgets.getCount(), 3);

    // The next pass draws the same and deletes nothing twice; the widgets are passed the
    // overlay's handles.
    renderer.draws.clear();
    a->drawOverlay();
    EXPECT_EQ(drawnWidgets(), "AD");
    EXPECT_EQ(deaths, 1);
    for (bool more = a->widgets.goToFirst(); more; more = a->widgets.goToNext())
        EXPECT_NE(a->widgets.getCurrent(), static_cast<Widget *>(dead));
}

TEST_F(OverlayTest, TheCameraHoldsStillWhileTheOptionsDialogIsShown) {
    Dialog *options = new Dialog(10, 10, 200, 100, false, true);
    options->setVisible(false);
    a->widgets.pushFront(options);
    a->optionsDialog = options;
    a->keys[a->keyForward] = 1;
    a->speed = 1;
    a->frameTime = 1;
    a->setMouseCapture(true);

    struct {
        bool shown;  // after the options key
        float z;     // the camera after one frame
    } steps[] = {{true, 0}, {false, 1}, {true, 1}, {false, 2}};
    for (const auto &s : steps) {
        a->onKey((unsigned int) a->keyOptions, true);
        EXPECT_EQ(options->isVisible(), s.shown);
        // Showing the dialog gives the mouse back; hiding it does not take it again.
        EXPECT_FALSE(a->mouseCaptured);
        a->runFrame();
        EXPECT_NEAR(a->camPos.z, s.z, 1e-6) << s.shown;
    }
}

TEST_F(OverlayTest, TheFirstFrameShowsZeroThenTheRateOfTheLastTenthOfASecond) {
    // The counter is read back from the text the recording renderer decodes from its draws.
    renderer.drawText(a->uiFont, "7", 0, 0, 1, 1, HANDLE_NONE, HANDLE_NONE, HANDLE_NONE);
    ASSERT_EQ(renderer.drawnText(), "7") << "the recording renderer's drawn text does not read back";
    renderer.draws.clear();

    a->showFPS = true;
    a->frameTime = 1.0f / 60;
    a->drawOverlay();
    EXPECT_EQ(renderer.drawnText(), "0");
    ASSERT_EQ(renderer.draws.size(), 1u);
    const RecordedDraw &d = renderer.draws[0];
    // At (8, 8), 30 wide per unit of glyph width and 38 high, with the overlay's states.
    EXPECT_EQ(d.vertices[0], 8.0f);
    EXPECT_EQ(d.vertices[1], 8.0f);
    EXPECT_EQ(d.vertices[4], 38.0f);
    EXPECT_EQ(d.vertices[9], 46.0f);
    EXPECT_EQ(d.sampler, 101);
    EXPECT_EQ(d.blend, 102);
    EXPECT_EQ(d.depth, 103);

    for (int frame = 0; frame < 30; frame++) a->drawOverlay();
    renderer.draws.clear();
    a->drawOverlay();
    EXPECT_EQ(renderer.drawnText(), "60");

    // Switched off, the counter neither draws nor advances; switched on, it resumes.
    a->showFPS = false;
    a->frameTime = 1.0f;
    renderer.draws.clear();
    for (int frame = 0; frame < 5; frame++) a->drawOverlay();
    EXPECT_EQ(renderer.drawnText(), "");
    a->showFPS = true;
    a->frameTime = 1.0f / 60;
    a->drawOverlay();
    EXPECT_EQ(renderer.drawnText(), "60");
}

TEST_F(OverlayTest, ScreenshotsTakeTheFirstFreeNumber) {
    struct {
        const char *before;  // files created on the desktop before this shot, "" for none
        const char *removed;
        const char *written;
    } steps[] = {
        {"", "", "Screenshot00.dds"},
        {"", "", "Screenshot01.dds"},
        {"Screenshot03.dds", "", "Screenshot02.dds"},
        {"", "", "Screenshot04.dds"},
        {"", "Screenshot00.dds", "Screenshot00.dds"},
        {"Screenshot05.dds", "", "Screenshot06.dds"},
    };
    for (const auto &s : steps) {
        if (*s.before) touch(s.before);
        if (*s.removed) std::filesystem::remove(desktop / s.removed);
        auto before = std::filesystem::directory_iterator(desktop);
        size_t files = std::distance(before, std::filesystem::directory_iterator());
        EXPECT_TRUE(a->saveScreenshot()) << s.written;
        EXPECT_EQ(
            (size_t) std::distance(std::filesystem::directory_iterator(desktop), std::filesystem::directory_iterator()),
            files + 1)
            << s.written;
        EXPECT_TRUE(std::filesystem::exists(desktop / s.written)) << s.written;
    }

    // What was written is the captured picture as an RGB8 DDS file.
    Image shot;
    ASSERT_TRUE(shot.loadDDS((desktop / "Screenshot01.dds").string().c_str()));
    EXPECT_EQ(shot.format, FORMAT_RGB8);
    EXPECT_EQ(shot.width, 3);
    EXPECT_EQ(shot.height, 2);
    for (int i = 0; i < 18; i++) EXPECT_EQ(shot.pixels[i], uint8_t(i * 7 + 1)) << i;
}

TEST_F(OverlayTest, ScreenshotFailuresCreateNoFile) {
    // A capture that fails.
    a->captureResult = false;
    EXPECT_FALSE(a->saveScreenshot());
    EXPECT_TRUE(std::filesystem::is_empty(desktop));

    // A hundred screenshots already there: nothing is captured.
    a->captureResult = true;
    for (int n = 0; n < 100; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%02d.dds", n);
        touch(name);
    }
    int captures = record.count("captureScreenshot");
    EXPECT_FALSE(a->saveScreenshot());
    EXPECT_EQ(record.count("captureScreenshot"), captures);

    // No desktop folder to put it in.
    zd::test::scripted::setDesktopFolder("");
    EXPECT_FALSE(a->saveScreenshot());
    EXPECT_EQ(record.count("captureScreenshot"), captures);
}

TEST_F(OverlayTest, TheBenchmarkFileHoldsOneLinePerTenthOfASecond) {
    struct {
        const char *name;
        std::vector<float> frameTimes;
        const char *text;
    } cases[] = {
        {"toggled twice quickly", {0.05f}, "Frames/s\n"},
        {"nothing yet at 0.09 s", {0.03f, 0.03f, 0.03f}, "Frames/s\n"},
        {"two frames of 1/16 s", {0.0625f, 0.0625f}, "Frames/s\n16.000000\n"},
    };
    for (const auto &c : cases) {
        toggleBenchmark(*a);
        ASSERT_NE(a->benchmarkFile, nullptr) << c.name;
        for (float t : c.frameTimes) {
            a->frameTime = t;
            a->runFrame();
        }
        toggleBenchmark(*a);
        EXPECT_EQ(a->benchmarkFile, nullptr) << c.name;
        EXPECT_EQ(fileText(folder / "Benchmark.xls"), c.text) << c.name;
        // Frames while no file is open count for nothing.
        a->frameTime = 1.0f;
        a->runFrame();
    }
}

// A symbolic link at `link`; false where the system makes none for us (Windows without the
// privilege, Wine), and the cases that need one are left out there.
bool makeLink(const std::filesystem::path &target, const std::filesystem::path &link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

// A name on the desktop that exists in any form is taken: the shot goes to the next number, and
// nothing is written through a link or over a file we may not read.
TEST_F(OverlayTest, ScreenshotsNeverWriteThroughAnExistingName) {
    namespace fs = std::filesystem;
    const fs::path outside = folder / "outside.dds";
    const fs::path elsewhere = folder / "elsewhere.dds";
    std::ofstream(elsewhere) << "keep";
    struct {
        const char *name;
        std::function<bool(const fs::path &)> make;  // false: cannot be made here
    } cases[] = {
        {"a link that points nowhere", [&](const fs::path &p) { return makeLink(outside, p); }},
        {"a link to a file elsewhere", [&](const fs::path &p) { return makeLink(elsewhere, p); }},
        {"a file only its owner may write",
         [&](const fs::path &p) {
             std::ofstream(p) << "keep";
             fs::permissions(p, fs::perms::owner_write);
             return true;
         }},
    };
    for (const auto &c : cases) {
        fs::remove_all(desktop);
        fs::create_directory(desktop);
        if (!c.make(desktop / "Screenshot00.dds")) continue;
        EXPECT_TRUE(a->saveScreenshot()) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(desktop / "Screenshot01.dds"))) << c.name;
        EXPECT_FALSE(fs::exists(outside)) << c.name;
        EXPECT_EQ(fileText(elsewhere), "keep") << c.name;
        if (fs::is_regular_file(fs::symlink_status(desktop / "Screenshot00.dds"))) {
            fs::permissions(desktop / "Screenshot00.dds", fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(fileText(desktop / "Screenshot00.dds"), "keep") << c.name;
        }
    }
}

#ifndef _WIN32
// Links, FIFOs, inodes and modes are POSIX's; Windows (and Wine) makes none of them for us.
// "Benchmark.xls" is opened without following a link and without blocking: a link or a FIFO at
// the name leaves benchmarking off with a message, and the link's target is left alone. An
// existing file is emptied in place, keeping its inode and mode (so the folder need not be
// writable).
TEST_F(OverlayTest, TheBenchmarkFileIsRewrittenInPlaceAndNeverThroughALink) {
    namespace fs = std::filesystem;
    const fs::path log = folder / "Benchmark.xls";
    const fs::path target = desktop / "precious.txt";
    std::ofstream(target) << "precious";
    struct {
        const char *name;
        std::function<void()> make;
        std::function<bool()> stillThere;
    } refused[] = {
        {"a link", [&] { fs::create_symlink(target, log); }, [&] { return fs::is_symlink(fs::symlink_status(log)); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); },
         [&] { return fs::is_fifo(fs::symlink_status(log)); }},
    };
    for (const auto &c : refused) {
        fs::remove(log);
        c.make();
        ::testing::internal::CaptureStderr();
        toggleBenchmark(*a);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(a->benchmarkFile, nullptr) << c.name;
        EXPECT_NE(err.find("Benchmark.xls is"), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(c.stillThere()) << c.name;
        if (a->benchmarkFile) toggleBenchmark(*a);
    }
    EXPECT_EQ(fileText(target), "precious");

    fs::remove(log);
    std::ofstream(log) << "an old log, longer than the new one\n";
    ASSERT_EQ(chmod(log.c_str(), 0640), 0);
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(log.c_str(), &before), 0);
    toggleBenchmark(*a);
    ASSERT_NE(a->benchmarkFile, nullptr);
    toggleBenchmark(*a);
    ASSERT_EQ(stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(fileText(log), "Frames/s\n");
}
#endif

}  // namespace
