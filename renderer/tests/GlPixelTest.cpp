// The renderer on the real OpenGL layer, headless: immediate coloured and textured drawing,
// blending, depth states, a render target and the return to the back buffer, read back through a
// staging texture and compared with a tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <zd_d3d10_gl_stats.h>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"
#include "tests/support/ShowErrorRecorder.h"

namespace {

using zd::test::shownErrors;

// Exercises the renderer against a hardware device with a 64x64 texture standing in for the
// window's back buffer. The fixture creates the device, targets, renderer and default states in
// that order, and a test then clears, draws and calls frame(), which submits the held immediate
// draws and copies the texture to the CPU. pixelIs finds a pixel through the row width that
// readBack stored in the fixture, so a check belongs to the latest read-back. The later tests
// compile their own shaders, select state after resetSelection, commit it and draw directly, and
// many of them report their verdict as a green or red pixel.
constexpr UINT kSize = 64;
// The stencil operation of every depth state here: stencil is off.
constexpr D3D10_STENCIL_OP kKeep = D3D10_STENCIL_OP_KEEP;

// Channels run from 0 to 255. They are ints rather than bytes so that pixelIs can subtract them
// and get a negative difference instead of a wrapped one.
struct Rgba {
    int r, g, b, a;
};

class GlPixelTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the environment is ready before a device is
    // created. Without a display SDL is pointed at its offscreen driver; the last argument of 0
    // leaves a value that the caller already set.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    }

    void SetUp() override {
        // The recorder is shared between tests, so it is emptied here; TearDown then judges the
        // errors shown since this point.
        shownErrors.clear();
        ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                     D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device),
                  S_OK);
        // One mip, one slice and one sample let readBack copy the whole texture into a staging
        // texture of the same shape.
        D3D10_TEXTURE2D_DESC desc = {kSize,
                                     kSize,
                                     1,
                                     1,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     {1, 0},
                                     D3D10_USAGE_DEFAULT,
                                     D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                                     0,
                                     0};
        ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &backBuffer), S_OK);
        ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &backBufferView), S_OK);
        // The description is reused with only the format and bind flags changed, so the depth
        // buffer keeps the size and sample count of the colour buffer, which binding the two
        // together requires.
        desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        desc.BindFlags = D3D10_BIND_DEPTH_STENCIL;
        ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &depthBuffer), S_OK);
        ASSERT_EQ(device->CreateDepthStencilView(depthBuffer, nullptr, &depthBufferView), S_OK);

        renderer = new Direct3D10Renderer(device);
        // The renderer is handed the fixture's own view pointers without an extra reference being
        // taken here; TearDown releases them. They must be in place before restoreBackBuffer
        // below, which binds them.
        renderer->backBufferView = backBufferView;
        renderer->depthBufferView = depthBufferView;
        renderer->viewportWidth = renderer->viewportHeight = int(kSize);
        // The defaults the device start-up makes.
        clampSampler = renderer->createSamplerState(FILTER_POINT, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
        // The result is source * a + target * (1 - a), for alpha as well as colour. The mask 15
        // writes the four channels.
        translucent =
            renderer->createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_OP_ADD, 15);
        // Both the depth test and depth writes are off, so the comparison passed here has no
        // effect and draws land in the order they are made.
        depthDisabled = renderer->createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF,
                                                   D3D10_COMPARISON_ALWAYS, kKeep, kKeep, kKeep);
        // With culling off, neither the winding of a quad nor the flipped y axis of setOrtho2D can
        // drop a triangle. The id is not kept, since no test in this fixture selects a rasterizer
        // state by id.
        renderer->createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);
        renderer->restoreBackBuffer();
        // Pixel coordinates now map to clip space as x / 32 - 1 and 1 - y / 32: (0, 0) becomes
        // (-1, 1), the top left corner, and (32, 32) becomes the centre.
        renderer->setOrtho2D(0, float(kSize), 0, float(kSize));
    }

    // The renderer goes first because it still points at the views and the device; views are
    // released before their textures and the device last.
    void TearDown() override {
        delete renderer;
        depthBufferView->Release();
        depthBuffer->Release();
        backBufferView->Release();
        backBuffer->Release();
        device->Release();
        // Checked after the renderer is deleted, so errors shown during its destruction count too.
        // The streamed shownErrors[0] is evaluated only when the check fails, that is, when the
        // list has an element.
        EXPECT_TRUE(shownErrors.empty()) << shownErrors[0];
    }

    // Copies `texture` into a staging texture and reads its RGBA8 pixels, top row first.
    std::vector<uint8_t> readBack(ID3D10Texture2D *texture) {
        // Starting from the source's own description keeps size, format and mip count equal, as
        // CopyResource needs. A staging texture takes no bind flags, hence the reset to 0. The
        // format must have four bytes per pixel, since the sizes below assume it.
        D3D10_TEXTURE2D_DESC desc;
        texture->GetDesc(&desc);
        desc.Usage = D3D10_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        ID3D10Texture2D *staging = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
        // Sized and zeroed before the null check, so a failed creation returns transparent black
        // pixels, with the failure already recorded by the line above.
        std::vector<uint8_t> pixels(desc.Width * desc.Height * 4);
        if (!staging) return pixels;
        device->CopyResource(staging, texture);
        D3D10_MAPPED_TEXTURE2D mapped{};
        // Map without a do-not-wait flag blocks until the copy has finished, so no flush or query
        // is needed before reading.
        EXPECT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
        // Rows are copied one at a time because RowPitch may be larger than width * 4, while the
        // returned vector has no padding. If Map failed, pData is still null from the initialiser
        // and the loop does not run.
        for (UINT y = 0; mapped.pData && y < desc.Height; ++y)
            std::memcpy(&pixels[y * desc.Width * 4], static_cast<uint8_t *>(mapped.pData) + y * mapped.RowPitch,
                        desc.Width * 4);
        staging->Unmap(0);
        staging->Release();
        // Remembered for pixelIs, which gets only the bytes and could not tell where a row starts.
        width = desc.Width;
        return pixels;
    }
    // What was drawn, held immediate draws included, as the application shows it.
    std::vector<uint8_t> frame() {
        renderer->drawHeldBatches();
        return readBack(backBuffer);
    }

    ::testing::AssertionResult pixelIs(const std::vector<uint8_t> &pixels, int x, int y, Rgba expected) {
        // Four bytes per pixel, rows on end: in a 64 wide frame pixel (2, 1) starts at byte (1 *
        // 64 + 2) * 4 = 264.
        const uint8_t *p = &pixels[(size_t(y) * width + size_t(x)) * 4];
        const int got[4] = {p[0], p[1], p[2], p[3]};
        const int want[4] = {expected.r, expected.g, expected.b, expected.a};
        // A difference of up to 2 per channel passes, which absorbs rounding: half of 255 may come
        // back as 127 or 128. The first channel out of range ends the check, but the message shows
        // the whole pixel.
        for (int c = 0; c < 4; ++c)
            if (std::abs(got[c] - want[c]) > 2)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << got[0] << "," << got[1] << "," << got[2] << ","
                       << got[3] << ", expected " << want[0] << "," << want[1] << "," << want[2] << "," << want[3];
        return ::testing::AssertionSuccess();
    }

    // Requests colour, depth and stencil together, with alpha fixed at 1 and stencil at 0. Draws
    // still held are submitted before the clear, so they cannot land on top of it. With no depth
    // target bound, just the colour is cleared.
    void clear(float r, float g, float b, float depth = 1.0f) {
        const float color[4] = {r, g, b, 1.0f};
        renderer->clearTargets(true, true, true, color, depth, 0);
    }

    // The corners go top left, top right, bottom left, bottom right, the order in which a
    // four-vertex strip makes two triangles that fill the rectangle. The draw may be held by the
    // renderer, so it reaches the texture no later than frame() or a change of target.
    void rect(float x0, float y0, float x1, float y1, const float *color, BlendStateID blend, DepthStateID depth) {
        const float v[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, v, 4, blend, depth, color);
    }

    // The fixture owns one reference to each Direct3D object below and owns the renderer outright.
    ID3D10Device1 *device = nullptr;
    ID3D10Texture2D *backBuffer = nullptr, *depthBuffer = nullptr;
    ID3D10RenderTargetView *backBufferView = nullptr;
    ID3D10DepthStencilView *depthBufferView = nullptr;
    Direct3D10Renderer *renderer = nullptr;
    SamplerStateID clampSampler = HANDLE_NONE;
    // HANDLE_NONE in place of a blend state means drawing without blending, which is how the tests
    // ask for an opaque draw.
    BlendStateID translucent = HANDLE_NONE;
    DepthStateID depthDisabled = HANDLE_NONE;
    // Width in pixels of the texture last read back; the test with 8x8 targets changes it from
    // kSize.
    UINT width = kSize;
};

const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};

TEST_F(GlPixelTest, ColouredStripCoversItsPixelsFromTheTopLeft) {
    clear(0, 0, 1);
    rect(0, 0, 32, 16, kRed, HANDLE_NONE, depthDisabled);
    const auto pixels = frame();
    // Two probes lie inside the 32x16 rectangle near opposite corners, one to its right and one
    // below it. An image turned upside down would put the rectangle in rows 48 to 63 and leave (2,
    // 2) blue.
    EXPECT_TRUE(pixelIs(pixels, 2, 2, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 30, 14, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 40, 4, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelIs(pixels, 4, 40, {0, 0, 255, 255}));
}

TEST_F(GlPixelTest, TexturedQuadKeepsTheImageUpright) {
    // 2x2: red, green on the top row; blue, white below.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Image image;
    image.createFromPixels(texels, FORMAT_RGBA8, 2, 2);
    TextureID texture = renderer->createTexture(image, HANDLE_NONE, 0);
    ASSERT_GE(texture, 0);
    clear(0, 0, 0);
    // Each vertex is x, y, u, v, with v growing downwards like y.
    const float v[16] = {0, 0, 0, 0, 64, 0, 1, 0, 0, 64, 0, 1, 64, 64, 1, 1};
    // Point sampling keeps the four texels as flat quadrants: pixel 10 has u = 10.5 / 64 = 0.16,
    // in the first texel, and pixel 50 has u = 0.79, in the second. The null colour means white,
    // so the texels come through unchanged.
    renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, v, 4, texture, clampSampler, HANDLE_NONE, depthDisabled,
                                nullptr);
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 10, 10, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 50, 10, {0, 255, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 10, 50, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelIs(pixels, 50, 50, {255, 255, 255, 255}));
}

TEST_F(GlPixelTest, TranslucentBlendMixesWithTheBackground) {
    clear(0, 0, 1);
    const float halfRed[4] = {1, 0, 0, 0.5f};
    rect(0, 0, 64, 64, halfRed, translucent, depthDisabled);
    // Red and blue are each 255 * 0.5 = 127.5. Alpha is blended by the same factors: 0.5 * 0.5 + 1
    // * 0.5 = 0.75, or 191.
    EXPECT_TRUE(pixelIs(frame(), 32, 32, {128, 0, 128, 191}));
}

// Held draws joined into one device draw still blend one after the other, in the order drawn.
TEST_F(GlPixelTest, JoinedTranslucentListsBlendInTheOrderDrawn) {
    clear(0, 0, 1);
    const float halfRed[4] = {1, 0, 0, 0.5f};
    // The first rectangle spans x 0 to 48 and the second 16 to 64, so they overlap from 16 to 48,
    // with a strip on either side that is covered once.
    const float left[12] = {0, 0, 48, 0, 0, 64, 48, 0, 48, 64, 0, 64};
    const float right[12] = {16, 0, 64, 0, 16, 64, 64, 0, 64, 64, 16, 64};
    renderer->drawColored(PRIMITIVE_TRIANGLE_LIST, left, 6, translucent, depthDisabled, halfRed);
    renderer->drawColored(PRIMITIVE_TRIANGLE_LIST, right, 6, translucent, depthDisabled, halfRed);
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 8, 32, {128, 0, 128, 191}));
    // Starting from the once-blended 0.5 red, 0.5 blue and 0.75 alpha, the second layer gives red
    // 0.5 + 0.25 = 0.75, blue 0.25 and alpha 0.25 + 0.375 = 0.625, hence 191, 64 and 159.
    EXPECT_TRUE(pixelIs(pixels, 32, 32, {191, 0, 64, 159}));  // both, the second over the first
    EXPECT_TRUE(pixelIs(pixels, 56, 32, {128, 0, 128, 191}));
}

// A widget's draws (translucent fill, an opaque frame strip, quads of two textures, opaque and
// translucent colour), held and joined into one device draw, give the pixels they give when each
// is drawn by itself.
TEST_F(GlPixelTest, JoinedWidgetDrawsLookAsDrawnOneByOne) {
    // Alphas of 128 and 64 make the texture itself translucent, so what lies beneath it shows in
    // the result and a wrong order would change it.
    const uint8_t texels[16] = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 64, 255, 255, 255, 255};
    Image image;
    image.createFromPixels(texels, FORMAT_RGBA8, 2, 2);
    const TextureID texture = renderer->createTexture(image, HANDLE_NONE, 0);
    ASSERT_GE(texture, 0);
    const uint8_t otherTexels[16] = {0, 0, 0, 255, 255, 255, 0, 255, 0, 255, 255, 128, 255, 0, 255, 255};
    Image otherImage;
    otherImage.createFromPixels(otherTexels, FORMAT_RGBA8, 2, 2);
    const TextureID other = renderer->createTexture(otherImage, HANDLE_NONE, 0);
    ASSERT_GE(other, 0);
    const float halfRed[4] = {1, 0, 0, 0.5f}, black[4] = {0, 0, 0, 1}, quarterGreen[4] = {0, 1, 0, 0.25f};
    // Outer and inner corners alternate around the square and the first pair is repeated to close
    // the ring. Ten vertices make eight triangles, two for each side of a frame 4 pixels wide.
    const float frameStrip[20] = {4, 4, 8, 8, 60, 4, 56, 8, 60, 60, 56, 56, 4, 60, 8, 56, 4, 4, 8, 8};
    const float textured[16] = {10, 10, 0, 0, 40, 10, 1, 0, 10, 40, 0, 1, 40, 40, 1, 1};
    const float second[16] = {24, 36, 0, 0, 60, 36, 1, 0, 24, 60, 0, 1, 60, 60, 1, 1};
    // Draws the same scene either way. With oneByOne each draw is submitted before the next is
    // made; otherwise the six stay held. They can share a batch because they use one depth state
    // and no more than two textures, and because opaque colour with alpha 1 gives the same pixels
    // under source-alpha blending: source * 1 + target * 0.
    auto draw = [&](bool oneByOne) {
        clear(0, 0, 1);
        auto next = [&] {
            if (oneByOne) renderer->drawHeldBatches();
        };
        rect(0, 0, 64, 64, halfRed, translucent, depthDisabled);
        next();
        renderer->drawColored(PRIMITIVE_TRIANGLE_STRIP, frameStrip, 10, HANDLE_NONE, depthDisabled, black);
        next();
        renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, textured, 4, texture, clampSampler, translucent,
                                    depthDisabled, quarterGreen);
        next();
        rect(20, 30, 50, 34, black, HANDLE_NONE, depthDisabled);
        next();
        renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, second, 4, other, clampSampler, translucent,
                                    depthDisabled, nullptr);
        next();
        rect(30, 20, 62, 62, quarterGreen, translucent, depthDisabled);
        // Counted after the last draw is made and before frame() submits it, so in the joined run
        // the difference is the whole scene and must be 1.
        const uint64_t drawsBefore = zd::d3d10::glStats().gl.draws;
        std::vector<uint8_t> pixels = frame();
        if (!oneByOne) {
            EXPECT_EQ(zd::d3d10::glStats().gl.draws - drawsBefore, 1u) << "the held draws were not joined";
        }
        return pixels;
    };
    const std::vector<uint8_t> alone = draw(true), joined = draw(false);
    ASSERT_EQ(alone.size(), joined.size());
    // The comparison is exact, without the tolerance of pixelIs. A count keeps a failure to one
    // number instead of printing two vectors of 64 * 64 * 4 = 16384 bytes.
    size_t differing = 0;
    for (size_t i = 0; i < alone.size(); ++i) differing += alone[i] != joined[i];
    EXPECT_EQ(differing, 0u);
    // Pixel (5, 30) is in the left side of the frame, x 4 to 8, which no later draw reaches; the
    // fill alone would leave it half red, half blue.
    EXPECT_TRUE(pixelIs(joined, 5, 30, {0, 0, 0, 255}));  // the frame, drawn opaque over the fill
}

TEST_F(GlPixelTest, DepthStatesTestAgainstTheClearedDepth) {
    // Immediate geometry lies at depth 0; the buffer is cleared to 0.5.
    DepthStateID greater = renderer->createDepthState(true, false, D3D10_COMPARISON_GREATER, false, 0xFF,
                                                      D3D10_COMPARISON_ALWAYS, kKeep, kKeep, kKeep);
    // Depth writing matters here: if the green rectangle did not store its 0, the red one after it
    // would pass as 0 < 0.5 and cover it.
    DepthStateID less = renderer->createDepthState(true, true, D3D10_COMPARISON_LESS, false, 0xFF,
                                                   D3D10_COMPARISON_ALWAYS, kKeep, kKeep, kKeep);
    clear(0, 0, 0, 0.5f);
    rect(0, 0, 32, 64, kRed, HANDLE_NONE, greater);  // fails the test
    rect(32, 0, 64, 64, kGreen, HANDLE_NONE, less);  // passes and writes 0
    rect(32, 0, 64, 64, kRed, HANDLE_NONE, less);    // 0 < 0 fails now
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 16, 32, {0, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 48, 32, {0, 255, 0, 255}));
}

TEST_F(GlPixelTest, RenderTargetThenBackBuffer) {
    TextureID target = renderer->createRenderTarget(32, 32, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0);
    ASSERT_GE(target, 0);
    const int slices[1] = {-1};
    renderer->setRenderTargets(&target, 1, HANDLE_NONE, -1, slices);
    // The projection is in pixels of the bound target, so it has to be set again for the 32x32
    // target and once more after the return to the 64x64 back buffer.
    renderer->setOrtho2D(0, 32, 0, 32);
    clear(0, 1, 0);                                        // only the target: no depth target bound
    rect(0, 0, 16, 32, kRed, HANDLE_NONE, depthDisabled);  // left half of the target

    // Submits the rectangle still held for the target before switching, and unbinds the target,
    // which Direct3D requires before the same texture can be sampled.
    renderer->restoreBackBuffer();
    renderer->setOrtho2D(0, 64, 0, 64);
    clear(0, 0, 1);
    const float v[16] = {0, 0, 0, 0, 64, 0, 1, 0, 0, 64, 0, 1, 64, 64, 1, 1};
    // The target is drawn at twice its size: pixel 10 reads texel column 5, in the red half, and
    // pixel 54 reads column 27, in the half that kept the clear colour.
    renderer->drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, v, 4, target, clampSampler, HANDLE_NONE, depthDisabled,
                                nullptr);
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 10, 30, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(pixels, 54, 30, {0, 255, 0, 255}));
}

// Shaders as users write them, drawn with no vertex input through the renderer: each pixel stage
// returns green when every value it received is the one expected, red otherwise.
const char kFullScreenVs[] =
    "float4 fullScreen(uint id) { float2 uv = float2((id << 1) & 2, id & 2);"
    " return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); }\n";
// The tests clear to blue first, so there are three outcomes: green when the values arrived, red
// when one was wrong, and blue when nothing was drawn.
const char kVerdict[] = "float4 verdict(bool ok) { return ok ? float4(0, 1, 0, 1) : float4(1, 0, 0, 1); }\n";

// One case of the table below. A null gs means there is no geometry stage; what names the case in
// a failure message.
struct UserShader {
    const char *what;
    const char *vs, *gs, *ps;
    // Values are raw 32-bit words, so floats, ints and bools can share one list. An empty list
    // asks the test to supply its 64 KiB array instead.
    struct Constant {
        const char *name;
        std::vector<uint32_t> words;
    };
    std::vector<Constant> constants;
};

// Copies the bits instead of converting the value: f(1) is 0x3F800000, whereas a plain conversion
// of 0.25 to an integer would give 0.
uint32_t f(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

// Every semantic family, written by the vertex stage in one order and read by the next in another.
const char kSemanticsOut[] =
    "struct V { float4 p : SV_Position; float4 c0 : COLOR0; float4 c3 : COLOR3; float3 n : NORMAL;"
    " float3 n1 : NORMAL1; float4 p1 : POSITION1; float3 t : TANGENT; float3 b : BINORMAL;"
    " float3 w : WORLDPOS; float3 l : LIGHTDIR; float d : DEPTH; float4 s : SHADOWCOORD;"
    " float2 t0 : TEXCOORD0; float2 t17 : TEXCOORD17; nointerpolation int4 k : BLENDINDICES; };\n";
// Every varying gets its own value, so one linked to the wrong semantic is noticed. A scalar fills
// all components, which lets the reader test whichever it likes, and the three vertices agree, so
// interpolation leaves the values as they are.
const char kSemanticsVs[] =
    "V main(uint id : SV_VertexID) { V o; o.p = fullScreen(id); o.c0 = 0.1; o.c3 = 0.2; o.n = 0.3; o.n1 = 0.4;"
    " o.p1 = 0.5; o.t = 0.6; o.b = 0.7; o.w = 0.8; o.l = 0.9; o.d = 1.5; o.s = 2.5; o.t0 = 3.5; o.t17 = 4.5;"
    " o.k = int4(1, -2, 3, 7); return o; }";
// Passes the triangle through unchanged, so the same pixel shader can check the links on both
// sides of the geometry stage.
const char kSemanticsGs[] =
    "[maxvertexcount(3)] void main(triangle V i[3], inout TriangleStream<V> s)"
    " { for (int k = 0; k < 3; ++k) s.Append(i[k]); }";
// Reads the varyings in nearly the reverse order and leaves out TEXCOORD0, so matching by position
// in the list would fail where matching by semantic works. Floats are compared within 0.001 for
// interpolation error; the integers are not interpolated and must be exact.
const char kSemanticsPs[] =
    "bool near(float a, float b) { return abs(a - b) < 0.001; }\n"
    "float4 main(float2 t17 : TEXCOORD17, float4 s : SHADOWCOORD, float d : DEPTH, float3 l : LIGHTDIR,"
    " float3 w : WORLDPOS, float3 b : BINORMAL, float3 t : TANGENT, float4 p1 : POSITION1, float3 n1 : NORMAL1,"
    " float3 n : NORMAL, float4 c3 : COLOR3, float4 c0 : COLOR0, nointerpolation int4 k : BLENDINDICES)"
    " : SV_Target {\n"
    " return verdict(near(c0.x, 0.1) && near(c3.y, 0.2) && near(n.z, 0.3) && near(n1.x, 0.4) && near(p1.w, 0.5)"
    " && near(t.x, 0.6) && near(b.y, 0.7) && near(w.z, 0.8) && near(l.x, 0.9) && near(d, 1.5) && near(s.y, 2.5)"
    " && near(t17.y, 4.5) && all(k == int4(1, -2, 3, 7))); }";

// The ids 0, 1 and 2 give uv (0, 0), (2, 0) and (0, 2), so the corners are (-1, 1), (3, 1) and
// (-1, -3): one triangle that covers the whole target and needs no vertex buffer.
const char kPlainVs[] = "float4 main(uint id : SV_VertexID) : SV_Position { return fullScreen(id); }";

// All 32 texture coordinates (as many varyings as GL offers), and a matrix passed as four of them.
std::string allTexcoords(bool pixel) {
    std::string fields, writes, sum;
    // Varying i carries the value i, and the pixel shader adds them up: 0 + 1 + ... + 31 = 496.
    for (int i = 0; i < 32; ++i) {
        fields += " float t" + std::to_string(i) + " : TEXCOORD" + std::to_string(i) + ";";
        writes += " o.t" + std::to_string(i) + " = " + std::to_string(i) + ";";
        sum += (i ? " + v.t" : "v.t") + std::to_string(i);
    }
    // Both stages are built from the same struct text, so their declarations cannot drift apart.
    const std::string type = "struct T { float4 p : SV_Position;" + fields + " };\n";
    if (!pixel) return type + "T main(uint id : SV_VertexID) { T o; o.p = fullScreen(id);" + writes + " return o; }";
    return type + "float4 main(T v) : SV_Target { return verdict(" + sum + " == 496 && v.t31 == 31); }";
}
// kUserShaders stores the c_str() pointers of these strings. They must be defined above it, since
// objects in one source file are initialised in order, and must not be modified afterwards.
const std::string kTexcoordsVs = allTexcoords(false), kTexcoordsPs = allTexcoords(true);
// The matrix takes four consecutive indices, TEXCOORD2 to TEXCOORD5. COLOR5 shares the index 5
// with its last part, so the name and the index together have to tell them apart.
const char kMatrixVs[] =
    "struct M { float4 p : SV_Position; float4x4 m : TEXCOORD2; float4 c : COLOR5; };\n"
    "M main(uint id : SV_VertexID) { M o; o.p = fullScreen(id);"
    " o.m = float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16); o.c = 7; return o; }";
// The constructor fills the matrix row by row, so m[1][2] is 7, m[2][3] is 12 and m[3][0] is 13; a
// transposed matrix would give 10, 15 and 4.
const char kMatrixPs[] =
    "float4 main(float4 c : COLOR5, float4x4 m : TEXCOORD2) : SV_Target"
    " { return verdict(m[1][2] == 7 && m[2][3] == 12 && m[3][0] == 13 && c.x == 7); }";

// The word lists follow Direct3D's 16-byte registers, which a vector may not straddle. In the
// packing case a starts at byte 0, b at 12, c at 16, d at 24, e at 32 and g at 36, as three floats
// still fit after e. Matrix rows, columns and array elements each start a register, so zeros pad
// the short ones; padding after the last is left off, which is why arr has 14 words and not 16.
// arr[1][1][0] is word 12, the 7.
const UserShader kUserShaders[] = {
    {"every semantic family, vertex to pixel", kSemanticsVs, nullptr, kSemanticsPs, {}},
    {"every semantic family, vertex to geometry to pixel", kSemanticsVs, kSemanticsGs, kSemanticsPs, {}},
    {"TEXCOORD0 to TEXCOORD31", kTexcoordsVs.c_str(), nullptr, kTexcoordsPs.c_str(), {}},
    {"a matrix varying over four semantics, read in another order", kMatrixVs, nullptr, kMatrixPs, {}},
    {"int4, uint, bool and float mixed in one buffer",
     kPlainVs,
     nullptr,
     "float4 color; int4 mode; uint flags; bool on; float tail;\n"
     "float4 main() : SV_Target { return verdict(color.y == 0.25 && all(mode == int4(-1, 2, -3, 2147483647))"
     " && flags == 0xFFFFFFF0u && on && tail == 8); }",
     {{"color", {f(0), f(0.25f), 0, 0}},
      {"mode", {uint32_t(-1), 2, uint32_t(-3), 0x7FFFFFFF}},
      {"flags", {0xFFFFFFF0u}},
      {"on", {1}},
      {"tail", {f(8)}}}},
    {"Direct3D packing: float3 then float, float2 pairs, float3 after a float",
     kPlainVs,
     nullptr,
     "cbuffer P { float3 a; float b; float2 c; float2 d; float e; float3 g; }\n"
     "float4 main() : SV_Target { return verdict(a.z == 3 && b == 4 && c.y == 6 && d.x == 7 && e == 9"
     " && all(g == float3(10, 11, 12))); }",
     {{"a", {f(1), f(2), f(3)}},
      {"b", {f(4)}},
      {"c", {f(5), f(6)}},
      {"d", {f(7), f(8)}},
      {"e", {f(9)}},
      {"g", {f(10), f(11), f(12)}}}},
    {"row- and column-major matrices, a matrix array, dynamic indexing",
     kPlainVs,
     nullptr,
     "float4x4 rows; column_major float2x3 cols; float2x2 arr[2]; float4 table[3]; int pick; float after;\n"
     "float4 main() : SV_Target { return verdict(rows[0][3] == 3 && rows[2][1] == 9 && cols[1][2] == 6"
     " && cols[0][1] == 2 && arr[1][1][0] == 7 && table[pick].w == 12 && after == 13); }",
     {{"rows", {f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12), f(13), f(14), f(15)}},
      // Column by column: column j holds (j+1, j+4)... as a 2x3 matrix: cols[r][c] = r * 3 + c + 1.
      {"cols", {f(1), f(4), 0, 0, f(2), f(5), 0, 0, f(3), f(6)}},
      {"arr", {f(0), f(1), 0, 0, f(2), f(3), 0, 0, f(4), f(5), 0, 0, f(7), f(8)}},
      {"table", {0, 0, 0, f(10), 0, 0, 0, f(11), 0, 0, 0, f(12)}},
      {"pick", {2}},
      {"after", {f(13)}}}},
    {"two 64 KiB buffers read at their last element",
     kPlainVs,
     nullptr,
     "cbuffer A : register(b0) { float4 a[4096]; } cbuffer B : register(b1) { float4 b[4096]; }\n"
     "float4 main() : SV_Target { return verdict(a[4095].x == 1 && b[4095].w == 2); }",
     {{"a", {}}, {"b", {}}}},
};

TEST_F(GlPixelTest, UserShadersReceiveWhatTheyWereGiven) {
    for (const UserShader &c : kUserShaders) {
        SCOPED_TRACE(c.what);
        // Goes in front of the stages as shared source, which is where they find fullScreen,
        // verdict and struct V.
        const std::string header = std::string(kFullScreenVs) + kVerdict + kSemanticsOut;
        ShaderID shader = renderer->createShader(c.vs, c.gs, c.ps, 0, 0, 0, header.c_str(), nullptr, "user.shd");
        ASSERT_GE(shader, 0) << (shownErrors.empty() ? "" : shownErrors.back());
        // Drops what the previous case selected, so each case starts from the same state and sets
        // what it needs.
        renderer->resetSelection(SEL_ALL);
        renderer->setShader(shader);
        // 4096 vectors of four words are 65536 bytes, the largest constant buffer Direct3D 10
        // allows.
        std::vector<uint32_t> big(4096 * 4, 0);
        for (const auto &k : c.constants) {
            if (!k.words.empty()) {
                renderer->setConstantBytes(k.name, k.words.data(), int(k.words.size() * 4));
                continue;
            }
            // Both buffers receive the same array. The last vector begins at word 16380; the
            // shader reads its x from one buffer and its w from the other, so either one falling
            // short turns the pixel red.
            big[4095 * 4] = f(1);
            big[4095 * 4 + 3] = f(2);
            renderer->setConstantBytes(k.name, big.data(), int(big.size() * 4));
        }
        renderer->setDepthState(depthDisabled);
        clear(0, 0, 1);
        // The set calls above only select; this applies the selection to the device, so it has to
        // come before the draw.
        renderer->commitState();
        renderer->drawVertices(PRIMITIVE_TRIANGLE_LIST, 0, 3);
        EXPECT_TRUE(pixelIs(frame(), 32, 32, {0, 255, 0, 255}));
    }
}

// Fourteen 64 KiB buffers in one stage, the most Direct3D 10 binds, each read at its last vector.
TEST_F(GlPixelTest, FourteenFullConstantBuffersInOneStage) {
    std::string ps;
    // Slots b0 to b13, each with one array of 4096 vectors.
    for (int i = 0; i < 14; ++i)
        ps += "cbuffer C" + std::to_string(i) + " : register(b" + std::to_string(i) + ") { float4 c" +
              std::to_string(i) + "[4096]; }\n";
    ps += "float4 main() : SV_Target { float sum = 0;";
    for (int i = 0; i < 14; ++i) ps += " sum += c" + std::to_string(i) + "[4095].z;";
    ps += " return sum == 105 ? float4(0, 1, 0, 1) : float4(1, 0, 0, 1); }";
    const std::string vs = std::string(kFullScreenVs) + kPlainVs;
    ShaderID shader = renderer->createShader(vs.c_str(), nullptr, ps.c_str(), 0, 0, 0, nullptr, nullptr, "c14.shd");
    ASSERT_GE(shader, 0) << (shownErrors.empty() ? "" : shownErrors.back());
    renderer->resetSelection(SEL_ALL);
    renderer->setShader(shader);
    std::vector<float> values(4096 * 4, 0.0f);
    for (int i = 0; i < 14; ++i) {
        // Index 4095 * 4 + 2 is the z of the last vector. The array is overwritten for the next
        // buffer, so setConstantBytes has to be done with its bytes when it returns.
        values[4095 * 4 + 2] = float(i + 1);
        renderer->setConstantBytes(("c" + std::to_string(i)).c_str(), values.data(), int(values.size() * 4));
    }
    renderer->setDepthState(depthDisabled);
    clear(0, 0, 1);
    renderer->commitState();
    renderer->drawVertices(PRIMITIVE_TRIANGLE_LIST, 0, 3);
    EXPECT_TRUE(pixelIs(frame(), 32, 32, {0, 255, 0, 255}));
}

// One buffer drawn through a format of 8 bytes and then one of 16 at the same offset: the second
// draw reads 16-byte vertices (the stride is rebound), so its quad covers the whole target.
TEST_F(GlPixelTest, ANewVertexFormatDrawsWithItsOwnStride) {
    // The buffer supplies two floats for a float4 input; the input assembler fills in z = 0 and w
    // = 1, which makes them clip-space positions.
    const char *narrowVs = "float4 main(float4 p : Position) : SV_Position { return p; }";
    const char *wideVs =
        "struct V { float4 p : SV_Position; float2 t : Texcoord; };"
        "V main(float4 p : Position, float2 t : Texcoord) { V o; o.p = p; o.t = t; return o; }";
    ShaderID narrow = renderer->createShader(narrowVs, nullptr, "float4 main() : SV_Target { return 1; }", 0, 0, 0,
                                             nullptr, nullptr, nullptr);
    ShaderID wide = renderer->createShader(wideVs, nullptr,
                                           "float4 main(float4 p : SV_Position, float2 t : Texcoord)"
                                           " : SV_Target { return float4(t, 0, 1); }",
                                           0, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_GE(narrow, 0);
    ASSERT_GE(wide, 0);
    const AttributeDesc position[] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2}};
    const AttributeDesc both[] = {{0, ATTRIBUTE_POSITION, COMPONENT_FLOAT, 2},
                                  {0, ATTRIBUTE_TEXCOORD, COMPONENT_FLOAT, 2}};
    // The shader is passed along because a Direct3D input layout is created against the input
    // signature of a vertex shader.
    VertexFormatID narrowFormat = renderer->createVertexFormat(position, 1, narrow);
    VertexFormatID wideFormat = renderer->createVertexFormat(both, 2, wide);
    // A full-target strip with texture coordinates 0 (left, top) to 1 (right, bottom).
    const float vertices[16] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
    VertexBufferID buffer = renderer->createVertexBuffer(sizeof vertices, BUFFER_IMMUTABLE, vertices);
    ASSERT_GE(buffer, 0);
    clear(0, 0, 1);
    // Narrow has to come first: buffer and offset are the same for both draws, so only the stride
    // differs. With 8 bytes kept, the wide draw would take (-1, 1), (0, 0), (1, 1) and (1, 0) as
    // its corners and leave the lower half blue, (62, 62) included.
    for (const auto &[shader, format] : {std::pair{narrow, narrowFormat}, std::pair{wide, wideFormat}}) {
        renderer->resetSelection(SEL_ALL);
        renderer->setShader(shader);
        renderer->setVertexFormat(format);
        renderer->setVertexBuffer(0, buffer, 0);
        renderer->setDepthState(depthDisabled);
        renderer->commitState();
        renderer->drawVertices(PRIMITIVE_TRIANGLE_STRIP, 0, 4);
    }
    const auto pixels = frame();
    EXPECT_TRUE(pixelIs(pixels, 1, 1, {6, 6, 0, 255}));  // (1.5 / 64) * 255
    // The centre of pixel 62 is at 62.5 / 64 of the way, and 0.977 * 255 = 249.
    EXPECT_TRUE(pixelIs(pixels, 62, 62, {249, 249, 0, 255}));
}

// With a blend state the renderer made, both of two render targets are written.
TEST_F(GlPixelTest, EveryRenderTargetIsWrittenThroughARendererBlendState) {
    const std::string vs = std::string(kFullScreenVs) + kPlainVs;
    ShaderID shader = renderer->createShader(vs.c_str(), nullptr,
                                             "struct O { float4 a : SV_Target0; float4 b : SV_Target1; };"
                                             "O main() { O o; o.a = float4(1, 0, 0, 1); o.b = float4(0, 1, 0, 1);"
                                             " return o; }",
                                             0, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_GE(shader, 0);
    // One and zero replace the target's content outright, and the mask 0xF writes the four
    // channels.
    const BlendStateID opaque = renderer->createBlendState(D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 0xF);
    const TextureID targets[2] = {renderer->createRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0),
                                  renderer->createRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0)};
    renderer->setRenderTargets(targets, 2, HANDLE_NONE, -1, nullptr);
    const float black[4] = {0, 0, 0, 1};
    // Clears to black, so a target the draw did not reach reads 0, 0, 0 and fails for either
    // expected colour.
    renderer->clearTargets(true, false, false, black, 1.0f, 0);
    renderer->resetSelection(SEL_ALL);
    renderer->setShader(shader);
    renderer->setBlendState(opaque);
    renderer->setDepthState(depthDisabled);
    renderer->commitState();
    renderer->drawVertices(PRIMITIVE_TRIANGLE_LIST, 0, 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Reaches into the renderer's texture table because frame() reads just the back buffer.
        // The cast holds since both targets were made as 2D textures, and the pointer is borrowed,
        // so it is not released here.
        auto *texture = static_cast<ID3D10Texture2D *>(renderer->textures[targets[i]].resource.get());
        EXPECT_TRUE(pixelIs(readBack(texture), 4, 4, i == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255}));
    }
    renderer->restoreBackBuffer();
}

}  // namespace
