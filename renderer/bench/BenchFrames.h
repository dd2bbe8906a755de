// The two frames the renderer benchmark measures, over any device: a GUI-style frame of 200
// immediate draws and a demo-style frame (render target pass, copy, textured view pass).
#pragma once

#include "renderer/Direct3D10Renderer.h"

struct BenchScene {
    TextureID fontTexture, widgetTexture, sourceTexture, blockTarget, compressedTexture;
    SamplerStateID bilinearClamp;
    BlendStateID translucent;
    DepthStateID depthDisabled;
    RasterizerStateID twoSided;
    ShaderID compressShader, viewShader;
};

// Makes the default states and the demo's resources; false when anything could not be made.
bool buildScene(Direct3D10Renderer &renderer, BenchScene &scene);
void guiFrame(Direct3D10Renderer &renderer, const BenchScene &scene);
void demoFrame(Direct3D10Renderer &renderer, const BenchScene &scene);

// A renderer whose cache never matches: every commit issues every binding, as a renderer
// without a state cache would.
class UncachedRenderer : public Direct3D10Renderer {
public:
    using Direct3D10Renderer::Direct3D10Renderer;
    void commitShader(ShaderID shader) override;
};
