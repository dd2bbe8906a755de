// The demo's resources, loaded anew in every device cycle, and its frame: the compression pass
// into the 256x256 block target, the copy into the BC4 texture, and the display pass.
#include "demo/App.h"

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"

App::App()
    : compressShader(HANDLE_NONE), viewShader(HANDLE_NONE), sourceTexture(HANDLE_NONE), blockTarget(HANDLE_NONE),
      compressedTexture(HANDLE_NONE) {}

const char *App::getTitle() const { return "Zandoria"; }

bool App::init() {
    // Nothing here is depth tested: the device cycle makes no main depth buffer.
    depthBits = 0;
    return true;
}

void App::resetCamera() {
    camPos = vec3(0, 0, -1);
    wx = 0;
    wy = 0;
    speed = 1.0f;
}

bool App::loadResources() {
    if ((compressShader = renderer->loadShader("compress.shd")) == HANDLE_NONE) return false;
    if ((viewShader = renderer->loadShader("viewTex.shd")) == HANDLE_NONE) return false;
    if ((sourceTexture = renderer->loadTexture("Image.jpg", HANDLE_NONE)) == HANDLE_NONE) return false;
    blockTarget =
        renderer->createRenderTarget(kBlockTargetSize, kBlockTargetSize, 1, 1, FORMAT_RG32UI, 1, HANDLE_NONE, 0);
    if (blockTarget == HANDLE_NONE) return false;

    compressedTexture = createCompressedTexture(*d3dRenderer(), device.get());
    return compressedTexture != HANDLE_NONE;
}

mat4 App::viewProjection() const {
    mat4 m = perspectiveMatrix(width, height);
    // The projection maps depth to -1..1; the device's clip space wants 0..1.
    m.rows[2] = (m.rows[2] + m.rows[3]) * 0.5f;
    return m * (rotateXY(-wx, -wy) * translate(-camPos));
}

void App::renderFrame() {
    const mat4 viewProj = viewProjection();
    // The back buffer is bound here: by createDevice, or by the previous frame's first pass.
    const float clearColor[4] = {0.2f, 0.4f, 0.3f, 0.0f};
    renderer->clearTargets(true, false, false, clearColor, 1.0f, 0);
    compressionPass();
    displayPass(viewProj);
}

CompressionPass App::compression() const {
    return {compressShader,       sourceTexture,  blockTarget,  compressedTexture,
            bilinearClampSampler, twoSidedRaster, depthDisabled};
}

void App::compressionPass() { compression().run(*d3dRenderer(), device.get()); }

void App::displayPass(const mat4 &viewProj) {
    renderer->resetSelection(SEL_ALL);
    renderer->setRasterizerState(twoSidedRaster);
    renderer->setShader(viewShader);
    static_assert(sizeof(mat4) == 64, "viewProj is 16 floats, row by row");
    renderer->setConstantBytes("viewProj", &viewProj, sizeof viewProj);
    renderer->bindTexture("Tex", keys[VK_F5] ? sourceTexture : compressedTexture);
    renderer->bindSamplerState("filter", bilinearClampSampler);
    renderer->setDepthState(depthDisabled, 0);
    renderer->commitState();
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    device->Draw(4, 0);
}
