// The demo's compression pass: the source encoded into one BC4 block per pixel of a target a
// quarter of its size (the demo's 1024x1024 picture into 256x256 blocks), and the blocks copied
// bit for bit into a BC4 texture. The demo runs it every frame; tools and benchmarks run the same
// pass on a device of their own, on pictures of any size.
#pragma once

#include <d3d10_1.h>

#include "renderer/Handles.h"

class Direct3D10Renderer;

// The demo is built for a 1024x1024 source: one block per 4x4 tile.
constexpr int kSourceSize = 1024;
constexpr int kBlockTargetSize = kSourceSize / 4;
// Blocks along a side of `texels` texels: the last block of a side that is not a multiple of 4
// is padded.
constexpr int blocksAlong(int texels) { return (texels + 3) / 4; }

// What the pass draws with.
struct CompressionPass {
    ShaderID shader;
    TextureID source;
    TextureID blockTarget;
    TextureID compressed;
    SamplerStateID sampler;
    RasterizerStateID raster;
    DepthStateID depth;
    // The source's size in texels. Tiles that pass its right or bottom edge read the edge texels
    // again (the sampler clamps), which is how the format's edge blocks are padded.
    int sourceWidth = kSourceSize, sourceHeight = kSourceSize;

    // Encodes `source` into `blockTarget`, returns to the back buffer and copies the blocks into
    // `compressed`.
    void run(Direct3D10Renderer &renderer, ID3D10Device1 *device) const;
};

// The BC4 texture the blocks are copied into, whole blocks for a source of the given size, made
// on the device and handed to the renderer; -1 when the device cannot make it.
TextureID createCompressedTexture(Direct3D10Renderer &renderer, ID3D10Device1 *device, int sourceWidth = kSourceSize,
                                  int sourceHeight = kSourceSize);
