// Immediate 2D drawing from client memory through one 64 KiB streaming buffer (appended with
// no-overwrite, discarded only when a batch would not fit) and two built-in shaders; also the
// target clears and the frame-level flush and wait.
#include <cstdio>
#include <cstring>

#include "renderer/Direct3D10Renderer.h"

namespace {

constexpr int kStreamingBytes = 65536;
// Vertex sizes of the two built-in formats: x, y for coloured drawing, x, y, u, v for textured.
constexpr int kPlainVertexBytes = 2 * sizeof(float);
constexpr int kTexturedVertexBytes = 4 * sizeof(float);

const char kPlainVertex[] =
    "float4 scaleBias;float4 main(float4 position: Position): SV_Position {\tposition.xy = position.xy * "
    "scaleBias.xy + scaleBias.zw;\treturn position;}";
const char kPlainPixel[] = "float4 color;float4 main() : SV_Target {\treturn color;}";
const char kTexturedHeader[] =
    "struct VsIn {\tfloat4 position: Position;\tfloat2 texCoord: TexCoord;};struct PsIn {\tfloat4 position: "
    "SV_Position;\tfloat2 texCoord: TexCoord;};\n";
const char kTexturedVertex[] =
    "float4 scaleBias;PsIn main(VsIn In){\tPsIn Out;\tOut.position = In.position;\tOut.position.xy = "
    "Out.position.xy * scaleBias.xy + scaleBias.zw;\tOut.texCoord = In.texCoord;\treturn Out;}";
const char kTexturedPixel[] =
    "Texture2D Base: register(t0);SamplerState base: register(s0);float4 color;float4 main(PsIn In) : "
    "SV_Target {\treturn Base.Sample(base, In.texCoord) * color;}";

const float kWhite[4] = {1, 1, 1, 1};

}  // namespace

void Direct3D10Renderer::setOrtho2D(float left, float right, float top, float bottom) {
    scaleBias[0] = 2.0f / (right - left);
    scaleBias[1] = 2.0f / (top - bottom);
    scaleBias[2] = -1.0f;
    scaleBias[3] = 1.0f;
}

// Returns the byte offset of the copy, or -1 when it cannot be made (no buffer, or a batch larger
// than the whole buffer).
int Direct3D10Renderer::uploadDynamicVertices(const void *data, int size) {
    if (size <= 0 || size > kStreamingBytes) return -1;
    if (dynamicVertexBuffer < 0) {
        dynamicVertexBuffer = createVertexBuffer(kStreamingBytes, BUFFER_DYNAMIC, nullptr);
        if (dynamicVertexBuffer < 0) return -1;
    }
    ID3D10Buffer *buffer = vertexBuffers[dynamicVertexBuffer].buffer.get();
    D3D10_MAP mapType = D3D10_MAP_WRITE_NO_OVERWRITE;
    if (dynamicVertexOffset + size > kStreamingBytes) {
        mapType = D3D10_MAP_WRITE_DISCARD;
        dynamicVertexOffset = 0;
    }
    void *memory = nullptr;
    if (FAILED(buffer->Map(mapType, 0, &memory)) || !memory) return -1;
    std::memcpy(static_cast<uint8_t *>(memory) + dynamicVertexOffset, data, size_t(size));
    buffer->Unmap();
    int offset = dynamicVertexOffset;
    dynamicVertexOffset += size;
    return offset;
}

void Direct3D10Renderer::selectImmediate(ShaderID shader, VertexFormatID format, int offset, BlendStateID blendState,
                                         DepthStateID depthState, const float *color) {
    resetSelection(SEL_ALL);
    setShader(shader);
    setConstantBytes("scaleBias", scaleBias, sizeof(scaleBias));
    setConstantBytes("color", color ? color : kWhite, sizeof(kWhite));
    setBlendState(blendState, 0xFFFFFFFF);
    setDepthState(depthState, 0);
    setVertexFormat(format);
    setVertexBuffer(0, dynamicVertexBuffer, offset);
}

void Direct3D10Renderer::drawColored(int primitive, const void *vertices, int vertexCount, BlendStateID blendState,
                                     DepthStateID depthState, const float *color) {
    if (!vertices) {
        std::fprintf(stderr, "renderer: drawColored: no vertices given\n");
        return;
    }
    int offset = uploadDynamicVertices(vertices, vertexCount * kPlainVertexBytes);
    if (offset < 0) return;
    if (plainShader < 0) {
        plainShader = createShader(kPlainVertex, nullptr, kPlainPixel, 0, 0, 0, nullptr, nullptr, nullptr);
        if (plainShader < 0) return;
        const AttributeDesc position = {0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2};
        plainVertexFormat = createVertexFormat(&position, 1, plainShader);
    }
    if (plainVertexFormat < 0) return;
    selectImmediate(plainShader, plainVertexFormat, offset, blendState, depthState, color);
    commitState();
    device->IASetPrimitiveTopology(topologyOf(primitive));
    device->Draw(UINT(vertexCount), 0);
}

void Direct3D10Renderer::drawTexturedPrims(int primitive, const void *vertices, int vertexCount, TextureID texture,
                                           SamplerStateID sampler, BlendStateID blendState, DepthStateID depthState,
                                           const float *color) {
    if (!vertices) {
        std::fprintf(stderr, "renderer: drawTexturedPrims: no vertices given\n");
        return;
    }
    int offset = uploadDynamicVertices(vertices, vertexCount * kTexturedVertexBytes);
    if (offset < 0) return;
    if (texturedShader < 0) {
        texturedShader =
            createShader(kTexturedVertex, nullptr, kTexturedPixel, 0, 0, 0, kTexturedHeader, nullptr, nullptr);
        if (texturedShader < 0) return;
        const AttributeDesc attributes[2] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2},
                                             {0, ATTRIBUTE_TEXCOORD, COMPONENT_FLOAT, 2}};
        texturedVertexFormat = createVertexFormat(attributes, 2, texturedShader);
    }
    if (texturedVertexFormat < 0) return;
    selectImmediate(texturedShader, texturedVertexFormat, offset, blendState, depthState, color);
    bindTexture("Base", texture);
    bindSamplerState("base", sampler);
    commitState();
    device->IASetPrimitiveTopology(topologyOf(primitive));
    device->Draw(UINT(vertexCount), 0);
}

void Direct3D10Renderer::clearTargets(bool clearColor, bool clearDepth, bool clearStencil, const float *color,
                                      float depth, uint32_t stencil) {
    if (clearColor) {
        if (currentColorTargets[0] == TARGET_BACK_BUFFER && backBufferView)
            device->ClearRenderTargetView(backBufferView, color);
        for (int i = 0; i < COLOR_TARGET_COUNT; ++i) {
            TextureID id = currentColorTargets[i];
            if (id < 0) continue;
            const Texture &t = textures[id];
            int slice = currentColorSlices[i];
            ID3D10RenderTargetView *view = nullptr;
            if (slice < 0) view = t.renderTargetView.get();
            else if (t.sliceTargetViews && slice < t.arraySize) view = t.sliceTargetViews[slice].get();
            if (view) device->ClearRenderTargetView(view, color);
        }
    }
    if (clearDepth || clearStencil) {
        UINT flags = (clearDepth ? UINT(D3D10_CLEAR_DEPTH) : 0u) | (clearStencil ? UINT(D3D10_CLEAR_STENCIL) : 0u);
        ID3D10DepthStencilView *view = nullptr;
        if (currentDepthTarget == TARGET_DEPTH_BUFFER) {
            view = depthBufferView;
        } else if (currentDepthTarget >= 0) {
            const Texture &t = textures[currentDepthTarget];
            if (currentDepthSlice < 0) view = t.depthStencilView.get();
            else if (t.sliceDepthViews && currentDepthSlice < t.arraySize)
                view = t.sliceDepthViews[currentDepthSlice].get();
        }
        if (view) device->ClearDepthStencilView(view, flags, depth, UINT8(stencil));
    }
}

void Direct3D10Renderer::flushCommands() { device->Flush(); }

void Direct3D10Renderer::waitForGpu() {
    if (!eventQuery) {
        D3D10_QUERY_DESC desc = {D3D10_QUERY_EVENT, 0};
        if (FAILED(device->CreateQuery(&desc, eventQuery.put()))) eventQuery.reset();
        if (!eventQuery) return;  // nothing to wait on
    }
    eventQuery->End();
    device->Flush();
    uint32_t done = 0;
    // Spins until the device reports the work finished; a device error ends the wait too.
    for (;;) {
        HRESULT hr = eventQuery->GetData(&done, sizeof(done), 0);
        if (FAILED(hr) || done != 0) break;
    }
}
