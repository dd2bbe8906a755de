// DXGI over SDL: the factory, one adapter with one output (SDL display 0) and its display modes.
// The swap chains the factory makes are SwapChain.cpp's.
#include <SDL.h>

#include <dxgi.h>
#include <zd_com.h>
#include <zd_window_surface.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "CompilerProcess.h"
#include "Device.h"
#include "Dxgi.h"
#include "Quirks.h"

// The window layer's surface of a window. A program may use the device without linking that
// layer (a command-line tool that renders off-screen, which reaches the factory through the
// device's IDXGIDevice): then no window has a surface.
SDL_Window *zdWindowSurface(HWND) __attribute__((weak));

namespace zd::d3d10::gl {
namespace {

// Keeps SDL's video subsystem up for as long as a DXGI object needs it.
class VideoUse {
public:
    VideoUse() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoUse() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// The same convention as the window layer's monitors: display index + 1.
HMONITOR monitorOf(int display) { return reinterpret_cast<HMONITOR>(uintptr_t(display) + 1); }

// The refresh rate of display 0, in Hz (60 where the driver does not say).
int refreshRate() {
    SDL_DisplayMode m;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(0, &m) == 0 && m.refresh_rate > 0)
        return m.refresh_rate;
    return 60;
}

class Output final : public DxgiObject<IDXGIOutput> {
public:
    explicit Output(IDXGIAdapter *adapter) : DxgiObject(adapter) {}

    HRESULT GetDesc(DXGI_OUTPUT_DESC *d) override {
        if (!d) return E_INVALIDARG;
        *d = {};
        std::swprintf(d->DeviceName, 32, L"\\\\.\\DISPLAY1");
        SDL_Rect r{0, 0, 0, 0};
        if (video_.ok()) SDL_GetDisplayBounds(0, &r);
        d->DesktopCoordinates = {r.x, r.y, r.x + r.w, r.y + r.h};
        d->AttachedToDesktop = TRUE;
        d->Rotation = DXGI_MODE_ROTATION_IDENTITY;
        d->Monitor = monitorOf(0);
        return S_OK;
    }

    HRESULT GetDisplayModeList(DXGI_FORMAT format, UINT, UINT *count, DXGI_MODE_DESC *modes) override {
        if (!count) return DXGI_ERROR_INVALID_CALL;
        std::vector<DXGI_MODE_DESC> list;
        if (video_.ok() && (format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
                            format == DXGI_FORMAT_B8G8R8A8_UNORM)) {
            // A driver without a mode list still has the desktop's mode, and SDL lists a size once
            // per pixel format where DXGI lists each size and rate once (Quirks.h:
            // kOffscreenDriverListsNoModes).
            std::vector<SDL_DisplayMode> sdlModes;
            for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
                SDL_DisplayMode m;
                if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0) sdlModes.push_back(m);
            }
            SDL_DisplayMode desktop;
            if (quirks::kOffscreenDriverListsNoModes && sdlModes.empty() &&
                SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
                sdlModes.push_back(desktop);
            for (const SDL_DisplayMode &m : sdlModes) {
                DXGI_MODE_DESC d{};
                d.Width = UINT(m.w), d.Height = UINT(m.h);
                d.RefreshRate = {UINT(m.refresh_rate > 0 ? m.refresh_rate : 60), 1};
                d.Format = format;
                d.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE;
                d.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
                bool seen = std::any_of(list.begin(), list.end(), [&](const DXGI_MODE_DESC &o) {
                    return o.Width == d.Width && o.Height == d.Height &&
                           o.RefreshRate.Numerator == d.RefreshRate.Numerator;
                });
                if (!seen) list.push_back(d);
            }
            // Smallest first, as DXGI orders them.
            std::stable_sort(list.begin(), list.end(), [](const DXGI_MODE_DESC &a, const DXGI_MODE_DESC &b) {
                if (a.Width != b.Width) return a.Width < b.Width;
                if (a.Height != b.Height) return a.Height < b.Height;
                return a.RefreshRate.Numerator < b.RefreshRate.Numerator;
            });
        }
        if (!modes) {
            *count = UINT(list.size());
            return S_OK;
        }
        const UINT n = std::min<UINT>(*count, UINT(list.size()));
        std::copy(list.begin(), list.begin() + n, modes);
        const bool more = list.size() > *count;
        *count = n;
        return more ? DXGI_ERROR_MORE_DATA : S_OK;
    }

    HRESULT FindClosestMatchingMode(const DXGI_MODE_DESC *match, DXGI_MODE_DESC *closest, IUnknown *device) override;

    HRESULT WaitForVBlank() override {
        waitForVBlank();
        return S_OK;
    }

    // Exclusive use of the output is what a swap chain's SetFullscreenState takes.
    HRESULT TakeOwnership(IUnknown *device, BOOL) override {
        if (!device) return E_INVALIDARG;
        return refuseWith(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, "IDXGIOutput::TakeOwnership",
                          "the output is taken through IDXGISwapChain::SetFullscreenState");
    }
    void ReleaseOwnership() override {}

    // The window system gives an OpenGL program no gamma ramp of the display it can rely on
    // (none at all on an off-screen or EGL display).
    HRESULT GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES *) override {
        return noGamma("IDXGIOutput::GetGammaControlCapabilities");
    }
    HRESULT SetGammaControl(const DXGI_GAMMA_CONTROL *) override { return noGamma("IDXGIOutput::SetGammaControl"); }
    HRESULT GetGammaControl(DXGI_GAMMA_CONTROL *) override { return noGamma("IDXGIOutput::GetGammaControl"); }

    // The display's scan-out is the window system's: a surface can neither be shown in its place
    // nor be given a copy of it.
    HRESULT SetDisplaySurface(IDXGISurface *) override {
        return refuseWith(DXGI_ERROR_UNSUPPORTED, "IDXGIOutput::SetDisplaySurface",
                          "the output's scan-out cannot be replaced");
    }
    HRESULT GetDisplaySurfaceData(IDXGISurface *) override {
        return refuseWith(DXGI_ERROR_UNSUPPORTED, "IDXGIOutput::GetDisplaySurfaceData",
                          "the output's scan-out cannot be read");
    }

    // The output's vertical blanks; presents are counted by the swap chain.
    HRESULT GetFrameStatistics(DXGI_FRAME_STATISTICS *stats) override {
        if (!stats) return E_INVALIDARG;
        const VBlank v = lastVBlank();
        *stats = {};
        stats->SyncRefreshCount = v.count;
        stats->SyncQPCTime = v.time;
        return S_OK;
    }

private:
    static HRESULT noGamma(const char *call) {
        return refuseWith(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, call, "the display offers no gamma ramp to this layer");
    }
    VideoUse video_;
};

// The closest of the output's modes of the format (the back buffer's when unknown): sizes first,
// the desktop's where none is asked for, by the sum of both differences (the larger of two
// equally near); then the rate nearest the one asked for, or the highest. Scaling and scanline
// order as asked, where asked.
HRESULT Output::FindClosestMatchingMode(const DXGI_MODE_DESC *match, DXGI_MODE_DESC *closest, IUnknown *device) {
    const char *call = "IDXGIOutput::FindClosestMatchingMode";
    if (!match || !closest) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no mode to match, or nowhere to put it");
    if ((match->Width == 0) != (match->Height == 0))
        return refuseWith(DXGI_ERROR_INVALID_CALL, call, "Width and Height must be both given or both 0");
    if ((match->RefreshRate.Numerator == 0) != (match->RefreshRate.Denominator == 0))
        return refuseWith(DXGI_ERROR_INVALID_CALL, call, "a refresh rate needs both its numerator and denominator");
    if (match->Format == DXGI_FORMAT_UNKNOWN && !device)
        return refuseWith(DXGI_ERROR_INVALID_CALL, call, "DXGI_FORMAT_UNKNOWN needs pConcernedDevice");
    const DXGI_FORMAT format = match->Format == DXGI_FORMAT_UNKNOWN ? DXGI_FORMAT_R8G8B8A8_UNORM : match->Format;
    UINT count = 0;
    GetDisplayModeList(format, 0, &count, nullptr);
    std::vector<DXGI_MODE_DESC> modes(count);
    if (count) GetDisplayModeList(format, 0, &count, modes.data());
    if (modes.empty())
        return refuseWith(DXGI_ERROR_NOT_FOUND, call, "the output has no mode of format %d", int(format));
    long w = long(match->Width), h = long(match->Height);
    if (!w) {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) w = desktop.w, h = desktop.h;
    }
    auto sizeDistance = [&](const DXGI_MODE_DESC &m) {
        return std::labs(long(m.Width) - w) + std::labs(long(m.Height) - h);
    };
    auto hz = [](const DXGI_RATIONAL &r) { return r.Denominator ? double(r.Numerator) / r.Denominator : 0.0; };
    const double wantedHz = hz(match->RefreshRate);
    const DXGI_MODE_DESC *best = nullptr;
    for (const DXGI_MODE_DESC &m : modes) {
        if (!best) {
            best = &m;
            continue;
        }
        const long d = sizeDistance(m), bestD = sizeDistance(*best);
        if (d != bestD) {
            if (d < bestD) best = &m;
            continue;
        }
        if (m.Width * m.Height != best->Width * best->Height) {
            if (m.Width * m.Height > best->Width * best->Height) best = &m;
            continue;
        }
        const double r = hz(m.RefreshRate), bestR = hz(best->RefreshRate);
        if (wantedHz > 0 ? std::fabs(r - wantedHz) < std::fabs(bestR - wantedHz) : r > bestR) best = &m;
    }
    *closest = *best;
    if (match->ScanlineOrdering != DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED)
        closest->ScanlineOrdering = match->ScanlineOrdering;
    if (match->Scaling != DXGI_MODE_SCALING_UNSPECIFIED) closest->Scaling = match->Scaling;
    return S_OK;
}

// The layer's one adapter: the OpenGL driver, which renders in the process's own memory.
class Adapter final : public DxgiObject<IDXGIAdapter> {
public:
    explicit Adapter(IDXGIFactory *factory) : DxgiObject(factory) {}

    HRESULT EnumOutputs(UINT index, IDXGIOutput **out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (index != 0) return DXGI_ERROR_NOT_FOUND;
        *out = new Output(this);
        return S_OK;
    }

    HRESULT GetDesc(DXGI_ADAPTER_DESC *d) override {
        if (!d) return E_INVALIDARG;
        *d = {};
        std::swprintf(d->Description, 128, L"OpenGL 4.5 adapter");
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0) d->SharedSystemMemory = SIZE_T(pages) * SIZE_T(pageSize);
        d->AdapterLuid = {1, 0};  // one adapter: one identity for as long as the machine runs
        return S_OK;
    }

    // The device interfaces this adapter makes; the version is the OpenGL version they run on.
    HRESULT CheckInterfaceSupport(REFGUID name, LARGE_INTEGER *version) override {
        if (!IsEqualIID(name, IID_ID3D10Device) && !IsEqualIID(name, IID_ID3D10Device1)) return DXGI_ERROR_UNSUPPORTED;
        if (version) version->QuadPart = LONGLONG(4) << 48 | LONGLONG(5) << 32;
        return S_OK;
    }
};

class Factory final : public DxgiObject<IDXGIFactory> {
public:
    Factory() : DxgiObject(nullptr) {
        if (!video_.ok()) return;
        // Windows made after this (by the window layer) take the pixel format our contexts use.
        Context::requestAttributes();
        // The window layer's first OpenGL window would start the driver; start it here, where
        // it can be given every processor (Quirks.h: kDriverSizesWorkersFromFirstCaller).
        driverLoaded_ = Context::loadDriver();
    }
    ~Factory() override {
        if (driverLoaded_) Context::unloadDriver();
    }

    HRESULT EnumAdapters(UINT index, IDXGIAdapter **out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (index != 0) return DXGI_ERROR_NOT_FOUND;
        *out = new Adapter(this);
        return S_OK;
    }

    // The layer leaves Alt+Enter and Print Screen to the program whatever the flags say: only
    // the window is kept, for GetWindowAssociation.
    HRESULT MakeWindowAssociation(HWND window, UINT) override {
        window_ = window;
        return S_OK;
    }
    HRESULT GetWindowAssociation(HWND *window) override {
        if (!window) return DXGI_ERROR_INVALID_CALL;
        *window = window_;
        return S_OK;
    }

    // The one adapter already renders in software; a rasterizer module cannot be loaded beside it.
    HRESULT CreateSoftwareAdapter(HMODULE module, IDXGIAdapter **out) override {
        if (out) *out = nullptr;
        if (!module || !out) return DXGI_ERROR_INVALID_CALL;
        return refuseWith(DXGI_ERROR_UNSUPPORTED, "IDXGIFactory::CreateSoftwareAdapter",
                          "software rasterizer modules cannot be loaded; adapter 0 renders in software");
    }

    HRESULT CreateSwapChain(IUnknown *deviceUnknown, DXGI_SWAP_CHAIN_DESC *desc, IDXGISwapChain **out) override {
        if (!out) return DXGI_ERROR_INVALID_CALL;
        *out = nullptr;
        const char *call = "CreateSwapChain";
        if (!deviceUnknown) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no device");
        if (!desc) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no description");
        if (desc->BufferCount < 1) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "BufferCount is 0");
        if (!desc->OutputWindow) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no OutputWindow");
        auto *device = static_cast<Device *>(static_cast<ID3D10Device1 *>(static_cast<ID3D10Device *>(deviceUnknown)));
        SDL_Window *window = zdWindowSurface ? zdWindowSurface(desc->OutputWindow) : nullptr;
        if (window && !device->context.makeCurrent(window)) {
            // A window without OpenGL (or of another pixel format) cannot show our context: the
            // device keeps rendering off-screen and Present shows nothing, rather than failing
            // (Quirks.h: kContextNeedsTheWindowsPixelFormat).
            std::fprintf(stderr, "d3d10: the window cannot show this device's GL context (%s); rendering off-screen\n",
                         SDL_GetError());
            window = nullptr;
        }
        return createSwapChain(device, *desc, window, this, out);
    }

private:
    VideoUse video_;
    bool driverLoaded_ = false;
    HWND window_ = nullptr;
};

using Clock = std::chrono::steady_clock;
const Clock::time_point kVBlankEpoch = Clock::now();

Clock::duration refreshPeriod() {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshRate()));
}

}  // namespace

HRESULT firstOutput(IDXGIFactory *factory, IDXGIOutput **out) {
    *out = nullptr;
    zd::ComPtr<IDXGIAdapter> adapter;
    HRESULT hr = factory->EnumAdapters(0, adapter.put());
    return FAILED(hr) ? hr : adapter->EnumOutputs(0, out);
}

HRESULT defaultAdapter(IDXGIAdapter **out) {
    *out = nullptr;
    zd::ComPtr<IDXGIFactory> factory;
    HRESULT hr = CreateDXGIFactory(IID_PPV_ARGS(factory.put()));
    return FAILED(hr) ? hr : factory->EnumAdapters(0, out);
}

VBlank lastVBlank() {
    const Clock::time_point now = Clock::now();
    const Clock::duration period = refreshPeriod();
    const auto count = (now - kVBlankEpoch) / period;
    // The window layer's performance counter counts nanoseconds of the monotonic clock, which is
    // the steady clock here.
    LARGE_INTEGER qpc{};
    qpc.QuadPart =
        std::chrono::duration_cast<std::chrono::nanoseconds>((kVBlankEpoch + count * period).time_since_epoch())
            .count();
    return {UINT(count), qpc};
}

void waitForVBlank() {
    const Clock::duration period = refreshPeriod();
    const auto count = (Clock::now() - kVBlankEpoch) / period;
    std::this_thread::sleep_until(kVBlankEpoch + (count + 1) * period);
}

}  // namespace zd::d3d10::gl

HRESULT CreateDXGIFactory(REFIID riid, void **factory) {
    // The factory is the first thing a program asks of the graphics layer: the compiler's child
    // is forked now, while the process is still small and before any GL context exists.
    zd::d3d10::startCompilerProcess();
    if (!factory) return E_INVALIDARG;
    *factory = nullptr;
    IDXGIFactory *made = new zd::d3d10::gl::Factory();
    HRESULT hr = made->QueryInterface(riid, factory);
    made->Release();
    return hr;
}
