// DXGI as a Direct3D program reaches it: every object's parent and private data, the device's
// IDXGIDevice, a texture's IDXGISurface, the adapter's description, the output's modes and
// vertical blanks, and the swap chain's target, output and present counts. What the display
// cannot give is refused with DXGI's code.
#include <SDL.h>

#include <dxgi.h>

#include "GlTestSupport.h"

namespace zd::test {
namespace {

// Runs DXGI calls against the fixture's GL-backed device and checks both the returned codes and
// the state left behind. The fixture walks from a factory to its first adapter and that adapter's
// first output, and each test then queries from one of these, or from the device, into the
// neighbouring interfaces and back. Identity is judged through IUnknown, or by raw pointer where
// the same interface is asked for again. All private data goes under the one tag below, so a later
// set on an object replaces the earlier value. The swap chain test also depends on
// testWindowSurface, which has to be set before the chain is created.
constexpr GUID kTag = {0x1d2c3b4a, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// Whether two interface pointers are one object (the IUnknown each answers).
bool sameObject(IUnknown *a, IUnknown *b) {
    // COM promises one stable pointer only for IUnknown; two other interfaces of the same object
    // may have different addresses, so comparing a and b directly could give a false mismatch. A
    // failed query counts as not the same.
    ComPtr<IUnknown> ua, ub;
    if (FAILED(a->QueryInterface(IID_PPV_ARGS(ua.put()))) || FAILED(b->QueryInterface(IID_PPV_ARGS(ub.put()))))
        return false;
    return ua.get() == ub.get();
}

// Private data set through one face of an object reads back through the other.
void expectOneStore(IUnknown *setterFace, IUnknown *getterFace, uint32_t value) {
    // The ASSERTs here return from this helper only; the calling test carries on after a failure.
    // The value is stored as 4 raw bytes, so size has to go in as 4 on the read.
    ComPtr<IDXGIObject> setter, getter;
    ASSERT_EQ(setterFace->QueryInterface(IID_PPV_ARGS(setter.put())), S_OK);
    ASSERT_EQ(getterFace->QueryInterface(IID_PPV_ARGS(getter.put())), S_OK);
    ASSERT_EQ(setter->SetPrivateData(kTag, 4, &value), S_OK);
    uint32_t read = 0;
    UINT size = 4;
    EXPECT_EQ(getter->GetPrivateData(kTag, &size, &read), S_OK);
    EXPECT_EQ(read, value);
}

// Adds the DXGI chain of factory, adapter and output to the device fixture, plus makers for a
// small swap chain and a small texture. The makers use EXPECT and so return an empty pointer on
// failure, which the caller has to check before using it.
class DxgiTest : public GlDeviceTest {
protected:
    // The base goes first because the makers need its device. Each step here needs the pointer
    // from the one before, and a fatal failure in SetUp makes GoogleTest skip the test body.
    void SetUp() override {
        GlDeviceTest::SetUp();
        ASSERT_EQ(CreateDXGIFactory(IID_PPV_ARGS(factory.put())), S_OK);
        ASSERT_EQ(factory->EnumAdapters(0, adapter.put()), S_OK);
        ASSERT_EQ(adapter->EnumOutputs(0, output.put()), S_OK);
    }
    // The window pointer is cleared before the base tears down and whether or not the test passed,
    // so a window destroyed by one test is not left for the next.
    void TearDown() override {
        testWindowSurface = nullptr;
        GlDeviceTest::TearDown();
    }
    // A windowed 16x16 chain with one buffer and no multisampling. The handle 0x1000 is a made-up
    // number, not a real window; a test that wants to observe a window sets testWindowSurface
    // first.
    ComPtr<IDXGISwapChain> chain() {
        DXGI_SWAP_CHAIN_DESC d{};
        d.BufferDesc = {16, 16, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, {}, {}};
        d.SampleDesc = {1, 0};
        d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        d.BufferCount = 1;
        d.OutputWindow = reinterpret_cast<HWND>(uintptr_t(0x1000));
        d.Windowed = TRUE;
        ComPtr<IDXGISwapChain> c;
        EXPECT_EQ(factory->CreateSwapChain(device.get(), &d, c.put()), S_OK);
        return c;
    }
    // Makes a 4x2 RGBA texture. Pass pixels only with one mip and one slice: a single init entry
    // is supplied, while CreateTexture2D reads one for each subresource. The row pitch is 4 texels
    // * 4 bytes = 16. Staging textures get no bind flags because Direct3D refuses them there.
    ComPtr<ID3D10Texture2D> texture(UINT mips, UINT array, D3D10_USAGE usage, UINT cpu, const void *pixels = nullptr) {
        D3D10_TEXTURE2D_DESC d{4,
                               2,
                               mips,
                               array,
                               DXGI_FORMAT_R8G8B8A8_UNORM,
                               {1, 0},
                               usage,
                               usage == D3D10_USAGE_STAGING ? 0u : UINT(D3D10_BIND_SHADER_RESOURCE),
                               cpu,
                               0};
        D3D10_SUBRESOURCE_DATA init{pixels, 16, 0};
        ComPtr<ID3D10Texture2D> t;
        EXPECT_EQ(device->CreateTexture2D(&d, pixels ? &init : nullptr, t.put()), S_OK);
        return t;
    }
    ComPtr<IDXGIFactory> factory;
    ComPtr<IDXGIAdapter> adapter;
    ComPtr<IDXGIOutput> output;
};

TEST_F(DxgiTest, EveryObjectNamesItsParentAndKeepsPrivateData) {
    ComPtr<IDXGISwapChain> swap = chain();
    ASSERT_NE(swap.get(), nullptr);
    ComPtr<IDXGIDevice> dxgiDevice;
    ASSERT_EQ(device->QueryInterface(IID_PPV_ARGS(dxgiDevice.put())), S_OK);
    // The parent pointers are borrowed from the fixture. The last case asks the device for a
    // factory: its parent is the adapter, one step short, so the answer is E_NOINTERFACE rather
    // than a walk further up.
    struct Case {
        const char *name;
        IDXGIObject *object;
        const IID &parentId;
        IUnknown *parent;  // null: none of that interface
    } cases[] = {
        {"factory", factory.get(), IID_IDXGIObject, nullptr},
        {"adapter", adapter.get(), IID_IDXGIFactory, factory.get()},
        {"output", output.get(), IID_IDXGIAdapter, adapter.get()},
        {"swap chain", swap.get(), IID_IDXGIFactory, factory.get()},
        {"device's adapter is not the factory", dxgiDevice.get(), IID_IDXGIFactory, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null value so the refusal case proves that GetParent itself wrote null.
        void *parent = reinterpret_cast<void *>(uintptr_t(1));
        if (!c.parent) {
            EXPECT_EQ(c.object->GetParent(c.parentId, &parent), E_NOINTERFACE);
            EXPECT_EQ(parent, nullptr);
        } else {
            ASSERT_EQ(c.object->GetParent(c.parentId, &parent), S_OK);
            EXPECT_TRUE(sameObject(static_cast<IUnknown *>(parent), c.parent));
            // GetParent hands out a reference, and this raw pointer has no ComPtr to drop it.
            static_cast<IUnknown *>(parent)->Release();
        }

        // Bytes: the size alone, too small a buffer, the copy; an interface comes back referenced.
        const uint32_t value = 0xC0FFEE;
        ASSERT_EQ(c.object->SetPrivateData(kTag, 4, &value), S_OK);
        UINT size = 0;
        EXPECT_EQ(c.object->GetPrivateData(kTag, &size, nullptr), S_OK);
        EXPECT_EQ(size, 4u);
        uint32_t read = 0;
        size = 2;
        EXPECT_EQ(c.object->GetPrivateData(kTag, &size, &read), DXGI_ERROR_MORE_DATA);
        // Set again rather than relying on what the refused call left in size.
        size = 4;
        EXPECT_EQ(c.object->GetPrivateData(kTag, &size, &read), S_OK);
        EXPECT_EQ(read, value);
        // Same tag, so the interface takes the place of the 4 bytes stored above.
        ASSERT_EQ(c.object->SetPrivateDataInterface(kTag, factory.get()), S_OK);
        IUnknown *held = nullptr;
        // The buffer now receives a pointer, 8 bytes on a 64-bit build, so the earlier 4 would be
        // too small.
        size = sizeof held;
        ASSERT_EQ(c.object->GetPrivateData(kTag, &size, &held), S_OK);
        EXPECT_TRUE(sameObject(held, factory.get()));
        held->Release();
        // Zero bytes and a null pointer delete the entry, and with it the stored reference. In the
        // first case the factory holds a reference to itself, which would keep it alive for good
        // if the entry stayed.
        EXPECT_EQ(c.object->SetPrivateData(kTag, 0, nullptr), S_OK);
        EXPECT_EQ(c.object->GetPrivateData(kTag, &size, &read), DXGI_ERROR_NOT_FOUND);
    }
    // The swap chain belongs to the device it presents for.
    ComPtr<ID3D10Device> owner;
    ASSERT_EQ(swap->GetDevice(IID_PPV_ARGS(owner.put())), S_OK);
    EXPECT_TRUE(sameObject(owner.get(), device.get()));
}

TEST_F(DxgiTest, TheDeviceIsAnIdxgiDeviceOnItsAdapter) {
    ComPtr<IDXGIDevice> dxgiDevice;
    ASSERT_EQ(device->QueryInterface(IID_PPV_ARGS(dxgiDevice.put())), S_OK);
    EXPECT_TRUE(sameObject(dxgiDevice.get(), device.get()));
    ComPtr<ID3D10Device1> back;
    ASSERT_EQ(dxgiDevice->QueryInterface(IID_PPV_ARGS(back.put())), S_OK);
    // Stricter than sameObject: going to the DXGI face and back has to give the very same
    // ID3D10Device1 pointer.
    EXPECT_EQ(back.get(), device.get());

    // The adapter, its factory, and the adapter again as the device's parent.
    ComPtr<IDXGIAdapter> onAdapter;
    ASSERT_EQ(dxgiDevice->GetAdapter(onAdapter.put()), S_OK);
    ComPtr<IDXGIFactory> itsFactory;
    ASSERT_EQ(onAdapter->GetParent(IID_PPV_ARGS(itsFactory.put())), S_OK);
    ComPtr<IDXGIAdapter> parent;
    ASSERT_EQ(dxgiDevice->GetParent(IID_PPV_ARGS(parent.put())), S_OK);
    EXPECT_EQ(parent.get(), onAdapter.get());

    // One store of private data, whichever face sets it: the device's IDXGIObject is its DXGI
    // face, so the Direct3D face reads it back directly.
    expectOneStore(dxgiDevice.get(), device.get(), 7);
    uint32_t read = 0;
    UINT size = 4;
    EXPECT_EQ(device->GetPrivateData(kTag, &size, &read), S_OK);
    EXPECT_EQ(read, 7u);

    // The accepted range is -7 to 7, tested on both sides of each end. 3 comes last because the
    // read below expects the latest accepted value, and it differs from the 0 that the variable
    // starts with.
    const struct {
        INT priority;
        HRESULT result;
    } priorities[] = {{-8, E_INVALIDARG}, {-7, S_OK}, {7, S_OK}, {8, E_INVALIDARG}, {0, S_OK}, {3, S_OK}};
    for (const auto &p : priorities) EXPECT_EQ(dxgiDevice->SetGPUThreadPriority(p.priority), p.result) << p.priority;
    INT priority = 0;
    ASSERT_EQ(dxgiDevice->GetGPUThreadPriority(&priority), S_OK);
    EXPECT_EQ(priority, 3);

    // Surfaces: 2D textures of one subresource with the binds their usage names.
    DXGI_SURFACE_DESC desc{8, 4, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}};
    IDXGISurface *surfaces[2] = {};
    // One call fills both array entries. Each comes back with its own reference, released at the
    // end of the loop below.
    ASSERT_EQ(dxgiDevice->CreateSurface(&desc, 2, DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT, nullptr,
                                        surfaces),
              S_OK);
    for (IDXGISurface *s : surfaces) {
        ASSERT_NE(s, nullptr);
        DXGI_SURFACE_DESC got{};
        ASSERT_EQ(s->GetDesc(&got), S_OK);
        EXPECT_EQ(got.Width, 8u);
        EXPECT_EQ(got.Height, 4u);
        ComPtr<ID3D10Texture2D> t;
        ASSERT_EQ(s->QueryInterface(IID_PPV_ARGS(t.put())), S_OK);
        D3D10_TEXTURE2D_DESC td{};
        t->GetDesc(&td);
        // Render target output and shader input each turn into one bind flag, so the texture
        // behind the surface carries both.
        EXPECT_EQ(td.BindFlags, UINT(D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE));
        IUnknown *resources[] = {t.get()};
        DXGI_RESIDENCY residency{};
        EXPECT_EQ(dxgiDevice->QueryResourceResidency(resources, &residency, 1), S_OK);
        EXPECT_EQ(residency, DXGI_RESIDENCY_FULLY_RESIDENT);
        s->Release();
    }
    IDXGISurface *none = nullptr;
    // A count of zero is an error here, not an empty success.
    EXPECT_EQ(dxgiDevice->CreateSurface(&desc, 0, DXGI_USAGE_SHADER_INPUT, nullptr, &none), E_INVALIDARG);
}

TEST_F(DxgiTest, ASingleSubresourceTextureIsASurfaceThatStagingMaps) {
    // Subresources are mips * array: 1 * 1 = 1 has a surface, while 2 * 1 and 1 * 2 both give 2
    // and have none.
    const struct {
        UINT mips, array;
        HRESULT result;
    } cases[] = {{1, 1, S_OK}, {2, 1, E_NOINTERFACE}, {1, 2, E_NOINTERFACE}};
    for (const auto &c : cases) {
        ComPtr<ID3D10Texture2D> t = texture(c.mips, c.array, D3D10_USAGE_DEFAULT, 0);
        ComPtr<IDXGISurface> s;
        EXPECT_EQ(t->QueryInterface(IID_PPV_ARGS(s.put())), c.result) << c.mips << "x" << c.array;
    }

    const uint32_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ComPtr<ID3D10Texture2D> source = texture(1, 1, D3D10_USAGE_DEFAULT, 0, pixels);
    ComPtr<ID3D10Texture2D> staging = texture(1, 1, D3D10_USAGE_STAGING, D3D10_CPU_ACCESS_READ);
    // The default texture cannot be mapped, so its texels are read through a staging copy.
    device->CopyResource(staging.get(), source.get());
    ComPtr<IDXGISurface> surface;
    ASSERT_EQ(staging->QueryInterface(IID_PPV_ARGS(surface.put())), S_OK);
    DXGI_SURFACE_DESC desc{};
    ASSERT_EQ(surface->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(desc.SampleDesc.Count, 1u);

    DXGI_MAPPED_RECT rect{};
    // Flags of 0 ask for neither reading nor writing, so the map is refused. The surface stays
    // unmapped, which lets the next call succeed.
    EXPECT_EQ(surface->Map(&rect, 0), DXGI_ERROR_INVALID_CALL);
    ASSERT_EQ(surface->Map(&rect, DXGI_MAP_READ), S_OK);
    // 16 is the least a row of 4 texels needs. The driver may pad rows, so the loop steps by Pitch
    // and not by 16.
    ASSERT_GE(rect.Pitch, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t v;
            // For x = 2, y = 1 this reads at Pitch + 8 and compares with pixels[6], which is 7.
            std::memcpy(&v, rect.pBits + y * rect.Pitch + x * 4, 4);
            EXPECT_EQ(v, pixels[y * 4 + x]) << x << "," << y;
        }
    EXPECT_EQ(surface->Unmap(), S_OK);
    // Each Unmap needs a Map before it; the second has none left to end.
    EXPECT_EQ(surface->Unmap(), DXGI_ERROR_INVALID_CALL);

    // A texture the CPU may not touch cannot be mapped through its surface either.
    ComPtr<IDXGISurface> gpuOnly;
    ASSERT_EQ(source->QueryInterface(IID_PPV_ARGS(gpuOnly.put())), S_OK);
    EXPECT_EQ(gpuOnly->Map(&rect, DXGI_MAP_READ), DXGI_ERROR_INVALID_CALL);

    // One object: the surface's texture, device and private data are the texture's.
    ComPtr<ID3D10Texture2D> again;
    ASSERT_EQ(surface->QueryInterface(IID_PPV_ARGS(again.put())), S_OK);
    EXPECT_EQ(again.get(), staging.get());
    ComPtr<ID3D10Device> owner;
    ASSERT_EQ(surface->GetDevice(IID_PPV_ARGS(owner.put())), S_OK);
    EXPECT_TRUE(sameObject(owner.get(), device.get()));
    expectOneStore(surface.get(), staging.get(), 9);
    uint32_t read = 0;
    UINT size = 4;
    EXPECT_EQ(staging->GetPrivateData(kTag, &size, &read), S_OK);
    EXPECT_EQ(read, 9u);
}

TEST_F(DxgiTest, TheAdapterDescribesItselfAndTheDevicesItMakes) {
    DXGI_ADAPTER_DESC desc{};
    ASSERT_EQ(adapter->GetDesc(&desc), S_OK);
    EXPECT_NE(desc.Description[0], L'\0');
    EXPECT_GT(desc.SharedSystemMemory, SIZE_T(0));
    const struct {
        const char *name;
        const IID &id;
        HRESULT result;
    } cases[] = {{"ID3D10Device", IID_ID3D10Device, S_OK},
                 {"ID3D10Device1", IID_ID3D10Device1, S_OK},
                 {"IDXGIFactory", IID_IDXGIFactory, DXGI_ERROR_UNSUPPORTED}};
    for (const auto &c : cases) {
        // Only the result code is compared; the version number is left unchecked.
        LARGE_INTEGER version{};
        EXPECT_EQ(adapter->CheckInterfaceSupport(c.id, &version), c.result) << c.name;
    }
}

TEST_F(DxgiTest, TheOutputMatchesModesCountsBlanksAndRefusesWhatTheDisplayLacks) {
    DXGI_OUTPUT_DESC desc{};
    ASSERT_EQ(output->GetDesc(&desc), S_OK);
    EXPECT_EQ(std::wstring(desc.DeviceName), L"\\\\.\\DISPLAY1");

    UINT count = 0;
    // With a null array the call only reports how many modes there are. The second call takes that
    // count as the capacity of the array.
    ASSERT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr), S_OK);
    std::vector<DXGI_MODE_DESC> modes(count);
    ASSERT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, modes.data()), S_OK);
    ASSERT_FALSE(modes.empty());
    // Each listed mode is its own closest match, and a size one pixel off still finds it when
    // no other is nearer.
    for (const DXGI_MODE_DESC &m : modes) {
        DXGI_MODE_DESC closest{};
        ASSERT_EQ(output->FindClosestMatchingMode(&m, &closest, nullptr), S_OK);
        EXPECT_EQ(closest.Width, m.Width);
        EXPECT_EQ(closest.Height, m.Height);
        EXPECT_EQ(closest.RefreshRate.Numerator, m.RefreshRate.Numerator);
    }
    // Only with a single mode is the answer certain; with more, another could be nearer to the
    // widened size. The 0/0 refresh rate leaves the rate open, so only the size decides.
    if (modes.size() == 1) {
        DXGI_MODE_DESC near = modes[0], closest{};
        near.Width += 1, near.RefreshRate = {0, 0};
        ASSERT_EQ(output->FindClosestMatchingMode(&near, &closest, nullptr), S_OK);
        EXPECT_EQ(closest.Width, modes[0].Width);
    }
    DXGI_MODE_DESC any{}, closest{};
    // An all-zero mode leaves every choice open, including the format, which is then taken from
    // the device passed along. The third invalid case below has an unknown format but no device,
    // and fails.
    EXPECT_EQ(output->FindClosestMatchingMode(&any, &closest, device.get()), S_OK);
    EXPECT_EQ(closest.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    // Width and height are given together or not at all, and so are the two halves of the refresh
    // rate. Each row breaks one such rule and keeps the rest valid.
    const struct {
        const char *name;
        DXGI_MODE_DESC mode;
        IUnknown *device;
    } invalid[] = {
        {"width without height", {640, 0, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, {}, {}}, nullptr},
        {"numerator without denominator", {640, 480, {60, 0}, DXGI_FORMAT_R8G8B8A8_UNORM, {}, {}}, nullptr},
        {"unknown format without a device", {640, 480, {60, 1}, DXGI_FORMAT_UNKNOWN, {}, {}}, nullptr},
    };
    for (const auto &c : invalid)
        EXPECT_EQ(output->FindClosestMatchingMode(&c.mode, &closest, c.device), DXGI_ERROR_INVALID_CALL) << c.name;

    // Vertical blanks come one after another.
    DXGI_FRAME_STATISTICS before{}, after{};
    // The two samples have to enclose the wait: at least one blank then lies between them, so both
    // the count and the time must grow strictly.
    ASSERT_EQ(output->GetFrameStatistics(&before), S_OK);
    ASSERT_EQ(output->WaitForVBlank(), S_OK);
    ASSERT_EQ(output->GetFrameStatistics(&after), S_OK);
    EXPECT_GT(after.SyncRefreshCount, before.SyncRefreshCount);
    EXPECT_GT(after.SyncQPCTime.QuadPart, before.SyncQPCTime.QuadPart);

    DXGI_GAMMA_CONTROL_CAPABILITIES caps{};
    DXGI_GAMMA_CONTROL gamma{};
    EXPECT_EQ(output->GetGammaControlCapabilities(&caps), DXGI_ERROR_NOT_CURRENTLY_AVAILABLE);
    EXPECT_EQ(output->SetGammaControl(&gamma), DXGI_ERROR_NOT_CURRENTLY_AVAILABLE);
    EXPECT_EQ(output->GetGammaControl(&gamma), DXGI_ERROR_NOT_CURRENTLY_AVAILABLE);
    // The missing device is reported before the lack of exclusive ownership, hence two different
    // codes for the two calls.
    EXPECT_EQ(output->TakeOwnership(nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(output->TakeOwnership(device.get(), TRUE), DXGI_ERROR_NOT_CURRENTLY_AVAILABLE);
    EXPECT_EQ(output->SetDisplaySurface(nullptr), DXGI_ERROR_UNSUPPORTED);
    EXPECT_EQ(output->GetDisplaySurfaceData(nullptr), DXGI_ERROR_UNSUPPORTED);
}

TEST_F(DxgiTest, TheSwapChainCountsPresentsAndResizesItsWindow) {
    SDL_Window *window = SDL_CreateWindow("target", 0, 0, 32, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // Set before chain() runs, so that the chain works on this SDL window although its description
    // still names the handle 0x1000.
    testWindowSurface = window;
    {
        // This scope releases the swap chain, its output and adapter before the device and the
        // window go away below.
        ComPtr<IDXGISwapChain> swap = chain();
        ASSERT_NE(swap.get(), nullptr);
        // Starts at 9 so that the 0 expected of a new chain has to be written by the call.
        UINT presents = 9;
        ASSERT_EQ(swap->GetLastPresentCount(&presents), S_OK);
        EXPECT_EQ(presents, 0u);
        ASSERT_EQ(swap->Present(0, 0), S_OK);
        ASSERT_EQ(swap->Present(0, DXGI_PRESENT_TEST), S_OK);  // tests, presents nothing
        ASSERT_EQ(swap->Present(0, 0), S_OK);
        ASSERT_EQ(swap->GetLastPresentCount(&presents), S_OK);
        // Three calls to Present, but the test one does not count: 1, still 1, then 2.
        EXPECT_EQ(presents, 2u);
        DXGI_FRAME_STATISTICS stats{};
        EXPECT_EQ(swap->GetFrameStatistics(&stats), DXGI_ERROR_INVALID_CALL);  // windowed

        ComPtr<IDXGIOutput> containing;
        ASSERT_EQ(swap->GetContainingOutput(containing.put()), S_OK);
        ComPtr<IDXGIAdapter> itsAdapter;
        EXPECT_EQ(containing->GetParent(IID_PPV_ARGS(itsAdapter.put())), S_OK);

        // Windowed, the target is the window's client area; 0 keeps a side.
        DXGI_MODE_DESC size{48, 0, {}, DXGI_FORMAT_UNKNOWN, {}, {}};
        // The window starts at 32x16; a request of 48x0 makes it 48x16.
        ASSERT_EQ(swap->ResizeTarget(&size), S_OK);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, 48);
        EXPECT_EQ(h, 16);
        EXPECT_EQ(swap->ResizeTarget(nullptr), DXGI_ERROR_INVALID_CALL);
        // Drops whatever is still bound to the device, so no binding outlives the swap chain.
        device->ClearState();
    }
    // Called early because the device has to be gone before its window is destroyed. The fixture's
    // TearDown calls it again after the test, so the base teardown must accept running twice.
    GlDeviceTest::TearDown();
    SDL_DestroyWindow(window);

    // The factory remembers the window it was given, and loads no rasterizer of another.
    HWND window0 = reinterpret_cast<HWND>(uintptr_t(0x2000)), got = nullptr;
    // The factory belongs to the fixture and still works after the device is torn down. The handle
    // differs from the 0x1000 of chain(), so the value read back can only come from this call.
    ASSERT_EQ(factory->MakeWindowAssociation(window0, DXGI_MWA_NO_ALT_ENTER), S_OK);
    ASSERT_EQ(factory->GetWindowAssociation(&got), S_OK);
    EXPECT_EQ(got, window0);
    IDXGIAdapter *software = reinterpret_cast<IDXGIAdapter *>(uintptr_t(1));
    // The null module is refused, and the made-up non-null pointer shows that the output is
    // cleared on failure.
    EXPECT_EQ(factory->CreateSoftwareAdapter(nullptr, &software), DXGI_ERROR_INVALID_CALL);
    EXPECT_EQ(software, nullptr);
}

}  // namespace
}  // namespace zd::test
