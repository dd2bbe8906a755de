// The demo end to end on the real OpenGL layer (llvmpipe, headless) with the scripted Windows
// layer: the blocks the pass writes and their copy into the BC4 texture, F5, the camera's view
// of the quad on the clear colour, resizing, a restart, and the files it cannot start without.
#include "DemoHarness.h"

#include "demo/bc4/Bc4.h"
#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zd::test {
namespace {

// The red channel of the demo's picture, as the encoder reads it.
const std::vector<uint8_t> &sourceRedChannel() {
    static std::vector<uint8_t> red;
    if (red.empty()) {
        Image image;
        EXPECT_TRUE(image.loadImage(ZD_DEMO_DATA_DIR "/Image.jpg"));
        const int step = Image::getBytesPerPixel(image.format);
        red.resize(size_t(image.width) * size_t(image.height));
        for (size_t i = 0; i < red.size(); i++) red[i] = image.pixels[i * size_t(step)];
    }
    return red;
}

const std::vector<uint64_t> &expectedBlocks() {
    static std::vector<uint64_t> blocks = bc4::encodeImageLikeShader(sourceRedChannel().data(), 1024, 1024);
    return blocks;
}

std::vector<uint64_t> asBlocks(const std::vector<uint8_t> &bytes) {
    std::vector<uint64_t> blocks(bytes.size() / 8);
    if (!blocks.empty()) std::memcpy(blocks.data(), bytes.data(), blocks.size() * 8);
    return blocks;
}

// What a frame showed, read back as a screenshot.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

Shot screenshot(ProbeApp &a) {
    Shot s;
    Image image;
    EXPECT_TRUE(a.captureScreenshot(image));
    s.width = image.width;
    s.height = image.height;
    s.rgb.assign(image.pixels, image.pixels + size_t(image.width) * size_t(image.height) * 3);
    return s;
}

double meanAbsoluteDifference(const Shot &a, const Shot &b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

class Demo : public ::testing::Test {
protected:
    void SetUp() override { startScriptedRun(); }

    // Made after the registry is reset: the constructor reads the settings.
    ProbeApp *makeApp() { return new ProbeApp(); }
};

TEST_F(Demo, BlocksOfThePassAreTheEncodersAndCopyBitForBitIntoTheBc4Texture) {
    DataFolder folder(DataFolder::allDataFiles(), false);
    ProbeApp *a = makeApp();
    std::vector<uint64_t> written, copied;
    int frames = 0;
    FontID font = 0;
    a->onFrame = [&](ProbeApp &p, int frame) {
        frames = frame;
        if (frame == 1) {
            written = asBlocks(readBack(p.device.get(), p.renderer->textures[p.blockTarget].resource.get()));
            copied = asBlocks(readBack(p.device.get(), p.renderer->textures[p.compressedTexture].resource.get()));
            font = p.uiFont;
        }
        if (frame == 3) zd::test::scripted::closeRequest();
    };
    EXPECT_EQ(runProgram(a), 0);

    EXPECT_EQ(frames, 3);
    // Without font files the demo runs on, without text.
    EXPECT_EQ(font, HANDLE_NONE);
    ASSERT_EQ(written.size(), 65536u);
    ASSERT_EQ(copied.size(), written.size());
    EXPECT_TRUE(written == copied) << "the copy into the BC4 texture changed blocks";

    const std::vector<uint64_t> &expected = expectedBlocks();
    ASSERT_EQ(expected.size(), written.size());
    int mismatches = 0;
    for (size_t i = 0; i < written.size(); i++) {
        if (written[i] == expected[i]) continue;
        if (mismatches++ < 5)
            ADD_FAILURE() << "block (" << i % 256 << ", " << i / 256 << "): " << std::hex << written[i]
                          << " on the device, " << expected[i] << " on the processor";
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Demo, HoldingF5ShowsTheSourceAndReleasingItTheCompressedPicture) {
    DataFolder folder(DataFolder::allDataFiles(), false);
    ProbeApp *a = makeApp();
    Shot before, held, after;
    bool heldInFrame2 = false;
    // The key arrives as window messages, taken before the next frame is drawn.
    a->onFrame = [&](ProbeApp &p, int frame) {
        if (frame == 1) before = screenshot(p), zd::test::scripted::keyDown(VK_F5);
        if (frame == 2) held = screenshot(p), heldInFrame2 = p.keys[VK_F5] != 0, zd::test::scripted::keyUp(VK_F5);
        if (frame == 3) after = screenshot(p), zd::test::scripted::closeRequest();
    };
    runProgram(a);

    EXPECT_TRUE(heldInFrame2);

    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 480);
    // The same compressed picture again once the key is up; the source differs from it, but
    // only as much as the compression changed it.
    EXPECT_EQ(before.rgb, after.rgb);
    EXPECT_NE(before.rgb, held.rgb);
    const double difference = meanAbsoluteDifference(before, held);
    EXPECT_GT(difference, 0.05);
    EXPECT_LT(difference, 4.0);
}

TEST_F(Demo, TheQuadIsDrawnInGreyOnTheClearColourSeenFromTheResetCamera) {
    DataFolder folder(DataFolder::allDataFiles(), false);
    ProbeApp *a = makeApp();
    Shot shot;
    vec3 startPos, resetPos;
    float startSpeed = 0, resetSpeed = 0;
    a->onFrame = [&](ProbeApp &p, int frame) {
        if (frame == 1) {
            startPos = p.camPos, startSpeed = p.speed;
            // From twice as far the quad no longer fills the view.
            p.camPos = vec3(0, 0, -3);
        }
        if (frame == 2)
            shot = screenshot(p), p.speed = 5, zd::test::scripted::keyDown(VK_RETURN),
            zd::test::scripted::keyUp(VK_RETURN);
        if (frame == 3) resetPos = p.camPos, resetSpeed = p.speed, zd::test::scripted::closeRequest();
    };
    runProgram(a);

    // The reset key (Enter) brings the camera back to its start.
    EXPECT_EQ(resetPos.z, -1.0f);
    EXPECT_EQ(resetSpeed, 1.0f);

    EXPECT_EQ(startPos.x, 0.0f);
    EXPECT_EQ(startPos.y, 0.0f);
    EXPECT_EQ(startPos.z, -1.0f);
    EXPECT_EQ(startSpeed, 1.0f);
    ASSERT_EQ(shot.width, 640);
    const uint8_t *corner = shot.at(2, 2);
    EXPECT_EQ(corner[0], 51);
    EXPECT_EQ(corner[1], 102);
    EXPECT_NEAR(corner[2], 76, 1);
    const uint8_t *centre = shot.at(320, 240);
    EXPECT_EQ(centre[0], centre[1]);
    EXPECT_EQ(centre[1], centre[2]);
}

TEST_F(Demo, AMultisampledBackBufferIsResolvedForTheScreenshot) {
    DataFolder folder(DataFolder::allDataFiles(), false);
    Shot single, multi;
    int samples = 0;
    for (int aa : {0, 4}) {
        SetUp();
        zd::test::scripted::setRegistryDword("SOFTWARE\\Tarvo", "AntiAliasSamples", DWORD(aa));
        ProbeApp *a = makeApp();
        a->onFrame = [&](ProbeApp &p, int) {
            (aa ? multi : single) = screenshot(p);
            if (aa) samples = p.msaaSamples;
            zd::test::scripted::closeRequest();
        };
        runProgram(a);
    }
    EXPECT_EQ(samples, 4);
    ASSERT_EQ(multi.width, 640);
    ASSERT_EQ(multi.height, 480);
    // The same picture: only the quad's edges may differ, and it covers the whole view.
    EXPECT_LT(meanAbsoluteDifference(single, multi), 1.0);
}

TEST_F(Demo, ResizingKeepsRenderingAtTheNewSizeAndRetitlesTheWindow) {
    DataFolder folder(DataFolder::allDataFiles(), false);
    ProbeApp *a = makeApp();
    Shot first, resized;
    UINT bufferWidth = 0, bufferHeight = 0;
    a->onFrame = [&](ProbeApp &p, int frame) {
        if (frame == 1) first = screenshot(p), zd::test::scripted::resize(800, 600);
        if (frame == 3) {
            resized = screenshot(p);
            D3D10_TEXTURE2D_DESC desc;
            p.backBuffer->GetDesc(&desc);
            bufferWidth = desc.Width, bufferHeight = desc.Height;
            zd::test::scripted::closeRequest();
        }
    };
    runProgram(a);

    ASSERT_EQ(zd::test::scripted::windows().size(), 1u);
    const zd::test::scripted::WindowRecord &w = zd::test::scripted::windows()[0];
    ASSERT_FALSE(w.titles.empty());
    EXPECT_EQ(w.titles.front(), "Zandoria (640x480)");
    EXPECT_EQ(w.titles.back(), "Zandoria (800x600)");
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(resized.width, 800);
    EXPECT_EQ(resized.height, 600);
    EXPECT_EQ(bufferWidth, 800u);
    EXPECT_EQ(bufferHeight, 600u);
    // The picture still covers the view: nothing of the new size is left black.
    int black = 0;
    for (int y = 0; y < 600; y += 50)
        for (int x = 0; x < 800; x += 50) black += resized.at(x, y)[0] == 0 && resized.at(x, y)[1] == 0;
    EXPECT_EQ(black, 0);
}

TEST_F(Demo, ARestartCreatesEveryHandleAnewAndKeepsRendering) {
    DataFolder folder(DataFolder::allDataFiles(), true);
    ProbeApp *a = makeApp();
    struct Cycle {
        HWND window = nullptr;
        ID3D10Device1 *device = nullptr;
        ShaderID shaders[2] = {-1, -1};
        TextureID textures[3] = {-1, -1, -1};
        int textureCount = 0;
        FontID font = -1;
        std::vector<uint64_t> blocks;
    };
    std::vector<Cycle> cycles;
    bool restartAsked = false, restarted = false;
    a->onFrame = [&](ProbeApp &p, int frame) {
        if (frame == 2 || frame == 5) {
            Cycle c;
            c.window = p.hwnd;
            c.device = p.device.get();
            c.shaders[0] = p.compressShader, c.shaders[1] = p.viewShader;
            c.textures[0] = p.sourceTexture, c.textures[1] = p.blockTarget, c.textures[2] = p.compressedTexture;
            c.textureCount = p.renderer->textures.count;
            c.font = p.uiFont;
            c.blocks = asBlocks(readBack(p.device.get(), p.renderer->textures[p.compressedTexture].resource.get()));
            cycles.push_back(std::move(c));
        }
        // The restart comes from a window message, as "Apply" and Alt+Enter do.
        if (frame == 2) restartAsked = true, zd::test::scripted::resize(640, 480);
        if (frame == 5) zd::test::scripted::closeRequest();
    };
    a->onResize = [&](ProbeApp &p, int, int) {
        if (!restartAsked || restarted) return;
        restarted = true;
        p.closeDevice(false, true);
    };
    runProgram(a);

    ASSERT_EQ(cycles.size(), 2u);
    ASSERT_EQ(zd::test::scripted::windows().size(), 2u);
    EXPECT_FALSE(zd::test::scripted::windows()[0].alive);
    EXPECT_NE(cycles[0].window, cycles[1].window);
    for (const Cycle &c : cycles) {
        for (ShaderID s : c.shaders) EXPECT_NE(s, HANDLE_NONE);
        for (TextureID t : c.textures) {
            EXPECT_NE(t, HANDLE_NONE);
            EXPECT_LT(t, c.textureCount);
        }
        EXPECT_EQ(c.blocks.size(), 65536u);
        // The interface font is loaded with every device.
        EXPECT_EQ(c.font, 0);
    }
    // The second cycle's renderer holds only its own textures, and encodes the same picture.
    EXPECT_EQ(cycles[1].textureCount, cycles[0].textureCount);
    EXPECT_TRUE(cycles[0].blocks == cycles[1].blocks);
}

TEST_F(Demo, AMissingDataFileIsReportedAndNoFrameIsRendered) {
    struct {
        const char *missing;
        const char *message;
    } cases[] = {
        {"viewTex.shd", "Couldn't load \"viewTex.shd\""},
        {"compress.shd", "Couldn't load \"compress.shd\""},
        {"Image.jpg", "Couldn't open \"Image.jpg\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        SetUp();
        std::vector<std::string> files;
        for (const std::string &f : DataFolder::allDataFiles())
            if (f != c.missing) files.push_back(f);
        DataFolder folder(files, false);
        ProbeApp *a = makeApp();
        int frames = 0;
        a->onFrame = [&](ProbeApp &, int frame) { frames = frame; };
        EXPECT_EQ(runProgram(a), 1) << "a run that ends on an error exits non-zero";

        EXPECT_EQ(frames, 0);
        ASSERT_EQ(zd::test::scripted::messageBoxes().size(), 1u);
        EXPECT_EQ(zd::test::scripted::messageBoxes()[0].text, c.message);
        EXPECT_EQ(zd::test::scripted::messageBoxes()[0].caption, "Error");
        EXPECT_EQ(zd::test::scripted::messageBoxes()[0].owner, nullptr);
        ASSERT_EQ(zd::test::scripted::windows().size(), 1u);
        EXPECT_FALSE(zd::test::scripted::windows()[0].alive);
    }
}

}  // namespace
}  // namespace zd::test
