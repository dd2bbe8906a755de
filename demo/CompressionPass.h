// The demo's compression pass: the 1024x1024 source encoded into one BC4 block per pixel of a
// 256x256 target, and the blocks copied bit for bit into a BC4 texture. The demo runs it every
// frame; tools and benchmarks run the same pass on a device of their own.
#pragma once

#include <d3d10_1.h>

#include "renderer/Handles.h"

class Direct3D10Renderer;

// What the pass draws with.
struct CompressionPass {
    ShaderID shader;
    TextureID source;
    TextureID blockTarget;
    TextureID compressed;
    SamplerStateID sampler;
    RasterizerStateID raster;
    DepthStateID depth;

    // Encodes `source` into `blockTarget`, returns to the back buffer and copies the blocks into
    // `compressed`.
    void run(Direct3D10Renderer &renderer, ID3D10Device1 *device) const;
};

// The BC4 texture the blocks are copied into, made on the device and handed to the renderer;
// -1 when the device cannot make it.
TextureID createCompressedTexture(Direct3D10Renderer &renderer, ID3D10Device1 *device);

// The demo is built for a 1024x1024 source: one block per 4x4 tile.
constexpr int kSourceSize = 1024;
constexpr int kBlockTargetSize = kSourceSize / 4;
