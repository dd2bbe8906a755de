// Direct3D10Renderer's life cycle and its per-state commits: every binding is compared with the
// cache first, and texture and sampler changes go out as one contiguous range per stage.
#include <cstdlib>
#include <cstring>

#include "renderer/Direct3D10Renderer.h"

Direct3D10Renderer::Direct3D10Renderer(ID3D10Device1 *d)
    : device(d), backBufferView(nullptr), depthBufferView(nullptr), dynamicVertexBuffer(-1),
      dynamicVertexOffset(0), plainShader(-1), texturedShader(-1), plainVertexFormat(-1),
      texturedVertexFormat(-1), scaleBias{0, 0, 0, 0}, eventQuery(nullptr) {
    textureSlotCount = 16;
    renderTargetCount = 8;
    samplerSlotCount = 16;
    resetStateCache();
}

template <typename T>
static void releaseAll(Array<T *> &table) {
    for (T *object : table)
        if (object) object->Release();
}

Direct3D10Renderer::~Direct3D10Renderer() {
    device->ClearState();
    if (eventQuery) eventQuery->Release();
    for (Shader &shader : shaders) releaseShader(shader);
    for (VertexFormat &format : vertexFormats)
        if (format.inputLayout) format.inputLayout->Release();
    for (VertexBuffer &buffer : vertexBuffers)
        if (buffer.buffer) buffer.buffer->Release();
    for (IndexBuffer &buffer : indexBuffers)
        if (buffer.buffer) buffer.buffer->Release();
    releaseAll(samplerStates);
    releaseAll(blendStates);
    releaseAll(depthStates);
    releaseAll(rasterizerStates);
    for (int i = 0; i < textures.count; ++i) releaseTexture(i);
}

void Direct3D10Renderer::resetSelection(uint32_t flags) {
    Renderer::resetSelection(flags);
    for (int stage = 0; stage < 3; ++stage) {
        for (int slot = 0; slot < 16; ++slot) {
            if (flags & SEL_SAMPLERS) selectedSamplers[stage][slot] = -1;
            if (flags & SEL_TEXTURES) {
                selectedTextures[stage][slot] = -1;
                selectedTextureSlices[stage][slot] = -1;
            }
        }
    }
}

// Committing rasterizer -1 binds rasterizer state 0 rather than unbinding, so the cache starts at
// -2: the first commit of -1 must reach the device.
void Direct3D10Renderer::resetStateCache() {
    Renderer::resetStateCache();
    for (int stage = 0; stage < 3; ++stage) {
        for (int slot = 0; slot < 16; ++slot) {
            currentTextures[stage][slot] = -1;
            currentTextureSlices[stage][slot] = -1;
            currentSamplers[stage][slot] = -1;
        }
    }
    currentRasterizerState = -2;
}

void Direct3D10Renderer::commitShader(ShaderID id) {
    if (id == currentShader) return;
    if (id < 0) {
        device->VSSetShader(nullptr);
        device->GSSetShader(nullptr);
        device->PSSetShader(nullptr);
    } else {
        const Shader &shader = shaders[id];
        device->VSSetShader(shader.vertexShader);
        device->GSSetShader(shader.geometryShader);
        device->PSSetShader(shader.pixelShader);
        if (shader.constantBufferCounts[0] > 0)
            device->VSSetConstantBuffers(0, UINT(shader.constantBufferCounts[0]), shader.constantBuffers[0]);
        if (shader.constantBufferCounts[1] > 0)
            device->GSSetConstantBuffers(0, UINT(shader.constantBufferCounts[1]), shader.constantBuffers[1]);
        if (shader.constantBufferCounts[2] > 0)
            device->PSSetConstantBuffers(0, UINT(shader.constantBufferCounts[2]), shader.constantBuffers[2]);
    }
    currentShader = id;
}

void Direct3D10Renderer::commitVertexFormat(VertexFormatID id) {
    if (id == currentVertexFormat) return;
    device->IASetInputLayout(id < 0 ? nullptr : vertexFormats[id].inputLayout);
    currentVertexFormat = id;
}

void Direct3D10Renderer::commitVertexBuffer(int stream, VertexBufferID id, int offset) {
    if (id == currentVertexBuffers[stream] && offset == currentVertexOffsets[stream]) return;
    ID3D10Buffer *buffer = nullptr;
    UINT stride = 0, byteOffset = 0;
    if (id >= 0) {
        buffer = vertexBuffers[id].buffer;
        stride = currentVertexFormat >= 0 ? UINT(vertexFormats[currentVertexFormat].vertexSize[stream]) : 0;
        byteOffset = UINT(offset);
    }
    device->IASetVertexBuffers(UINT(stream), 1, &buffer, &stride, &byteOffset);
    currentVertexBuffers[stream] = id;
    currentVertexOffsets[stream] = offset;
}

void Direct3D10Renderer::commitIndexBuffer(IndexBufferID id) {
    if (id == currentIndexBuffer) return;
    if (id < 0) {
        device->IASetIndexBuffer(nullptr, DXGI_FORMAT_UNKNOWN, 0);
    } else {
        const IndexBuffer &buffer = indexBuffers[id];
        device->IASetIndexBuffer(buffer.buffer,
                                 buffer.indexSize < 4 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT, 0);
    }
    currentIndexBuffer = id;
}

void Direct3D10Renderer::commitBlendState(BlendStateID id, uint32_t sampleMask) {
    if (id == currentBlendState && sampleMask == currentSampleMask) return;
    static const FLOAT blendFactor[4] = {0, 0, 0, 0};
    device->OMSetBlendState(id < 0 ? nullptr : blendStates[id], blendFactor, sampleMask);
    currentBlendState = id;
    currentSampleMask = sampleMask;
}

void Direct3D10Renderer::commitDepthState(DepthStateID id, uint32_t stencilRef) {
    if (id == currentDepthState && stencilRef == currentStencilRef) return;
    device->OMSetDepthStencilState(id < 0 ? nullptr : depthStates[id], stencilRef);
    currentDepthState = id;
    currentStencilRef = stencilRef;
}

// -1 binds the first rasterizer state ever made (solid, no culling) rather than the device's
// default, so that an unselected rasterizer still means the same thing on every device.
void Direct3D10Renderer::commitRasterizerState(RasterizerStateID id) {
    if (id == currentRasterizerState) return;
    if (id < 0) {
        device->RSSetState(rasterizerStates.count > 0 ? rasterizerStates[0] : nullptr);
    } else {
        device->RSSetState(rasterizerStates[id]);
    }
    currentRasterizerState = id;
}

void Direct3D10Renderer::commitTextures() {
    for (int stage = 0; stage < 3; ++stage) {
        const TextureID *selected = selectedTextures[stage];
        const int32_t *slices = selectedTextureSlices[stage];
        auto differs = [&](int slot) {
            return selected[slot] != currentTextures[stage][slot] ||
                   slices[slot] != currentTextureSlices[stage][slot];
        };
        int first = 0;
        while (first < 16 && !differs(first)) ++first;
        if (first == 16) continue;
        int last = 15;
        while (!differs(last)) --last;

        ID3D10ShaderResourceView *views[16];
        for (int slot = first; slot <= last; ++slot) {
            TextureID id = selected[slot];
            ID3D10ShaderResourceView *view = nullptr;
            if (id >= 0) {
                const Texture &texture = textures[id];
                if (slices[slot] < 0) view = texture.shaderResourceView;
                // A slice beyond the texture's views (a caller error) binds nothing rather than
                // reading past the array.
                else if (texture.sliceResourceViews && slices[slot] < texture.arraySize)
                    view = texture.sliceResourceViews[slices[slot]];
            }
            views[slot - first] = view;
            currentTextures[stage][slot] = id;
            currentTextureSlices[stage][slot] = slices[slot];
        }
        UINT count = UINT(last - first + 1);
        if (stage == 0) device->VSSetShaderResources(UINT(first), count, views);
        else if (stage == 1) device->GSSetShaderResources(UINT(first), count, views);
        else device->PSSetShaderResources(UINT(first), count, views);
    }
}

void Direct3D10Renderer::commitSamplerStates() {
    for (int stage = 0; stage < 3; ++stage) {
        const SamplerStateID *selected = selectedSamplers[stage];
        int first = 0;
        while (first < 16 && selected[first] == currentSamplers[stage][first]) ++first;
        if (first == 16) continue;
        int last = 15;
        while (selected[last] == currentSamplers[stage][last]) --last;

        ID3D10SamplerState *states[16];
        for (int slot = first; slot <= last; ++slot) {
            states[slot - first] = selected[slot] < 0 ? nullptr : samplerStates[selected[slot]];
            currentSamplers[stage][slot] = selected[slot];
        }
        UINT count = UINT(last - first + 1);
        if (stage == 0) device->VSSetSamplers(UINT(first), count, states);
        else if (stage == 1) device->GSSetSamplers(UINT(first), count, states);
        else device->PSSetSamplers(UINT(first), count, states);
    }
}
