// Blend, depth, stencil, rasterizer and sampler settings change the picture as Direct3D defines,
// and the GL state cache sets nothing twice.
#include <cmath>

#include "GlTestSupport.h"
#include <zd_d3d10_gl_stats.h>

namespace zd::test {
using namespace zd::d3d10;
namespace {

// Ids 0 to 2 form one triangle, (-1,1), (3,1), (-1,-3), that covers the whole target. Its depth
// comes from the constant buffer, so a test can move it without another shader.
const char *kQuadVS = R"(
cbuffer Params : register(b0) { float4 colour; float4 depth; }
float4 main(uint id : SV_VertexID) : SV_Position {
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv.x * 2 - 1, 1 - uv.y * 2, depth.x, 1);
})";
// The block must match the one in the vertex shader, because a single buffer is bound to both
// stages.
const char *kColourPS = R"(
cbuffer Params : register(b0) { float4 colour; float4 depth; }
float4 main() : SV_Target { return colour; })";

}  // namespace

// Fixture that prepares a complete pipeline drawing one flat colour over an 8x8 target. A test
// changes the one state it is about, then calls clear, paint and at, in that order, to see the
// effect. State set by a test stays in force until the test sets it again, so tests with several
// parts restore what they changed.
class StateTest : public GlDeviceTest {
protected:
    // The base class goes first because everything after it uses the device.
    void SetUp() override {
        GlDeviceTest::SetUp();
        vs = vertexShader(kQuadVS);
        ps = pixelShader(kColourPS);
        tex = target(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
        // The 32 bytes are the two float4 values of Params. The usage is DEFAULT because paint
        // rewrites the buffer with UpdateSubresource.
        D3D10_BUFFER_DESC bd{32, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
        ASSERT_EQ(device->CreateBuffer(&bd, nullptr, params.put()), S_OK);
        ID3D10Buffer *b = params.get();
        device->VSSetConstantBuffers(0, 1, &b);
        device->PSSetConstantBuffers(0, 1, &b);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Culling is off from the start, so in the other tests the winding of the triangle does
        // not decide whether it appears.
        noCull = raster(D3D10_CULL_NONE, D3D10_FILL_SOLID, false);
        device->RSSetState(noCull.get());
        bindTarget(rtv.get(), 8, 8);
    }
    // Draws `colour` over the whole 8x8 target at depth `z`.
    void paint(const float colour[4], float z = 0.5f) {
        // The layout follows Params: the colour fills the first 16 bytes and z lands in depth.x.
        // The last three floats are padding the shaders do not read.
        float values[8] = {colour[0], colour[1], colour[2], colour[3], z, 0, 0, 0};
        // The whole buffer is replaced, as a constant buffer has to be, and the two pitches mean
        // nothing for a buffer.
        device->UpdateSubresource(params.get(), 0, nullptr, values, 0, 0);
        device->Draw(3, 0);
    }
    // Depth bias is 0 and depth clipping is on in every state made here; only culling, fill,
    // scissor and winding vary.
    ComPtr<ID3D10RasterizerState> raster(D3D10_CULL_MODE cull, D3D10_FILL_MODE fill, bool scissor, bool ccw = false) {
        D3D10_RASTERIZER_DESC d{fill, cull, ccw, 0, 0, 0, TRUE, scissor, FALSE, FALSE};
        ComPtr<ID3D10RasterizerState> s;
        EXPECT_EQ(device->CreateRasterizerState(&d, s.put()), S_OK);
        return s;
    }
    void clear(float r, float g, float b, float a) {
        const float c[4] = {r, g, b, a};
        device->ClearRenderTargetView(rtv.get(), c);
    }
    // Every call copies the whole target back, so tests that look at many pixels call readBack
    // once and index the result.
    uint32_t at(UINT x, UINT y) { return pixel(readBack(tex.get()), 8, x, y); }

    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10PixelShader> ps;
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> tex;
    // Shared by both shader stages and written by paint.
    ComPtr<ID3D10Buffer> params;
    // The state bound by SetUp. Tests use it to switch a scissored state off again, and the last
    // test compares its address with that of an equal state.
    ComPtr<ID3D10RasterizerState> noCull;
};

// Channel c of an RGBA8 pixel as 0..1.
static float channel(uint32_t px, int c) { return float((px >> (8 * c)) & 0xff) / 255.0f; }

// Each row blends the source (1, 0, 0, 0.25) over a grey of 0.5 in all four channels and compares
// the pixel with values worked out from the blend equation.
TEST_F(StateTest, BlendSettings) {
    // In the alpha row red is 1 * 0.25 + 0.5 * 0.75 = 0.625 and alpha is 0.25 * 0.25 + 0.5 * 0.75
    // = 0.4375. Subtract takes the destination from the source, so its alpha of 0.25 - 0.5 is
    // clamped to 0; additive red, 1.5, is clamped to 1. The red only row keeps 0.5 in the channels
    // its mask leaves out.
    struct {
        const char *name;
        D3D10_BLEND src, dst;
        D3D10_BLEND_OP op;
        UINT8 mask;
        float expected[4];
    } cases[] = {
        {"replace", D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 15, {1, 0, 0, 0.25f}},
        {"alpha",
         D3D10_BLEND_SRC_ALPHA,
         D3D10_BLEND_INV_SRC_ALPHA,
         D3D10_BLEND_OP_ADD,
         15,
         {0.625f, 0.375f, 0.375f, 0.4375f}},
        {"additive", D3D10_BLEND_ONE, D3D10_BLEND_ONE, D3D10_BLEND_OP_ADD, 15, {1, 0.5f, 0.5f, 0.75f}},
        {"subtract", D3D10_BLEND_ONE, D3D10_BLEND_ONE, D3D10_BLEND_OP_SUBTRACT, 15, {0.5f, 0, 0, 0}},
        {"reverse subtract", D3D10_BLEND_ONE, D3D10_BLEND_ONE, D3D10_BLEND_OP_REV_SUBTRACT, 15, {0, 0.5f, 0.5f, 0.25f}},
        {"min", D3D10_BLEND_ONE, D3D10_BLEND_ONE, D3D10_BLEND_OP_MIN, 15, {0.5f, 0, 0, 0.25f}},
        {"max", D3D10_BLEND_ONE, D3D10_BLEND_ONE, D3D10_BLEND_OP_MAX, 15, {1, 0.5f, 0.5f, 0.5f}},
        {"red only", D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 1, {1, 0.5f, 0.5f, 0.5f}},
        {"dest colour", D3D10_BLEND_DEST_COLOR, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 15, {0.5f, 0, 0, 0.125f}},
    };
    const float src[4] = {1, 0, 0, 0.25f};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        D3D10_BLEND_DESC d{};
        // ONE and ZERO amount to plain replacement, so those rows run with blending disabled. They
        // therefore also cover the write mask without blending.
        d.BlendEnable[0] = !(c.src == D3D10_BLEND_ONE && c.dst == D3D10_BLEND_ZERO);
        d.SrcBlend = d.SrcBlendAlpha = c.src;
        d.DestBlend = d.DestBlendAlpha = c.dst;
        d.BlendOp = d.BlendOpAlpha = c.op;
        // A colour factor is not allowed for alpha, as the end of this test shows, so the row uses
        // the matching alpha factor: 0.25 * 0.5 = 0.125.
        if (c.src == D3D10_BLEND_DEST_COLOR) d.SrcBlendAlpha = D3D10_BLEND_DEST_ALPHA;
        d.RenderTargetWriteMask[0] = c.mask;
        ComPtr<ID3D10BlendState> state;
        ASSERT_EQ(device->CreateBlendState(&d, state.put()), S_OK);
        device->OMSetBlendState(state.get(), nullptr, 0xffffffff);
        // The background is restored for every row, since each expected value assumes a
        // destination of 0.5.
        clear(0.5f, 0.5f, 0.5f, 0.5f);
        paint(src);
        const uint32_t px = at(4, 4);
        // One 8-bit step is allowed because 0.5 has no exact code: the clear stores 128, which
        // reads as about 0.502.
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(channel(px, ch), c.expected[ch], 1.0f / 255) << "channel " << ch;
    }
    // Alpha factors cannot name a colour (checked where blending is on).
    D3D10_BLEND_DESC bad{};
    // Blending has to be enabled here, because the factors of a disabled description are not
    // checked. All the other fields are valid, so SrcBlendAlpha alone can cause the refusal.
    bad.BlendEnable[0] = TRUE;
    bad.SrcBlend = bad.DestBlend = D3D10_BLEND_ONE;
    bad.SrcBlendAlpha = D3D10_BLEND_SRC_COLOR, bad.DestBlendAlpha = D3D10_BLEND_ONE;
    bad.BlendOp = bad.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    ID3D10BlendState *refused = nullptr;
    // Capturing starts just before the call, so the comparison below covers the complete output:
    // one line with the name of the failing field and nothing else.
    testing::internal::CaptureStderr();
    EXPECT_EQ(device->CreateBlendState(&bad, &refused), E_INVALIDARG);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "d3d10: CreateBlendState: SrcBlendAlpha is a colour factor\n");
}

// Three parts share one depth-stencil target: comparison functions, depth writes turned off, and a
// stencil mark followed by a test against it. Each part clears the plane it depends on.
TEST_F(StateTest, DepthAndStencilSettings) {
    D3D10_TEXTURE2D_DESC d{
        8, 8, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
    ComPtr<ID3D10Texture2D> depth;
    ASSERT_EQ(device->CreateTexture2D(&d, nullptr, depth.put()), S_OK);
    ComPtr<ID3D10DepthStencilView> dsv;
    ASSERT_EQ(device->CreateDepthStencilView(depth.get(), nullptr, dsv.put()), S_OK);
    bindTarget(rtv.get(), 8, 8, dsv.get());
    const float green[4] = {0, 1, 0, 1};
    // Every row compares its z, as the new value, with a stored depth of 0.5. LESS therefore draws
    // at 0.25 and not at 0.75. The last row has NEVER but depth disabled, so it must draw all the
    // same.
    struct {
        BOOL enable;
        D3D10_DEPTH_WRITE_MASK write;
        D3D10_COMPARISON_FUNC func;
        float z;
        bool drawn;
    } cases[] = {
        {TRUE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_LESS, 0.25f, true},
        {TRUE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_LESS, 0.75f, false},
        {TRUE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_GREATER, 0.75f, true},
        {TRUE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_EQUAL, 0.5f, true},
        {TRUE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_NEVER, 0.25f, false},
        {FALSE, D3D10_DEPTH_WRITE_MASK_ALL, D3D10_COMPARISON_NEVER, 0.75f, true},  // no test at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "func " << c.func << " z " << c.z);
        D3D10_DEPTH_STENCIL_DESC ds{c.enable, c.write, c.func, FALSE, 0xff, 0xff, {}, {}};
        // Stencil is disabled here, and the faces are given their neutral values: keep everything,
        // always pass.
        ds.FrontFace = ds.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP,
                                      D3D10_COMPARISON_ALWAYS};
        ComPtr<ID3D10DepthStencilState> state;
        ASSERT_EQ(device->CreateDepthStencilState(&ds, state.put()), S_OK);
        device->OMSetDepthStencilState(state.get(), 0);
        clear(0, 0, 0, 1);
        // Redone for each row because the write mask is ALL and a passing draw replaces the 0.5.
        // The EQUAL row also relies on the clear and the draw rounding 0.5 to the same 24-bit
        // value.
        device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH, 0.5f, 0);
        paint(green, c.z);
        EXPECT_EQ(at(4, 4), c.drawn ? 0xff00ff00u : 0xff000000u);
    }

    // Writes off: a far draw after a near one still passes LESS against the cleared 0.5.
    D3D10_DEPTH_STENCIL_DESC ro{TRUE, D3D10_DEPTH_WRITE_MASK_ZERO, D3D10_COMPARISON_LESS, FALSE, 0xff, 0xff, {}, {}};
    ro.FrontFace =
        ro.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_ALWAYS};
    ComPtr<ID3D10DepthStencilState> readOnly;
    ASSERT_EQ(device->CreateDepthStencilState(&ro, readOnly.put()), S_OK);
    device->OMSetDepthStencilState(readOnly.get(), 0);
    clear(0, 0, 0, 1);
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_DEPTH, 0.5f, 0);
    // This draw passes, as 0.1 is less than 0.5, but must leave the stored depth alone. Had it
    // stored 0.1, the blue draw at 0.4 would fail the test and the pixel would stay green.
    paint(green, 0.1f);
    const float blue[4] = {0, 0, 1, 1};
    paint(blue, 0.4f);
    EXPECT_EQ(at(4, 4), 0xffff0000u);

    // Stencil: mark the left half with REPLACE (scissored), then draw where EQUAL 1.
    D3D10_DEPTH_STENCIL_DESC mark{FALSE, D3D10_DEPTH_WRITE_MASK_ZERO, D3D10_COMPARISON_ALWAYS, TRUE, 0xff, 0xff, {},
                                  {}};
    mark.FrontFace = mark.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_REPLACE,
                                      D3D10_COMPARISON_ALWAYS};
    // The copy keeps depth off, stencil on and both masks full; only the operations and the
    // comparison change. With KEEP throughout, the second draw cannot alter the marks it tests.
    D3D10_DEPTH_STENCIL_DESC test = mark;
    test.FrontFace =
        test.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_EQUAL};
    ComPtr<ID3D10DepthStencilState> markState, testState;
    ASSERT_EQ(device->CreateDepthStencilState(&mark, markState.put()), S_OK);
    ASSERT_EQ(device->CreateDepthStencilState(&test, testState.put()), S_OK);
    ComPtr<ID3D10RasterizerState> scissored = raster(D3D10_CULL_NONE, D3D10_FILL_SOLID, true);
    clear(0, 0, 0, 1);
    // Only the stencil plane is cleared, to 0, so the depth argument has no effect. Every pixel
    // starts out different from the reference value 1.
    device->ClearDepthStencilView(dsv.get(), D3D10_CLEAR_STENCIL, 1.0f, 0);
    D3D10_RECT left{0, 0, 4, 8};
    device->RSSetScissorRects(1, &left);
    device->RSSetState(scissored.get());
    // REPLACE writes the reference value, so the pixels inside the scissor rectangle, x from 0 to
    // 3, get stencil 1. They also turn blue.
    device->OMSetDepthStencilState(markState.get(), 1);
    paint(blue);
    // The scissor has to go before the second draw. Otherwise the right half would stay black
    // because of the rectangle, and the stencil test would prove nothing.
    device->RSSetState(noCull.get());
    device->OMSetDepthStencilState(testState.get(), 1);
    paint(green);
    // Pixel (1,4) holds stencil 1, so green has replaced the blue of the marking draw. Pixel (6,4)
    // holds 0, fails EQUAL and keeps the black of the clear.
    EXPECT_EQ(at(1, 4), 0xff00ff00u);
    EXPECT_EQ(at(6, 4), 0xff000000u);
}

// Covers both windings of the front face. With clockwise fronts the triangle is a front face, so
// BACK keeps it and FRONT removes it; with counter-clockwise fronts the same triangle is a back
// face and the two results swap.
TEST_F(StateTest, CullModesFollowClockwiseFrontFaces) {
    // Vertex order of the full-target triangle is clockwise on screen.
    struct {
        D3D10_CULL_MODE cull;
        bool frontCounterClockwise;
        bool drawn;
    } cases[] = {
        {D3D10_CULL_NONE, false, true}, {D3D10_CULL_BACK, false, true}, {D3D10_CULL_FRONT, false, false},
        {D3D10_CULL_BACK, true, false}, {D3D10_CULL_FRONT, true, true},
    };
    const float white[4] = {1, 1, 1, 1};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cull << " ccw " << c.frontCounterClockwise);
        ComPtr<ID3D10RasterizerState> state = raster(c.cull, D3D10_FILL_SOLID, false, c.frontCounterClockwise);
        device->RSSetState(state.get());
        // Black is restored for each row so that a culled draw is not hidden by the white of the
        // row before.
        clear(0, 0, 0, 1);
        paint(white);
        EXPECT_EQ(at(2, 2), c.drawn ? 0xffffffffu : 0xff000000u);
    }
}

TEST_F(StateTest, WireframeDrawsEdgesOnlyAndScissorClips) {
    // On the 8x8 target the corners fall at (1,1), (7,1) and (1,7). Pixel (2,3) is then more than
    // a pixel away from all three edges, while (4,1) lies along the top one.
    ComPtr<ID3D10VertexShader> inner(vertexShader(R"(
float4 main(uint id : SV_VertexID) : SV_Position {
    float2 p[3] = { float2(-0.75, 0.75), float2(0.75, 0.75), float2(-0.75, -0.75) };
    return float4(p[id], 0.5, 1);
})"));
    const float white[4] = {1, 1, 1, 1};
    ComPtr<ID3D10RasterizerState> wire = raster(D3D10_CULL_NONE, D3D10_FILL_WIREFRAME, false);
    // Only the vertex shader is exchanged. It ignores the depth that paint passes on, and the
    // pixel shader still takes its colour from the same buffer.
    device->VSSetShader(inner.get());
    device->RSSetState(wire.get());
    clear(0, 0, 0, 1);
    paint(white);
    auto px = readBack(tex.get());
    EXPECT_EQ(pixel(px, 8, 2, 3), 0xff000000u);  // inside the triangle
    EXPECT_EQ(pixel(px, 8, 4, 1), 0xffffffffu);  // on its top edge

    // The covering triangle returns for the scissor part, so that the rectangle alone limits what
    // is drawn.
    device->VSSetShader(vs.get());
    ComPtr<ID3D10RasterizerState> scissored = raster(D3D10_CULL_NONE, D3D10_FILL_SOLID, true);
    // Right and bottom are exclusive: columns 2 to 4 and rows 1 to 2, six pixels in all.
    D3D10_RECT rect{2, 1, 5, 3};
    device->RSSetScissorRects(1, &rect);
    device->RSSetState(scissored.get());
    clear(0, 0, 0, 1);
    paint(white);
    px = readBack(tex.get());
    // All 64 pixels are checked, which fixes the position of the rectangle as well as its size.
    // Measured from the bottom edge instead of the top, it would light rows 5 and 6.
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixel(px, 8, x, y), inside ? 0xffffffffu : 0xff000000u) << x << "," << y;
        }
}

// A clear writes the whole view whatever scissor and write mask the last draw left in force, and
// the next draw is scissored and masked again.
TEST_F(StateTest, ClearsIgnoreTheScissorAndWriteMaskOfTheDrawsAroundThem) {
    ComPtr<ID3D10RasterizerState> scissored = raster(D3D10_CULL_NONE, D3D10_FILL_SOLID, true);
    D3D10_RECT corner{0, 0, 2, 2};
    device->RSSetScissorRects(1, &corner);
    device->RSSetState(scissored.get());
    D3D10_BLEND_DESC d{};
    d.SrcBlend = d.SrcBlendAlpha = d.DestBlend = d.DestBlendAlpha = D3D10_BLEND_ONE;  // not blending
    d.BlendOp = d.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    // Only red may be written by draws, so a blue clear shows at once whether the mask has leaked
    // into it.
    d.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_RED;
    ComPtr<ID3D10BlendState> redOnly;
    ASSERT_EQ(device->CreateBlendState(&d, redOnly.put()), S_OK);
    device->OMSetBlendState(redOnly.get(), nullptr, 0xffffffff);
    const float white[4] = {1, 1, 1, 1};
    // This draw makes the scissor and the mask take effect before the clear. Without it the clear
    // could come out right simply because neither had been applied yet.
    paint(white);
    clear(0, 0, 1, 1);
    auto px = readBack(tex.get());
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) EXPECT_EQ(pixel(px, 8, x, y), 0xffff0000u) << "cleared " << x << "," << y;
    // No state is set between the clear and this draw, so whatever the clear did to the scissor
    // and the mask has to be undone by the implementation.
    paint(white);
    px = readBack(tex.get());
    // Inside the 2x2 corner red is added to the blue of the clear, giving magenta, 0xffff00ff.
    // Everywhere else the blue must be untouched.
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(px, 8, x, y), x < 2 && y < 2 ? 0xffff00ffu : 0xffff0000u) << "drawn " << x << "," << y;
}

TEST_F(GlDeviceTest, SamplerFilteringAddressingAndLevelLimits) {
    // 8x8 with four levels: red, green, blue, white.
    const uint32_t colours[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};
    // Owns the pixels that the initial data points to, so it has to live until the texture is
    // created. Growing the outer vector moves the inner ones, which keep their buffers, so
    // pointers taken in earlier passes stay valid.
    std::vector<std::vector<uint32_t>> levels;
    D3D10_SUBRESOURCE_DATA init[4];
    for (UINT m = 0; m < 4; ++m) {
        levels.emplace_back(size_t(8 >> m) * (8 >> m), colours[m]);
        // The row pitch halves with every level: 32, 16, 8 and 4 bytes.
        init[m] = {levels[m].data(), (8u >> m) * 4, 0};
    }
    D3D10_TEXTURE2D_DESC d{
        8, 8, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ComPtr<ID3D10Texture2D> mipped;
    ASSERT_EQ(device->CreateTexture2D(&d, init, mipped.put()), S_OK);
    // 2x1: black then white, for filtering and addressing.
    const uint32_t pair[2] = {0xff000000u, 0xffffffffu};
    D3D10_SUBRESOURCE_DATA pairInit{pair, 8, 0};
    D3D10_TEXTURE2D_DESC pd{
        2, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ComPtr<ID3D10Texture2D> twoTexels;
    ASSERT_EQ(device->CreateTexture2D(&pd, &pairInit, twoTexels.put()), S_OK);
    ComPtr<ID3D10ShaderResourceView1> mipView, pairView;
    ASSERT_EQ(device->CreateShaderResourceView1(mipped.get(), nullptr, mipView.put()), S_OK);
    ASSERT_EQ(device->CreateShaderResourceView1(twoTexels.get(), nullptr, pairView.put()), S_OK);

    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    // One output pixel reading the whole 8x8 texture (level 3 by footprint) or a chosen u.
    ComPtr<ID3D10PixelShader> ps(pixelShader(R"(
Texture2D Tex : register(t0);
SamplerState s : register(s0);
cbuffer P : register(b0) { float4 at; }
float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    return at.z > 0 ? Tex.Sample(s, float2(at.x, 0.5)) : Tex.Sample(s, uv * 2);
})"));
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out = target(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    // With two texels, u = 0.76 falls at 1.52 and picks the second, white. At u = 0.5 linear
    // filtering weighs both equally and gives grey. For u = 1.25, wrap reads 0.25, the black
    // texel; mirror reads 0.75 and clamp the last texel, both white. In the first two rows only
    // maxLod differs: 0 holds the sample at the red level, while no limit lets it reach the last,
    // white one.
    struct {
        const char *name;
        D3D10_FILTER filter;
        D3D10_TEXTURE_ADDRESS_MODE address;
        float maxLod;
        bool mipTexture;
        float u;  // 0: footprint of the whole texture
        uint32_t expected;
    } cases[] = {
        {"linear, level 0 only", D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, 0.0f, true, 0,
         0xff0000ffu},
        {"linear, mip chain", D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, D3D10_FLOAT32_MAX,
         true, 0, 0xffffffffu},
        {"point between texels", D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, 0.0f, false, 0.76f,
         0xffffffffu},
        {"linear between texels", D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, 0.0f, false, 0.5f,
         0xff808080u},
        {"wrap", D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_WRAP, 0.0f, false, 1.25f, 0xff000000u},
        {"clamp", D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, 0.0f, false, 1.25f, 0xffffffffu},
        {"mirror", D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_MIRROR, 0.0f, false, 1.25f, 0xffffffffu},
    };
    device->VSSetShader(vs.get());
    device->PSSetShader(ps.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    bindTarget(rtv.get(), 1, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ID3D10SamplerState> s = sampler(c.filter, c.address, c.maxLod);
        ID3D10SamplerState *ss = s.get();
        ID3D10ShaderResourceView *v = c.mipTexture ? static_cast<ID3D10ShaderResourceView *>(mipView.get())
                                                   : static_cast<ID3D10ShaderResourceView *>(pairView.get());
        // The third component tells the shader which path to take. Because u = 0 stands for the
        // footprint path, that coordinate cannot be used as a chosen u.
        float at[4] = {c.u, 0, c.u != 0 ? 1.0f : 0.0f, 0};
        ComPtr<ID3D10Buffer> cb = constantBuffer(at, 16);
        ID3D10Buffer *b = cb.get();
        device->PSSetConstantBuffers(0, 1, &b);
        device->PSSetSamplers(0, 1, &ss);
        device->PSSetShaderResources(0, 1, &v);
        // No clear is needed between rows, as the full-screen draw overwrites the only pixel each
        // time.
        device->Draw(3, 0);
        const uint32_t got = pixel(readBack(out.get()), 1, 0, 0);
        // The tolerance is a step and a half because an even mix of black and white is 127.5,
        // which may be stored as 127 or 128.
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(channel(got, ch), channel(c.expected, ch), 1.5f / 255) << "channel " << ch;
    }
}

// Works by differences between counter snapshots taken around a few calls. Comparing the total as
// well as the single counters ensures that no other kind of GL call slipped in.
TEST_F(StateTest, RepeatedDrawSetsNoGlStateAgainAndEqualDescriptionsShareObjects) {
    const float white[4] = {1, 1, 1, 1};
    paint(white);
    device->Draw(3, 0);  // warm: everything bound
    // The counters are copied, since the originals keep running while the test draws.
    const GlCalls before = glStats().gl;
    device->Draw(3, 0);
    EXPECT_EQ(glStats().gl.draws - before.draws, 1u);  // the draw call alone
    EXPECT_EQ(glStats().gl.total() - before.total(), 1u);

    // A changed constant buffer costs one upload per stage that reads it, and the draw.
    paint(white);  // same bytes: no upload
    // The snapshot comes after the repeated paint, so the differences below cover just the update
    // with new bytes and its draw.
    const GlCalls afterSame = glStats().gl;
    const float red[4] = {1, 0, 0, 1};
    // Same layout and depth as paint uses, with only the colour changed.
    float values[8] = {red[0], red[1], red[2], red[3], 0.5f, 0, 0, 0};
    device->UpdateSubresource(params.get(), 0, nullptr, values, 0, 0);
    device->Draw(3, 0);
    // Params is read by the vertex and the pixel shader, hence two uploads. With the draw that
    // makes a total of three, which leaves no room for binding anything again.
    EXPECT_EQ(glStats().gl.uploads - afterSame.uploads, 2u);
    EXPECT_EQ(glStats().gl.total() - afterSame.total(), 3u);

    // The arguments repeat those of SetUp. The fixture still holds that state, so an equal
    // description must return the same object, not merely one that behaves alike.
    ComPtr<ID3D10RasterizerState> again = raster(D3D10_CULL_NONE, D3D10_FILL_SOLID, false);
    EXPECT_EQ(again.get(), noCull.get());
}

}  // namespace zd::test
