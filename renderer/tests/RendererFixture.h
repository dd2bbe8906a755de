// What the renderer's tests share: a renderer over the recording device with the states the
// device start-up makes (rasterizer state 0 is solid and non-culling), the messages showError
// received, and a check that nothing the renderer made outlives it.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"
#include "tests/support/ShowErrorRecorder.h"
#include "zd_d3d10_recording.h"

// The renderer's tests read the messages it showed by their short name.
using zd::test::shownErrors;

// Whether the shaders compile with Wine's HLSL compiler (the Windows build's tests under Wine): it
// ignores #line and takes no array parameters, so no geometry stage compiles; the checks that need
// either skip there.
inline bool wineShaderCompiler() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        shownErrors.clear();
        renderer = std::make_unique<Direct3D10Renderer>(&device);
    }
    void TearDown() override {
        renderer.reset();
        EXPECT_EQ(device.liveObjects(), 0) << "device objects outlived the renderer";
    }
    // The three rasterizer states the device start-up creates, in its order.
    void createDefaultRasterizers() {
        renderer->createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);
        renderer->createRasterizerState(D3D10_CULL_BACK, D3D10_FILL_SOLID, true, false);
        renderer->createRasterizerState(D3D10_CULL_FRONT, D3D10_FILL_SOLID, true, false);
    }
    // A 2D texture entry made on the device, as the demo's wrapped texture is.
    TextureID wrapped2D(UINT width = 4, UINT height = 4) {
        D3D10_TEXTURE2D_DESC desc = {
            width, height, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE,
            0,     0};
        ID3D10Texture2D *texture = nullptr;
        device.CreateTexture2D(&desc, nullptr, &texture);
        return renderer->wrapTexture(texture);
    }
    std::vector<std::string> commitAndRecord() {
        device.clearCalls();
        renderer->commitState();
        return device.texts();
    }

    zd::test::RecordingDevice device;
    std::unique_ptr<Direct3D10Renderer> renderer;
};
