// State objects, vertex formats, buffers and draws: the mapping tables into device descriptions,
// and the creation failures with their messages.
#include "RendererFixture.h"

namespace {

// How the recording device prints an input element's format and a topology.
std::string fmt(DXGI_FORMAT format) { return "fmt " + std::to_string(format); }
// The device prints the topology as its number, so the helper does the same.
std::string topology(D3D10_PRIMITIVE_TOPOLOGY t) { return "IASetPrimitiveTopology(" + std::to_string(t) + ")"; }

class StatesTest : public RendererTest {
protected:
    // A vertex shader taking Position, Texcoord0 and Texcoord1. Direct3D checks an input layout
    // against the shader's input signature, so a vertex format needs a shader that reads these
    // semantics.
    ShaderID positionShader() {
        return renderer->createShader(
            "float4 main(float2 p: Position, float2 t: Texcoord0, float2 u: Texcoord1): SV_Position"
            " { return float4(p + t + u, 0, 1); }",
            nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr);
    }
};

TEST_F(StatesTest, VertexFormatElementsOffsetsAndStrides) {
    ShaderID shader = positionShader();
    ASSERT_GE(shader, 0) << (shownErrors.empty() ? "" : shownErrors[0]);
    // The first field is the stream. Two attributes share stream 0, and the third sits alone in
    // stream 1 with half floats.
    const AttributeDesc attributes[3] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2},
                                         {0, ATTRIBUTE_TEXCOORD, COMPONENT_FLOAT, 2},
                                         {1, ATTRIBUTE_TEXCOORD, COMPONENT_HALF, 2}};
    device.clearCalls();
    VertexFormatID id = renderer->createVertexFormat(attributes, 3, shader);
    ASSERT_GE(id, 0);
    // Offsets run on within a stream and start again in the next: 0 and 8 in stream 0, then 0 in
    // stream 1. The semantic index does not restart, so the second Texcoord is number 1 although
    // it is the first attribute of its stream.
    EXPECT_EQ(device.texts(), std::vector<std::string>{"CreateInputLayout(Position0 " + fmt(DXGI_FORMAT_R32G32_FLOAT) +
                                                       " slot 0 at 0, Texcoord0 " + fmt(DXGI_FORMAT_R32G32_FLOAT) +
                                                       " slot 0 at 8, Texcoord1 " + fmt(DXGI_FORMAT_R16G16_FLOAT) +
                                                       " slot 1 at 0) -> " +
                                                       device.nameOf(renderer->vertexFormats[id].inputLayout.get())});
    // Two pairs of 4-byte floats make 16 bytes in stream 0, and one pair of 2-byte halves makes 4
    // in stream 1.
    EXPECT_EQ(renderer->vertexFormats[id].vertexSize[0], 16);
    EXPECT_EQ(renderer->vertexFormats[id].vertexSize[1], 4);

    // DXGI has no format of three 16-bit floats, so this attribute cannot be mapped and the whole
    // vertex format is refused with a message.
    const AttributeDesc halfThree = {0, ATTRIBUTE_POSITION, COMPONENT_HALF, 3};
    EXPECT_EQ(renderer->createVertexFormat(&halfThree, 1, shader), HANDLE_NONE);
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Couldn't create vertex declaration"});
}

TEST_F(StatesTest, BlendStateEnablesBlendingUnlessOneZero) {
    BlendStateID opaque = renderer->createBlendState(D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 0xF);
    BlendStateID alpha =
        renderer->createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_OP_ADD, 0xF);
    D3D10_BLEND_DESC a{}, b{};
    // The descriptions are read back from the device objects, so the test sees what was really
    // passed at creation.
    renderer->blendStates[opaque]->GetDesc(&a);
    renderer->blendStates[alpha]->GetDesc(&b);
    // One times the source plus zero times the target is the source itself, so blending can stay
    // off for that pair.
    EXPECT_FALSE(a.BlendEnable[0]);
    EXPECT_TRUE(b.BlendEnable[0]);
    // createBlendState takes a single pair of factors, and it is used for alpha as well as for
    // color.
    EXPECT_EQ(b.SrcBlendAlpha, D3D10_BLEND_SRC_ALPHA);
    EXPECT_EQ(b.DestBlendAlpha, D3D10_BLEND_INV_SRC_ALPHA);
    // Blending on target 0 only, but every target writes: multiple render targets need the mask.
    for (int i = 1; i < 8; ++i) EXPECT_FALSE(b.BlendEnable[i]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.RenderTargetWriteMask[i], 0xF);
}

TEST_F(StatesTest, SamplerFilterTable) {
    // A compare function of 0 is none; any address value but ADDRESS_WRAP clamps, 2 included.
    struct Case {
        // One address value is passed for all three axes, and U and W are read back.
        int filter, address, compare;
        D3D10_FILTER deviceFilter;
        // The filters without a MIP part expect 0, which keeps sampling on the top level.
        // FILTER_LINEAR and FILTER_LINEAR_MIP_POINT map to the same device filter and differ only
        // in this limit.
        float maxLod;
        UINT anisotropy;
        D3D10_TEXTURE_ADDRESS_MODE mode;
    } cases[] = {
        {FILTER_POINT, ADDRESS_WRAP, 0, D3D10_FILTER_MIN_MAG_MIP_POINT, 0.0f, 1, D3D10_TEXTURE_ADDRESS_WRAP},
        {FILTER_LINEAR, ADDRESS_CLAMP, 0, D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, 0.0f, 1, D3D10_TEXTURE_ADDRESS_CLAMP},
        {FILTER_LINEAR_MIP_POINT, 2, 0, D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_FLOAT32_MAX, 1,
         D3D10_TEXTURE_ADDRESS_CLAMP},
        {FILTER_LINEAR_MIP_LINEAR, ADDRESS_WRAP, D3D10_COMPARISON_LESS_EQUAL,
         D3D10_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR, D3D10_FLOAT32_MAX, 1, D3D10_TEXTURE_ADDRESS_WRAP},
        {FILTER_ANISO_MIP_LINEAR, ADDRESS_WRAP, 0, D3D10_FILTER_ANISOTROPIC, D3D10_FLOAT32_MAX, 8,
         D3D10_TEXTURE_ADDRESS_WRAP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        // Each case asks for an anisotropy of 8 and a bias of 0.5. The bias always arrives, while
        // the anisotropy is expected to be 1 except with the anisotropic filter.
        SamplerStateID id = renderer->createSamplerState(c.filter, c.address, c.address, c.address, 0.5f, 8, c.compare);
        ASSERT_GE(id, 0);
        D3D10_SAMPLER_DESC d{};
        renderer->samplerStates[id]->GetDesc(&d);
        EXPECT_EQ(d.Filter, c.deviceFilter);
        EXPECT_EQ(d.MaxLOD, c.maxLod);
        EXPECT_EQ(d.MinLOD, 0.0f);
        EXPECT_EQ(d.MaxAnisotropy, c.anisotropy);
        EXPECT_EQ(d.AddressU, c.mode);
        EXPECT_EQ(d.AddressW, c.mode);
        // The value is passed through as it is, 0 included. Only a nonzero one switches to a
        // comparison filter, as the trilinear case shows.
        EXPECT_EQ(d.ComparisonFunc, c.compare);
        EXPECT_EQ(d.MipLODBias, 0.5f);
    }
}

TEST_F(StatesTest, DepthAndRasterizerDescriptions) {
    // Depth testing is on with writing off, so the two flags can be told apart in the description.
    DepthStateID depth =
        renderer->createDepthState(true, false, D3D10_COMPARISON_LESS_EQUAL, true, 0x3C, D3D10_COMPARISON_EQUAL,
                                   D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_INCR, D3D10_STENCIL_OP_REPLACE);
    D3D10_DEPTH_STENCIL_DESC d{};
    renderer->depthStates[depth]->GetDesc(&d);
    EXPECT_TRUE(d.DepthEnable);
    EXPECT_EQ(d.DepthWriteMask, D3D10_DEPTH_WRITE_MASK_ZERO);
    // The one mask argument, 0x3C, serves both reading and writing.
    EXPECT_EQ(d.StencilReadMask, 0x3C);
    EXPECT_EQ(d.StencilWriteMask, 0x3C);
    // Both faces are filled from one set of stencil arguments. The operations are read from the
    // back face and the function from the front, so filling in only one face would be noticed.
    EXPECT_EQ(d.BackFace.StencilDepthFailOp, D3D10_STENCIL_OP_INCR);
    EXPECT_EQ(d.BackFace.StencilPassOp, D3D10_STENCIL_OP_REPLACE);
    EXPECT_EQ(d.FrontFace.StencilFunc, D3D10_COMPARISON_EQUAL);

    // The two flags differ on purpose: scissor must come out on and multisampling off, which would
    // fail if they were swapped.
    RasterizerStateID raster = renderer->createRasterizerState(D3D10_CULL_BACK, D3D10_FILL_WIREFRAME, false, true);
    D3D10_RASTERIZER_DESC r{};
    renderer->rasterizerStates[raster]->GetDesc(&r);
    EXPECT_EQ(r.CullMode, D3D10_CULL_BACK);
    EXPECT_EQ(r.FillMode, D3D10_FILL_WIREFRAME);
    EXPECT_FALSE(r.FrontCounterClockwise);
    // Depth clipping has no argument of its own and is expected to be on.
    EXPECT_TRUE(r.DepthClipEnable);
    EXPECT_TRUE(r.ScissorEnable);
    EXPECT_FALSE(r.MultisampleEnable);
}

TEST_F(StatesTest, DrawsSetTheTopologyFirst) {
    // First index 6 and count 12. The device takes the count first, hence DrawIndexed(12, 6, 0).
    // The last argument, 100, does not appear in the device call.
    renderer->drawIndexed(PRIMITIVE_TRIANGLE_LIST, 6, 12, 0, 100);
    // The same swap without indices: start 3 and count 5 become Draw(5, 3).
    renderer->drawVertices(PRIMITIVE_LINE_STRIP, 3, 5);
    renderer->drawVertices(3, 0, 4);  // no such primitive: nothing is drawn
    // The list is exact, so each draw has its topology call right before it. The primitive value 3
    // becomes the undefined topology, and its Draw call is still recorded.
    EXPECT_EQ(device.texts(),
              (std::vector<std::string>{topology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST), "DrawIndexed(12, 6, 0)",
                                        topology(D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP), "Draw(5, 3)",
                                        topology(D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED), "Draw(4, 0)"}));
}

TEST_F(StatesTest, BuffersAndCreationFailures) {
    VertexBufferID dynamic = renderer->createVertexBuffer(256, BUFFER_DYNAMIC, nullptr);
    IndexBufferID indices = renderer->createIndexBuffer(6, 2, BUFFER_DEFAULT, nullptr);
    ASSERT_GE(dynamic, 0);
    ASSERT_GE(indices, 0);
    D3D10_BUFFER_DESC d{};
    renderer->vertexBuffers[dynamic].buffer->GetDesc(&d);
    EXPECT_EQ(d.Usage, D3D10_USAGE_DYNAMIC);
    // A dynamic buffer is filled by mapping it, which Direct3D allows only with CPU write access.
    EXPECT_EQ(d.CPUAccessFlags, UINT(D3D10_CPU_ACCESS_WRITE));
    renderer->indexBuffers[indices].buffer->GetDesc(&d);
    // Six indices of 2 bytes each.
    EXPECT_EQ(d.ByteWidth, 12u);
    EXPECT_EQ(d.BindFlags, UINT(D3D10_BIND_INDEX_BUFFER));

    renderer->setIndexBuffer(indices);
    renderer->commitState();
    // The index format follows from the element size given at creation, so 2 bytes select the
    // 16-bit format.
    EXPECT_EQ(device.named("IASetIndexBuffer").at(0).ints.at(0), DXGI_FORMAT_R16_UINT);

    // Each row names the device method that is made to fail, a creation that uses it, and the
    // message expected. Index and vertex buffers share one method and one message.
    struct Failure {
        const char *method;
        std::function<int()> create;
        const char *message;
    } failures[] = {
        {"CreateBuffer", [&] { return renderer->createIndexBuffer(3, 4, BUFFER_DEFAULT, nullptr); },
         "Couldn't create vertex buffer"},
        {"CreateBuffer", [&] { return renderer->createVertexBuffer(16, BUFFER_DEFAULT, nullptr); },
         "Couldn't create vertex buffer"},
        {"CreateSamplerState",
         [&] { return renderer->createSamplerState(FILTER_POINT, ADDRESS_WRAP, ADDRESS_WRAP, ADDRESS_WRAP, 0, 1, 0); },
         "Couldn't create samplerstate"},
        {"CreateBlendState",
         [&] { return renderer->createBlendState(D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 0xF); },
         "Couldn't create blendstate"},
        {"CreateDepthStencilState",
         [&] {
             return renderer->createDepthState(true, true, D3D10_COMPARISON_LESS, false, 0, D3D10_COMPARISON_ALWAYS,
                                               D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
         },
         "Couldn't create depthstate"},
        {"CreateRasterizerState",
         [&] { return renderer->createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, false, false); },
         "Couldn't create rasterizerstate"},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.message);
        // The recorder is a global list and the whole list is compared below, so the previous
        // case's message has to go first.
        shownErrors.clear();
        // Armed right before the creation, so that the failure hits this case's own device call.
        device.failNext(f.method);
        EXPECT_EQ(f.create(), HANDLE_NONE);
        EXPECT_EQ(shownErrors, std::vector<std::string>{f.message});
    }
    // Failed creations must not add a record. The counts still show just the two buffers made at
    // the top.
    EXPECT_EQ(renderer->vertexBuffers.count, 1);
    EXPECT_EQ(renderer->indexBuffers.count, 1);
}

}  // namespace
