// D3D10App's slots in the main loop: the end of a device cycle, the frame around the
// application's drawing, resizing the buffers with the window, and reading the back buffer back
// for a screenshot. Creation is in InitDevice.cpp.
#include "device/D3D10App.h"

#include <zd_com.h>

#include <cstring>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"

D3D10App::D3D10App() : backBufferFormat(DXGI_FORMAT_UNKNOWN), depthBufferFormat(DXGI_FORMAT_UNKNOWN), msaaSamples(0) {}

D3D10App::~D3D10App() {
    // A cycle whose creation failed is not torn down by the main loop; what it made goes here.
    if (renderer || swapChain || device || hwnd) D3D10App::destroyDevice();
}

bool D3D10App::checkCapabilities() {
    renderer = nullptr;
    return true;
}

bool D3D10App::createDevice() {
    DXGI_FORMAT depthFormat = DXGI_FORMAT_UNKNOWN;
    if (depthBits == 16) depthFormat = DXGI_FORMAT_D16_UNORM;
    else if (depthBits == 24) depthFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
    int samples = antiAliasSamples < 1 ? 1 : antiAliasSamples;
    return initDevice(depthFormat, samples);
}

void D3D10App::destroyDevice() {
    // The renderer releases its objects on the device, so it goes first.
    delete renderer;
    renderer = nullptr;
    releaseBufferViews();
    if (swapChain) {
        // A swap chain must be windowed when it is released.
        if (fullscreen) swapChain->SetFullscreenState(FALSE, nullptr);
        swapChain.reset();
    }
    device.reset();
    // WM_DESTROY posts the WM_QUIT that ends the frame loop.
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
}

void D3D10App::beginFrame() {
    renderer->viewportWidth = width;
    renderer->viewportHeight = height;
}

void D3D10App::endFrame() {
    if (renderer) renderer->drawHeldBatches();
    swapChain->Present(0, 0);
}

void D3D10App::onSize(int w, int h) {
    BaseApp::onSize(w, h);
    // Before the swap chain exists (the window reports its size while it is being made) there
    // are no buffers to resize: the size is only recorded.
    if (!device || !swapChain) return;
    releaseBufferViews();
    swapChain->ResizeBuffers(1, UINT(w), UINT(h), backBufferFormat, 0);
    createBufferViews();
    if (Direct3D10Renderer *r = d3dRenderer()) {
        r->backBufferView = backBufferView.get();
        r->depthBufferView = depthBufferView.get();
    }
}

bool D3D10App::createBufferViews() {
    if (FAILED(swapChain->GetBuffer(0, IID_PPV_ARGS(backBuffer.put()))) || !backBuffer) {
        backBuffer.reset();
        return false;
    }
    if (FAILED(device->CreateRenderTargetView(backBuffer.get(), nullptr, backBufferView.put())) || !backBufferView) {
        backBufferView.reset();
        return false;
    }
    if (depthBufferFormat != DXGI_FORMAT_UNKNOWN) {
        D3D10_TEXTURE2D_DESC desc = {};
        desc.Width = UINT(width);
        desc.Height = UINT(height);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = depthBufferFormat;
        desc.SampleDesc.Count = UINT(msaaSamples);
        desc.SampleDesc.Quality = 0;
        desc.Usage = D3D10_USAGE_DEFAULT;
        desc.BindFlags = D3D10_BIND_DEPTH_STENCIL;
        if (FAILED(device->CreateTexture2D(&desc, nullptr, depthBuffer.put())) || !depthBuffer) {
            depthBuffer.reset();
            showError("Couldn't create main depth buffer");
            return false;
        }
        D3D10_DEPTH_STENCIL_VIEW_DESC view = {};
        view.Format = depthBufferFormat;
        view.ViewDimension = msaaSamples > 1 ? D3D10_DSV_DIMENSION_TEXTURE2DMS : D3D10_DSV_DIMENSION_TEXTURE2D;
        view.Texture2D.MipSlice = 0;
        if (FAILED(device->CreateDepthStencilView(depthBuffer.get(), &view, depthBufferView.put())) ||
            !depthBufferView) {
            depthBufferView.reset();
            return false;
        }
    }
    ID3D10RenderTargetView *target = backBufferView.get();
    device->OMSetRenderTargets(1, &target, depthBufferView.get());
    D3D10_VIEWPORT viewport = {0, 0, UINT(width), UINT(height), 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
    return true;
}

void D3D10App::releaseBufferViews() {
    if (renderer) renderer->drawHeldBatches();
    if (device) device->OMSetRenderTargets(0, nullptr, nullptr);
    backBuffer.reset();
    backBufferView.reset();
    depthBuffer.reset();
    depthBufferView.reset();
}

bool D3D10App::captureScreenshot(Image &image) {
    if (renderer) renderer->drawHeldBatches();
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = backBufferFormat;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D10_USAGE_STAGING;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    // Both textures serve this read-back only and are released on every way out of it.
    zd::ComPtr<ID3D10Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, staging.put())) || !staging) return false;

    if (msaaSamples > 1) {
        desc.Usage = D3D10_USAGE_DEFAULT;
        desc.CPUAccessFlags = 0;
        zd::ComPtr<ID3D10Texture2D> resolved;
        // A multisampled back buffer cannot be copied into the staging texture as it is: without
        // the resolve texture the staging texture would hold no frame, so there is no screenshot.
        if (FAILED(device->CreateTexture2D(&desc, nullptr, resolved.put())) || !resolved) return false;
        device->ResolveSubresource(resolved.get(), 0, backBuffer.get(), 0, backBufferFormat);
        device->CopyResource(staging.get(), resolved.get());
    } else {
        device->CopyResource(staging.get(), backBuffer.get());
    }

    D3D10_MAPPED_TEXTURE2D mapped;
    if (FAILED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) return false;
    uint8_t *dest = image.createEmpty(FORMAT_RGB8, width, height);
    if (dest) {
        const uint8_t *row = static_cast<const uint8_t *>(mapped.pData);
        for (int y = 0; y < height; y++, row += mapped.RowPitch) {
            for (int x = 0; x < width; x++) {
                dest[0] = row[4 * x];
                dest[1] = row[4 * x + 1];
                dest[2] = row[4 * x + 2];
                dest += 3;
            }
        }
    }
    staging->Unmap(0);
    return dest != nullptr;
}

Direct3D10Renderer *D3D10App::d3dRenderer() const { return static_cast<Direct3D10Renderer *>(renderer); }
