// The block compression demo: every frame a shader pass encodes the source picture into BC4
// blocks on the graphics card, the blocks are copied bit for bit into a BC4 texture, and the
// result (or, while F5 is held, the source) is drawn on a quad seen through the camera.
#pragma once

#include "demo/CompressionPass.h"
#include "device/D3D10App.h"
#include "math/Matrix.h"

class App : public D3D10App {
public:
    App();

    const char *getTitle() const override;
    bool init() override;
    bool loadResources() override;
    void renderFrame() override;
    void resetCamera() override;

    CompressionPass compression() const;
    // The two passes of a frame, which renderFrame runs in order after clearing the back buffer.
    void compressionPass();
    void displayPass(const mat4 &viewProj);
    // The camera's view and projection, depth mapped to 0..1.
    mat4 viewProjection() const;

    ShaderID compressShader;
    ShaderID viewShader;
    TextureID sourceTexture;
    TextureID blockTarget;
    TextureID compressedTexture;
};
