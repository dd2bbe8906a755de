// DXGI as the system uses it: the factory, adapter 0 and its output 0 with their display modes, and
// the swap chain. The factory and the swap chain's buffer are handed out by interface id, as the
// platform does (`CreateDXGIFactory(IID_PPV_ARGS(&factory))`); the ids are in zd_interface_ids.h.
#pragma once

#include <unknwn.h>
#include <windef.h>
#include <winbase.h>
#include <winerror.h>

#include "dxgiformat.h"
#include "zd_interface_ids.h"

#ifndef DXGI_ERROR_MORE_DATA
#define DXGI_ERROR_MORE_DATA ((HRESULT) 0x887A0003)
#endif
#define DXGI_ERROR_DEVICE_REMOVED ((HRESULT) 0x887A0005)
#define DXGI_ERROR_FRAME_STATISTICS_DISJOINT ((HRESULT) 0x887A000B)
#define DXGI_ERROR_NOT_CURRENTLY_AVAILABLE ((HRESULT) 0x887A0022)

struct ID3D10Texture2D;

typedef UINT DXGI_USAGE;
#define DXGI_USAGE_SHADER_INPUT 0x00000010u
#define DXGI_USAGE_RENDER_TARGET_OUTPUT 0x00000020u
#define DXGI_USAGE_BACK_BUFFER 0x00000040u
#define DXGI_USAGE_SHARED 0x00000080u
#define DXGI_USAGE_READ_ONLY 0x00000100u
#define DXGI_USAGE_DISCARD_ON_PRESENT 0x00000200u

#define DXGI_MWA_NO_WINDOW_CHANGES 0x1u
#define DXGI_MWA_NO_ALT_ENTER 0x2u
#define DXGI_MWA_NO_PRINT_SCREEN 0x4u

#define DXGI_ENUM_MODES_INTERLACED 0x1u
#define DXGI_ENUM_MODES_SCALING 0x2u

#define DXGI_PRESENT_TEST 0x1u
#define DXGI_PRESENT_DO_NOT_SEQUENCE 0x2u

struct DXGI_RATIONAL {
    UINT Numerator;
    UINT Denominator;
};

enum DXGI_MODE_SCANLINE_ORDER {
    DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0,
    DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE = 1,
    DXGI_MODE_SCANLINE_ORDER_UPPER_FIELD_FIRST = 2,
    DXGI_MODE_SCANLINE_ORDER_LOWER_FIELD_FIRST = 3,
};

enum DXGI_MODE_SCALING {
    DXGI_MODE_SCALING_UNSPECIFIED = 0,
    DXGI_MODE_SCALING_CENTERED = 1,
    DXGI_MODE_SCALING_STRETCHED = 2,
};

enum DXGI_MODE_ROTATION {
    DXGI_MODE_ROTATION_UNSPECIFIED = 0,
    DXGI_MODE_ROTATION_IDENTITY = 1,
    DXGI_MODE_ROTATION_ROTATE90 = 2,
    DXGI_MODE_ROTATION_ROTATE180 = 3,
    DXGI_MODE_ROTATION_ROTATE270 = 4,
};

struct DXGI_MODE_DESC {
    UINT Width;
    UINT Height;
    DXGI_RATIONAL RefreshRate;
    DXGI_FORMAT Format;
    DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
    DXGI_MODE_SCALING Scaling;
};

struct DXGI_SAMPLE_DESC {
    UINT Count;
    UINT Quality;
};

enum DXGI_SWAP_EFFECT {
    DXGI_SWAP_EFFECT_DISCARD = 0,
    DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
};

enum DXGI_SWAP_CHAIN_FLAG {
    DXGI_SWAP_CHAIN_FLAG_NONPREROTATED = 1,
    DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 2,
    DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE = 4,
};

struct DXGI_SWAP_CHAIN_DESC {
    DXGI_MODE_DESC BufferDesc;
    DXGI_SAMPLE_DESC SampleDesc;
    DXGI_USAGE BufferUsage;
    UINT BufferCount;
    HWND OutputWindow;
    BOOL Windowed;
    DXGI_SWAP_EFFECT SwapEffect;
    UINT Flags;
};

struct DXGI_OUTPUT_DESC {
    WCHAR DeviceName[32];
    RECT DesktopCoordinates;
    BOOL AttachedToDesktop;
    DXGI_MODE_ROTATION Rotation;
    HMONITOR Monitor;
};

struct DXGI_ADAPTER_DESC {
    WCHAR Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
};

struct DXGI_SURFACE_DESC {
    UINT Width;
    UINT Height;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
};

#define DXGI_MAP_READ 1u
#define DXGI_MAP_WRITE 2u
#define DXGI_MAP_DISCARD 4u

struct DXGI_MAPPED_RECT {
    INT Pitch;
    BYTE *pBits;
};

struct DXGI_FRAME_STATISTICS {
    UINT PresentCount;
    UINT PresentRefreshCount;
    UINT SyncRefreshCount;
    LARGE_INTEGER SyncQPCTime;
    LARGE_INTEGER SyncGPUTime;
};

struct DXGI_RGB {
    float Red;
    float Green;
    float Blue;
};

struct DXGI_GAMMA_CONTROL {
    DXGI_RGB Scale;
    DXGI_RGB Offset;
    DXGI_RGB GammaCurve[1025];
};

struct DXGI_GAMMA_CONTROL_CAPABILITIES {
    BOOL ScaleAndOffsetSupported;
    float MaxConvertedValue;
    float MinConvertedValue;
    UINT NumGammaControlPoints;
    float ControlPointPositions[1025];
};

struct DXGI_SHARED_RESOURCE {
    HANDLE Handle;
};

enum DXGI_RESIDENCY {
    DXGI_RESIDENCY_FULLY_RESIDENT = 1,
    DXGI_RESIDENCY_RESIDENT_IN_SHARED_MEMORY = 2,
    DXGI_RESIDENCY_EVICTED_TO_DISK = 3,
};

// Private data as zd_private_data.h describes it; GetParent is the object that made this one,
// as the interface riid names (E_NOINTERFACE where it has no parent or is not that interface).
struct IDXGIObject : IUnknown {
    virtual HRESULT SetPrivateData(REFGUID Name, UINT DataSize, const void *pData) = 0;
    virtual HRESULT SetPrivateDataInterface(REFGUID Name, const IUnknown *pUnknown) = 0;
    virtual HRESULT GetPrivateData(REFGUID Name, UINT *pDataSize, void *pData) = 0;
    virtual HRESULT GetParent(REFIID riid, void **ppParent) = 0;
};

// Objects that belong to a device (the swap chain, a texture's surface): GetDevice answers it as
// the interface riid names.
struct IDXGIDeviceSubObject : IDXGIObject {
    virtual HRESULT GetDevice(REFIID riid, void **ppDevice) = 0;
};

// A 2D texture of one subresource, as a texture's QueryInterface gives it. Map is for textures
// the CPU may read or write (staging).
struct IDXGISurface : IDXGIDeviceSubObject {
    virtual HRESULT GetDesc(DXGI_SURFACE_DESC *pDesc) = 0;
    virtual HRESULT Map(DXGI_MAPPED_RECT *pLockedRect, UINT MapFlags) = 0;
    virtual HRESULT Unmap() = 0;
};

struct IDXGIOutput : IDXGIObject {
    virtual HRESULT GetDesc(DXGI_OUTPUT_DESC *pDesc) = 0;
    // pDesc null: *pNumModes receives the count. Otherwise up to *pNumModes modes are written;
    // DXGI_ERROR_MORE_DATA when more exist than fit.
    virtual HRESULT GetDisplayModeList(DXGI_FORMAT EnumFormat, UINT Flags, UINT *pNumModes, DXGI_MODE_DESC *pDesc) = 0;
    // Fields of 0 (and DXGI_FORMAT_UNKNOWN with a device) match anything.
    virtual HRESULT FindClosestMatchingMode(const DXGI_MODE_DESC *pModeToMatch, DXGI_MODE_DESC *pClosestMatch,
                                            IUnknown *pConcernedDevice) = 0;
    virtual HRESULT WaitForVBlank() = 0;
    virtual HRESULT TakeOwnership(IUnknown *pDevice, BOOL Exclusive) = 0;
    virtual void ReleaseOwnership() = 0;
    virtual HRESULT GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES *pGammaCaps) = 0;
    virtual HRESULT SetGammaControl(const DXGI_GAMMA_CONTROL *pArray) = 0;
    virtual HRESULT GetGammaControl(DXGI_GAMMA_CONTROL *pArray) = 0;
    virtual HRESULT SetDisplaySurface(IDXGISurface *pScanoutSurface) = 0;
    virtual HRESULT GetDisplaySurfaceData(IDXGISurface *pDestination) = 0;
    virtual HRESULT GetFrameStatistics(DXGI_FRAME_STATISTICS *pStats) = 0;
};

struct IDXGIAdapter : IDXGIObject {
    virtual HRESULT EnumOutputs(UINT Output, IDXGIOutput **ppOutput) = 0;
    virtual HRESULT GetDesc(DXGI_ADAPTER_DESC *pDesc) = 0;
    // S_OK (and the driver's version) for the device interfaces the adapter can make.
    virtual HRESULT CheckInterfaceSupport(REFGUID InterfaceName, LARGE_INTEGER *pUMDVersion) = 0;
};

struct IDXGISwapChain : IDXGIDeviceSubObject {
    virtual HRESULT Present(UINT SyncInterval, UINT Flags) = 0;
    // Buffer 0 as the interface riid names (ID3D10Texture2D, or one it derives from).
    virtual HRESULT GetBuffer(UINT Buffer, REFIID riid, void **ppSurface) = 0;
    virtual HRESULT SetFullscreenState(BOOL Fullscreen, IDXGIOutput *pTarget) = 0;
    virtual HRESULT GetFullscreenState(BOOL *pFullscreen, IDXGIOutput **ppTarget) = 0;
    virtual HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC *pDesc) = 0;
    virtual HRESULT ResizeBuffers(UINT BufferCount, UINT Width, UINT Height, DXGI_FORMAT NewFormat,
                                  UINT SwapChainFlags) = 0;
    // The window's client area (windowed) or the display mode (full screen) becomes the size given.
    virtual HRESULT ResizeTarget(const DXGI_MODE_DESC *pNewTargetParameters) = 0;
    virtual HRESULT GetContainingOutput(IDXGIOutput **ppOutput) = 0;
    virtual HRESULT GetFrameStatistics(DXGI_FRAME_STATISTICS *pStats) = 0;
    virtual HRESULT GetLastPresentCount(UINT *pLastPresentCount) = 0;
};

struct IDXGIFactory : IDXGIObject {
    virtual HRESULT EnumAdapters(UINT Adapter, IDXGIAdapter **ppAdapter) = 0;
    virtual HRESULT MakeWindowAssociation(HWND WindowHandle, UINT Flags) = 0;
    virtual HRESULT GetWindowAssociation(HWND *pWindowHandle) = 0;
    // pDevice is the device the swap chain presents for (an ID3D10Device).
    virtual HRESULT CreateSwapChain(IUnknown *pDevice, DXGI_SWAP_CHAIN_DESC *pDesc, IDXGISwapChain **ppSwapChain) = 0;
    virtual HRESULT CreateSoftwareAdapter(HMODULE Module, IDXGIAdapter **ppAdapter) = 0;
};

// The DXGI face of a Direct3D device, from the device's QueryInterface; its parent is the adapter.
struct IDXGIDevice : IDXGIObject {
    virtual HRESULT GetAdapter(IDXGIAdapter **pAdapter) = 0;
    virtual HRESULT CreateSurface(const DXGI_SURFACE_DESC *pDesc, UINT NumSurfaces, DXGI_USAGE Usage,
                                  const DXGI_SHARED_RESOURCE *pSharedResource, IDXGISurface **ppSurface) = 0;
    virtual HRESULT QueryResourceResidency(IUnknown *const *ppResources, DXGI_RESIDENCY *pResidencyStatus,
                                           UINT NumResources) = 0;
    // -7 to 7.
    virtual HRESULT SetGPUThreadPriority(INT Priority) = 0;
    virtual HRESULT GetGPUThreadPriority(INT *pPriority) = 0;
};

ZD_DXGI_INTERFACE_IDS(ZD_INTERFACE_ID)

// riid names IDXGIFactory (or IDXGIObject, IUnknown); any other id gives E_NOINTERFACE.
HRESULT CreateDXGIFactory(REFIID riid, void **ppFactory);
