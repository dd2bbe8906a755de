// Immediate drawing against the recording device: held draws and when they land, the streaming
// buffer's offsets and map modes, the constants the built-in shader receives, and the target
// clears.
#include <cstring>

#include "RendererFixture.h"

namespace {

using Calls = std::vector<std::string>;

class ImmediateTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        createDefaultRasterizers();
        renderer->setOrtho2D(0, 800, 0, 600);
        alpha = renderer->createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_OP_ADD, 0xF);
        noDepth =
            renderer->createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                       D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
    }
    // The recording device finds written bytes by comparing with what the buffer held, so the
    // coordinates are chosen to have no zero byte.
    void quad(const float *color = nullptr, float x = 0.1f) {
        const float v[8] = {x, 0.3f, x + 10, 0.3f, x, 10.3f, x + 10, 10.3f};
        renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, v, 4, alpha, noDepth, color);
    }
    BlendStateID alpha = HANDLE_NONE;
    DepthStateID noDepth = HANDLE_NONE;
};

TEST_F(ImmediateTest, Ortho2DMapsPixelsFromTheTopLeft) {
    const float *sb = renderer->scaleBias;
    EXPECT_FLOAT_EQ(sb[0], 0.0025f);
    EXPECT_FLOAT_EQ(sb[1], -1.0f / 300.0f);
    EXPECT_FLOAT_EQ(sb[2], -1.0f);
    EXPECT_FLOAT_EQ(sb[3], 1.0f);
    EXPECT_FLOAT_EQ(400 * sb[0] + sb[2], 0.0f);
    EXPECT_FLOAT_EQ(300 * sb[1] + sb[3], 0.0f);
}

TEST_F(ImmediateTest, HeldDrawsLandInOneMapAndJoinWhileTheirStateIsTheSame) {
    const float red[4] = {1, 0, 0, 1};
    const DepthStateID depthTest =
        renderer->createDepthState(true, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                   D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
    quad(red, 1.1f);
    quad(red, 2.1f);  // strips are held as their triangles, so they join as lists do
    const float tri[12] = {1.1f, 1.3f, 5.1f, 1.3f, 1.1f, 5.3f, 6.1f, 6.3f, 9.1f, 6.3f, 6.1f, 9.3f};
    renderer->drawColored(PRIMITIVE_TRIANGLE_LIST, tri, 6, alpha, noDepth, red);
    renderer->drawColored(PRIMITIVE_TRIANGLE_LIST, tri, 6, alpha, noDepth, red);
    renderer->drawColored(PRIMITIVE_TRIANGLE_LIST, tri, 6, alpha, depthTest, red);
    EXPECT_EQ(device.count("Draw"), 0u) << "held draws reached the device before they were submitted";
    renderer->drawHeldBatches();
    auto maps = device.named("Map");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].ints[0], D3D10_MAP_WRITE_NO_OVERWRITE);
    EXPECT_EQ(device.named("Unmap")[0].byteOffset, 0u);
    // Held vertices are x, y, u, v, whether the texture is sampled, and the colour.
    auto buffers = device.named("IASetVertexBuffers");
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].strides, std::vector<uint32_t>{36});
    auto draws = device.named("Draw");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].text, "Draw(24, 0)");
    EXPECT_EQ(draws[1].text, "Draw(6, 24)");
    EXPECT_EQ(renderer->dynamicVertexOffset, 30 * 36);
    // A batch of one texture binds that one alone.
    EXPECT_EQ(device.named("PSSetShaderResources").at(0).text,
              "PSSetShaderResources(0, 1, [" +
                  device.nameOf(renderer->textures[renderer->whiteTexture].shaderResourceView.get()) + "])");

    // The next submission appends; one that would pass the end of the buffer starts it again
    // after a discard. 8192 vertices are the most one draw may hold.
    std::vector<float> big(8192 * 2, 5.1f);
    device.clearCalls();
    renderer->drawColored(PRIMITIVE_POINT_LIST, big.data(), 8192, alpha, noDepth, nullptr);
    renderer->drawHeldBatches();
    maps = device.named("Map");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].ints[0], D3D10_MAP_WRITE_DISCARD);
    EXPECT_EQ(device.named("Unmap")[0].byteOffset, 0u);
    EXPECT_EQ(renderer->dynamicVertexOffset, 8192 * 36);

    // A draw larger than the whole buffer is refused instead of written past its end.
    std::vector<float> tooBig(8193 * 2, 1.0f);
    device.clearCalls();
    renderer->drawColored(PRIMITIVE_POINT_LIST, tooBig.data(), 8193, alpha, noDepth, nullptr);
    renderer->drawHeldBatches();
    EXPECT_EQ(device.count("Map"), 0u);
    EXPECT_EQ(device.count("Draw"), 0u);
}

// A strip is held as its triangles, each turned as the strip turns it: (0 1 2), (2 1 3), (2 3 4).
TEST_F(ImmediateTest, StripsAreHeldAsTheirTrianglesInTheirOwnOrientation) {
    const float strip[10] = {0.1f, 1, 1.1f, 1, 2.1f, 1, 3.1f, 1, 4.1f, 1};
    renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, strip, 5, alpha, noDepth, nullptr);
    const float *held = reinterpret_cast<const float *>(renderer->heldVertices);
    const float order[9] = {0.1f, 1.1f, 2.1f, 2.1f, 1.1f, 3.1f, 2.1f, 3.1f, 4.1f};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(held[i * 9], order[i]) << "held vertex " << i;
    // Fewer than three vertices make no triangle, and nothing is held for them.
    renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, strip, 2, alpha, noDepth, nullptr);
    renderer->drawHeldBatches();
    const auto draws = device.named("Draw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].text, "Draw(9, 0)");

    // A strip whose triangles would not fit in the streaming buffer is drawn as the strip it is.
    device.clearCalls();
    std::vector<float> longStrip(4000 * 2, 1.5f);
    renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, longStrip.data(), 4000, alpha, noDepth, nullptr);
    renderer->drawHeldBatches();
    const auto topologies = device.named("IASetPrimitiveTopology");
    ASSERT_EQ(topologies.size(), 1u);
    EXPECT_EQ(topologies[0].ints.at(0), D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_EQ(device.named("Draw").at(0).text, "Draw(4000, 0)");
}

// Which second draw joins the batch a first one began: a coloured draw joins any texture, a
// textured one its own or a second one; an opaque colour blends alike with or without source-alpha blending,
// but only onto the back buffer, and only when its alpha is 1.
TEST_F(ImmediateTest, DrawsJoinWhenTheyWouldDrawTheSame) {
    const TextureID texture = wrapped2D(), other = wrapped2D();
    const SamplerStateID sampler =
        renderer->createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    const TextureID target = renderer->createRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0);
    const float opaque[4] = {0, 0, 0, 1}, half[4] = {1, 1, 1, 0.5f};
    struct Draw {
        TextureID texture;  // HANDLE_NONE: coloured
        BlendStateID blend;
        const float *color;
    };
    const BlendStateID none = HANDLE_NONE;
    struct Case {
        const char *what;
        Draw first, second;
        bool toTexture;
        size_t draws;
    } cases[] = {
        {"coloured, then textured", {HANDLE_NONE, alpha, half}, {texture, alpha, half}, false, 1},
        {"textured, then coloured", {texture, alpha, half}, {HANDLE_NONE, alpha, half}, false, 1},
        {"two textures", {texture, alpha, half}, {other, alpha, half}, false, 1},
        {"opaque colour onto a translucent batch", {texture, alpha, half}, {HANDLE_NONE, none, opaque}, false, 1},
        {"translucent draw after opaque colour", {HANDLE_NONE, none, opaque}, {texture, alpha, half}, false, 1},
        {"translucent colour with no blending", {HANDLE_NONE, alpha, half}, {HANDLE_NONE, none, half}, false, 2},
        {"opaque texture with no blending", {HANDLE_NONE, alpha, half}, {texture, none, opaque}, false, 2},
        {"opaque colour onto a render target", {HANDLE_NONE, alpha, half}, {HANDLE_NONE, none, opaque}, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.toTexture) renderer->setRenderTargets(&target, 1, HANDLE_NONE, -1, nullptr);
        else renderer->restoreBackBuffer();
        device.clearCalls();
        for (const Draw &d : {c.first, c.second}) {
            const float v[16] = {0.1f, 0.1f, 0, 0, 8.1f, 0.1f, 1, 0, 0.1f, 8.1f, 0, 1, 8.1f, 8.1f, 1, 1};
            if (d.texture == HANDLE_NONE) {
                const float xy[8] = {v[0], v[1], v[4], v[5], v[8], v[9], v[12], v[13]};
                renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, xy, 4, d.blend, noDepth, d.color);
            } else {
                renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, v, 4, d.texture, sampler, d.blend, noDepth,
                                            d.color);
            }
        }
        renderer->drawHeldBatches();
        EXPECT_EQ(device.count("Draw"), c.draws);
        if (c.draws != 1) continue;
        // The joined draw blends by source alpha, also where its batch began with opaque colour,
        // and samples the texture of its textured part.
        EXPECT_EQ(renderer->currentBlendState, alpha);
        const TextureID t = c.first.texture >= 0 ? c.first.texture : c.second.texture;
        if (t >= 0) {
            EXPECT_EQ(renderer->currentTextures[STAGE_PIXEL][0], t);
        }
    }

    // A batch holds two textures at most; the second one's vertices say so.
    renderer->restoreBackBuffer();
    device.clearCalls();
    const TextureID third = wrapped2D();
    for (TextureID t : {texture, other, texture, third}) {
        const float v[16] = {0.1f, 0.1f, 0, 0, 8.1f, 0.1f, 1, 0, 0.1f, 8.1f, 0, 1, 8.1f, 8.1f, 1, 1};
        renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_LIST, v, 3, t, sampler, alpha, noDepth, nullptr);
    }
    const float *held = reinterpret_cast<const float *>(renderer->heldVertices);
    const float slots[4] = {1, 2, 1, 1};
    for (int draw = 0; draw < 4; ++draw) EXPECT_EQ(held[draw * 3 * 9 + 4], slots[draw]) << "draw " << draw;
    renderer->drawHeldBatches();
    const auto draws = device.named("Draw");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].text, "Draw(9, 0)");
    EXPECT_EQ(device.named("PSSetShaderResources").at(0).text,
              "PSSetShaderResources(0, 2, [" + device.nameOf(renderer->textures[texture].shaderResourceView.get()) +
                  ", " + device.nameOf(renderer->textures[other].shaderResourceView.get()) + "])");
    // The batch of the third texture alone leaves the second slot as it was.
    EXPECT_EQ(renderer->currentTextures[STAGE_PIXEL][0], third);
    EXPECT_EQ(renderer->currentTextures[STAGE_PIXEL][1], other);
}

TEST_F(ImmediateTest, AnotherUsersCommitDrawsWhatIsHeldFirstAndKeepsItsSelection) {
    quad();
    renderer->resetSelection(SEL_ALL);
    renderer->setBlendState(alpha, 0x0F);
    renderer->setRasterizerState(0);
    renderer->commitState();
    const auto &calls = device.calls;
    size_t draw = calls.size(), blend = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].method == "Draw" && draw == calls.size()) draw = i;
        if (calls[i].method == "OMSetBlendState") blend = i;
    }
    ASSERT_LT(draw, calls.size());
    ASSERT_LT(blend, calls.size());
    EXPECT_LT(draw, blend) << "the held draw came after the commit that followed it";
    EXPECT_EQ(renderer->selectedBlendState, alpha);
    EXPECT_EQ(renderer->selectedSampleMask, 0x0Fu);
    EXPECT_EQ(renderer->selectedRasterizerState, 0);
    EXPECT_EQ(renderer->currentSampleMask, 0x0Fu);

    // Changing targets and clearing submit what is held too.
    device.clearCalls();
    quad();
    renderer->restoreBackBuffer();
    EXPECT_EQ(device.count("Draw"), 1u);
    device.clearCalls();
    quad();
    const float black[4] = {0, 0, 0, 1};
    renderer->clearTargets(true, false, false, black, 1.0f, 0);
    EXPECT_EQ(device.count("Draw"), 1u);
}

TEST_F(ImmediateTest, TheColourTravelsInTheVerticesAndNoConstantChangesBetweenDraws) {
    const float red[4] = {1, 0, 0, 1};
    quad(red);
    renderer->drawHeldBatches();
    device.clearCalls();
    quad(red, 2.1f);
    quad(nullptr, 3.1f);
    // A null colour is white; coloured vertices take the centre of the texture and do not sample it.
    const float *held = reinterpret_cast<const float *>(renderer->heldVertices);
    const float first[9] = {2.1f, 0.3f, 0.5f, 0.5f, 0, 1, 0, 0, 1};
    const float white[9] = {3.1f, 0.3f, 0.5f, 0.5f, 0, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(held, first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(held + 6 * 9, white, sizeof white), 0);  // after the first quad's two triangles
    renderer->drawHeldBatches();
    EXPECT_EQ(device.count("UpdateSubresource"), 0u);
    EXPECT_EQ(device.count("Draw"), 1u);
}

TEST_F(ImmediateTest, TexturedDrawBindsBaseTextureAndSampler) {
    TextureID texture = wrapped2D();
    SamplerStateID sampler =
        renderer->createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    const float v[16] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, v, 4, texture, sampler, alpha, noDepth, nullptr);
    renderer->drawHeldBatches();
    EXPECT_TRUE(shownErrors.empty()) << shownErrors[0];
    EXPECT_EQ(
        device.named("PSSetShaderResources").at(0).text,
        "PSSetShaderResources(0, 1, [" + device.nameOf(renderer->textures[texture].shaderResourceView.get()) + "])");
    EXPECT_EQ(device.named("PSSetSamplers").at(0).objects.at(0), renderer->samplerStates[sampler].get());
    EXPECT_EQ(device.named("IASetVertexBuffers").at(0).strides, std::vector<uint32_t>{36});
    EXPECT_EQ(device.named("RSSetState").at(0).objects.at(0), renderer->rasterizerStates[0].get());
}

TEST_F(ImmediateTest, ClearFlagsFollowTheBoundTargets) {
    zd::test::RecordingDevice &d = device;
    D3D10_TEXTURE2D_DESC desc = {
        8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
    ID3D10Texture2D *back = nullptr, *depthTexture = nullptr;
    d.CreateTexture2D(&desc, nullptr, &back);
    desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    desc.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    d.CreateTexture2D(&desc, nullptr, &depthTexture);
    d.CreateRenderTargetView(back, nullptr, &renderer->backBufferView);
    d.CreateDepthStencilView(depthTexture, nullptr, &renderer->depthBufferView);
    const std::string bb = d.nameOf(renderer->backBufferView), db = d.nameOf(renderer->depthBufferView);
    const float c[4] = {0.5f, 0, 0, 1};

    renderer->restoreBackBuffer();
    d.clearCalls();
    renderer->clearTargets(true, true, false, c, 1.0f, 0);
    renderer->clearTargets(false, false, true, c, 1.0f, 0x1FF);
    const std::string depthOnly = std::to_string(D3D10_CLEAR_DEPTH), stencilOnly = std::to_string(D3D10_CLEAR_STENCIL);
    EXPECT_EQ(d.texts(), (Calls{"ClearRenderTargetView(" + bb + ", {0.5, 0, 0, 1})",
                                "ClearDepthStencilView(" + db + ", " + depthOnly + ", 1, 0)",
                                "ClearDepthStencilView(" + db + ", " + stencilOnly + ", 1, 255)"}));

    TextureID target = renderer->createRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0);
    renderer->setRenderTargets(&target, 1, HANDLE_NONE, -1, nullptr);
    d.clearCalls();
    renderer->clearTargets(true, true, true, c, 1.0f, 0);
    EXPECT_EQ(d.texts(), (Calls{"ClearRenderTargetView(" + d.nameOf(renderer->textures[target].renderTargetView.get()) +
                                ", {0.5, 0, 0, 1})"}));

    renderer->backBufferView->Release();
    renderer->depthBufferView->Release();
    back->Release();
    depthTexture->Release();
}

TEST_F(ImmediateTest, WaitForGpuPollsUntilTheQueryIsDone) {
    device.setQueryPolls(3);
    renderer->waitForGpu();
    renderer->waitForGpu();
    EXPECT_EQ(device.count("CreateQuery"), 1u);
    EXPECT_EQ(device.count("End"), 2u);
    EXPECT_EQ(device.count("Flush"), 2u);
    EXPECT_EQ(device.count("GetData"), 8u);
}

}  // namespace
