// DXGI over SDL: one adapter with one output (SDL display 0), its display modes, and the swap
// chain, whose back buffer is an ordinary off-screen texture flipped onto the window at Present.
#include <SDL.h>

#include <dxgi.h>
#include <zd_window_surface.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Device.h"

namespace zd::d3d10::gl {
namespace {

void count() { ++glStats().d3dCalls; }

// Plain reference counting for the DXGI objects, which are not children of a device.
template <class Interface>
class Counted : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void **ppv) override { return zdQueryInterface<Interface>(this, riid, ppv); }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ~Counted() override = default;

private:
    ULONG refs_ = 1;
};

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

class Output final : public Counted<IDXGIOutput> {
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
            // Drivers without a usable mode list (the offscreen one) still have the desktop's mode.
            std::vector<SDL_DisplayMode> sdlModes;
            for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
                SDL_DisplayMode m;
                if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0) sdlModes.push_back(m);
            }
            SDL_DisplayMode desktop;
            if (sdlModes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
                sdlModes.push_back(desktop);
            for (const SDL_DisplayMode &m : sdlModes) {
                DXGI_MODE_DESC d{};
                d.Width = UINT(m.w), d.Height = UINT(m.h);
                d.RefreshRate = {UINT(m.refresh_rate > 0 ? m.refresh_rate : 60), 1};
                d.Format = format;
                d.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE;
                d.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
                // SDL lists a size once per pixel format; DXGI lists each size and rate once.
                bool seen = std::any_of(list.begin(), list.end(), [&](const DXGI_MODE_DESC &o) {
                    return o.Width == d.Width && o.Height == d.Height && o.RefreshRate.Numerator == d.RefreshRate.Numerator;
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

class Adapter final : public Counted<IDXGIAdapter> {
public:
    HRESULT EnumOutputs(UINT index, IDXGIOutput **out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (index != 0) return DXGI_ERROR_NOT_FOUND;
        *out = new Output();
        return S_OK;
    }
};

class SwapChain final : public Counted<IDXGISwapChain> {
public:
    SwapChain(Device *device, const DXGI_SWAP_CHAIN_DESC &desc, SDL_Window *window)
        : device_(device), desc_(desc), window_(window) {
        device_->AddRef();
    }

    HRESULT createBackBuffer() {
        if (desc_.BufferDesc.Width == 0 || desc_.BufferDesc.Height == 0) {
            int w = 64, h = 64;
            if (window_) SDL_GetWindowSize(window_, &w, &h);
            if (desc_.BufferDesc.Width == 0) desc_.BufferDesc.Width = UINT(std::max(w, 1));
            if (desc_.BufferDesc.Height == 0) desc_.BufferDesc.Height = UINT(std::max(h, 1));
        }
        D3D10_TEXTURE2D_DESC t{};
        t.Width = desc_.BufferDesc.Width, t.Height = desc_.BufferDesc.Height;
        t.MipLevels = 1, t.ArraySize = 1, t.Format = desc_.BufferDesc.Format;
        t.SampleDesc = desc_.SampleDesc;
        t.Usage = D3D10_USAGE_DEFAULT;
        t.BindFlags = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
        ID3D10Texture2D *texture = nullptr;
        HRESULT hr = device_->CreateTexture2D(&t, nullptr, &texture);
        --glStats().d3dCalls;  // made for the swap chain, not by the system
        if (FAILED(hr)) return DXGI_ERROR_INVALID_CALL;
        back_ = static_cast<Texture2D *>(texture);
        return S_OK;
    }

    HRESULT Present(UINT, UINT flags) override {
        count();
        if (flags & DXGI_PRESENT_TEST) return S_OK;
        if (back_) device_->presentTexture(back_->data, window_);
        return S_OK;
    }

    // The one buffer, as whichever of its interfaces riid names.
    HRESULT GetBuffer(UINT index, REFIID riid, void **out) override {
        count();
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (index != 0 || !back_) return DXGI_ERROR_INVALID_CALL;
        return back_->QueryInterface(riid, out);
    }

    HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput *) override {
        count();
        if (window_ && SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) != 0)
            return DXGI_ERROR_UNSUPPORTED;
        fullscreen_ = fullscreen ? TRUE : FALSE;
        desc_.Windowed = !fullscreen_;
        return S_OK;
    }

    HRESULT GetFullscreenState(BOOL *fullscreen, IDXGIOutput **target) override {
        count();
        if (fullscreen) *fullscreen = fullscreen_;
        if (target) *target = fullscreen_ ? new Output() : nullptr;
        return S_OK;
    }

    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC *d) override {
        count();
        if (!d) return E_INVALIDARG;
        *d = desc_;
        return S_OK;
    }

    HRESULT ResizeBuffers(UINT buffers, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override {
        count();
        // Every reference to the old buffer (its views included) must be gone first.
        if (back_) {
            ULONG refs = back_->AddRef();
            back_->Release();
            if (refs > 2) return DXGI_ERROR_INVALID_CALL;
        }
        DXGI_SWAP_CHAIN_DESC old = desc_;
        if (buffers) desc_.BufferCount = buffers;
        desc_.BufferDesc.Width = width, desc_.BufferDesc.Height = height;
        if (format != DXGI_FORMAT_UNKNOWN) desc_.BufferDesc.Format = format;
        desc_.Flags = flags;
        Texture2D *previous = back_;
        back_ = nullptr;
        HRESULT hr = createBackBuffer();
        if (FAILED(hr)) {
            desc_ = old;
            back_ = previous;
            return hr;
        }
        if (previous) previous->Release();
        return S_OK;
    }

private:
    ~SwapChain() override {
        if (fullscreen_ && window_) SDL_SetWindowFullscreen(window_, 0);
        // The window may be destroyed next: leave the context on the device's own surface.
        if (window_ && device_->context.currentWindow() == window_) device_->context.makeCurrent(nullptr);
        if (back_) back_->Release();
        device_->Release();
    }

    Device *device_;
    DXGI_SWAP_CHAIN_DESC desc_;
    SDL_Window *window_;
    Texture2D *back_ = nullptr;
    BOOL fullscreen_ = FALSE;
};

class Factory final : public Counted<IDXGIFactory> {
public:
    Factory() {
        if (!video_.ok()) return;
        // Windows made after this (by the window layer) take the pixel format our contexts use.
        Context::requestAttributes();
        // The window layer's first OpenGL window would start the driver; start it here, where
        // it can be given every processor (see Context::loadDriver).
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
        if (!deviceUnknown || !desc || desc->BufferCount < 1 || !desc->OutputWindow) return DXGI_ERROR_INVALID_CALL;
        auto *device = static_cast<Device *>(static_cast<ID3D10Device1 *>(static_cast<ID3D10Device *>(deviceUnknown)));
        SDL_Window *window = zdWindowSurface(desc->OutputWindow);
        if (window && !device->context.makeCurrent(window)) {
            // A window without OpenGL (or of another pixel format) cannot show our context: the
            // device keeps rendering off-screen and Present shows nothing, rather than failing.
            std::fprintf(stderr, "d3d10: the window cannot show this device's GL context (%s); rendering off-screen\n",
                         SDL_GetError());
            window = nullptr;
        }
        auto *chain = new SwapChain(device, *desc, window);
        HRESULT hr = chain->createBackBuffer();
        if (FAILED(hr)) {
            chain->Release();
            return hr;
        }
        if (!desc->Windowed) chain->SetFullscreenState(TRUE, nullptr), --glStats().d3dCalls;
        *out = chain;
        return S_OK;
    }

private:
    VideoUse video_;
    bool driverLoaded_ = false;
};

}  // namespace
}  // namespace zd::d3d10::gl

HRESULT CreateDXGIFactory(REFIID riid, void **factory) {
    if (!factory) return E_INVALIDARG;
    *factory = nullptr;
    IDXGIFactory *made = new zd::d3d10::gl::Factory();
    HRESULT hr = made->QueryInterface(riid, factory);
    made->Release();
    return hr;
}
