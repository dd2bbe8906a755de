// The swap chain: its back buffer is an ordinary off-screen texture of the device, and Present
// flips it onto the window's own framebuffer in one blit (resolving a multisampled one first),
// so origin, multisampling and read-back behave as on Direct3D.
#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Device.h"
#include "Dxgi.h"
#include "Quirks.h"

// Last: X11's headers define short macro names (None, Success, Always) that nothing above may see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zd::d3d10::gl {
namespace {

// ZANDORIA_EXIT_AFTER_PRESENTS=N ends the process right after its Nth present: start-up
// benchmarks time a program from exec to its first frame on screen with it.
void endAfterPresentIfAsked() {
    static int left = [] {
        const char *setting = std::getenv("ZANDORIA_EXIT_AFTER_PRESENTS");
        return setting ? std::atoi(setting) : 0;
    }();
    if (left <= 0 || --left > 0) return;
    ZGL(submits, glFinish)();
    std::fflush(nullptr);
    _exit(0);
}

class SwapChain final : public DxgiObject<IDXGISwapChain> {
public:
    SwapChain(Device *device, const DXGI_SWAP_CHAIN_DESC &desc, SDL_Window *window, IDXGIFactory *factory)
        : DxgiObject(factory), factory_(factory), desc_(desc), window_(window) {
        device_.share(device);
    }

    HRESULT createBackBuffer() {
        if (desc_.BufferDesc.Width == 0 || desc_.BufferDesc.Height == 0) {
            int w = 64, h = 64;
            if (window_) SDL_GetWindowSize(window_, &w, &h);
            if (desc_.BufferDesc.Width == 0) desc_.BufferDesc.Width = UINT(std::max(w, 1));
            if (desc_.BufferDesc.Height == 0) desc_.BufferDesc.Height = UINT(std::max(h, 1));
        }
        const DXGI_FORMAT format = desc_.BufferDesc.Format;
        if (format == DXGI_FORMAT_UNKNOWN || isTypeless(format))
            return refuse("CreateSwapChain", "the buffers' Format %d is UNKNOWN or typeless", int(format));
        ID3D10Texture2D *texture = nullptr;
        if (HRESULT hr = makeBuffer(&texture); FAILED(hr)) return hr;
        // The swap chain's own reference is not one the system sees (GetBuffer's count is 1).
        auto *made = static_cast<Texture2D *>(texture);
        back_.hold(made, made);
        made->Release();
        extra_.clear();
        extra_.resize(std::max(desc_.BufferCount, 1u) - 1);
        return S_OK;
    }

    // One buffer of the chain's description, bound as its BufferUsage says.
    HRESULT makeBuffer(ID3D10Texture2D **texture) {
        D3D10_TEXTURE2D_DESC t{};
        t.Width = desc_.BufferDesc.Width, t.Height = desc_.BufferDesc.Height;
        t.MipLevels = 1, t.ArraySize = 1, t.Format = desc_.BufferDesc.Format;
        t.SampleDesc = desc_.SampleDesc;
        t.Usage = D3D10_USAGE_DEFAULT;
        t.BindFlags = D3D10_BIND_RENDER_TARGET;
        if (desc_.BufferUsage & DXGI_USAGE_SHADER_INPUT) t.BindFlags |= D3D10_BIND_SHADER_RESOURCE;
        HRESULT hr = device_->CreateTexture2D(&t, nullptr, texture);
        --glStats().d3dCalls;  // made for the swap chain, not by the system
        return FAILED(hr) ? E_INVALIDARG : S_OK;
    }

    HRESULT Present(UINT, UINT flags) override {
        countD3dCall();
        if (flags & DXGI_PRESENT_TEST) return S_OK;
        if (back_) present();
        ++presents_;
        lastPresent_ = lastVBlank();
        endAfterPresentIfAsked();
        return S_OK;
    }

    // A buffer, as whichever of its interfaces riid names. Buffer 0 is the one drawn and
    // presented; the others of BufferCount are made when first asked for.
    HRESULT GetBuffer(UINT index, REFIID riid, void **out) override {
        countD3dCall();
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!back_ || index > extra_.size()) return DXGI_ERROR_INVALID_CALL;
        if (index == 0) return back_->QueryInterface(riid, out);
        InternalRef<Texture2D> &buffer = extra_[index - 1];
        if (!buffer) {
            ID3D10Texture2D *texture = nullptr;
            if (HRESULT hr = makeBuffer(&texture); FAILED(hr)) return hr;
            auto *made = static_cast<Texture2D *>(texture);
            buffer.hold(made, made);
            made->Release();
        }
        return buffer->QueryInterface(riid, out);
    }

    HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput *) override {
        countD3dCall();
        if (window_ && fullscreen && !fullscreen_ && !enterFullscreen()) return DXGI_ERROR_UNSUPPORTED;
        if (window_ && !fullscreen && fullscreen_) leaveFullscreen();
        fullscreen_ = fullscreen ? TRUE : FALSE;
        desc_.Windowed = !fullscreen_;
        return S_OK;
    }

    HRESULT GetFullscreenState(BOOL *fullscreen, IDXGIOutput **target) override {
        countD3dCall();
        if (fullscreen) *fullscreen = fullscreen_;
        if (target) *target = nullptr;
        if (target && fullscreen_) firstOutput(factory_, target);
        return S_OK;
    }

    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC *d) override {
        countD3dCall();
        if (!d) return E_INVALIDARG;
        *d = desc_;
        return S_OK;
    }

    HRESULT ResizeBuffers(UINT buffers, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override {
        countD3dCall();
        // Every reference to the old buffer (its views included) must be gone first.
        if (back_ && back_->refCount() > 1) return DXGI_ERROR_INVALID_CALL;
        for (const InternalRef<Texture2D> &b : extra_)
            if (b && b->refCount() > 1) return DXGI_ERROR_INVALID_CALL;
        DXGI_SWAP_CHAIN_DESC old = desc_;
        if (buffers) desc_.BufferCount = buffers;
        desc_.BufferDesc.Width = width, desc_.BufferDesc.Height = height;
        if (format != DXGI_FORMAT_UNKNOWN) desc_.BufferDesc.Format = format;
        desc_.Flags = flags;
        InternalRef<Texture2D> previous = std::move(back_);
        HRESULT hr = createBackBuffer();
        if (FAILED(hr)) {
            desc_ = old;
            back_ = std::move(previous);
            return hr;
        }
        return S_OK;
    }

    HRESULT GetDevice(REFIID riid, void **out) override {
        if (!out) return E_INVALIDARG;
        return device_->QueryInterface(riid, out);
    }

    HRESULT ResizeTarget(const DXGI_MODE_DESC *mode) override;

    // The window is on the one output there is.
    HRESULT GetContainingOutput(IDXGIOutput **out) override {
        countD3dCall();
        if (!out) return E_INVALIDARG;
        return firstOutput(factory_, out);
    }

    // Counted in full screen only, where presents meet the output's vertical blanks.
    HRESULT GetFrameStatistics(DXGI_FRAME_STATISTICS *stats) override {
        countD3dCall();
        if (!stats) return E_INVALIDARG;
        if (!fullscreen_) return DXGI_ERROR_INVALID_CALL;
        *stats = {};
        stats->PresentCount = presents_;
        stats->PresentRefreshCount = stats->SyncRefreshCount = lastPresent_.count;
        stats->SyncQPCTime = lastPresent_.time;
        return S_OK;
    }

    HRESULT GetLastPresentCount(UINT *count) override {
        countD3dCall();
        if (!count) return E_INVALIDARG;
        *count = presents_;
        return S_OK;
    }

private:
    void present();
    GLuint resolvedBackBuffer(Device &device, TextureData &back);
    bool enterFullscreen();
    void leaveFullscreen();
    void showWindowedState(wl_display *display);

    ~SwapChain() override {
        if (fullscreen_ && window_) leaveFullscreen();
        // The window may be destroyed next: leave the context on the device's own surface.
        if (window_ && device_->context.currentWindow() == window_) device_->context.makeCurrent(nullptr);
    }

    IDXGIFactory *factory_;      // the parent, which parent_ holds
    zd::ComPtr<Device> device_;  // outlives the back buffer, which is released first
    DXGI_SWAP_CHAIN_DESC desc_;
    SDL_Window *window_;
    InternalRef<Texture2D> back_;
    std::vector<InternalRef<Texture2D>> extra_;  // buffers 1 and on
    BOOL fullscreen_ = FALSE;
    // How full screen was entered, and the windowed placement it puts back.
    bool modeSwitched_ = false;
    bool askedTheDesktop_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};
    bool windowedBordered_ = true;
    UINT presents_ = 0;
    VBlank lastPresent_{};
};

// Windowed, the window's client area takes the size (0 keeps that side); in full screen the
// output switches to the mode nearest it, as SetFullscreenState chooses one.
HRESULT SwapChain::ResizeTarget(const DXGI_MODE_DESC *mode) {
    countD3dCall();
    if (!mode) return refuseWith(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::ResizeTarget", "no pNewTargetParameters");
    if (!window_) return S_OK;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (mode->Width) w = int(mode->Width);
    if (mode->Height) h = int(mode->Height);
    if (!fullscreen_) {
        SDL_SetWindowSize(window_, w, h);
        return S_OK;
    }
    const UINT width = desc_.BufferDesc.Width, height = desc_.BufferDesc.Height;
    desc_.BufferDesc.Width = UINT(w), desc_.BufferDesc.Height = UINT(h);
    leaveFullscreen();
    const bool entered = enterFullscreen();
    desc_.BufferDesc.Width = width, desc_.BufferDesc.Height = height;
    return entered ? S_OK : DXGI_ERROR_UNSUPPORTED;
}

// One window property of 32-bit items (XA_WINDOW or XA_ATOM); false when the window lacks it.
bool windowProperty(Display *display, ::Window window, Atom property, Atom type, std::vector<unsigned long> &out) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) != Success)
        return false;
    const bool found = data && actualType == type && format == 32;
    if (found) {
        const long *items = reinterpret_cast<const long *>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return found;
}

// Whether a window manager runs on this X server and takes full-screen requests: one announces
// itself on the root window (_NET_SUPPORTING_WM_CHECK names a window of its own that names itself
// the same way) and lists _NET_WM_STATE_FULLSCREEN among what it supports.
bool windowManagerTakesFullScreen(Display *display) {
    const ::Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    std::vector<unsigned long> items;
    if (!windowProperty(display, root, check, XA_WINDOW, items) || items.empty()) return false;
    const ::Window wm = ::Window(items[0]);
    if (!windowProperty(display, wm, check, XA_WINDOW, items) || items.empty() || ::Window(items[0]) != wm)
        return false;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!windowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, items)) return false;
    return std::find(items.begin(), items.end(), fullscreen) != items.end();
}

// The display server's description of the window; false when SDL has none (offscreen).
bool windowInfo(SDL_Window *window, SDL_SysWMinfo &info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

// The Wayland connection of a window on a Wayland compositor, else null.
wl_display *waylandDisplay(SDL_Window *window) {
    SDL_SysWMinfo info;
    return windowInfo(window, info) && info.subsystem == SDL_SYSWM_WAYLAND ? info.info.wl.display : nullptr;
}

// Whether the desktop puts a window in full screen when asked (above its panels, as the user's
// other programs): a Wayland compositor always, an X server when a window manager takes the
// request. A bare X server, or a driver without a desktop (offscreen), does not.
bool desktopTakesFullScreen(SDL_Window *window) {
    SDL_SysWMinfo info;
    if (!windowInfo(window, info)) return false;
    if (info.subsystem == SDL_SYSWM_WAYLAND) return true;
    return info.subsystem == SDL_SYSWM_X11 && windowManagerTakesFullScreen(info.info.x11.display);
}

// The display mode nearest w x h (the smallest sum of the two differences; of two equally near,
// the larger). False when the display lists none.
bool nearestMode(int display, int w, int h, SDL_DisplayMode &out) {
    bool found = false;
    long best = 0;
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        const long distance = std::labs(long(m.w) - w) + std::labs(long(m.h) - h);
        if (!found || distance < best || (distance == best && long(m.w) * m.h > long(out.w) * out.h)) {
            out = m;
            best = distance;
            found = true;
        }
    }
    return found;
}

// Full screen as DXGI gives it: the output's mode nearest the back buffer, the window covering
// the output. Where that mode is the desktop's own (the only one a virtual X server offers) and
// a desktop takes full-screen requests (a Wayland compositor, an X window manager), the desktop
// is asked (SDL's desktop full screen: _NET_WM_STATE_FULLSCREEN, xdg-shell's set_fullscreen), so
// the window goes above its panels as other programs' do. Without one (a bare X server) the
// request would do nothing while SDL reports the new size, so the system would draw for a size
// it does not have and warp the cursor outside its window: the window is made to cover the
// desktop itself, borderless, at the output's origin, at its size. The window's new size reaches
// the window procedure as the platform's WM_SIZE, and the back buffer is shown scaled until the
// application resizes it. A different mode is switched to through SDL, which a desktop applies.
bool SwapChain::enterFullscreen() {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    windowedBordered_ = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS);
    SDL_DisplayMode mode;
    const bool listed = nearestMode(0, int(desc_.BufferDesc.Width), int(desc_.BufferDesc.Height), mode);
    modeSwitched_ = listed && (mode.w != bounds.w || mode.h != bounds.h);
    if (modeSwitched_)
        return SDL_SetWindowDisplayMode(window_, &mode) == 0 &&
               SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    askedTheDesktop_ =
        desktopTakesFullScreen(window_) && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    if (askedTheDesktop_) return true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    return true;
}

// The window goes back to the placement and frame it had before full screen.
void SwapChain::leaveFullscreen() {
    const bool sdlFullscreen = modeSwitched_ || askedTheDesktop_;
    if (sdlFullscreen) SDL_SetWindowFullscreen(window_, 0);
    modeSwitched_ = askedTheDesktop_ = false;
    SDL_SetWindowBordered(window_, windowedBordered_ ? SDL_TRUE : SDL_FALSE);
    if (windowed_.w > 0 && windowed_.h > 0) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    if (wl_display *display = sdlFullscreen ? waylandDisplay(window_) : nullptr) showWindowedState(display);
}

// A Wayland compositor applies a surface's new state only with the first buffer given after the
// client has acknowledged it: a window hidden or destroyed right after leaving full screen would
// stay full screen in the compositor's books, and the next window made (which gets the keyboard)
// would never get the pointer. So the layer waits for the compositor's answer to the request
// (a roundtrip, in which SDL acknowledges the windowed state) and shows the last frame once in it,
// as the window would show it on Windows.
void SwapChain::showWindowedState(wl_display *display) {
    if (wl_display_roundtrip(display) < 0) return;  // the compositor is gone: nothing to show
    if (back_) present();
}

// The texture to show: the back buffer itself, or the device's resolve target once a
// multisampled back buffer has been resolved into it.
GLuint SwapChain::resolvedBackBuffer(Device &d, TextureData &back) {
    if (back.samples <= 1) return back.name;
    Device::PresentTargets &p = d.present;
    if (!p.resolveTexture || p.resolveWidth != back.width || p.resolveHeight != back.height) {
        if (p.resolveTexture) {
            ZGL(objects, glDeleteTextures)(1, &p.resolveTexture);
            d.forgetTexture(p.resolveTexture);
        }
        ZGL(objects, glCreateTextures)(GL_TEXTURE_2D, 1, &p.resolveTexture);
        ZGL(objects, glTextureStorage2D)(p.resolveTexture, 1, back.format->internalFormat, back.width, back.height);
        p.resolveWidth = back.width, p.resolveHeight = back.height;
    }
    Attachment from{back.name, false, 0, -1, 1, back.width, back.height, back.format, &back};
    Attachment to{p.resolveTexture, false, 0, -1, 1, back.width, back.height, back.format, nullptr};
    d.setScissorTest(false);
    d.allowRasterizing();
    ZGL(copies, glBlitNamedFramebuffer)
    (d.scratchFramebuffer(0, from, false), d.scratchFramebuffer(1, to, false), 0, 0, back.width, back.height, 0, 0,
     back.width, back.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return p.resolveTexture;
}

// The back buffer's colour, flipped onto the window surface's default framebuffer.
void SwapChain::present() {
    Device &d = *device_.get();
    TextureData &back = back_->data;
    if (!window_ || !d.context.makeCurrent(window_)) {
        ZGL(submits, glFlush)();  // nothing to show; keep the queue moving
        return;
    }
    const GLuint source = resolvedBackBuffer(d, back);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Row 0 of the back buffer is the top of the picture; the window's row 0 is its bottom.
    const bool sameSize = w == GLint(back.width) && h == GLint(back.height);
    // An sRGB back buffer would be decoded by the draw's sampling: the blit copies its bytes.
    if (back.format->srgb || !d.drawPresented(source, w, h, !sameSize)) {
        update(d.present.source, source, [&] {
            ZGL(binds, glNamedFramebufferTexture)(d.present.fbo, GL_COLOR_ATTACHMENT0, source, 0);
        });
        d.setScissorTest(false);
        d.allowRasterizing();
        // Presenting hands the back buffer's bytes to the window unchanged, as Direct3D does, even
        // on a window surface that would encode them (Quirks.h: kSrgbWindowSurfacesEncodeBlits).
        const bool noEncode = quirks::kSrgbWindowSurfacesEncodeBlits;
        if (noEncode) ZGL(state, glDisable)(GL_FRAMEBUFFER_SRGB);
        ZGL(copies, glBlitNamedFramebuffer)
        (d.present.fbo, 0, 0, 0, back.width, back.height, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
         sameSize ? GL_NEAREST : GL_LINEAR);
        if (noEncode) ZGL(state, glEnable)(GL_FRAMEBUFFER_SRGB);
    }
    // The window's own framebuffer is bound when the frame ends, as GL tools expect: a tracer
    // snapshots whatever is bound at the swap, and the back buffer's would show it upside down.
    d.bindDrawFramebuffer(0);
    d.bindReadFramebuffer(0);
    ++glStats().gl.submits;  // the swap (SDL_GL_SwapWindow) ends the frame as a GL call would
    d.context.swap();
    // After the swap, which ended the driver's batch of work anyway.
    d.fenceLeftRenames();
}

}  // namespace

HRESULT createSwapChain(Device *device, const DXGI_SWAP_CHAIN_DESC &desc, SDL_Window *window, IDXGIFactory *factory,
                        IDXGISwapChain **out) {
    auto chain = zd::ComPtr<SwapChain>::adopt(new SwapChain(device, desc, window, factory));
    HRESULT hr = chain->createBackBuffer();
    if (FAILED(hr)) return hr;
    if (!desc.Windowed) chain->SetFullscreenState(TRUE, nullptr), --glStats().d3dCalls;
    *out = chain.detach();
    return S_OK;
}

}  // namespace zd::d3d10::gl
