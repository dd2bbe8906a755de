// Immediate 2D drawing from client memory. Draws are held in client memory and submitted
// together: one map of the streaming buffer (appended with no-overwrite, discarded only when the
// held vertices would not fit after what the buffer already holds), then one device draw per run
// of consecutive draws whose state is the same. Coloured and textured draws share one shader and
// carry their colour, and whether they sample the texture, in their vertices, so a coloured draw
// joins the textured draws around it and no constant is written while the device still draws
// with it. Triangle strips are held as the triangle lists they stand for, so that they join too.
// Every device draw costs the driver per-draw work (and some drivers a state record each), so a
// dialog's widgets land in a few draws. Also the target clears and the frame-level flush and
// wait.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"

namespace {

// Held vertices are x, y, u, v, which of its batch's textures is sampled (0 for none, 1 or 2),
// and the colour (r, g, b, a); coloured ones take the centre of the texture as (u, v).
constexpr int kHeldVertexFloats = 9;
constexpr int kHeldVertexBytes = kHeldVertexFloats * sizeof(float);
// The most vertices held at once, and the streaming buffer that takes them.
constexpr int kHeldVertices = 8192;
constexpr int kStreamingBytes = kHeldVertices * kHeldVertexBytes;

// The colour is the same at every vertex of a draw and taken as it is, not interpolated: the
// product is the texel times the draw's colour exactly.
// A coloured vertex reads exactly white: the texels it samples are not used. Which texture a
// vertex shows (0: none, 1: Base, 2: Second, so that a batch may hold draws of two textures)
// travels as the texture coordinate's z, the same at every vertex of a draw, so it interpolates
// to itself without an interpolant of its own: each interpolant is stored with every triangle the
// driver bins.
const char kTexturedHeader[] =
    "struct VsIn {\tfloat4 position: Position;\tfloat3 texCoord: TexCoord0;\tfloat4 color: TexCoord1;};struct "
    "PsIn {\tfloat4 position: SV_Position;\tfloat3 texCoord: TexCoord0;\tnointerpolation float4 color: "
    "TexCoord1;};\n";
const char kTexturedVertex[] =
    "float4 scaleBias;PsIn main(VsIn In){\tPsIn Out;\tOut.position = In.position;\tOut.position.xy = "
    "Out.position.xy * scaleBias.xy + scaleBias.zw;\tOut.texCoord = In.texCoord;\tOut.color = In.color;\treturn "
    "Out;}";
// Both textures are sampled before the choice, so no sampling sits in flow control.
const char kTexturedPixel[] =
    "Texture2D Base: register(t0);Texture2D Second: register(t1);SamplerState base: register(s0);SamplerState "
    "second: register(s1);float4 main(PsIn In) : SV_Target {\tfloat4 a = Base.Sample(base, In.texCoord.xy);\t"
    "float4 b = Second.Sample(second, In.texCoord.xy);\tfloat4 texel = float4(1, 1, 1, 1);\tif (In.texCoord.z > "
    "1.5) texel = b;\telse if (In.texCoord.z > 0.5) texel = a;\treturn texel * In.color;}";

const float kWhite[4] = {1, 1, 1, 1};

// Lists of separate primitives can take the next draw's vertices as more of the same; strips
// cannot.
bool joinable(int primitive) {
    return primitive == PRIMITIVE_TRIANGLE_LIST || primitive == PRIMITIVE_LINE_LIST ||
           primitive == PRIMITIVE_POINT_LIST;
}

// How a blend state treats a source of alpha 1 with target 0 alone bound: `kReplace` writes the
// source (no blending, every channel written), `kSourceOver` blends by source alpha and so writes
// that same source; anything else may differ from both.
enum class BlendKind { kOther, kReplace, kSourceOver };

BlendKind blendKind(ID3D10BlendState *state) {
    if (!state) return BlendKind::kReplace;  // what an unselected blend state commits
    D3D10_BLEND_DESC d;
    state->GetDesc(&d);
    if (d.AlphaToCoverageEnable) return BlendKind::kOther;
    for (int i = 0; i < 8; ++i)
        if (d.RenderTargetWriteMask[i] != D3D10_COLOR_WRITE_ENABLE_ALL || (i > 0 && d.BlendEnable[i]))
            return BlendKind::kOther;
    if (!d.BlendEnable[0]) return BlendKind::kReplace;
    const bool over = d.SrcBlend == D3D10_BLEND_SRC_ALPHA && d.DestBlend == D3D10_BLEND_INV_SRC_ALPHA &&
                      d.BlendOp == D3D10_BLEND_OP_ADD && d.SrcBlendAlpha == D3D10_BLEND_SRC_ALPHA &&
                      d.DestBlendAlpha == D3D10_BLEND_INV_SRC_ALPHA && d.BlendOpAlpha == D3D10_BLEND_OP_ADD;
    return over ? BlendKind::kSourceOver : BlendKind::kOther;
}

}  // namespace

void Direct3D10Renderer::setOrtho2D(float left, float right, float top, float bottom) {
    scaleBias[0] = 2.0f / (right - left);
    scaleBias[1] = 2.0f / (top - bottom);
    scaleBias[2] = -1.0f;
    scaleBias[3] = 1.0f;
}

// Returns the byte offset of the copy, or -1 when it cannot be made (no buffer, or more than the
// whole buffer).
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

// The shader, its vertex format, the white texture and the held-draw storage, made once.
bool Direct3D10Renderer::makeImmediateResources() {
    if (texturedShader < 0) {
        texturedShader =
            createShader(kTexturedVertex, nullptr, kTexturedPixel, 0, 0, 0, kTexturedHeader, nullptr, nullptr);
        if (texturedShader < 0) return false;
        const AttributeDesc attributes[3] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2},
                                             {0, ATTRIBUTE_TEXCOORD, COMPONENT_FLOAT, 3},
                                             {0, ATTRIBUTE_TEXCOORD, COMPONENT_FLOAT, 4}};
        texturedVertexFormat = createVertexFormat(attributes, 3, texturedShader);
    }
    if (texturedVertexFormat < 0) return false;
    if (whiteTexture < 0) {
        Image white;
        uint8_t *texel = white.createEmpty(FORMAT_RGBA8, 2, 2);
        if (!texel) return false;
        std::memset(texel, 0xFF, 16);
        whiteTexture = createTexture(white, HANDLE_NONE, 0);
        if (whiteTexture < 0) return false;
    }
    if (whiteSampler < 0) {
        whiteSampler = createSamplerState(FILTER_POINT, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0.0f, 1, 0);
        if (whiteSampler < 0) return false;
    }
    if (!heldVertices) heldVertices = new uint8_t[kStreamingBytes];
    if (!heldBatches) heldBatches = new HeldBatch[kHeldBatchCapacity];
    return true;
}

// Whether two blend states give the same pixels for the held draws of alpha-1 colour: one
// replaces, the other blends by source alpha, and the back buffer alone is bound (its values are
// normalised, so what blending keeps of them, times 0, is 0).
bool Direct3D10Renderer::blendsAgreeForOpaque(BlendStateID a, BlendStateID b) const {
    if (currentColorTargets[0] != TARGET_BACK_BUFFER) return false;
    for (int i = 1; i < COLOR_TARGET_COUNT; ++i)
        if (currentColorTargets[i] != HANDLE_NONE) return false;
    const BlendKind ka = blendKind(a < 0 ? nullptr : blendStates[a].get());
    const BlendKind kb = blendKind(b < 0 ? nullptr : blendStates[b].get());
    return (ka == BlendKind::kReplace && kb == BlendKind::kSourceOver) ||
           (ka == BlendKind::kSourceOver && kb == BlendKind::kReplace);
}

// Holds a draw of vertexCount client vertices (x, y, and u, v when `textured`) with this state:
// as more of the last held batch when it has a list primitive and a state that draws the same,
// else as a new batch; the held draws are submitted first when there is no room left. A triangle
// strip is held as its triangles, each in the orientation the strip gives it, unless they would
// not fit in the streaming buffer. False when the draw cannot be made.
bool Direct3D10Renderer::holdBatch(int primitive, const void *client, int vertexCount, bool textured, TextureID texture,
                                   SamplerStateID sampler, BlendStateID blendState, DepthStateID depthState,
                                   const float *color) {
    if (vertexCount <= 0 || vertexCount > kHeldVertices) return false;
    const bool asList = primitive == PRIMITIVE_TRIANGLE_STRIP && 3 * (vertexCount - 2) <= kHeldVertices;
    const int heldCount = asList ? 3 * std::max(vertexCount - 2, 0) : vertexCount;
    if (heldCount == 0) return true;  // a strip of fewer than three vertices draws nothing
    if (asList) primitive = PRIMITIVE_TRIANGLE_LIST;
    const int bytes = heldCount * kHeldVertexBytes;
    if (heldBytes + bytes > kStreamingBytes || heldBatchCount == kHeldBatchCapacity) drawHeldBatches();
    const float *tint = color ? color : kWhite;
    const float *in = static_cast<const float *>(client);
    const int stride = textured ? 4 : 2;
    float *out = reinterpret_cast<float *>(heldVertices + heldBytes);
    for (int i = 0; i < heldCount; ++i, out += kHeldVertexFloats) {
        int v = i;
        if (asList) {
            // Triangle t of a strip is (t, t + 1, t + 2), its first two swapped when t is odd.
            const int t = i / 3, corner = i % 3;
            v = t + ((t & 1) && corner < 2 ? 1 - corner : corner);
        }
        const float *vertex = in + v * stride;
        out[0] = vertex[0];
        out[1] = vertex[1];
        out[2] = textured ? vertex[2] : 0.5f;
        out[3] = textured ? vertex[3] : 0.5f;
        out[4] = textured ? 1.0f : 0.0f;
        std::memcpy(out + 5, tint, 4 * sizeof(float));
    }
    const bool opaque = !textured && tint[3] == 1.0f;
    if (heldBatchCount > 0) {
        HeldBatch &last = heldBatches[heldBatchCount - 1];
        // Which of the batch's two textures this draw samples: 0 for none.
        int slot = 0;
        if (textured) {
            if (last.coloredOnly || (last.texture == texture && last.sampler == sampler)) slot = 1;
            else if (!last.hasSecond || (last.second == texture && last.secondSampler == sampler)) slot = 2;
        }
        bool blendMatches = last.blendState == blendState;
        bool takeBlend = false;
        if (!blendMatches && (opaque || last.opaqueColors) && blendsAgreeForOpaque(last.blendState, blendState)) {
            blendMatches = true;
            takeBlend = !opaque;  // the batch holds alpha-1 colour alone: it takes this draw's blend
        }
        if (joinable(primitive) && last.primitive == primitive && (!textured || slot) && blendMatches &&
            last.depthState == depthState && std::memcmp(last.scaleBias, scaleBias, sizeof scaleBias) == 0) {
            if (slot == 1 && last.coloredOnly) {
                last.texture = texture;
                last.sampler = sampler;
                last.coloredOnly = false;
            } else if (slot == 2) {
                last.second = texture;
                last.secondSampler = sampler;
                last.hasSecond = true;
                float *z = reinterpret_cast<float *>(heldVertices + heldBytes) + 4;
                for (int i = 0; i < heldCount; ++i, z += kHeldVertexFloats) *z = 2.0f;
            }
            if (takeBlend) last.blendState = blendState;
            last.opaqueColors = last.opaqueColors && opaque;
            last.vertexCount += heldCount;
            heldBytes += bytes;
            return true;
        }
    }
    // A coloured batch keeps the sampler of the batch before it, so that only the texture changes.
    if (!textured) {
        texture = whiteTexture;
        sampler = heldBatchCount > 0 ? heldBatches[heldBatchCount - 1].sampler : HANDLE_NONE;
        if (sampler < 0) sampler = whiteSampler;
    }
    HeldBatch &batch = heldBatches[heldBatchCount++];
    batch = {primitive, heldBytes,  heldCount,  texture,
             sampler,   blendState, depthState, {scaleBias[0], scaleBias[1], scaleBias[2], scaleBias[3]}};
    batch.coloredOnly = !textured;
    batch.opaqueColors = opaque;
    heldBytes += bytes;
    return true;
}

void Direct3D10Renderer::drawHeldBatches() {
    if (heldBatchCount == 0 || drawingHeld) return;
    drawingHeld = true;
    // The caller's selection is put back afterwards: it may be half made when this runs.
    const ShaderID shader = selectedShader;
    const VertexFormatID format = selectedVertexFormat;
    VertexBufferID buffers[VERTEX_STREAM_COUNT];
    int32_t offsets[VERTEX_STREAM_COUNT];
    std::memcpy(buffers, selectedVertexBuffers, sizeof buffers);
    std::memcpy(offsets, selectedVertexOffsets, sizeof offsets);
    const IndexBufferID indexBuffer = selectedIndexBuffer;
    const DepthStateID depth = selectedDepthState;
    const uint32_t stencilRef = selectedStencilRef;
    const BlendStateID blend = selectedBlendState;
    const uint32_t sampleMask = selectedSampleMask;
    const RasterizerStateID rasterizer = selectedRasterizerState;
    TextureID stageTextures[STAGE_COUNT][TEXTURE_SLOT_COUNT];
    int32_t stageSlices[STAGE_COUNT][TEXTURE_SLOT_COUNT];
    SamplerStateID stageSamplers[STAGE_COUNT][SAMPLER_SLOT_COUNT];
    std::memcpy(stageTextures, selectedTextures, sizeof stageTextures);
    std::memcpy(stageSlices, selectedTextureSlices, sizeof stageSlices);
    std::memcpy(stageSamplers, selectedSamplers, sizeof stageSamplers);

    const int base = uploadDynamicVertices(heldVertices, heldBytes);
    if (base >= 0) {
        D3D10_PRIMITIVE_TOPOLOGY topology = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
        for (int i = 0; i < heldBatchCount; ++i) {
            const HeldBatch &batch = heldBatches[i];
            resetSelection(SEL_ALL);
            setShader(texturedShader);
            setConstantBytes("scaleBias", batch.scaleBias, sizeof batch.scaleBias);
            setBlendState(batch.blendState, 0xFFFFFFFF);
            setDepthState(batch.depthState, 0);
            setVertexFormat(texturedVertexFormat);
            // One binding for all of them; each draw starts at its own vertex.
            setVertexBuffer(0, dynamicVertexBuffer, base);
            bindTexture("Base", batch.texture);
            bindSamplerState("base", batch.sampler);
            if (batch.hasSecond) {
                bindTexture("Second", batch.second);
                bindSamplerState("second", batch.secondSampler);
            } else {
                // A batch of one texture shows nothing of the second (slot 1, as the pixel stage
                // declares it): it keeps whatever the slot holds, so that neither this commit nor
                // the next user's makes a call for it.
                selectedTextures[STAGE_PIXEL][1] = currentTextures[STAGE_PIXEL][1];
                selectedTextureSlices[STAGE_PIXEL][1] = currentTextureSlices[STAGE_PIXEL][1];
                selectedSamplers[STAGE_PIXEL][1] = currentSamplers[STAGE_PIXEL][1];
            }
            commitState();
            if (topologyOf(batch.primitive) != topology) {
                topology = topologyOf(batch.primitive);
                device->IASetPrimitiveTopology(topology);
            }
            device->Draw(UINT(batch.vertexCount), UINT(batch.firstByte / kHeldVertexBytes));
        }
    }
    heldBatchCount = 0;
    heldBytes = 0;

    selectedShader = shader;
    selectedVertexFormat = format;
    std::memcpy(selectedVertexBuffers, buffers, sizeof buffers);
    std::memcpy(selectedVertexOffsets, offsets, sizeof offsets);
    selectedIndexBuffer = indexBuffer;
    selectedDepthState = depth;
    selectedStencilRef = stencilRef;
    selectedBlendState = blend;
    selectedSampleMask = sampleMask;
    selectedRasterizerState = rasterizer;
    std::memcpy(selectedTextures, stageTextures, sizeof stageTextures);
    std::memcpy(selectedTextureSlices, stageSlices, sizeof stageSlices);
    std::memcpy(selectedSamplers, stageSamplers, sizeof stageSamplers);
    drawingHeld = false;
}

void Direct3D10Renderer::drawColored(int primitive, const void *vertices, int vertexCount, BlendStateID blendState,
                                     DepthStateID depthState, const float *color) {
    if (!vertices) {
        std::fprintf(stderr, "renderer: drawColored: no vertices given\n");
        return;
    }
    if (makeImmediateResources())
        holdBatch(primitive, vertices, vertexCount, false, whiteTexture, whiteSampler, blendState, depthState, color);
}

void Direct3D10Renderer::drawTexturedPrims(int primitive, const void *vertices, int vertexCount, TextureID texture,
                                           SamplerStateID sampler, BlendStateID blendState, DepthStateID depthState,
                                           const float *color) {
    if (!vertices) {
        std::fprintf(stderr, "renderer: drawTexturedPrims: no vertices given\n");
        return;
    }
    if (makeImmediateResources())
        holdBatch(primitive, vertices, vertexCount, true, texture, sampler, blendState, depthState, color);
}

void Direct3D10Renderer::clearTargets(bool clearColor, bool clearDepth, bool clearStencil, const float *color,
                                      float depth, uint32_t stencil) {
    drawHeldBatches();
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

void Direct3D10Renderer::flushCommands() {
    drawHeldBatches();
    device->Flush();
}

void Direct3D10Renderer::waitForGpu() {
    drawHeldBatches();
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
