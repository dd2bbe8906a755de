// DXGI over SDL: the factory, one adapter with one output (SDL display 0) and its display modes.
// The swap chains the factory makes are SwapChain.cpp's.
#include <SDL.h>

#include <dxgi.h>
#include <zd_com.h>
#include <zd_window_surface.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CompilerProcess.h"
#include "Device.h"
#include "Dxgi.h"
#include "Quirks.h"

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

class Output final : public zd::RefCounted<IDXGIOutput> {
public:
    HRESULT GetDesc(DXGI_OUTPUT_DESC *d) override {
        if (!d) return E_INVALIDARG;
        *d = {};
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

private:
    VideoUse video_;
};

class Adapter final : public zd::RefCounted<IDXGIAdapter> {
public:
    HRESULT EnumOutputs(UINT index, IDXGIOutput **out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (index != 0) return DXGI_ERROR_NOT_FOUND;
        *out = new Output();
        return S_OK;
    }
};

class Factory final : public zd::RefCounted<IDXGIFactory> {
public:
    Factory() {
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
        *out = new Adapter();
        return S_OK;
    }

    HRESULT MakeWindowAssociation(HWND, UINT) override { return S_OK; }

    HRESULT CreateSwapChain(IUnknown *deviceUnknown, DXGI_SWAP_CHAIN_DESC *desc, IDXGISwapChain **out) override {
        if (!out) return DXGI_ERROR_INVALID_CALL;
        *out = nullptr;
        const char *call = "CreateSwapChain";
        if (!deviceUnknown) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no device");
        if (!desc) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no description");
        if (desc->BufferCount < 1) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "BufferCount is 0");
        if (!desc->OutputWindow) return refuseWith(DXGI_ERROR_INVALID_CALL, call, "no OutputWindow");
        auto *device = static_cast<Device *>(static_cast<ID3D10Device1 *>(static_cast<ID3D10Device *>(deviceUnknown)));
        SDL_Window *window = zdWindowSurface(desc->OutputWindow);
        if (window && !device->context.makeCurrent(window)) {
            // A window without OpenGL (or of another pixel format) cannot show our context: the
            // device keeps rendering off-screen and Present shows nothing, rather than failing
            // (Quirks.h: kContextNeedsTheWindowsPixelFormat).
            std::fprintf(stderr, "d3d10: the window cannot show this device's GL context (%s); rendering off-screen\n",
                         SDL_GetError());
            window = nullptr;
        }
        return createSwapChain(device, *desc, window, out);
    }

private:
    VideoUse video_;
    bool driverLoaded_ = false;
};

}  // namespace

IDXGIOutput *newOutput() { return new Output(); }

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
