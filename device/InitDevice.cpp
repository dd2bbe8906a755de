// Device creation in its steps: the DXGI factory, adapter 0 and output 0, the output's display
// modes (for the full-screen refresh rate), the window centred in the monitor's work area, the
// device, the multisample count, the swap chain, the buffer views, the renderer and the default
// draw states.
#include "device/D3D10App.h"

#include <zd_com.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "renderer/Direct3D10Renderer.h"

namespace {

int distanceTo85(int rate) { return std::abs(rate - 85); }

}  // namespace

bool D3D10App::initDevice(DXGI_FORMAT depthFormat, int sampleCount) {
    depthBufferFormat = depthFormat;
    msaaSamples = sampleCount;
    backBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

    // The factory, adapter and output serve device creation only: they are released on every
    // way out of it.
    zd::ComPtr<IDXGIFactory> factory;
    if (FAILED(CreateDXGIFactory(IID_PPV_ARGS(factory.put()))) || !factory) {
        showError("Couldn't create DXGIFactory");
        return false;
    }
    zd::ComPtr<IDXGIAdapter> adapter;
    if (factory->EnumAdapters(0, adapter.put()) == DXGI_ERROR_NOT_FOUND || !adapter) {
        showError("No adapters found");
        return false;
    }
    zd::ComPtr<IDXGIOutput> output;
    if (adapter->EnumOutputs(0, output.put()) == DXGI_ERROR_NOT_FOUND || !output) {
        showError("No outputs found");
        return false;
    }
    // The output's monitor, whose work area the window is centred in.
    DXGI_OUTPUT_DESC outputDesc = {};
    const bool haveOutputDesc = SUCCEEDED(output->GetDesc(&outputDesc));

    DXGI_RATIONAL refresh = {60, 1};
    scanDisplayModes(output.get(), refresh);

    if (!createAppWindow(haveOutputDesc ? &outputDesc : nullptr)) return false;
    RECT client = {0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    // The window reported its client size while it was being made, before its handle was known
    // here, so the title could not follow then. A window shrunk to the work area has a client
    // area smaller than the settings asked for: width, height and the title take the real one.
    if (client.right > 0 && client.bottom > 0) onSize(client.right, client.bottom);

    if (FAILED(D3D10CreateDevice1(adapter.get(), D3D10_DRIVER_TYPE_HARDWARE, nullptr,
                                  D3D10_CREATE_DEVICE_SINGLETHREADED, D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION,
                                  device.put())) ||
        !device) {
        device.reset();
        showError("Couldn't create D3D10 device");
        return false;
    }

    chooseSampleCount();

    DXGI_SWAP_CHAIN_DESC sd = {};
    sd.BufferDesc.Width = UINT(client.right);
    sd.BufferDesc.Height = UINT(client.bottom);
    sd.BufferDesc.RefreshRate = refresh;
    sd.BufferDesc.Format = backBufferFormat;
    sd.SampleDesc.Count = UINT(msaaSamples);
    sd.SampleDesc.Quality = 0;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = 1;
    sd.OutputWindow = hwnd;
    sd.Windowed = fullscreen ? FALSE : TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    sd.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    if (FAILED(factory->CreateSwapChain(device.get(), &sd, swapChain.put())) || !swapChain) {
        swapChain.reset();
        showError("Couldn't create swapchain");
        return false;
    }
    // The framework handles Alt+Enter and window changes itself.
    factory->MakeWindowAssociation(hwnd, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);

    if (!createBufferViews()) return false;

    captureMouseForFullscreen();

    Direct3D10Renderer *r = new Direct3D10Renderer(device.get());
    r->backBufferView = backBufferView.get();
    r->depthBufferView = depthBufferView.get();
    renderer = r;

    selectAntiAliasEntry();
    showModeInDialog();

    createDefaultStates();
    return true;
}

// Offers the modes to the resolution list and picks the refresh rate nearest 85 Hz among the
// modes of the configured full-screen size; the earlier of two equally near rates stays.
bool D3D10App::scanDisplayModes(IDXGIOutput *output, DXGI_RATIONAL &refresh) {
    UINT count = 0;
    if (FAILED(output->GetDisplayModeList(backBufferFormat, 0, &count, nullptr))) count = 0;
    std::vector<DXGI_MODE_DESC> modes(count);
    if (count > 0 && FAILED(output->GetDisplayModeList(backBufferFormat, 0, &count, modes.data()))) count = 0;
    // The second call may report fewer modes than the first announced.
    if (count < modes.size()) modes.resize(count);

    int best = 60;
    clearResolutionList();
    for (const DXGI_MODE_DESC &mode : modes) {
        if (mode.Width < 640 || mode.Height < 480) continue;
        addResolution(mode);
        if (int(mode.Width) != fullscreenWidth || int(mode.Height) != fullscreenHeight) continue;
        // DXGI reports 0/0 for a rate it leaves unspecified; it names no rate to compare.
        if (mode.RefreshRate.Denominator == 0) continue;
        int rate = int(mode.RefreshRate.Numerator / mode.RefreshRate.Denominator);
        if (distanceTo85(rate) < distanceTo85(best)) {
            best = rate;
            refresh = mode.RefreshRate;
        }
    }
    return !modes.empty();
}

bool D3D10App::createAppWindow(const DXGI_OUTPUT_DESC *outputDesc) {
    char title[256];
    std::snprintf(title, sizeof title, "%s (%dx%d)", getTitle(), width, height);

    DWORD style;
    int x = 0, y = 0, w = width, h = height;
    if (fullscreen) {
        style = WS_POPUP;
    } else {
        style = WS_OVERLAPPEDWINDOW;
        RECT rect = {0, 0, width, height};
        AdjustWindowRect(&rect, style, FALSE);
        w = rect.right - rect.left;
        h = rect.bottom - rect.top;

        MONITORINFO info = {};
        info.cbSize = sizeof info;
        // Without the monitor's work area the window keeps its size at the screen's origin.
        if (outputDesc && GetMonitorInfoA(outputDesc->Monitor, &info)) {
            const RECT &work = info.rcWork;
            if (w > work.right - work.left) w = work.right - work.left;
            if (h > work.bottom - work.top) h = work.bottom - work.top;
            x = (work.left + work.right - w) / 2;
            y = (work.top + work.bottom - h) / 2;
        }
    }
    hwnd = CreateWindowExA(0, "Tarvo", title, style, x, y, w, h, nullptr, nullptr, hInstance, nullptr);
    // The window layer reports its own failure; there is no message for it here.
    return hwnd != nullptr;
}

// Steps down by two from the requested count until the device supports one: 8, 6, 4, 2 or 7,
// 5, 3, 1. When none is supported the last count tried stays, and the swap chain refuses it.
// A request above what any device can do (a damaged setting) starts at that maximum, so the search
// stays a handful of questions instead of one per count below two billion.
void D3D10App::chooseSampleCount() {
    if (msaaSamples > D3D10_MAX_MULTISAMPLE_SAMPLE_COUNT) msaaSamples = D3D10_MAX_MULTISAMPLE_SAMPLE_COUNT;
    int tried = msaaSamples;
    while (msaaSamples > 0) {
        UINT levels = 0;
        tried = msaaSamples;
        if (SUCCEEDED(device->CheckMultisampleQualityLevels(backBufferFormat, UINT(msaaSamples), &levels)) &&
            levels > 0) {
            antiAliasSamples = msaaSamples;
            return;
        }
        msaaSamples -= 2;
    }
    msaaSamples = tried;
}

void D3D10App::createDefaultStates() {
    bilinearClampSampler =
        renderer->createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0.0f, 16, 0);
    // A missing font leaves uiFont at -1: the cycle goes on and text is simply not drawn.
    uiFont = renderer->loadFont("../Textures/Fonts/Future.font", "../Textures/Fonts/Future.dds", bilinearClampSampler);
    translucentBlend =
        renderer->createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_OP_ADD, 15);
    depthDisabled =
        renderer->createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                   D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
    depthReadOnly =
        renderer->createDepthState(true, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                   D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
    twoSidedRaster = renderer->createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);
    backFaceCullRaster = renderer->createRasterizerState(D3D10_CULL_BACK, D3D10_FILL_SOLID, true, false);
    frontFaceCullRaster = renderer->createRasterizerState(D3D10_CULL_FRONT, D3D10_FILL_SOLID, true, false);
}
