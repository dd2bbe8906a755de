// A device and renderer without a window for the compression pass, and texture read-back through
// staging copies.
#include "demo/tools/Headless.h"

#include <cstdlib>
#include <cstring>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"

namespace demo_tools {

std::vector<uint8_t> readTexture(ID3D10Device1 *device, ID3D10Resource *resource) {
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    if (type != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return {};
    D3D10_TEXTURE2D_DESC desc;
    static_cast<ID3D10Texture2D *>(resource)->GetDesc(&desc);

    size_t rowBytes, rows;
    switch (desc.Format) {
    case DXGI_FORMAT_BC4_UNORM: rowBytes = size_t((desc.Width + 3) / 4) * 8, rows = (desc.Height + 3) / 4; break;
    case DXGI_FORMAT_R32G32_UINT: rowBytes = size_t(desc.Width) * 8, rows = desc.Height; break;
    case DXGI_FORMAT_R8G8B8A8_UNORM: rowBytes = size_t(desc.Width) * 4, rows = desc.Height; break;
    default: return {};
    }

    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D10_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    zd::ComPtr<ID3D10Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, staging.put())) || !staging) return {};
    device->CopyResource(staging.get(), resource);
    std::vector<uint8_t> bytes;
    D3D10_MAPPED_TEXTURE2D mapped;
    if (SUCCEEDED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) {
        bytes.resize(rowBytes * rows);
        for (size_t y = 0; y < rows; y++)
            std::memcpy(bytes.data() + y * rowBytes, static_cast<const uint8_t *>(mapped.pData) + y * mapped.RowPitch,
                        rowBytes);
        staging->Unmap(0);
    }
    return bytes;
}

// The renderer releases its objects on the device, so it goes before the device.
HeadlessCompressor::~HeadlessCompressor() { delete renderer; }

bool HeadlessCompressor::create(const char *shaderFile, Image &source, std::string &error) {
    // A 2D texture of Direct3D 10 has at most 8192 texels a side.
    if (source.width < 1 || source.height < 1 || source.width > kMaxSourceSide || source.height > kMaxSourceSide) {
        error = "the picture is " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                ", the device takes 1 to " + std::to_string(kMaxSourceSide) + " texels a side";
        return false;
    }
    pass.sourceWidth = source.width;
    pass.sourceHeight = source.height;
    const int blocksX = blocksAlong(source.width), blocksY = blocksAlong(source.height);
    // Without a display the layer renders off-screen on a context of its own.
    // (putenv, not setenv: Windows' C library has only the former; the string must outlive the call.)
    static char offscreen[] = "SDL_VIDEODRIVER=offscreen";
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) putenv(offscreen);
    if (FAILED(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                  D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, device.put())) ||
        !device) {
        device.reset();
        error = "no Direct3D 10.1 device";
        return false;
    }
    renderer = new Direct3D10Renderer(device.get());
    pass.sampler =
        renderer->createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0.0f, 16, 0);
    pass.raster = renderer->createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);
    pass.depth =
        renderer->createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                   D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
    if ((pass.shader = renderer->loadShader(shaderFile)) == HANDLE_NONE) {
        error = std::string("couldn't load \"") + shaderFile + "\"";
        return false;
    }
    if ((pass.source = renderer->createTexture(source, HANDLE_NONE, 0)) == HANDLE_NONE) {
        error = "the picture's format cannot be made a texture";
        return false;
    }
    pass.blockTarget = renderer->createRenderTarget(blocksX, blocksY, 1, 1, FORMAT_RG32UI, 1, HANDLE_NONE, 0);
    pass.compressed = createCompressedTexture(*renderer, device.get(), source.width, source.height);
    if (pass.blockTarget == HANDLE_NONE || pass.compressed == HANDLE_NONE) {
        error = "couldn't create the block target";
        return false;
    }
    // The pass ends on the back buffer; there is none here, so the viewport it restores is empty.
    renderer->viewportWidth = blocksX;
    renderer->viewportHeight = blocksY;
    return true;
}

std::vector<uint64_t> HeadlessCompressor::blocks() {
    std::vector<uint8_t> bytes = readTexture(device.get(), renderer->textures[pass.blockTarget].resource.get());
    std::vector<uint64_t> out(bytes.size() / 8);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 8);
    return out;
}

}  // namespace demo_tools
