// The compression pass and the BC4 texture it copies into.
#include "demo/CompressionPass.h"

#include "renderer/Direct3D10Renderer.h"

TextureID createCompressedTexture(Direct3D10Renderer &renderer, ID3D10Device1 *device, int sourceWidth,
                                  int sourceHeight) {
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(blocksAlong(sourceWidth) * 4);
    desc.Height = UINT(blocksAlong(sourceHeight) * 4);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_BC4_UNORM;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
    ID3D10Texture2D *bc4 = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &bc4)) || !bc4) return HANDLE_NONE;
    // The renderer takes over the reference: the texture dies with it.
    return renderer.wrapTexture(bc4);
}

void CompressionPass::run(Direct3D10Renderer &renderer, ID3D10Device1 *device) const {
    const TextureID targets[1] = {blockTarget};
    const int slices[1] = {-1};
    renderer.setRenderTargets(targets, 1, HANDLE_NONE, -1, slices);
    renderer.resetSelection(SEL_ALL);
    renderer.setRasterizerState(raster);
    renderer.setShader(shader);
    renderer.bindTexture("Tex", source);
    renderer.bindSamplerState("filter", sampler);
    // The size of one source texel in texture coordinates.
    const float invSize[2] = {1.0f / float(sourceWidth), 1.0f / float(sourceHeight)};
    renderer.setConstantBytes("invSize", invSize, sizeof invSize);
    renderer.setDepthState(depth, 0);
    // No vertex format, vertex buffer, index buffer or blend state is selected: none is bound.
    renderer.commitState();
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
    renderer.restoreBackBuffer();
    device->CopyResource(renderer.textures[compressed].resource.get(), renderer.textures[blockTarget].resource.get());
}
