// The application base on a Direct3D 10.1 device: the window, the DXGI factory, adapter and
// output, the device and its one-buffer swap chain, the back buffer and main depth buffer, the
// renderer and the default draw states every device cycle starts with.
#pragma once

#include <d3d10_1.h>
#include <dxgi.h>
#include <zd_com.h>

#include "framework/BaseApp.h"

class Direct3D10Renderer;

class D3D10App : public BaseApp {
public:
    D3D10App();
    ~D3D10App() override;

    bool checkCapabilities() override;
    bool createDevice() override;
    void destroyDevice() override;
    void beginFrame() override;
    void endFrame() override;
    void onSize(int w, int h) override;
    bool captureScreenshot(Image &image) override;

    // The device objects of the cycle, released by destroyDevice (the buffers and their views
    // also around a resize); null between cycles.
    zd::ComPtr<ID3D10Device1> device;
    zd::ComPtr<IDXGISwapChain> swapChain;
    zd::ComPtr<ID3D10Texture2D> backBuffer;
    zd::ComPtr<ID3D10Texture2D> depthBuffer;
    zd::ComPtr<ID3D10RenderTargetView> backBufferView;
    zd::ComPtr<ID3D10DepthStencilView> depthBufferView;
    DXGI_FORMAT backBufferFormat;
    DXGI_FORMAT depthBufferFormat;
    int msaaSamples;

protected:
    bool initDevice(DXGI_FORMAT depthFormat, int sampleCount);
    bool createBufferViews();
    void releaseBufferViews();

    // The options dialog's view of the device, at their points in initDevice. The resolution
    // list is cleared before the first display mode and offered every mode of at least 640x480
    // in the output's order; the anti-aliasing entry is chosen once the renderer exists and
    // antiAliasSamples holds the count obtained.
    virtual void clearResolutionList();
    virtual void addResolution(const DXGI_MODE_DESC &mode);
    virtual void selectAntiAliasEntry();
    // Full-screen cycles start in mouse-look unless the options dialog is up.
    void captureMouseForFullscreen();
    // The "Fullscreen" box and the resolution list show the mode this cycle runs in.
    void showModeInDialog();

    // The renderer made by initDevice, with its device-specific operations (wrapTexture).
    Direct3D10Renderer *d3dRenderer() const;

private:
    bool scanDisplayModes(IDXGIOutput *output, DXGI_RATIONAL &refresh);
    bool createAppWindow(const DXGI_OUTPUT_DESC *outputDesc);
    void chooseSampleCount();
    void createDefaultStates();
};
