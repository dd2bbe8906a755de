// The scripted DXGI factory, adapter, output and swap chain, and device creation over the
// recording device.
#include "ScriptedDxgi.h"

#include <d3d10_1.h>
#include <zd_com.h>
#include <zd_dxgi_object.h>
#ifdef _WIN32
// The scripted layer's handle of a display (zd_window_surface.h, which is written against the
// layer's own headers): the monitor its GetMonitorInfoA and MonitorFromWindow answer for.
HMONITOR zdMonitorForDisplay(int displayIndex);
#else
#include <zd_window_surface.h>
#endif

#include <algorithm>
#include <cstdio>

namespace zd::test::dxgi {
namespace {

// The state below belongs to the run, not to a single object: the script steers the factory,
// adapter, output, swap chain and device creation, and the records outlive the objects that write
// them, so a test can read them after the app has shut down.
Script theScript;
SwapChainRecord theSwapChain;
std::vector<std::string> theOutputCalls;
bool made = false;
UINT mwaFlags = 0;
HWND mwaWindow = nullptr;
// An owning raw pointer: D3D10CreateDevice1 deletes the previous device before it makes a new one,
// and reset() deletes the last.
Device *theDevice = nullptr;
// reset() leaves this count alone, so an object still held across a reset stays counted.
int live = 0;

// A DXGI object of the script: reference counted, and among the live objects until its last
// reference goes; private data and the parent as every DXGI object has them.
template <class Interface>
class Counted : public zd::DxgiObject<Interface> {
protected:
    explicit Counted(IUnknown *parent = nullptr) : zd::DxgiObject<Interface>(parent) { ++live; }
    ~Counted() override { --live; }
};

// Each enumeration makes a new Output, but they all write to the one call list, so outputCalls()
// shows the calls in order whichever object received them.
class Output final : public Counted<IDXGIOutput> {
public:
    explicit Output(IUnknown *adapter) : Counted(adapter) {}
    HRESULT GetDesc(DXGI_OUTPUT_DESC *d) override {
        theOutputCalls.push_back("GetDesc");
        *d = {};
        d->AttachedToDesktop = TRUE;
        // Display 0 is the same monitor the scripted window functions answer for, so code that
        // compares the two handles finds a match.
        d->Monitor = zdMonitorForDisplay(0);
        return S_OK;
    }
    HRESULT GetDisplayModeList(DXGI_FORMAT format, UINT, UINT *count, DXGI_MODE_DESC *modes) override {
        theOutputCalls.push_back("GetDisplayModeList");
        // Modes exist for this one format only. Another format is no error: it succeeds with a
        // count of zero.
        if (format != DXGI_FORMAT_R8G8B8A8_UNORM) {
            *count = 0;
            return S_OK;
        }
        // A null array asks only for the number of modes; the caller then passes an array of that
        // size in a second call.
        if (!modes) {
            *count = UINT(theScript.modes.size());
            return S_OK;
        }
        // The caller's count is the capacity of its array. With 5 scripted modes and a count of 2,
        // two are copied and 2 is reported; with 3 modes and a count of 10, three are copied and 3
        // is reported. Both return S_OK.
        const UINT n = std::min<UINT>(*count, UINT(theScript.modes.size()));
        std::copy(theScript.modes.begin(), theScript.modes.begin() + n, modes);
        *count = n;
        return S_OK;
    }
    // The script's output offers its modes and nothing of the display beyond them.
    HRESULT FindClosestMatchingMode(const DXGI_MODE_DESC *, DXGI_MODE_DESC *, IUnknown *) override {
        return unscripted("FindClosestMatchingMode");
    }
    HRESULT WaitForVBlank() override {
        theOutputCalls.push_back("WaitForVBlank");
        return S_OK;
    }
    HRESULT TakeOwnership(IUnknown *, BOOL) override { return unscripted("TakeOwnership"); }
    void ReleaseOwnership() override { theOutputCalls.push_back("ReleaseOwnership"); }
    HRESULT GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES *) override {
        return unscripted("GetGammaControlCapabilities");
    }
    HRESULT SetGammaControl(const DXGI_GAMMA_CONTROL *) override { return unscripted("SetGammaControl"); }
    HRESULT GetGammaControl(DXGI_GAMMA_CONTROL *) override { return unscripted("GetGammaControl"); }
    HRESULT SetDisplaySurface(IDXGISurface *) override { return unscripted("SetDisplaySurface"); }
    HRESULT GetDisplaySurfaceData(IDXGISurface *) override { return unscripted("GetDisplaySurfaceData"); }
    HRESULT GetFrameStatistics(DXGI_FRAME_STATISTICS *) override { return unscripted("GetFrameStatistics"); }

private:
    // Logs the call before refusing it, so an unexpected use of the output shows up in
    // outputCalls() even if the caller ignores the result.
    static HRESULT unscripted(const char *call) {
        theOutputCalls.push_back(call);
        return DXGI_ERROR_UNSUPPORTED;
    }
};

class Adapter final : public Counted<IDXGIAdapter> {
public:
    explicit Adapter(IUnknown *factory) : Counted(factory) {}
    HRESULT EnumOutputs(UINT index, IDXGIOutput **out) override {
        *out = nullptr;
        // Index 0 is the single output, so a loop that counts up from 0 ends at index 1. With
        // noOutput it ends at once.
        if (index != 0 || theScript.noOutput) return DXGI_ERROR_NOT_FOUND;
        *out = new Output(this);
        return S_OK;
    }
    HRESULT GetDesc(DXGI_ADAPTER_DESC *d) override {
        *d = {};
        return S_OK;
    }
    // Answers for the two Direct3D 10 device interfaces only. The driver version is not written,
    // so a caller must not read it.
    HRESULT CheckInterfaceSupport(REFGUID name, LARGE_INTEGER *) override {
        return IsEqualIID(name, IID_ID3D10Device) || IsEqualIID(name, IID_ID3D10Device1) ? S_OK
                                                                                         : DXGI_ERROR_UNSUPPORTED;
    }
};

// Description, calls and the released flag live in theSwapChain rather than here, which keeps them
// readable once the chain is gone. There is one record, so the scripted chain is meant to be the
// only one alive.
class SwapChain final : public Counted<IDXGISwapChain> {
public:
    // Unlike the platform's, it holds no reference to its factory (and so names no parent): the
    // live-object count then shows whether the system released the factory itself.
    explicit SwapChain(Device *device) { device_.share(device); }
    // Makes the back buffer from the recorded description, so theSwapChain.desc must be filled in
    // first. The texture comes from Device::CreateTexture2D and therefore counts towards
    // failTextureAfter; a failure is returned to CreateSwapChain or ResizeBuffers.
    HRESULT makeBuffer() {
        const DXGI_MODE_DESC &m = theSwapChain.desc.BufferDesc;
        // The values follow the field order of the structure: after the size come one mip level
        // and one array slice, and the two closing zeros are the CPU access and miscellaneous
        // flags.
        D3D10_TEXTURE2D_DESC t = {m.Width,
                                  m.Height,
                                  1,
                                  1,
                                  m.Format,
                                  theSwapChain.desc.SampleDesc,
                                  D3D10_USAGE_DEFAULT,
                                  D3D10_BIND_RENDER_TARGET,
                                  0,
                                  0};
        // The old buffer goes before the new one is made.
        return device_->CreateTexture2D(&t, nullptr, buffer_.put());
    }
    HRESULT Present(UINT sync, UINT flags) override {
        log("Present(" + std::to_string(sync) + "," + std::to_string(flags) + ")");
        // A test present shows nothing, so it is logged but not counted: Present(0,0) raises the
        // count to 1, and a following Present with DXGI_PRESENT_TEST leaves it there.
        if (!(flags & DXGI_PRESENT_TEST)) ++presents_;
        return S_OK;
    }
    HRESULT GetDevice(REFIID riid, void **out) override { return device_->QueryInterface(riid, out); }
    HRESULT ResizeTarget(const DXGI_MODE_DESC *mode) override {
        // A null mode is refused before the log, so it leaves no entry.
        if (!mode) return DXGI_ERROR_INVALID_CALL;
        log("ResizeTarget(" + std::to_string(mode->Width) + "," + std::to_string(mode->Height) + ")");
        return S_OK;
    }
    HRESULT GetContainingOutput(IDXGIOutput **out) override {
        *out = nullptr;
        if (theScript.noOutput) return DXGI_ERROR_NOT_FOUND;
        *out = new Output(nullptr);
        return S_OK;
    }
    HRESULT GetFrameStatistics(DXGI_FRAME_STATISTICS *) override { return DXGI_ERROR_INVALID_CALL; }
    HRESULT GetLastPresentCount(UINT *count) override {
        *count = presents_;
        return S_OK;
    }
    HRESULT GetBuffer(UINT index, REFIID riid, void **out) override {
        log("GetBuffer(" + std::to_string(index) + ")");
        *out = nullptr;
        // Every index yields the same buffer. QueryInterface gives the caller a reference of its
        // own, which must be released before ResizeBuffers can succeed. There is no buffer after a
        // resize whose texture creation failed.
        return buffer_ ? buffer_->QueryInterface(riid, out) : E_FAIL;
    }
    // Only logged: the recorded description keeps its Windowed value, so GetFullscreenState goes
    // on reporting the mode the chain was created with.
    HRESULT SetFullscreenState(BOOL on, IDXGIOutput *) override {
        log(std::string("SetFullscreenState(") + (on ? "TRUE" : "FALSE") + ")");
        return S_OK;
    }
    HRESULT GetFullscreenState(BOOL *on, IDXGIOutput **target) override {
        // Either pointer may be null when the caller wants only the other answer. No target output
        // is ever named, even in full screen.
        if (on) *on = !theSwapChain.desc.Windowed;
        if (target) *target = nullptr;
        return S_OK;
    }
    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC *d) override {
        *d = theSwapChain.desc;
        return S_OK;
    }
    HRESULT ResizeBuffers(UINT count, UINT w, UINT h, DXGI_FORMAT format, UINT flags) override {
        log("ResizeBuffers(" + std::to_string(count) + "," + std::to_string(w) + "," + std::to_string(h) + "," +
            std::to_string(int(format)) + "," + std::to_string(flags) + ")");
        // As on the platform, every reference to the old buffer must be gone.
        if (buffer_) {
            // AddRef returns the new count, which is the only way to read it. The chain's own
            // reference plus this temporary one make 2; a buffer the app still holds makes 3, and
            // the resize is refused with the recorded size unchanged.
            ULONG refs = buffer_->AddRef();
            buffer_->Release();
            if (refs > 2) return DXGI_ERROR_INVALID_CALL;
        }
        // Only the size enters the description, and it must be there before makeBuffer reads it.
        // Count, format and flags appear in the log alone.
        theSwapChain.desc.BufferDesc.Width = w;
        theSwapChain.desc.BufferDesc.Height = h;
        return makeBuffer();
    }

private:
    // The buffer goes first, then the swap chain's reference to the device (members go in the
    // reverse of their order).
    ~SwapChain() override { theSwapChain.released = true; }
    static void log(const std::string &call) { theSwapChain.calls.push_back(call); }
    zd::ComPtr<Device> device_;
    zd::ComPtr<ID3D10Texture2D> buffer_;
    UINT presents_ = 0;
};

class Factory final : public Counted<IDXGIFactory> {
public:
    HRESULT EnumAdapters(UINT index, IDXGIAdapter **out) override {
        *out = nullptr;
        if (index != 0 || theScript.noAdapter) return DXGI_ERROR_NOT_FOUND;
        *out = new Adapter(this);
        return S_OK;
    }
    // The last call wins, and nothing is checked, so a test sees exactly the window and flags that
    // were passed.
    HRESULT MakeWindowAssociation(HWND window, UINT flags) override {
        mwaWindow = window;
        mwaFlags = flags;
        return S_OK;
    }
    HRESULT GetWindowAssociation(HWND *window) override {
        *window = mwaWindow;
        return S_OK;
    }
    HRESULT CreateSoftwareAdapter(HMODULE, IDXGIAdapter **out) override {
        *out = nullptr;
        return DXGI_ERROR_UNSUPPORTED;
    }
    HRESULT CreateSwapChain(IUnknown *deviceUnknown, DXGI_SWAP_CHAIN_DESC *desc, IDXGISwapChain **out) override {
        *out = nullptr;
        // The record starts afresh before any check, so after a refused call it still shows the
        // description that was asked for, with no calls of an earlier chain.
        theSwapChain = SwapChainRecord();
        theSwapChain.desc = *desc;
        // This compares pointers, so the caller must pass the device D3D10CreateDevice1 handed
        // out. The cast picks the same ID3D10Device1 base, whose address another base of the
        // object need not share.
        if (theScript.failSwapChain || deviceUnknown != static_cast<ID3D10Device1 *>(theDevice)) return E_FAIL;
        // A sample count the device does not support cannot make a buffer.
        const auto &counts = theScript.sampleCounts;
        if (std::find(counts.begin(), counts.end(), desc->SampleDesc.Count) == counts.end()) return E_INVALIDARG;
        auto *chain = new SwapChain(theDevice);
        if (FAILED(chain->makeBuffer())) {
            // Dropping the creation reference destroys the chain, which also sets
            // theSwapChain.released, while `made` is not touched.
            chain->Release();
            return E_FAIL;
        }
        made = true;
        // Armed only now, because the chain's own buffer also goes through CreateTexture2D and
        // would otherwise take the failure.
        if (theScript.failDepthBuffer) theDevice->failNext("CreateTexture2D");
        *out = chain;
        return S_OK;
    }
};

}  // namespace

HRESULT Device::CheckMultisampleQualityLevels(DXGI_FORMAT, UINT count, UINT *levels) {
    // Every count asked about is kept, supported or not, so a test can check which ones were
    // probed and in what order.
    asked.push_back(count);
    const auto &counts = theScript.sampleCounts;
    *levels = std::find(counts.begin(), counts.end(), count) != counts.end() ? 1 : 0;
    return S_OK;
}

HRESULT Device::CreateTexture2D(const D3D10_TEXTURE2D_DESC *desc, const D3D10_SUBRESOURCE_DATA *data,
                                ID3D10Texture2D **out) {
    // With failTextureAfter at 2, two calls pass and bring it to 0; the third arms the failure and
    // brings it to -1, where the countdown is off. So one call fails and later ones work again.
    if (failTextureAfter == 0) failNext("CreateTexture2D");
    if (failTextureAfter >= 0) --failTextureAfter;
    return RecordingDevice::CreateTexture2D(desc, data, out);
}

Script &script() { return theScript; }
const std::vector<std::string> &outputCalls() { return theOutputCalls; }
SwapChainRecord &swapChain() { return theSwapChain; }
bool swapChainMade() { return made; }
UINT associationFlags() { return mwaFlags; }
HWND associatedWindow() { return mwaWindow; }
Device *device() { return theDevice; }
int liveObjects() { return live; }

// The app must have released its swap chain before this, since the chain holds a reference to the
// device deleted here.
void reset() {
    theScript = Script();
    theSwapChain = SwapChainRecord();
    theOutputCalls.clear();
    made = false;
    mwaFlags = 0;
    mwaWindow = nullptr;
    // The recording device is never freed by its reference count.
    delete theDevice;
    theDevice = nullptr;
}

// The format is the one GetDisplayModeList answers for; scanline order and scaling stay
// unspecified. The rate is a fraction, so 60000 over 1001 gives about 59.94 Hz.
DXGI_MODE_DESC mode(UINT w, UINT h, UINT numerator, UINT denominator) {
    DXGI_MODE_DESC m = {};
    m.Width = w, m.Height = h;
    m.RefreshRate = {numerator, denominator};
    m.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    return m;
}

}  // namespace zd::test::dxgi

HRESULT CreateDXGIFactory(REFIID riid, void **factory) {
    *factory = nullptr;
    if (zd::test::dxgi::theScript.failFactory) return E_FAIL;
    IDXGIFactory *made = new zd::test::dxgi::Factory();
    HRESULT hr = made->QueryInterface(riid, factory);
    // QueryInterface took a reference for the caller, so the creation reference goes. If the
    // interface was refused, this was the last one and the factory is destroyed.
    made->Release();
    return hr;
}

HRESULT D3D10CreateDevice1(IDXGIAdapter *, D3D10_DRIVER_TYPE type, HMODULE software, UINT flags,
                           D3D10_FEATURE_LEVEL1 level, UINT sdk, ID3D10Device1 **out) {
    *out = nullptr;
    using zd::test::dxgi::theScript;
    // Creation succeeds for exactly this combination of arguments, so a change in what the app
    // asks for fails its tests. The adapter is not looked at.
    if (theScript.failDevice || type != D3D10_DRIVER_TYPE_HARDWARE || software ||
        flags != D3D10_CREATE_DEVICE_SINGLETHREADED || level != D3D10_FEATURE_LEVEL_10_1 || sdk != 32)
        return E_FAIL;
    // The test reads the device's calls after the app has released it; reset() frees it.
    delete zd::test::dxgi::theDevice;
    // The new device starts with an empty `asked` and no countdown, so a test sets
    // failTextureAfter after creation. Pointers from an earlier device() call are no longer valid.
    zd::test::dxgi::theDevice = new zd::test::dxgi::Device();
    *out = zd::test::dxgi::theDevice;
    return S_OK;
}
