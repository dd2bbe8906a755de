// The frame the framework adds around the application's drawing (camera, overlay with widgets
// and the frame counter, benchmark line) allocates nothing once the first frame has made what it
// keeps. The binary links the allocation counter, which replaces the global operator new.
#include "framework/BaseApp.h"
#include "framework/Internal.h"
#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestApp.h"
#include "zd_d3d10_recording.h"

#include <gtest/gtest.h>
#include <scripted_win32.h>

#include <filesystem>

#include <unistd.h>

namespace {

// A panel that draws like a control: body, frame and a caption.
class Panel : public Widget {
public:
    Panel() : Widget(20, 30, 200, 40) {}
    void draw(Renderer *r, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override {
        const float body[4][2] = {{22, 32}, {22, 68}, {218, 32}, {218, 68}};
        const float rgba[4] = {0.5f, 0.75f, 1, 1};
        r->drawColored(PRIMITIVE_TRIANGLE_STRIP, body, 4, blend, depth, rgba);
        r->drawText(font, "Configure keys", 20, 30, 12, 40, sampler, blend, depth);
    }
};

// A widget that allocates in each of its draws: the control that shows the count is real.
void *volatile kept;
class Allocating : public Widget {
public:
    Allocating() : Widget(0, 0, 10, 10) {}
    void draw(Renderer *, FontID, SamplerStateID, BlendStateID, DepthStateID) override {
        int *p = new int(1);
        kept = p;
        delete p;
    }
};

TEST(OverlayAllocation, ASteadyFrameAllocatesNothing) {
    zd::test::scripted::reset();
    resetFrameCounters();
    auto previous = std::filesystem::current_path();
    auto folder = std::filesystem::temp_directory_path() / ("zd-alloc-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    zd::test::RecordingDevice device;
    device.setRecording(false);
    {
        Direct3D10Renderer renderer(&device);
        // A test application that keeps no record, so its own frame allocates nothing.
        zd::test::TestApp quiet;
        quiet.renderer = &renderer;
        quiet.width = 800;
        quiet.height = 600;
        quiet.bilinearClampSampler =
            renderer.createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0.0f, 16, 0);
        quiet.translucentBlend = renderer.createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA,
                                                           D3D10_BLEND_OP_ADD, D3D10_COLOR_WRITE_ENABLE_ALL);
        quiet.depthDisabled =
            renderer.createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                      D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
        Image glyphs;
        glyphs.createEmpty(FORMAT_RGBA8, 4, 4);
        Font font = {};
        for (int c = 0; c < 256; c++) font.glyphs[c] = Glyph{0, 0, 1, 1, 0.5f};
        font.texture = renderer.createTexture(glyphs, quiet.bilinearClampSampler, 0);
        ASSERT_GE(font.texture, 0);
        quiet.uiFont = renderer.fonts.add(font);
        quiet.showFPS = true;
        quiet.widgets.pushFront(new Panel());
        quiet.widgets.pushFront(new Panel());
        quiet.keys[VK_UP] = 1;
        quiet.joystickAxes[2] = 0.5f;
        toggleBenchmark(quiet);
        ASSERT_NE(quiet.benchmarkFile, nullptr);

        // The first frames build the renderer's shaders and buffers, the text scratch array and
        // the benchmark file's buffer.
        for (int frame = 0; frame < 3; frame++) {
            quiet.frameTime = 0.05f;
            quiet.runFrame();
        }
        AllocationCounter::reset();
        AllocationCounter::setCounting(true);
        for (int frame = 0; frame < 200; frame++) {
            quiet.frameTime = 0.01f + 0.001f * (frame % 7);
            quiet.runFrame();
        }
        AllocationCounter::setCounting(false);
        EXPECT_EQ(AllocationCounter::count(), 0u) << "allocations in 200 steady frames";

        // The same frames with a widget that allocates once per draw count one each.
        quiet.widgets.pushFront(new Allocating());
        AllocationCounter::reset();
        AllocationCounter::setCounting(true);
        for (int frame = 0; frame < 10; frame++) quiet.runFrame();
        AllocationCounter::setCounting(false);
        EXPECT_EQ(AllocationCounter::count(), 10u) << "allocations in 10 frames that allocate once each";
        quiet.renderer = nullptr;
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

}  // namespace
