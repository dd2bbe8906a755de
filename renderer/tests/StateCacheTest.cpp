// The selection/cache protocol against the recording device: exact device call lists for the
// first commit, repeated commits, ranged texture and sampler rebinding, -2 selections and resets.
#include "RendererFixture.h"

#include <algorithm>

namespace {

using Calls = std::vector<std::string>;

// Each test starts with the default rasterizer states already created but not yet committed, so a
// test's first commit also binds rasterizer state 0. Tests that compare exact call lists either
// expect that call or flush it with a commit beforehand.
class StateCacheTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        createDefaultRasterizers();
    }
    // Expected call texts are built from the device's own names for its objects, so they hold
    // whatever order the objects were created in.
    std::string name(const void *object) { return device.nameOf(object); }
};

TEST_F(StateCacheTest, FirstCommitOfNothingSetsOnlyRasterizerStateZero) {
    // With nothing selected, the rasterizer state is the only selection that differs from the
    // cache.
    EXPECT_EQ(commitAndRecord(), Calls{"RSSetState(" + name(renderer->rasterizerStates[0].get()) + ")"});
    // The first commit stored state 0 in the cache, so the same selection now compares equal and
    // makes no call.
    EXPECT_EQ(commitAndRecord(), Calls{});
}

TEST_F(StateCacheTest, SameSelectionTwiceCallsTheDeviceOnce) {
    TextureID texture = wrapped2D();
    SamplerStateID sampler =
        renderer->createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    BlendStateID blend =
        renderer->createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_OP_ADD, 0xF);
    DepthStateID depth =
        renderer->createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                   D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
    // This commit takes the pending rasterizer state 0 out of the way. The list recorded below
    // then holds nothing but the five selections that follow.
    renderer->commitState();

    renderer->selectedTextures[STAGE_PIXEL][0] = texture;
    renderer->selectedSamplers[STAGE_PIXEL][0] = sampler;
    renderer->setBlendState(blend);
    renderer->setDepthState(depth);
    renderer->setRasterizerState(1);
    const Calls first = commitAndRecord();
    // The vectors are compared element by element, so the order of the calls is part of the check:
    // textures, samplers, depth, blend, rasterizer. It is the order of the commit and not of the
    // setters, since blend was selected before depth. commitState supplies the stencil reference
    // 0, the zero blend factor and the full sample mask.
    const Calls expected = {
        "PSSetShaderResources(0, 1, [" + name(renderer->textures[texture].shaderResourceView.get()) + "])",
        "PSSetSamplers(0, 1, [" + name(renderer->samplerStates[sampler].get()) + "])",
        "OMSetDepthStencilState(" + name(renderer->depthStates[depth].get()) + ", 0)",
        "OMSetBlendState(" + name(renderer->blendStates[blend].get()) + ", {0, 0, 0, 0}, 0xFFFFFFFF)",
        "RSSetState(" + name(renderer->rasterizerStates[1].get()) + ")",
    };
    EXPECT_EQ(first, expected);
    EXPECT_EQ(commitAndRecord(), Calls{});
}

TEST_F(StateCacheTest, TextureInTwoSlotsIsOneRangedCallWithNullsBetween) {
    // Handles count up from 0, so six textures are needed before handle 5 exists.
    for (int i = 0; i < 6; ++i) wrapped2D();
    renderer->selectedTextures[STAGE_PIXEL][2] = 5;
    renderer->selectedTextures[STAGE_PIXEL][9] = 5;
    device.clearCalls();
    renderer->commitTextures();
    ASSERT_EQ(device.calls.size(), 1u);
    const auto &call = device.calls[0];
    EXPECT_EQ(call.method, "PSSetShaderResources");
    // First slot and slot count: the changed slots are 2 and 9, and the range covering both has 9
    // - 2 + 1 = 8 entries.
    EXPECT_EQ(call.ints, (std::vector<int64_t>{2, 8}));
    const void *view = renderer->textures[5].shaderResourceView.get();
    // Slots 3 to 8 lie inside the range with nothing selected, so six nulls are passed between the
    // two views. One call with nulls replaces two separate calls.
    EXPECT_EQ(call.objects,
              (std::vector<const void *>{view, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, view}));

    // Unbinding slot 9 alone touches only slot 9.
    renderer->selectedTextures[STAGE_PIXEL][9] = HANDLE_NONE;
    device.clearCalls();
    renderer->commitTextures();
    // Slot 2 still matches the cache, so the range shrinks to start 9, count 1.
    EXPECT_EQ(device.texts(), Calls{"PSSetShaderResources(9, 1, [null])"});
}

TEST_F(StateCacheTest, ChangingOnlyTheSliceRebindsThePerSliceView) {
    // TEXTURE_SLICE_VIEWS gives each of the three slices its own resource view, which the slice
    // selection below picks from.
    TextureID shadow =
        renderer->createDepthTarget(8, 8, 3, FORMAT_D16, 1, HANDLE_NONE, TEXTURE_DEPTH_SAMPLED | TEXTURE_SLICE_VIEWS);
    ASSERT_GE(shadow, 0);
    renderer->selectedTextures[STAGE_VERTEX][1] = shadow;
    // The texture is bound once before a slice is chosen, so that the second commit differs in the
    // slice alone.
    renderer->commitTextures();
    renderer->selectedTextureSlices[STAGE_VERTEX][1] = 2;
    device.clearCalls();
    renderer->commitTextures();
    // The handle in the slot is the same as before, so the cache has to compare the slice along
    // with it. A check of handles only would leave the earlier view bound.
    EXPECT_EQ(device.texts(), Calls{"VSSetShaderResources(1, 1, [" +
                                    name(renderer->textures[shadow].sliceResourceViews[2].get()) + "])"});
}

TEST_F(StateCacheTest, UnchangedSelectionLeavesTheBindingAlone) {
    BlendStateID blend = renderer->createBlendState(D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 0xF);
    // A real state goes into the cache first, so the last check can tell an untouched entry from
    // one that was empty all along.
    renderer->setBlendState(blend);
    renderer->commitState();
    // Whatever the cache holds, -2 in every single-object selection makes no call.
    renderer->selectedShader = HANDLE_UNCHANGED;
    renderer->selectedVertexFormat = HANDLE_UNCHANGED;
    // Vertex buffers are selected per stream, so each stream needs the marker; one left out would
    // be compared with the cache as usual.
    for (auto &buffer : renderer->selectedVertexBuffers) buffer = HANDLE_UNCHANGED;
    renderer->selectedIndexBuffer = HANDLE_UNCHANGED;
    renderer->selectedDepthState = HANDLE_UNCHANGED;
    renderer->selectedBlendState = HANDLE_UNCHANGED;
    renderer->selectedRasterizerState = HANDLE_UNCHANGED;
    EXPECT_EQ(commitAndRecord(), Calls{});
    // The -2 marker itself must not be copied into the cache. If it were, the cache would no
    // longer know what is bound, and selecting the same blend state again would cost a needless
    // call.
    EXPECT_EQ(renderer->currentBlendState, blend);
}

TEST_F(StateCacheTest, SampleMaskAloneChangesTheBlendBinding) {
    // Four states are made so that handle 3 exists.
    for (int i = 0; i < 4; ++i) renderer->createBlendState(D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 0xF);
    // Called directly because the mask is an argument here, whereas commitState passed 0xFFFFFFFF
    // in the call list above.
    renderer->commitBlendState(3, 0xFFFFFFFF);
    renderer->commitBlendState(3, 0x0000000F);
    renderer->commitBlendState(3, 0x0000000F);
    // The first commit binds, the second differs only in its mask and binds again, and the third
    // matches both handle and mask and is skipped: three commits, two calls.
    EXPECT_EQ(device.count("OMSetBlendState"), 2u);
}

TEST_F(StateCacheTest, ResetSelectionClearsOnlyTheFlaggedRows) {
    // Nothing is committed in this test, so these handles are only stored and need not name
    // existing objects.
    renderer->selectedTextures[STAGE_VERTEX][3] = 1;
    renderer->selectedTextures[STAGE_GEOMETRY][0] = 1;
    // A slice without a texture, in a high slot: the texture flag has to clear the slice table
    // too, and over its whole width.
    renderer->selectedTextureSlices[STAGE_PIXEL][15] = 4;
    renderer->selectedSamplers[STAGE_PIXEL][0] = 0;
    renderer->setShader(0);
    renderer->resetSelection(SEL_TEXTURES);
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        for (int slot = 0; slot < TEXTURE_SLOT_COUNT; ++slot) {
            EXPECT_EQ(renderer->selectedTextures[stage][slot], HANDLE_NONE);
            EXPECT_EQ(renderer->selectedTextureSlices[stage][slot], -1);
        }
    // Samplers and the shader have flags of their own, so SEL_TEXTURES must leave the values set
    // above in place.
    EXPECT_EQ(renderer->selectedSamplers[STAGE_PIXEL][0], 0);
    EXPECT_EQ(renderer->selectedShader, 0);
}

TEST_F(StateCacheTest, VertexBufferStrideComesFromTheFormatCommittedBeforeIt) {
    // The vertex format below is created against this shader, whose inputs are the two attributes
    // it describes.
    ShaderID shader = renderer->createShader(
        "float4 main(float2 p: Position, float2 t: Texcoord): SV_Position { return float4(p + t, 0, 1); }", nullptr,
        nullptr, 0, 0, 0, nullptr, nullptr, "stride.shd");
    // If compilation fails, the recorded message is printed with the assertion. The check for an
    // empty list keeps shownErrors[0] from being read when there is none.
    ASSERT_GE(shader, 0) << (shownErrors.empty() ? "" : shownErrors[0]);
    // Both attributes are in stream 0 with two 4-byte floats each, so one vertex takes 8 + 8 = 16
    // bytes.
    const AttributeDesc attributes[2] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2},
                                         {0, ATTRIBUTE_TEXCOORD, COMPONENT_FLOAT, 2}};
    VertexFormatID format = renderer->createVertexFormat(attributes, 2, shader);
    VertexBufferID buffer = renderer->createVertexBuffer(64, BUFFER_DEFAULT, nullptr);
    ASSERT_GE(format, 0);
    // Flushes what is pending from the set-up, so the first call recorded later can only come from
    // the format and buffer selected next.
    renderer->commitState();
    renderer->setVertexFormat(format);
    renderer->setVertexBuffer(0, buffer, 16);
    device.clearCalls();
    renderer->commitState();
    const auto calls = device.named("IASetVertexBuffers");
    ASSERT_EQ(calls.size(), 1u);
    // The stride 16 is the vertex size of the format, and the offset 16 is the argument of
    // setVertexBuffer. The two are equal here but come from different places.
    EXPECT_EQ(calls[0].strides, std::vector<uint32_t>{16});
    EXPECT_EQ(calls[0].offsets, std::vector<uint32_t>{16});
    // The layout has to go first: the stride is taken from the format that is current, so binding
    // the buffer earlier would use the previous format's size.
    EXPECT_EQ(device.calls.front().method, "IASetInputLayout");

    // Unbinding the stream passes a null buffer, stride 0 and offset 0.
    renderer->setVertexBuffer(0, HANDLE_NONE, 16);
    device.clearCalls();
    renderer->commitState();
    EXPECT_EQ(device.texts(), Calls{"IASetVertexBuffers(0, 1, [null], strides {0}, offsets {0})"});
}

// The stride is part of a vertex stream's binding: the same buffer at the same offset read
// through a format of another size is bound again, with the new stride.
TEST_F(StateCacheTest, NewVertexFormatRebindsTheSameBufferWithItsStride) {
    ShaderID shader = renderer->createShader("float4 main(float4 p : Position) : SV_Position { return p; }", nullptr,
                                             nullptr, 0, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_GE(shader, 0);
    // One float pair makes an 8-byte vertex in stream 0, and the wide format adds a second pair
    // for 16 bytes.
    const AttributeDesc narrow[] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2}};
    const AttributeDesc wide[] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2},
                                  {0, ATTRIBUTE_TEXCOORD, COMPONENT_FLOAT, 2}};
    VertexFormatID a = renderer->createVertexFormat(narrow, 1, shader);
    VertexFormatID b = renderer->createVertexFormat(wide, 2, shader);
    VertexBufferID buffer = renderer->createVertexBuffer(256, BUFFER_DEFAULT, nullptr);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    renderer->setShader(shader);
    renderer->setVertexFormat(a);
    renderer->setVertexBuffer(0, buffer, 0);
    renderer->commitState();
    // Only the format changes; buffer and offset stay as committed, so any rebinding must come
    // from the stride going from 8 to 16.
    renderer->setVertexFormat(b);
    const Calls calls = commitAndRecord();
    // rfind with position 0 can match only at the start of the text, so this counts the calls
    // whose name is IASetVertexBuffers. The rest of the list is left open.
    auto rebinds = std::count_if(calls.begin(), calls.end(),
                                 [](const std::string &c) { return c.rfind("IASetVertexBuffers", 0) == 0; });
    EXPECT_EQ(rebinds, 1) << ::testing::PrintToString(calls);
    // The cache has to take over the new stride, or the commit below would bind the buffer yet
    // again.
    EXPECT_EQ(renderer->currentVertexStrides[0], 16);
    EXPECT_EQ(commitAndRecord(), Calls{});
}

// A handle outside its table, a missing array, name or data: one line on stderr naming the call,
// nothing changed, no read past a table.
TEST_F(StateCacheTest, BadHandlesAndNullArgumentsAreIgnoredWithALine) {
    // The pixel shader declares a texture, a sampler and a constant, so that the lookups by name
    // below have real names to find and fail only on the argument under test.
    ShaderID shader = renderer->createShader(nullptr, nullptr,
                                             "Texture2D Tex; SamplerState s; float4 color;"
                                             "float4 main() : SV_Target { return Tex.Sample(s, 0) * color; }",
                                             0, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_GE(shader, 0);
    TextureID texture = wrapped2D();
    // One handle past the end of its table and one below zero that is neither HANDLE_NONE nor
    // HANDLE_UNCHANGED, so neither has a meaning of its own.
    const TextureID bad = 999, negative = -7;
    const float color[4] = {1, 1, 1, 1};
    struct Case {
        // The name expected in the message, which is that of the call that noticed the bad value
        // and not always of the one that passed it in.
        const char *call;
        std::function<void()> run;
    } cases[] = {
        // Selectors only store; the commit and the lookups by name check what they read.
        {"commitState",
         [&] {
             // setShader stores the handle without a word, and the commit reports it. The commit
             // must also drop it, since the loop checks that the bad shader is no longer selected.
             renderer->setShader(bad);
             renderer->commitState();
         }},
        {"bindTexture",
         [&] {
             renderer->setShader(bad);
             renderer->bindTexture("Tex", texture);
             // bindTexture reports the bad shader but leaves it selected. A different handle is
             // put back here, or the loop's check on selectedShader would fail.
             renderer->setShader(0);
         }},
        {"bindTexture", [&] { renderer->bindTexture("Tex", bad); }},
        {"bindTexture", [&] { renderer->bindTexture(nullptr, texture); }},
        {"bindSamplerState", [&] { renderer->bindSamplerState("s", negative); }},
        {"setConstantBytes", [&] { renderer->setConstantBytes(nullptr, color, 16); }},
        {"setConstantBytes", [&] { renderer->setConstantBytes("color", nullptr, 16); }},
        {"setRenderTargets", [&] { renderer->setRenderTargets(&bad, 1, HANDLE_NONE, -1, nullptr); }},
        {"setRenderTargets", [&] { renderer->setRenderTargets(nullptr, 1, HANDLE_NONE, -1, nullptr); }},
        {"setRenderTargets", [&] { renderer->setRenderTargets(&texture, 1, negative, -1, nullptr); }},
        {"setRenderTargets",
         [&] {
             const TextureID backBuffer = TARGET_BACK_BUFFER;
             renderer->setRenderTargets(&backBuffer, 1, HANDLE_NONE, -1, nullptr);
         }},
        {"commitState",
         [&] {
             // Written straight into the selection, so nothing looks at the handle until
             // commitState reads it.
             renderer->selectedVertexBuffers[0] = bad;
             renderer->commitState();
         }},
        {"releaseTexture", [&] { renderer->releaseTexture(bad); }},
        {"resizeRenderTarget", [&] { EXPECT_FALSE(renderer->resizeRenderTarget(negative, 8, 8, 1, 1)); }},
        {"createVertexFormat",
         [&] {
             // The attribute itself is valid, leaving the shader handle as the only reason to
             // refuse.
             const AttributeDesc position = {0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2};
             EXPECT_EQ(renderer->createVertexFormat(&position, 1, bad), HANDLE_NONE);
         }},
        {"drawColored",
         [&] { renderer->drawColored(PRIMITIVE_TRIANGLE_LIST, nullptr, 3, HANDLE_NONE, HANDLE_NONE, color); }},
        {"drawTexturedPrims",
         [&] {
             renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_LIST, nullptr, 3, texture, HANDLE_NONE, HANDLE_NONE,
                                         HANDLE_NONE, color);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // The cases share one renderer, and some leave bad handles selected. Clearing everything
        // and committing a valid shader gives each case the same start.
        renderer->resetSelection(SEL_ALL);
        renderer->setShader(shader);
        // Committed before the capture begins, so anything printed on the way here is not counted
        // against the case.
        renderer->commitState();
        device.clearCalls();
        ::testing::internal::CaptureStderr();
        c.run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The output must begin with the prefix and the call's name, for example "renderer:
        // bindTexture: ".
        EXPECT_EQ(err.rfind(std::string("renderer: ") + c.call + ": ", 0), 0u) << err;
        // Exactly one newline means one line: a bad value must not be reported a second time
        // further down the same call.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(renderer->selectedShader, bad);
        // Tex would land in this slot, so a bindTexture that had stored its argument in spite of
        // the complaint would show up here.
        EXPECT_EQ(renderer->selectedTextures[STAGE_PIXEL][0], HANDLE_NONE);
    }
}

}  // namespace
