// Immutable state objects, vertex formats and buffers, and the two draw calls. The renderer's own
// enumerations (filters, address modes, access, primitives, attributes) are mapped here; every
// other state value is a Direct3D value passed through unchanged.
#include <cstring>
#include <utility>

#include "error/ShowError.h"
#include "renderer/Direct3D10Renderer.h"

namespace {

// The sizes of the tables below, from the renderer's enumerations (Renderer.h).
constexpr int kAttributeTypes = ATTRIBUTE_BINORMAL + 1;  // indexed by type; 0 is no type
// Counts are the last enumerator plus one. A component type added after this one must replace it
// here and also needs a row in kAttributeFormats and an entry in kComponentBytes.
constexpr int kComponentTypes = COMPONENT_UNORM8 + 1;
constexpr int kMaxComponents = 4;
constexpr int kFilterCount = FILTER_ANISO_MIP_LINEAR + 1;
constexpr int kAccessCount = BUFFER_DYNAMIC + 1;
// The most elements the device accepts in one input layout.
constexpr int kMaxInputElements = 32;
// The bit that makes a device filter a comparison filter (D3D10_FILTER_COMPARISON_...).
constexpr int kComparisonFilterBit = 0x80;

// HLSL semantics match without regard to case, so "Position" pairs with POSITION in a shader. The
// null entry is not reached, because createVertexFormat rejects types below ATTRIBUTE_POSITION.
const char *const kSemantics[kAttributeTypes] = {nullptr, "Position", "Texcoord", "Normal", "Tangent", "Binormal"};

// [component][size - 1]; UNKNOWN where the device has no such vertex format.
const DXGI_FORMAT kAttributeFormats[kComponentTypes][kMaxComponents] = {
    {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT},
    {DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_R16G16B16A16_FLOAT},
    {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_R8G8B8A8_UNORM},
};
// Uses the same component order as the rows above: two 16-bit components take 2 * 2 = 4 bytes. The
// two tables must change together, or offsets and strides would no longer fit the formats.
const int kComponentBytes[kComponentTypes] = {4, 2, 1};

// What a renderer filter number stands for on the device. A maxLod of 0 holds sampling to the most
// detailed mip level, which is how filters without mipmapping are expressed.
struct FilterMode {
    D3D10_FILTER filter;
    float maxLod;
    bool anisotropic;
};
// Indexed by the renderer's filter number, so the rows must keep the order of the enumeration. The
// second and third rows share a device filter and differ only in maxLod.
const FilterMode kFilters[kFilterCount] = {
    {D3D10_FILTER_MIN_MAG_MIP_POINT, 0.0f, false},
    {D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, 0.0f, false},
    {D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_FLOAT32_MAX, false},
    {D3D10_FILTER_MIN_MAG_MIP_LINEAR, D3D10_FLOAT32_MAX, false},
    {D3D10_FILTER_ANISOTROPIC, D3D10_FLOAT32_MAX, true},
    {D3D10_FILTER_ANISOTROPIC, D3D10_FLOAT32_MAX, true},
};

// Any mode other than ADDRESS_WRAP clamps, unknown values included.
D3D10_TEXTURE_ADDRESS_MODE addressMode(int mode) {
    return mode == ADDRESS_WRAP ? D3D10_TEXTURE_ADDRESS_WRAP : D3D10_TEXTURE_ADDRESS_CLAMP;
}

// The end of every creation below: the device object (with the rest of its record, if any) goes
// into its table and the new handle is returned; without one, `failure` is shown, nothing is
// added and the handle is -1.
template <typename Table, typename Object, typename... Rest>
int32_t addCreated(Table &table, const char *failure, zd::ComPtr<Object> &&object, Rest... rest) {
    // Creation functions signal failure by passing an empty holder, so the message and the -1
    // handle are produced in this one place.
    if (!object) {
        showError(failure);
        return HANDLE_NONE;
    }
    // The remaining arguments initialise the record's fields after the object, so callers must
    // pass them in the order in which the record declares them.
    return table.add({std::move(object), rest...});
}

}  // namespace

// An unknown primitive yields the undefined topology instead of a guess at a valid one.
D3D10_PRIMITIVE_TOPOLOGY topologyOf(int primitive) {
    switch (primitive) {
    case PRIMITIVE_TRIANGLE_LIST: return D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    case PRIMITIVE_TRIANGLE_STRIP: return D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    case PRIMITIVE_LINE_LIST: return D3D10_PRIMITIVE_TOPOLOGY_LINELIST;
    case PRIMITIVE_LINE_STRIP: return D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP;
    case PRIMITIVE_POINT_LIST: return D3D10_PRIMITIVE_TOPOLOGY_POINTLIST;
    default: return D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    }
}

// Builds an input layout from the attributes in their given order, packing each stream tightly.
// The layout is checked against the vertex stage of `shader`, so a shader without that stage
// cannot be used here.
VertexFormatID Direct3D10Renderer::createVertexFormat(const AttributeDesc *attributes, int count, ShaderID shader) {
    VertexFormat format{};
    // Numbers repeated semantics in order of appearance: the first Texcoord attribute gets index 0
    // and the second index 1, across all streams.
    int semanticCounters[kAttributeTypes] = {};
    D3D10_INPUT_ELEMENT_DESC elements[kMaxInputElements];
    const bool known = checkHandle("createVertexFormat", "shader", shader, shaders.count);
    // The separate test for a negative handle keeps it from being used as an index into the shader
    // table.
    const ID3D10Blob *signature = known && shader >= 0 ? shaders[shader].inputSignature.get() : nullptr;
    // Values outside the tables (or more elements than the device accepts) cannot make a layout.
    bool valid = signature && attributes && count > 0 && count <= kMaxInputElements;
    for (int i = 0; valid && i < count; ++i) {
        const AttributeDesc &a = attributes[i];
        // Stream, type, component and size all index arrays below, so they are checked first; size
        // runs from 1 to 4 because it is used as size - 1.
        if (a.stream < 0 || a.stream >= VERTEX_STREAM_COUNT || a.type < ATTRIBUTE_POSITION ||
            a.type >= kAttributeTypes || a.component < 0 || a.component >= kComponentTypes || a.size < 1 ||
            a.size > kMaxComponents) {
            valid = false;
            break;
        }
        if (kAttributeFormats[a.component][a.size - 1] == DXGI_FORMAT_UNKNOWN) {
            valid = false;  // three half or 8-bit components: no such device format
            break;
        }
        // vertexSize holds the bytes used so far in the stream, which is the offset of this
        // element. Three 32-bit floats followed by two 16-bit halves in one stream get offsets 0
        // and 12.
        elements[i] = {kSemantics[a.type],
                       UINT(semanticCounters[a.type]++),
                       kAttributeFormats[a.component][a.size - 1],
                       UINT(a.stream),
                       UINT(format.vertexSize[a.stream]),
                       D3D10_INPUT_PER_VERTEX_DATA,
                       0};
        // Must come after the element is filled, since its offset is the size before the addition.
        // In the example above the stream ends at 12 + 4 = 16 bytes, and that total stays in the
        // format as the vertex size.
        format.vertexSize[a.stream] += kComponentBytes[a.component] * a.size;
    }
    if (valid) {
        ID3D10Blob *blob = shaders[shader].inputSignature.get();
        valid = SUCCEEDED(device->CreateInputLayout(elements, UINT(count), blob->GetBufferPointer(),
                                                    blob->GetBufferSize(), format.inputLayout.put())) &&
                format.inputLayout;
    }
    // Bad arguments and a refusal by the device end in the same message and the same -1 handle.
    if (!valid) {
        showError("Couldn't create vertex declaration");
        return HANDLE_NONE;
    }
    // A table that cannot grow leaves the layout to go with the local record.
    return vertexFormats.add(std::move(format));
}

// Shared by vertex and index buffers. An empty holder reports failure, which addCreated turns into
// the message; `data`, when given, must hold at least `size` bytes.
static zd::ComPtr<ID3D10Buffer> makeBuffer(ID3D10Device1 *device, int size, int access, UINT bind, const void *data) {
    // Indexed by the renderer's access value. An immutable buffer cannot be filled later, so the
    // device refuses to create one without data.
    static const D3D10_USAGE usages[kAccessCount] = {D3D10_USAGE_IMMUTABLE, D3D10_USAGE_DEFAULT, D3D10_USAGE_DYNAMIC};
    // Rejects sizes of 0 or less before the cast to unsigned, and access values outside the usage
    // table.
    if (size <= 0 || access < 0 || access >= kAccessCount) return nullptr;
    // CPU write access goes with dynamic usage only; Direct3D rejects it for default and immutable
    // buffers.
    D3D10_BUFFER_DESC desc = {UINT(size), usages[access], bind,
                              access == BUFFER_DYNAMIC ? UINT(D3D10_CPU_ACCESS_WRITE) : 0u, 0};
    D3D10_SUBRESOURCE_DATA initial = {data, 0, 0};
    zd::ComPtr<ID3D10Buffer> buffer;
    // Without data the device must get a null pointer, not a description whose data pointer is
    // null.
    if (FAILED(device->CreateBuffer(&desc, data ? &initial : nullptr, buffer.put()))) return nullptr;
    return buffer;
}

VertexBufferID Direct3D10Renderer::createVertexBuffer(int size, int access, const void *data) {
    return addCreated(vertexBuffers, "Couldn't create vertex buffer",
                      makeBuffer(device, size, access, D3D10_BIND_VERTEX_BUFFER, data), size);
}

IndexBufferID Direct3D10Renderer::createIndexBuffer(int indexCount, int indexSize, int access, const void *data) {
    // A byte count past 32 bits cannot be described to the device.
    int64_t bytes = int64_t(indexCount) * int64_t(indexSize);
    // Stays empty when the byte count is too large, and addCreated then reports the failure.
    zd::ComPtr<ID3D10Buffer> buffer;
    // The product is formed in 64 bits: 536870912 indices of 4 bytes make 2147483648, one more
    // than the limit, where a 32-bit product would have overflowed.
    if (bytes <= 0x7FFFFFFF) buffer = makeBuffer(device, int(bytes), access, D3D10_BIND_INDEX_BUFFER, data);
    return addCreated(indexBuffers, "Couldn't create vertex buffer", std::move(buffer), indexCount, indexSize);
}

// Turns a filter number into a device filter plus LOD range. A number outside the table leaves the
// state empty and ends in the failure path of addCreated.
SamplerStateID Direct3D10Renderer::createSamplerState(int filter, int s, int t, int r, float lodBias, int maxAnisotropy,
                                                      int compareFunc) {
    zd::ComPtr<ID3D10SamplerState> state;
    if (filter >= 0 && filter < kFilterCount) {
        const FilterMode &mode = kFilters[filter];
        D3D10_SAMPLER_DESC desc;
        std::memset(&desc, 0, sizeof(desc));
        // Any non-zero compareFunc selects the comparison version of the filter:
        // D3D10_FILTER_MIN_MAG_MIP_LINEAR is 0x15, and with the bit set it becomes 0x95.
        desc.Filter = D3D10_FILTER(mode.filter | (compareFunc != 0 ? kComparisonFilterBit : 0));
        desc.AddressU = addressMode(s);
        desc.AddressV = addressMode(t);
        desc.AddressW = addressMode(r);
        desc.MipLODBias = lodBias;
        // maxAnisotropy counts only for the anisotropic rows; the others get 1 whatever the caller
        // passes.
        desc.MaxAnisotropy = mode.anisotropic ? UINT(maxAnisotropy) : 1u;
        desc.ComparisonFunc = D3D10_COMPARISON_FUNC(compareFunc);
        desc.MinLOD = 0.0f;
        desc.MaxLOD = mode.maxLod;
        if (FAILED(device->CreateSamplerState(&desc, state.put()))) state.reset();
    }
    return addCreated(samplerStates, "Couldn't create samplerstate", std::move(state));
}

BlendStateID Direct3D10Renderer::createBlendState(int srcFactor, int destFactor, int blendOp, uint8_t writeMask) {
    D3D10_BLEND_DESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.AlphaToCoverageEnable = FALSE;
    // Source times one plus destination times zero is the source itself, so blending is switched
    // off for that pair. This looks at the factors alone, and blendOp then has no effect.
    desc.BlendEnable[0] = !(srcFactor == D3D10_BLEND_ONE && destFactor == D3D10_BLEND_ZERO);
    // Alpha takes the same factors and operation as colour; there is no way to set them apart
    // through this call.
    desc.SrcBlend = desc.SrcBlendAlpha = D3D10_BLEND(srcFactor);
    desc.DestBlend = desc.DestBlendAlpha = D3D10_BLEND(destFactor);
    desc.BlendOp = desc.BlendOpAlpha = D3D10_BLEND_OP(blendOp);
    // Every target gets the mask, so multiple render targets all write; blending stays on
    // target 0 only.
    for (UINT8 &mask : desc.RenderTargetWriteMask) mask = writeMask;
    zd::ComPtr<ID3D10BlendState> state;
    if (FAILED(device->CreateBlendState(&desc, state.put()))) state.reset();
    return addCreated(blendStates, "Couldn't create blendstate", std::move(state));
}

DepthStateID Direct3D10Renderer::createDepthState(bool depthTest, bool depthWrite, int depthFunc, bool stencilTest,
                                                  uint8_t stencilMask, int stencilFunc, int stencilFail, int depthFail,
                                                  int stencilPass) {
    D3D10_DEPTH_STENCIL_DESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.DepthEnable = depthTest;
    desc.DepthWriteMask = depthWrite ? D3D10_DEPTH_WRITE_MASK_ALL : D3D10_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D10_COMPARISON_FUNC(depthFunc);
    desc.StencilEnable = stencilTest;
    desc.StencilReadMask = desc.StencilWriteMask = stencilMask;
    // One set of operations serves both faces, so stencil results do not depend on a triangle's
    // winding.
    desc.FrontFace = {D3D10_STENCIL_OP(stencilFail), D3D10_STENCIL_OP(depthFail), D3D10_STENCIL_OP(stencilPass),
                      D3D10_COMPARISON_FUNC(stencilFunc)};
    desc.BackFace = desc.FrontFace;
    zd::ComPtr<ID3D10DepthStencilState> state;
    if (FAILED(device->CreateDepthStencilState(&desc, state.put()))) state.reset();
    return addCreated(depthStates, "Couldn't create depthstate", std::move(state));
}

RasterizerStateID Direct3D10Renderer::createRasterizerState(int cullMode, int fillMode, bool multisample,
                                                            bool scissor) {
    D3D10_RASTERIZER_DESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.FillMode = D3D10_FILL_MODE(fillMode);
    desc.CullMode = D3D10_CULL_MODE(cullMode);
    // Clockwise triangles count as front faces, which decides what the front and back values of
    // cullMode remove.
    desc.FrontCounterClockwise = FALSE;
    desc.DepthClipEnable = TRUE;
    desc.ScissorEnable = scissor;
    desc.MultisampleEnable = multisample;
    desc.AntialiasedLineEnable = FALSE;
    zd::ComPtr<ID3D10RasterizerState> state;
    if (FAILED(device->CreateRasterizerState(&desc, state.put()))) state.reset();
    return addCreated(rasterizerStates, "Couldn't create rasterizerstate", std::move(state));
}

// Sets only the topology before drawing; the vertex buffers, layout, shaders and other state must
// already be on the device.
void Direct3D10Renderer::drawVertices(int primitive, int firstVertex, int vertexCount) {
    device->IASetPrimitiveTopology(topologyOf(primitive));
    device->Draw(UINT(vertexCount), UINT(firstVertex));
}

// The last two parameters are unnamed and have no effect. The base vertex is 0, so index values
// address the bound vertex buffers directly.
void Direct3D10Renderer::drawIndexed(int primitive, int firstIndex, int indexCount, int, int) {
    device->IASetPrimitiveTopology(topologyOf(primitive));
    device->DrawIndexed(UINT(indexCount), UINT(firstIndex), 0);
}
