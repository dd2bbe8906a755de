// D3D10App against the scripted DXGI (recording device) and the scripted Windows layer: the
// refresh rate, the window's placement, the sample count, the depth buffer, the failure
// messages, the default states, resizing, the screenshot's failure path and the teardown.
#include "ScriptedDxgi.h"

#include "device/D3D10App.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/DropDownList.h"
#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"
#include "tests/support/TestApp.h"

#include <scripted_win32.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Replaces the hooks that initDevice calls with recorders, so a test can read which sizes were
// offered and when the anti-aliasing choice came without building an options dialog.
class ProbeApp : public D3D10App {
public:
    const char *getTitle() const override { return "Probe"; }
    void renderFrame() override {}
    // The clear goes into the same vector as the sizes. A comparison of the whole vector then also
    // proves that the list is emptied once, before the first mode is offered.
    void clearResolutionList() override { resolutions.push_back("clear"); }
    void addResolution(const DXGI_MODE_DESC &m) override {
        resolutions.push_back(std::to_string(m.Width) + "x" + std::to_string(m.Height));
    }
    // The renderer pointer is copied at the moment of the call. initDevice assigns renderer before
    // it makes this call, so a null copy would mean that the order has been broken.
    void selectAntiAliasEntry() override { antiAliasChoice = antiAliasSamples, rendererAtChoice = renderer; }

    std::vector<std::string> resolutions;
    // chooseSampleCount stores only counts above zero in antiAliasSamples, so -1 still standing
    // after a successful creation means that the hook was not called.
    int antiAliasChoice = -1;
    Renderer *rendererAtChoice = nullptr;
    using D3D10App::releaseBufferViews;
};

// Filters the device's call record down to the wanted names, keeping call order and repeats.
// Expected lists can then pin the order of a few calls without naming the rest. Give each name
// once in wanted, since a name given twice would be reported twice per call.
std::vector<std::string> methods(const zd::test::RecordingDevice &d, const std::vector<std::string> &wanted) {
    std::vector<std::string> out;
    for (const auto &c : d.calls)
        for (const auto &w : wanted)
            if (c.method == w) out.push_back(c.method);
    return out;
}

// Fixture for one application on freshly reset scripts. The table tests call TearDown and SetUp by
// hand at the top of each round. This pairs up with the framework's own calls: its SetUp is undone
// by the first round, and its TearDown closes the last one. Both are virtual, so a derived
// fixture's version runs in its tests.
class Device : public ::testing::Test {
protected:
    void SetUp() override {
        zd::test::scripted::reset();
        zd::test::dxgi::reset();
        ASSERT_TRUE(zd::test::registerWindowClass());
        probe = new ProbeApp();
        app = probe;
        probe->hInstance = reinterpret_cast<HINSTANCE>(0x400000);
        // The window size and the full-screen size differ on purpose. scanDisplayModes compares
        // modes with 1024x768 while the window is made from 640x480, so mixing up the two pairs
        // shows in the results.
        probe->width = 640, probe->height = 480;
        probe->fullscreenWidth = 1024, probe->fullscreenHeight = 768;
        probe->fullscreen = false;
        probe->antiAliasSamples = 0;
        probe->depthBits = 24;
    }
    // Deletes through app rather than probe, so that OptionsDialogSteps, which puts a different
    // object there, can share this teardown. The live counts have to be read after the delete and
    // before the reset.
    void TearDown() override {
        delete app;
        app = nullptr;
        // Nothing the device cycle made outlives the application.
        if (zd::test::dxgi::device()) {
            // The device counts the objects made from it, such as textures, apart from the DXGI
            // objects counted below. The guard is for cases that stop before there is a device,
            // such as a failing factory.
            EXPECT_EQ(zd::test::dxgi::device()->liveObjects(), 0);
        }
        EXPECT_EQ(zd::test::dxgi::liveObjects(), 0);
        zd::test::dxgi::reset();
    }

    // Runs a whole creation. Scripted modes, failures and the probe's settings must be in place
    // before this call, because they are read during it. When checkCapabilities fails,
    // createDevice is not tried.
    bool create() {
        bool ok = probe->checkCapabilities() && probe->createDevice();
        return ok;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto &b : zd::test::scripted::messageBoxes()) out.push_back(b.text);
        return out;
    }

    ProbeApp *probe = nullptr;
};

TEST_F(Device, TheFullScreenRefreshRateIsTheOneNearest85Hz) {
    using zd::test::dxgi::mode;
    // The search starts at 60, which is 25 away from 85, and only a strictly smaller distance
    // replaces the best. 70 and 100 are both 15 away, so the earlier 70 stays. 60000/1001 is cut
    // to 59, at distance 26, and loses to the starting 60; 84999/1000 is cut to 84, at distance 1,
    // and wins. The swap chain gets the fraction itself, not the whole number it was compared by.
    struct {
        const char *name;
        std::vector<DXGI_MODE_DESC> modes;
        UINT numerator, denominator;
    } cases[] = {
        {"85 of 60, 75, 85", {mode(1024, 768, 60), mode(1024, 768, 75), mode(1024, 768, 85)}, 85, 1},
        {"no mode of the size", {mode(800, 600, 85), mode(1280, 1024, 85)}, 60, 1},
        {"70 and 100: the first", {mode(1024, 768, 70), mode(1024, 768, 100)}, 70, 1},
        {"rates as fractions", {mode(1024, 768, 60000, 1001), mode(1024, 768, 84999, 1000)}, 84999, 1000},
        {"an unspecified rate is passed over", {mode(1024, 768, 0, 0), mode(1024, 768, 72)}, 72, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // This must follow SetUp, whose reset would otherwise discard the scripted modes.
        zd::test::dxgi::script().modes = c.modes;
        ASSERT_TRUE(create());
        const DXGI_RATIONAL &r = zd::test::dxgi::swapChain().desc.BufferDesc.RefreshRate;
        EXPECT_EQ(r.Numerator, c.numerator);
        EXPECT_EQ(r.Denominator, c.denominator);
    }
}

TEST_F(Device, EveryModeOfAtLeast640x480IsOfferedToTheResolutionList) {
    using zd::test::dxgi::mode;
    // 640x400 fails on height alone and 639x480 on width alone, so each bound is tested by itself.
    // 1280x1024 is expected twice because scanDisplayModes offers every rate of a size; leaving
    // out repeats is up to addResolution. None of the sizes is the configured 1024x768, which
    // shows that a mode is offered before it is compared with that size.
    zd::test::dxgi::script().modes = {mode(640, 400, 60), mode(1280, 1024, 60), mode(800, 600, 60), mode(639, 480, 60),
                                      mode(1280, 1024, 75)};
    ASSERT_TRUE(create());
    EXPECT_EQ(probe->resolutions, (std::vector<std::string>{"clear", "1280x1024", "800x600", "1280x1024"}));
}

TEST_F(Device, TheWindowIsCentredInTheWorkAreaAndTheSwapChainTakesItsClientSize) {
    // In the second case the work area is 1280 wide and 1024 - 40 = 984 high. The framed window is
    // larger both ways and is cut to 1280x984, so x = (0 + 1280 - 1280) / 2 = 0 and y = (40 + 1024
    // - 984) / 2 = 40, just below the reserved strip.
    struct {
        const char *name;
        bool fullscreen;
        int width, height;
        RECT work;
    } cases[] = {
        {"fits", false, 640, 480, {0, 0, 1920, 1040}},
        {"larger than the work area", false, 2000, 1200, {0, 40, 1280, 1024}},
        {"full screen", true, 1024, 768, {0, 0, 1920, 1040}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The monitor is 1080 high but the first work area only 1040, so a window centred in the
        // whole monitor would sit 20 pixels too low and fail the check on top.
        zd::test::scripted::setMonitor({0, 0, 1920, 1080}, c.work);
        probe->fullscreen = c.fullscreen;
        probe->width = c.width, probe->height = c.height;
        ASSERT_TRUE(create());
        ASSERT_EQ(zd::test::scripted::windows().size(), 1u);
        const zd::test::scripted::WindowRecord &w = zd::test::scripted::windows()[0];
        EXPECT_EQ(w.className, "Tarvo");
        // The output's monitor is read first, full screen too; an empty mode list is asked once.
        EXPECT_EQ(zd::test::dxgi::outputCalls(), (std::vector<std::string>{"GetDesc", "GetDisplayModeList"}));
        // The first title is the one given to CreateWindowExA, when only the requested size is
        // known. The current title, checked further down, comes from the onSize call that follows;
        // for the window cut to the work area the two differ.
        EXPECT_EQ(w.titles.front(), "Probe (" + std::to_string(c.width) + "x" + std::to_string(c.height) + ")");
        const int ww = w.rect.right - w.rect.left, wh = w.rect.bottom - w.rect.top;
        if (c.fullscreen) {
            EXPECT_EQ(w.style, DWORD(WS_POPUP));
            EXPECT_EQ(w.rect.left, 0);
            EXPECT_EQ(w.rect.top, 0);
            EXPECT_EQ(ww, c.width);
            EXPECT_EQ(wh, c.height);
            EXPECT_FALSE(zd::test::dxgi::swapChain().desc.Windowed);
        } else {
            EXPECT_EQ(w.style, DWORD(WS_OVERLAPPEDWINDOW));
            // The settings give the client size, while the window rectangle includes the frame.
            // The expected size therefore has to go through AdjustWindowRect with the same style
            // before it is limited to the work area.
            RECT outer = {0, 0, c.width, c.height};
            AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
            const int wantW = std::min<int>(outer.right - outer.left, c.work.right - c.work.left);
            const int wantH = std::min<int>(outer.bottom - outer.top, c.work.bottom - c.work.top);
            EXPECT_EQ(ww, wantW);
            EXPECT_EQ(wh, wantH);
            EXPECT_EQ(w.rect.left, (c.work.left + c.work.right - wantW) / 2);
            EXPECT_EQ(w.rect.top, (c.work.top + c.work.bottom - wantH) / 2);
            EXPECT_TRUE(zd::test::dxgi::swapChain().desc.Windowed);
        }
        const DXGI_SWAP_CHAIN_DESC &d = zd::test::dxgi::swapChain().desc;
        EXPECT_EQ(int(d.BufferDesc.Width), w.clientWidth);
        EXPECT_EQ(int(d.BufferDesc.Height), w.clientHeight);
        // A window shrunk to the work area: the size it got is what the cycle draws for and
        // what the title says.
        EXPECT_EQ(probe->width, w.clientWidth);
        EXPECT_EQ(probe->height, w.clientHeight);
        EXPECT_EQ(w.title, "Probe (" + std::to_string(w.clientWidth) + "x" + std::to_string(w.clientHeight) + ")");
        EXPECT_EQ(d.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(d.BufferUsage, DXGI_USAGE_RENDER_TARGET_OUTPUT);
        EXPECT_EQ(d.BufferCount, 1u);
        EXPECT_EQ(d.OutputWindow, probe->hwnd);
        EXPECT_EQ(d.SwapEffect, DXGI_SWAP_EFFECT_DISCARD);
        EXPECT_EQ(d.Flags, UINT(DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH));
        EXPECT_EQ(zd::test::dxgi::associationFlags(), UINT(DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER));
        EXPECT_EQ(zd::test::dxgi::associatedWindow(), probe->hwnd);
        // The factory, adapter and output are gone once the swap chain exists.
        EXPECT_EQ(zd::test::dxgi::liveObjects(), 1);

        // Destroying the device here rather than leaving it to TearDown keeps the records readable
        // for the checks below. DXGI requires a swap chain to leave full screen before it is
        // released, so that switch is expected in the full-screen case and in no other.
        probe->destroyDevice();
        const auto &calls = zd::test::dxgi::swapChain().calls;
        const bool switchedBack = std::find(calls.begin(), calls.end(), "SetFullscreenState(FALSE)") != calls.end();
        EXPECT_EQ(switchedBack, c.fullscreen);
        EXPECT_TRUE(zd::test::dxgi::swapChain().released);
        EXPECT_FALSE(zd::test::scripted::windows()[0].alive);
    }
}

TEST_F(Device, TheSampleCountStepsDownByTwoToOneTheDeviceSupports) {
    // A setting of 0 reaches the search as a request for 1. From 7 the steps are 7, 5, 3, 1, so
    // the supported 4 and 2 are never asked about. From 6 with only 1 supported, the steps 6, 4, 2
    // all fail and the count would reach 0; the last one tried, 2, is put back and the swap chain
    // refuses it.
    struct {
        int requested;
        std::vector<UINT> supported;
        std::vector<UINT> asked;
        int samples;
        bool created;
    } cases[] = {
        {0, {1, 2, 4, 8}, {1}, 1, true},
        {8, {1, 2, 4}, {8, 6, 4}, 4, true},
        {7, {1, 2, 4}, {7, 5, 3, 1}, 1, true},
        {6, {1}, {6, 4, 2}, 2, false},
        // A damaged setting far above any device's maximum starts the search at that maximum.
        {0x7ffffffe, {1, 2, 4}, {32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4}, 4, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        TearDown();
        SetUp();
        zd::test::dxgi::script().sampleCounts = c.supported;
        probe->antiAliasSamples = c.requested;
        EXPECT_EQ(create(), c.created);
        EXPECT_EQ(zd::test::dxgi::device()->asked, c.asked);
        EXPECT_EQ(probe->msaaSamples, c.samples);
        // Checked for the refused case too, since the description is recorded even when the swap
        // chain is not made.
        EXPECT_EQ(int(zd::test::dxgi::swapChain().desc.SampleDesc.Count), c.samples);
        if (c.created) {
            // The setting is overwritten with the count obtained, so a later cycle starts its
            // search from there. chooseSampleCount does this only when the device supports a
            // count, hence the check on success only.
            EXPECT_EQ(probe->antiAliasSamples, c.samples);
            // The anti-aliasing choice comes after the renderer, with the count obtained.
            EXPECT_EQ(probe->antiAliasChoice, c.samples);
            EXPECT_NE(probe->rendererAtChoice, nullptr);
            EXPECT_TRUE(messages().empty());
        } else {
            EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't create swapchain"});
        }
    }
}

TEST_F(Device, DepthBitsChooseTheMainDepthBuffer) {
    // A depth setting of 32 ends like 0, with no depth buffer at all. The 4-sample case expects
    // another view dimension because Direct3D views a multisampled texture as TEXTURE2DMS.
    struct {
        int depthBits, samples;
        DXGI_FORMAT format;
        D3D10_DSV_DIMENSION dimension;
    } cases[] = {
        {16, 0, DXGI_FORMAT_D16_UNORM, D3D10_DSV_DIMENSION_TEXTURE2D},
        {24, 0, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_DSV_DIMENSION_TEXTURE2D},
        {24, 4, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_DSV_DIMENSION_TEXTURE2DMS},
        {32, 0, DXGI_FORMAT_UNKNOWN, D3D10_DSV_DIMENSION_UNKNOWN},
        {0, 0, DXGI_FORMAT_UNKNOWN, D3D10_DSV_DIMENSION_UNKNOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depthBits);
        TearDown();
        SetUp();
        probe->depthBits = c.depthBits;
        probe->antiAliasSamples = c.samples;
        ASSERT_TRUE(create());
        EXPECT_EQ(probe->depthBufferFormat, c.format);
        auto *renderer = static_cast<Direct3D10Renderer *>(probe->renderer);
        EXPECT_EQ(renderer->backBufferView, probe->backBufferView.get());
        EXPECT_EQ(renderer->depthBufferView, probe->depthBufferView.get());
        auto binds = zd::test::dxgi::device()->named("OMSetRenderTargets");
        ASSERT_FALSE(binds.empty());
        // Both slots are recorded even without a depth buffer; the second is then null, which the
        // comparison with depthBufferView covers.
        ASSERT_EQ(binds[0].objects.size(), 2u);
        EXPECT_EQ(binds[0].objects[0], probe->backBufferView.get());
        EXPECT_EQ(binds[0].objects[1], probe->depthBufferView.get());
        if (c.format == DXGI_FORMAT_UNKNOWN) {
            EXPECT_EQ(probe->depthBuffer.get(), nullptr);
            EXPECT_EQ(probe->depthBufferView.get(), nullptr);
            // The remaining checks call GetDesc on the buffer and its view, and both are null
            // here.
            continue;
        }
        ASSERT_NE(probe->depthBuffer.get(), nullptr);
        D3D10_TEXTURE2D_DESC d;
        probe->depthBuffer->GetDesc(&d);
        EXPECT_EQ(d.Width, 640u);
        EXPECT_EQ(d.Height, 480u);
        EXPECT_EQ(d.Format, c.format);
        EXPECT_EQ(d.SampleDesc.Count, UINT(c.samples < 1 ? 1 : c.samples));
        EXPECT_EQ(d.BindFlags, UINT(D3D10_BIND_DEPTH_STENCIL));
        D3D10_DEPTH_STENCIL_VIEW_DESC v;
        probe->depthBufferView->GetDesc(&v);
        EXPECT_EQ(v.ViewDimension, c.dimension);
    }
}

TEST_F(Device, EachFailureIsReportedWithItsMessage) {
    // The cases follow the order of the steps in initDevice. Each arrange is a lambda without
    // captures, so it converts to a plain function pointer.
    struct {
        const char *message;
        void (*arrange)(zd::test::dxgi::Script &);
    } cases[] = {
        {"Couldn't create DXGIFactory", [](zd::test::dxgi::Script &s) { s.failFactory = true; }},
        {"No adapters found", [](zd::test::dxgi::Script &s) { s.noAdapter = true; }},
        {"No outputs found", [](zd::test::dxgi::Script &s) { s.noOutput = true; }},
        {"Couldn't create D3D10 device", [](zd::test::dxgi::Script &s) { s.failDevice = true; }},
        {"Couldn't create swapchain", [](zd::test::dxgi::Script &s) { s.failSwapChain = true; }},
        {"Couldn't create main depth buffer", [](zd::test::dxgi::Script &s) { s.failDepthBuffer = true; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        TearDown();
        SetUp();
        c.arrange(zd::test::dxgi::script());
        EXPECT_FALSE(create());
        // Exactly one message shows that the step reported its failure once and that no later step
        // ran. The renderer is still null below because it is made only after the buffer views.
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        ASSERT_EQ(zd::test::scripted::messageBoxes().size(), 1u);
        EXPECT_EQ(zd::test::scripted::messageBoxes()[0].caption, "Error");
        EXPECT_EQ(probe->renderer, nullptr);
        // What was made stays until the device is destroyed (TearDown checks that it is freed).
    }
}

TEST_F(Device, TheDefaultStatesAreMadeInOrderAfterTheRenderer) {
    ASSERT_TRUE(create());
    auto *device = zd::test::dxgi::device();
    EXPECT_EQ(methods(*device,
                      {"CreateSamplerState", "CreateBlendState", "CreateDepthStencilState", "CreateRasterizerState"}),
              (std::vector<std::string>{"CreateSamplerState", "CreateBlendState", "CreateDepthStencilState",
                                        "CreateDepthStencilState", "CreateRasterizerState", "CreateRasterizerState",
                                        "CreateRasterizerState"}));
    // Handles count up from 0 separately for each kind of state, in order of creation:
    // depthReadOnly is the second depth state and gets 1, frontFaceCullRaster the third rasterizer
    // state and gets 2. Reordering createDefaultStates changes these numbers.
    EXPECT_EQ(probe->bilinearClampSampler, 0);
    EXPECT_EQ(probe->translucentBlend, 0);
    EXPECT_EQ(probe->depthDisabled, 0);
    EXPECT_EQ(probe->depthReadOnly, 1);
    EXPECT_EQ(probe->twoSidedRaster, 0);
    EXPECT_EQ(probe->backFaceCullRaster, 1);
    EXPECT_EQ(probe->frontFaceCullRaster, 2);
    // No font files in the working folder: the cycle goes on without text.
    EXPECT_EQ(probe->uiFont, HANDLE_NONE);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Device, ResizingRecreatesTheBuffersAtTheNewSize) {
    // Before there is a device, a size report only updates the stored size and must leave the swap
    // chain alone.
    probe->onSize(1000, 700);
    EXPECT_EQ(probe->width, 1000);
    EXPECT_TRUE(zd::test::dxgi::swapChain().calls.empty());

    // The early report changed the size that createAppWindow uses, so it is put back before the
    // creation.
    probe->width = 640, probe->height = 480;
    ASSERT_TRUE(create());
    auto *device = zd::test::dxgi::device();
    device->clearCalls();
    probe->onSize(800, 600);
    const std::vector<std::string> &chain = zd::test::dxgi::swapChain().calls;
    ASSERT_GE(chain.size(), 2u);
    // Counted from the end, because the creation has already left calls in this record. DXGI
    // refuses ResizeBuffers while views of the old back buffer are held, so they have to be
    // released first, and the new buffer is fetched afterwards.
    EXPECT_EQ(chain[chain.size() - 2],
              "ResizeBuffers(1,800,600," + std::to_string(int(DXGI_FORMAT_R8G8B8A8_UNORM)) + ",0)");
    EXPECT_EQ(chain.back(), "GetBuffer(0)");
    auto *renderer = static_cast<Direct3D10Renderer *>(probe->renderer);
    // The renderer holds plain pointers to the views. A resize that did not hand it the new ones
    // would leave it drawing through released views.
    EXPECT_EQ(renderer->backBufferView, probe->backBufferView.get());
    EXPECT_EQ(renderer->depthBufferView, probe->depthBufferView.get());
    D3D10_TEXTURE2D_DESC d;
    probe->depthBuffer->GetDesc(&d);
    EXPECT_EQ(d.Width, 800u);
    EXPECT_EQ(d.Height, 600u);
    auto viewports = device->named("RSSetViewports");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_NE(viewports[0].text.find("800"), std::string::npos) << viewports[0].text;

    probe->beginFrame();
    EXPECT_EQ(renderer->viewportWidth, 800);
    EXPECT_EQ(renderer->viewportHeight, 600);
    probe->endFrame();
    EXPECT_EQ(zd::test::dxgi::swapChain().calls.back(), "Present(0,0)");
    EXPECT_EQ(zd::test::scripted::windows()[0].title, "Probe (800x600)");
}

TEST_F(Device, AScreenshotThatCannotBeMappedFailsAndLeavesNothingBehind) {
    // With 4 samples the picture needs two textures: one to resolve the samples into and a staging
    // copy that can be read. This accounts for the two CreateTexture2D calls and for the resolve
    // before the copy.
    probe->antiAliasSamples = 4;
    ASSERT_TRUE(create());
    auto *device = zd::test::dxgi::device();
    const int before = device->liveObjects();
    device->clearCalls();
    Image image;
    // The recording device maps nothing.
    EXPECT_FALSE(probe->captureScreenshot(image));
    EXPECT_EQ(device->liveObjects(), before);
    EXPECT_EQ(methods(*device, {"CreateTexture2D", "ResolveSubresource", "CopyResource"}),
              (std::vector<std::string>{"CreateTexture2D", "CreateTexture2D", "ResolveSubresource", "CopyResource"}));
}

TEST_F(Device, AScreenshotWithoutItsResolveTextureFailsWithoutCopying) {
    probe->antiAliasSamples = 4;
    ASSERT_TRUE(create());
    auto *device = zd::test::dxgi::device();
    const int before = device->liveObjects();
    device->clearCalls();
    // The staging texture is made; the resolve texture is not.
    device->failTextureAfter = 1;
    Image image;
    EXPECT_FALSE(probe->captureScreenshot(image));
    EXPECT_EQ(device->liveObjects(), before);
    EXPECT_EQ(methods(*device, {"CreateTexture2D", "ResolveSubresource", "CopyResource", "Map"}),
              (std::vector<std::string>{"CreateTexture2D", "CreateTexture2D"}));
}

// D3D10App's own options-dialog steps, on the dialog BaseApp builds.
class DialogApp : public D3D10App {
public:
    const char *getTitle() const override { return "Dialog"; }
    void renderFrame() override {}
    // Only records the notification. Whether the renderer existed is stored at that moment, since
    // the pointer seen after the creation could not show the order.
    void onDropDownChanged(DropDownList *list) override {
        changes.push_back({list, list->getSelectedItem(), renderer != nullptr});
    }
    struct Change {
        DropDownList *list;
        int selected;
        bool rendererMade;
    };
    std::vector<Change> changes;
};

// Runs the same device steps with the real dialog controls. SetUp replaces the ProbeApp with a
// DialogApp and sets probe to null, so tests here must use dialogApp and the create below, which
// hides the one in Device that goes through probe.
class OptionsDialogSteps : public Device {
protected:
    void SetUp() override {
        Device::SetUp();
        delete probe;
        probe = nullptr;
        dialogApp = new DialogApp();
        app = dialogApp;
        dialogApp->hInstance = reinterpret_cast<HINSTANCE>(0x400000);
        dialogApp->width = 640, dialogApp->height = 480;
        dialogApp->fullscreenWidth = 1024, dialogApp->fullscreenHeight = 768;
        dialogApp->fullscreen = false;
        dialogApp->antiAliasSamples = 0;
        dialogApp->depthBits = 0;
        dialogApp->buildOptionsDialog();
    }
    bool create() { return dialogApp->checkCapabilities() && dialogApp->createDevice(); }
    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (int i = 0; i < dialogApp->resolutionList->getItemCount(); i++)
            out.push_back(dialogApp->resolutionList->getItem(i));
        return out;
    }
    // The dropdown lists share one listener, so the record is filtered by list; otherwise
    // anti-aliasing changes would mix with resolution changes.
    std::vector<int> selections(DropDownList *list) const {
        std::vector<int> out;
        for (const auto &c : dialogApp->changes)
            if (c.list == list) out.push_back(c.selected);
        return out;
    }

    DialogApp *dialogApp = nullptr;
};

TEST_F(OptionsDialogSteps, TheResolutionListHoldsEachSizeOnceWithTheConfiguredOneSelected) {
    using zd::test::dxgi::mode;
    // In the first case 1024x768 comes at three rates: it is listed once, but each match selects
    // entry 0 again and notifies the listener, hence {0, 0, 0}. Without a match the old index 7
    // stays, although the refilled list has at most two entries.
    struct {
        const char *name;
        std::vector<DXGI_MODE_DESC> modes;
        std::vector<std::string> items;
        int selected;               // after the refill
        std::vector<int> notified;  // the selections the listener was told of
    } cases[] = {
        {"three rates of the configured size",
         {mode(1024, 768, 60), mode(800, 600, 60), mode(1024, 768, 75), mode(640, 400, 60), mode(1024, 768, 85)},
         {"1024x768", "800x600"},
         0,
         {0, 0, 0}},
        {"first appearance orders the list",
         {mode(1280, 1024, 60), mode(800, 600, 60), mode(1280, 1024, 75)},
         {"1280x1024", "800x600"},
         7,
         {}},
        {"nothing of 640x480 or more", {mode(639, 480, 60), mode(640, 479, 60)}, {}, 7, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Entries of an earlier cycle go; the selection index stays unless a mode matches.
        dialogApp->resolutionList->addItem("320x200");
        // The empty notified lists in the table rely on this call telling the listener nothing.
        dialogApp->resolutionList->selectItem(7);
        zd::test::dxgi::script().modes = c.modes;
        ASSERT_TRUE(create());
        EXPECT_EQ(items(), c.items);
        EXPECT_EQ(dialogApp->resolutionList->getSelectedItem(), c.selected);
        EXPECT_EQ(selections(dialogApp->resolutionList), c.notified);
    }
}

TEST_F(OptionsDialogSteps, TheAntiAliasingEntryIsTheSampleCountObtained) {
    // The entry is half the count obtained, rounded down: 1 gives 0, 4 gives 2 and 6 gives 3. The
    // request of 8 ends at 4 samples and so selects entry 2, not 4.
    struct {
        int requested;
        std::vector<UINT> supported;
        int entry;
    } cases[] = {
        {0, {1, 2, 4, 8}, 0},
        {1, {1, 2, 4, 8}, 0},
        {8, {1, 2, 4}, 2},
        {6, {1, 2, 4, 6, 8}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        TearDown();
        SetUp();
        zd::test::dxgi::script().sampleCounts = c.supported;
        dialogApp->antiAliasSamples = c.requested;
        ASSERT_TRUE(create());
        EXPECT_EQ(dialogApp->antiAliasList->getSelectedItem(), c.entry);
        const auto told = selections(dialogApp->antiAliasList);
        EXPECT_EQ(told, std::vector<int>{c.entry});
        for (const auto &change : dialogApp->changes) {
            if (change.list == dialogApp->antiAliasList) {
                EXPECT_TRUE(change.rendererMade);
            }
        }
    }
}

TEST_F(OptionsDialogSteps, AFullScreenCycleStartsMouseLookUnlessTheDialogIsShown) {
    struct {
        bool fullscreen, dialogShown, captured;
    } cases[] = {
        {true, false, true},
        {true, true, false},
        {false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fullscreen ? "full screen" : "windowed") + (c.dialogShown ? ", dialog shown" : ""));
        TearDown();
        SetUp();
        dialogApp->fullscreen = c.fullscreen;
        // Visibility has to be set before the creation, because captureMouseForFullscreen runs
        // inside initDevice.
        dialogApp->optionsDialog->setVisible(c.dialogShown);
        ASSERT_TRUE(create());
        EXPECT_EQ(dialogApp->mouseCaptured, c.captured);
    }
}

}  // namespace

// Alt+Enter restarts the device in the other mode without the options dialog: the cycle after
// it shows its own mode in the "Fullscreen" box and the resolution list, or the next "Apply"
// would flip the mode back.
TEST_F(OptionsDialogSteps, TheFullscreenBoxAndTheResolutionListShowTheModeOfTheCycle) {
    for (bool fullscreen : {true, false}) {
        SCOPED_TRACE(fullscreen ? "now full screen" : "now windowed");
        // The box and the list start in the opposite state, so the checks pass only if the
        // creation itself sets them. Both rounds use the same application and dialog, as a restart
        // by Alt+Enter does.
        dialogApp->fullscreenBox->setChecked(!fullscreen);
        dialogApp->resolutionList->setEnabled(!fullscreen);
        dialogApp->fullscreen = fullscreen;
        ASSERT_TRUE(create());
        EXPECT_EQ(dialogApp->fullscreenBox->isChecked(), fullscreen);
        EXPECT_EQ(dialogApp->resolutionList->isEnabled(), fullscreen);
        dialogApp->destroyDevice();
    }
}
