// The options dialog over the running demo, on the real OpenGL layer (headless llvmpipe) with the
// scripted Windows layer: its picture against an approved golden image, "Apply" restarting the
// device with the new settings, rebinding a key through the keys dialog, and no allocation in the
// overlay while the dialog is shown.
#include "DemoHarness.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/controls/CheckBox.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/DropDownList.h"
#include "image/Image.h"
#include "tests/support/AllocationCounter.h"

namespace zd::test {
namespace {

// The demo with a hook right before the present, where the overlay has been drawn.
class DialogApp : public ProbeApp {
public:
    std::function<void(DialogApp &)> beforePresent;
    // Counting, when a test turns it on, ends here: what it brackets is the overlay's drawing.
    void endFrame() override {
        AllocationCounter::setCounting(false);
        if (beforePresent) beforePresent(*this);
        App::endFrame();
    }
};

// Where the control's allocation goes, so the compiler cannot drop it.
void *volatile kept;

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The rectangle (x0, y0, w, h) of the back buffer, halved in both directions by averaging 2 x 2
// blocks, so the golden image stays small.
Rgb captureHalved(DialogApp &a, int x0, int y0, int w, int h) {
    Image image;
    Rgb out;
    if (!a.captureScreenshot(image)) return out;
    out.width = w / 2;
    out.height = h / 2;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; y++) {
        for (int x = 0; x < out.width; x++) {
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++)
                        sum +=
                            image.pixels[(size_t(y0 + 2 * y + dy) * size_t(image.width) + size_t(x0 + 2 * x + dx)) * 3 +
                                         size_t(c)];
                out.pixels[(size_t(y) * size_t(out.width) + size_t(x)) * 3 + size_t(c)] = uint8_t((sum + 2) / 4);
            }
        }
    }
    return out;
}

bool writePng(const std::string &path, const Rgb &img) {
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = png_uint_32(img.width);
    p.height = png_uint_32(img.height);
    p.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&p, path.c_str(), 0, img.pixels.data(), 0, nullptr) != 0;
}

bool readPng(const std::string &path, Rgb &img) {
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return false;
    p.format = PNG_FORMAT_RGB;
    img.width = int(p.width);
    img.height = int(p.height);
    img.pixels.resize(PNG_IMAGE_SIZE(p));
    return png_image_finish_read(&p, nullptr, img.pixels.data(), 0, nullptr) != 0;
}

void tap(UINT vk) {
    zd::test::scripted::keyDown(vk);
    zd::test::scripted::keyUp(vk);
}
void click(int x, int y) {
    zd::test::scripted::mouseButton(0, true, x, y);
    zd::test::scripted::mouseButton(0, false, x, y);
}

class OptionsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { startScriptedRun(); }
};

// The default 640 x 480 window: the options dialog spans (105, 65) to (535, 415).
TEST_F(OptionsEndToEnd, F1ShowsTheDialogAsTheGoldenPictureShowsIt) {
    DataFolder folder(DataFolder::allDataFiles(), true);
    auto *a = new DialogApp();
    Rgb shot;
    bool shownAtFrame3 = false;
    a->onFrame = [](ProbeApp &, int frame) {
        if (frame == 1) tap(VK_F1);
        if (frame == 4) zd::test::scripted::closeRequest();
    };
    a->beforePresent = [&](DialogApp &d) {
        if (d.frames != 3) return;
        shownAtFrame3 = d.optionsDialog && d.optionsDialog->isVisible();
        shot = captureHalved(d, 105, 65, 430, 350);
    };
    ASSERT_EQ(runProgram(a), 0);
    ASSERT_TRUE(shownAtFrame3);
    ASSERT_EQ(shot.width, 215);

    const std::string golden = ZD_GOLDEN_DIR "/options_dialog.png";
    Rgb expected;
    if (!readPng(golden, expected)) {
        const std::string candidate = ZD_OUTPUT_DIR "/options_dialog.png";
        writePng(candidate, shot);
        FAIL() << "no golden picture at " << golden << "; this run's picture is " << candidate
               << ": look at it, and commit it there if it is right";
    }
    ASSERT_EQ(expected.width, shot.width);
    ASSERT_EQ(expected.height, shot.height);
    // Rasterisation on another driver may move an edge by a pixel; text and panel must stay.
    long total = 0;
    int far = 0;
    for (size_t i = 0; i < shot.pixels.size(); i++) {
        int d = std::abs(int(shot.pixels[i]) - int(expected.pixels[i]));
        total += d;
        far += d > 48;
    }
    double mean = double(total) / double(shot.pixels.size());
    if (mean >= 2.0 || far * 100 >= int(shot.pixels.size())) writePng(ZD_OUTPUT_DIR "/options_dialog.actual.png", shot);
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(far * 100, int(shot.pixels.size())) << "more than 1% of the channels differ by over 48";
}

TEST_F(OptionsEndToEnd, ApplyRestartsInFullScreenWithTheChosenModeAndKeepsTheDialog) {
    DataFolder folder(DataFolder::allDataFiles(), true);
    auto *a = new DialogApp();
    std::string chosen;
    int windowsAtApply = 0;
    bool checkedAfter = false, visibleAfter = false, fullscreenAfter = false;
    int widthAfter = 0;
    a->onFrame = [&](ProbeApp &p, int frame) {
        switch (frame) {
        case 1: tap(VK_F1); break;
        case 2: click(330, 290); break;  // "Fullscreen"
        case 3:
            ASSERT_TRUE(p.resolutionList->isEnabled());
            ASSERT_GT(p.resolutionList->getItemCount(), 0);
            // The lower arrow steps on from the configured 640x480 where the list has more.
            click(295, 300);
            break;
        case 4:
            if (const char *item = p.resolutionList->getItem(p.resolutionList->getSelectedItem())) chosen = item;
            windowsAtApply = int(zd::test::scripted::windows().size());
            click(420, 370);  // "Apply"
            break;
        case 6:
            checkedAfter = p.fullscreenBox->isChecked();
            visibleAfter = p.optionsDialog->isVisible();
            fullscreenAfter = p.fullscreen;
            widthAfter = p.width;
            zd::test::scripted::closeRequest();
            break;
        }
    };
    ASSERT_EQ(runProgram(a), 0);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(int(zd::test::scripted::windows().size()), windowsAtApply + 1) << "a second window for the new cycle";
    const zd::test::scripted::WindowRecord &second = zd::test::scripted::windows().back();
    EXPECT_EQ(second.style, DWORD(WS_POPUP));
    EXPECT_TRUE(second.title.find("(" + chosen + ")") != std::string::npos) << second.title;
    EXPECT_TRUE(fullscreenAfter);
    EXPECT_EQ(widthAfter, std::atoi(chosen.c_str()));
    EXPECT_TRUE(checkedAfter);
    EXPECT_TRUE(visibleAfter);
}

TEST_F(OptionsEndToEnd, KeysDialogRebindsLeftAndTheCameraStrafesWithIt) {
    DataFolder folder(DataFolder::allDataFiles(), true);
    auto *a = new DialogApp();
    vec3 beforeA, afterA, afterOldKey;
    int keyLeft = 0;
    bool forgotten = false;
    a->onFrame = [&](ProbeApp &p, int frame) {
        switch (frame) {
        case 1: tap(VK_F1); break;
        case 2: click(400, 130); break;  // "Configure keys"
        case 3: click(350, 160); break;  // "Left"
        case 4: tap('A'); break;
        case 5: click(530, 60); break;  // the keys dialog's close button
        case 7:
            keyLeft = p.keyLeft;
            forgotten = p.keysDialog == nullptr;
            tap(VK_F1);  // hide the options dialog
            break;
        case 8: tap(VK_F1); break;  // and show it again: no deleted dialog is touched
        case 9: tap(VK_F1); break;
        case 10:
            beforeA = p.camPos;
            zd::test::scripted::keyDown('A');
            break;
        case 15:
            afterA = p.camPos;
            zd::test::scripted::keyUp('A');
            zd::test::scripted::keyDown(VK_LEFT);
            break;
        case 20:
            afterOldKey = p.camPos;
            zd::test::scripted::keyUp(VK_LEFT);
            zd::test::scripted::closeRequest();
            break;
        }
    };
    ASSERT_EQ(runProgram(a), 0);
    EXPECT_EQ(keyLeft, 65);
    EXPECT_TRUE(forgotten);
    EXPECT_LT(afterA.x, beforeA.x) << "A strafes left";
    EXPECT_FLOAT_EQ(afterOldKey.x, afterA.x) << "the old Left binding no longer moves";
}

TEST_F(OptionsEndToEnd, DrawingTheShownDialogAllocatesNothing) {
    DataFolder folder(DataFolder::allDataFiles(), true);
    auto *a = new DialogApp();
    int counted = -1, control = -1;
    a->onFrame = [&](ProbeApp &, int frame) {
        if (frame == 1) tap(VK_F1);
        // Frames 3 and 4 warm up (textures, text scratch); the overlay of frames 5 to 14 is counted.
        if (frame == 5) AllocationCounter::reset();
        if (frame >= 5 && frame < 15) AllocationCounter::setCounting(true);
        if (frame == 15) {
            counted = int(AllocationCounter::count());
            // The control: an allocation where the overlay's are counted is counted.
            AllocationCounter::reset();
            AllocationCounter::setCounting(true);
            int *p = new int(1);
            kept = p;
            delete p;
        }
        if (frame == 16) {
            control = int(AllocationCounter::count());
            zd::test::scripted::closeRequest();
        }
    };
    ASSERT_EQ(runProgram(a), 0);
    AllocationCounter::setCounting(false);
    EXPECT_EQ(counted, 0);
    EXPECT_GE(control, 1) << "an allocation inside the counted span was not counted";
    std::printf("options-dialog-overlay: allocations_per_10_frames=%d\n", counted);
}

}  // namespace
}  // namespace zd::test
