// A scripted DXGI and device creation for D3D10App's tests: the output's display modes, the
// sample counts the device supports and which creation fails are set per test; the swap chain
// records what it was asked. The device is the recording device, so every call is visible.
#pragma once

#include <dxgi.h>

#include <string>
#include <vector>

#include "zd_d3d10_recording.h"

namespace zd::test::dxgi {

struct Script {
    std::vector<DXGI_MODE_DESC> modes;
    std::vector<UINT> sampleCounts = {1, 2, 4, 8};
    bool failFactory = false, noAdapter = false, noOutput = false, failDevice = false, failSwapChain = false;
    // The device's next CreateTexture2D after the swap chain's own buffer fails.
    bool failDepthBuffer = false;
};

struct SwapChainRecord {
    DXGI_SWAP_CHAIN_DESC desc = {};
    std::vector<std::string> calls;  // "Present(0,0)", "ResizeBuffers(1,800,600,28,0)", ...
    bool released = false;
};

// The device D3D10CreateDevice1 made, with the sample counts of the script.
class Device : public zd::test::RecordingDevice {
public:
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT count, UINT *levels) override;
    // With n >= 0, the CreateTexture2D after the next n fails.
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC *desc, const D3D10_SUBRESOURCE_DATA *data,
                            ID3D10Texture2D **out) override;
    std::vector<UINT> asked;
    int failTextureAfter = -1;
};

Script &script();
// The output's calls, in order: "GetDesc", "GetDisplayModeList".
const std::vector<std::string> &outputCalls();
// Everything of the last run: the swap chain made (if any), the window association, and the
// device, which stays readable after the app released it, until reset().
SwapChainRecord &swapChain();
bool swapChainMade();
UINT associationFlags();
HWND associatedWindow();
Device *device();
// Live DXGI objects (factory, adapter, output, swap chain) not yet released.
int liveObjects();

void reset();

DXGI_MODE_DESC mode(UINT w, UINT h, UINT numerator, UINT denominator = 1);

}  // namespace zd::test::dxgi
