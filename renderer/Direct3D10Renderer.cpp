// Direct3D10Renderer's life cycle and its per-state commits: every binding is compared with the
// cache first, and texture and sampler changes go out as one contiguous range per stage.
#include <cstdlib>
#include <cstring>

#include "renderer/Direct3D10Renderer.h"

Direct3D10Renderer::Direct3D10Renderer(ID3D10Device1 *d)
    : device(d), backBufferView(nullptr), depthBufferView(nullptr), dynamicVertexBuffer(HANDLE_NONE),
      dynamicVertexOffset(0), texturedShader(HANDLE_NONE), texturedVertexFormat(HANDLE_NONE), scaleBias{0, 0, 0, 0} {
    textureSlotCount = TEXTURE_SLOT_COUNT;
    renderTargetCount = COLOR_TARGET_COUNT;
    samplerSlotCount = SAMPLER_SLOT_COUNT;
    resetStateCache();
}

// The tables' holders would also release their objects when the base class's members go; they are
// emptied here instead, after ClearState unbinds everything, in the order the renderer has always
// released them in.
Direct3D10Renderer::~Direct3D10Renderer() {
    // Draws still held have no frame left to land in.
    heldBatchCount = 0;
    delete[] heldVertices;
    delete[] heldBatches;
    device->ClearState();
    eventQuery.reset();
    for (Shader &shader : shaders) releaseShader(shader);
    vertexFormats.clear();
    vertexBuffers.clear();
    indexBuffers.clear();
    samplerStates.clear();
    blendStates.clear();
    depthStates.clear();
    rasterizerStates.clear();
    for (int i = 0; i < textures.count; ++i) releaseTexture(i);
}

void Direct3D10Renderer::resetSelection(uint32_t flags) {
    Renderer::resetSelection(flags);
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        if (flags & SEL_SAMPLERS) {
            for (SamplerStateID &sampler : selectedSamplers[stage]) sampler = HANDLE_NONE;
        }
        if (flags & SEL_TEXTURES) {
            for (int slot = 0; slot < TEXTURE_SLOT_COUNT; ++slot) {
                selectedTextures[stage][slot] = HANDLE_NONE;
                selectedTextureSlices[stage][slot] = -1;
            }
        }
    }
}

// Committing rasterizer -1 binds rasterizer state 0 rather than unbinding, so the cache starts at
// -2 (HANDLE_UNCHANGED): the first commit of -1 must reach the device.
void Direct3D10Renderer::resetStateCache() {
    Renderer::resetStateCache();
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (int slot = 0; slot < TEXTURE_SLOT_COUNT; ++slot) {
            currentTextures[stage][slot] = HANDLE_NONE;
            currentTextureSlices[stage][slot] = -1;
        }
        for (SamplerStateID &sampler : currentSamplers[stage]) sampler = HANDLE_NONE;
    }
    currentRasterizerState = HANDLE_UNCHANGED;
    for (int32_t &stride : currentVertexStrides) stride = 0;
}

void Direct3D10Renderer::commitShader(ShaderID id) {
    if (id == currentShader) return;
    if (id < 0) {
        device->VSSetShader(nullptr);
        device->GSSetShader(nullptr);
        device->PSSetShader(nullptr);
    } else {
        const Shader &shader = shaders[id];
        device->VSSetShader(shader.vertexShader.get());
        device->GSSetShader(shader.geometryShader.get());
        device->PSSetShader(shader.pixelShader.get());
        // Each buffer at the register it declares: with none declared, buffer i at slot i.
        const int32_t *counts = shader.constantSlotCounts;
        if (counts[STAGE_VERTEX] > 0)
            device->VSSetConstantBuffers(0, UINT(counts[STAGE_VERTEX]), shader.constantBufferSlots[STAGE_VERTEX]);
        if (counts[STAGE_GEOMETRY] > 0)
            device->GSSetConstantBuffers(0, UINT(counts[STAGE_GEOMETRY]), shader.constantBufferSlots[STAGE_GEOMETRY]);
        if (counts[STAGE_PIXEL] > 0)
            device->PSSetConstantBuffers(0, UINT(counts[STAGE_PIXEL]), shader.constantBufferSlots[STAGE_PIXEL]);
    }
    currentShader = id;
}

void Direct3D10Renderer::commitVertexFormat(VertexFormatID id) {
    if (id == currentVertexFormat) return;
    device->IASetInputLayout(id < 0 ? nullptr : vertexFormats[id].inputLayout.get());
    currentVertexFormat = id;
}

// The stride comes from the current vertex format, so it is compared too: the same buffer at the
// same offset read through a format of another size must be bound again.
void Direct3D10Renderer::commitVertexBuffer(int stream, VertexBufferID id, int offset) {
    const int32_t stride =
        id >= 0 && currentVertexFormat >= 0 ? vertexFormats[currentVertexFormat].vertexSize[stream] : 0;
    if (id == currentVertexBuffers[stream] && offset == currentVertexOffsets[stream] &&
        stride == currentVertexStrides[stream])
        return;
    ID3D10Buffer *buffer = nullptr;
    UINT strideBytes = UINT(stride), byteOffset = 0;
    if (id >= 0) {
        buffer = vertexBuffers[id].buffer.get();
        byteOffset = UINT(offset);
    }
    device->IASetVertexBuffers(UINT(stream), 1, &buffer, &strideBytes, &byteOffset);
    currentVertexBuffers[stream] = id;
    currentVertexOffsets[stream] = offset;
    currentVertexStrides[stream] = stride;
}

void Direct3D10Renderer::commitIndexBuffer(IndexBufferID id) {
    if (id == currentIndexBuffer) return;
    if (id < 0) {
        device->IASetIndexBuffer(nullptr, DXGI_FORMAT_UNKNOWN, 0);
    } else {
        const IndexBuffer &buffer = indexBuffers[id];
        device->IASetIndexBuffer(buffer.buffer.get(),
                                 buffer.indexSize < 4 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT, 0);
    }
    currentIndexBuffer = id;
}

void Direct3D10Renderer::commitBlendState(BlendStateID id, uint32_t sampleMask) {
    if (id == currentBlendState && sampleMask == currentSampleMask) return;
    static const FLOAT blendFactor[4] = {0, 0, 0, 0};
    device->OMSetBlendState(id < 0 ? nullptr : blendStates[id].get(), blendFactor, sampleMask);
    currentBlendState = id;
    currentSampleMask = sampleMask;
}

void Direct3D10Renderer::commitDepthState(DepthStateID id, uint32_t stencilRef) {
    if (id == currentDepthState && stencilRef == currentStencilRef) return;
    device->OMSetDepthStencilState(id < 0 ? nullptr : depthStates[id].get(), stencilRef);
    currentDepthState = id;
    currentStencilRef = stencilRef;
}

// -1 binds the first rasterizer state ever made (solid, no culling) rather than the device's
// default, so that an unselected rasterizer still means the same thing on every device.
void Direct3D10Renderer::commitRasterizerState(RasterizerStateID id) {
    if (id == currentRasterizerState) return;
    if (id < 0) {
        device->RSSetState(rasterizerStates.count > 0 ? rasterizerStates[0].get() : nullptr);
    } else {
        device->RSSetState(rasterizerStates[id].get());
    }
    currentRasterizerState = id;
}

void Direct3D10Renderer::commitTextures() {
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const TextureID *selected = selectedTextures[stage];
        const int32_t *slices = selectedTextureSlices[stage];
        auto differs = [&](int slot) {
            return selected[slot] != currentTextures[stage][slot] || slices[slot] != currentTextureSlices[stage][slot];
        };
        int first = 0;
        while (first < TEXTURE_SLOT_COUNT && !differs(first)) ++first;
        if (first == TEXTURE_SLOT_COUNT) continue;
        int last = TEXTURE_SLOT_COUNT - 1;
        while (!differs(last)) --last;

        ID3D10ShaderResourceView *views[TEXTURE_SLOT_COUNT];
        for (int slot = first; slot <= last; ++slot) {
            TextureID id = selected[slot];
            ID3D10ShaderResourceView *view = nullptr;
            if (id >= 0 && id < textures.count) {
                const Texture &texture = textures[id];
                if (slices[slot] < 0) view = texture.shaderResourceView.get();
                // A slice beyond the texture's views (a caller error) binds nothing rather than
                // reading past the array.
                else if (texture.sliceResourceViews && slices[slot] < texture.arraySize)
                    view = texture.sliceResourceViews[slices[slot]].get();
            }
            views[slot - first] = view;
            currentTextures[stage][slot] = id;
            currentTextureSlices[stage][slot] = slices[slot];
        }
        UINT count = UINT(last - first + 1);
        if (stage == STAGE_VERTEX) device->VSSetShaderResources(UINT(first), count, views);
        else if (stage == STAGE_GEOMETRY) device->GSSetShaderResources(UINT(first), count, views);
        else device->PSSetShaderResources(UINT(first), count, views);
    }
}

void Direct3D10Renderer::commitSamplerStates() {
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const SamplerStateID *selected = selectedSamplers[stage];
        int first = 0;
        while (first < SAMPLER_SLOT_COUNT && selected[first] == currentSamplers[stage][first]) ++first;
        if (first == SAMPLER_SLOT_COUNT) continue;
        int last = SAMPLER_SLOT_COUNT - 1;
        while (selected[last] == currentSamplers[stage][last]) --last;

        ID3D10SamplerState *states[SAMPLER_SLOT_COUNT];
        for (int slot = first; slot <= last; ++slot) {
            states[slot - first] = selected[slot] < 0 || selected[slot] >= samplerStates.count
                                       ? nullptr
                                       : samplerStates[selected[slot]].get();
            currentSamplers[stage][slot] = selected[slot];
        }
        UINT count = UINT(last - first + 1);
        if (stage == STAGE_VERTEX) device->VSSetSamplers(UINT(first), count, states);
        else if (stage == STAGE_GEOMETRY) device->GSSetSamplers(UINT(first), count, states);
        else device->PSSetSamplers(UINT(first), count, states);
    }
}
