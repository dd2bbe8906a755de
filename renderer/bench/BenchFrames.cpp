// The benchmark's frames, shaped like the framework's real ones: the options dialog's widgets
// (background, border strip, caption text, slider knobs) and the demo's compress and view passes.
#include "BenchFrames.h"

#include <cstring>

#include "image/Image.h"

namespace {

// One oversized triangle covers the whole target without a vertex buffer. Ids 0, 1 and 2 give p =
// (0,0), (2,0) and (0,2), so the corners land at (-1,1), (3,1) and (-1,-3) and the parts outside
// the clip square are cut off.
const char kCompressVs[] =
    "float4 main(uint id: SV_VertexID): SV_Position {\n"
    "  float2 p = float2((id << 1) & 2, id & 2);\n"
    "  return float4(p * float2(2, -2) + float2(-1, 1), 0, 1);\n}\n";
// The factor 4 and invSize work together: on the 256-pixel target with invSize 1/1024, the last
// pixel centre samples at 255.5 * 4 / 1024, about 0.998, so the pass spans the source once. The
// uint2 result needs an unsigned integer target such as RG32UI.
const char kCompressPs[] =
    "Texture2D Tex; SamplerState filter; float2 invSize;\n"
    "uint2 main(float4 pos: SV_Position): SV_Target {\n"
    "  float4 c = Tex.Sample(filter, pos.xy * 4 * invSize);\n"
    "  return uint2(c.r * 255, c.g * 255);\n}\n";
// Ids 0 to 3 give uv (0,0), (1,0), (0,1) and (1,1), which is triangle strip order, so this shader
// must be drawn as a strip of four vertices.
const char kViewVs[] =
    "float4x4 viewProj;\n"
    "struct PsIn { float4 pos: SV_Position; float2 uv: TexCoord; };\n"
    "PsIn main(uint id: SV_VertexID) {\n"
    "  PsIn o; o.uv = float2(id & 1, id >> 1);\n"
    "  o.pos = mul(viewProj, float4(o.uv * 2 - 1, 0, 1)); return o;\n}\n";
const char kViewPs[] =
    "Texture2D Tex; SamplerState filter;\n"
    "float4 main(float4 pos: SV_Position, float2 uv: TexCoord): SV_Target { return Tex.Sample(filter, uv); }\n";

// `size` must not exceed 64, the side of the stack buffer; 32 uses just its first 4096 bytes. The
// fill sets alpha along with the colours, so shade 90 is a grey that is also about 35% opaque.
TextureID smallTexture(Direct3D10Renderer &renderer, int size, uint8_t shade) {
    Image image;
    uint8_t pixels[64 * 64 * 4];
    std::memset(pixels, shade, sizeof(pixels));
    image.createFromPixels(pixels, FORMAT_RGBA8, size, size);
    return renderer.createTexture(image, HANDLE_NONE, 0);
}

}  // namespace

// Creation order matters here: `twoSided` is set to the literal 0 and not to a returned handle, so
// the cull-none state has to stay the first rasterizer state made on this renderer.
bool buildScene(Direct3D10Renderer &r, BenchScene &s) {
    r.createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);
    r.createRasterizerState(D3D10_CULL_BACK, D3D10_FILL_SOLID, true, false);
    r.createRasterizerState(D3D10_CULL_FRONT, D3D10_FILL_SOLID, true, false);
    s.twoSided = 0;
    s.bilinearClamp = r.createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 16, 0);
    // Ordinary alpha blending with all four colour channels written (mask 15): a panel of alpha
    // 0.75 keeps a quarter of what lies behind it.
    s.translucent = r.createBlendState(D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_OP_ADD, 15);
    s.depthDisabled =
        r.createDepthState(false, false, D3D10_COMPARISON_LESS_EQUAL, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                           D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
    s.fontTexture = smallTexture(r, 64, 200);
    s.widgetTexture = smallTexture(r, 32, 90);
    s.sourceTexture = smallTexture(r, 64, 128);
    s.blockTarget = r.createRenderTarget(256, 256, 1, 1, FORMAT_RG32UI, 1, HANDLE_NONE, 0);
    s.compressedTexture = smallTexture(r, 64, 50);
    s.compressShader = r.createShader(kCompressVs, nullptr, kCompressPs, 0, 0, 0, nullptr, nullptr, "compress.shd");
    s.viewShader = r.createShader(kViewVs, nullptr, kViewPs, 0, 0, 0, nullptr, nullptr, "viewTex.shd");
    r.setOrtho2D(0, 1024, 0, 768);
    // Failures are gathered here instead of after each call, as a creation that fails hands back a
    // negative handle.
    return s.twoSided >= 0 && s.bilinearClamp >= 0 && s.translucent >= 0 && s.depthDisabled >= 0 &&
           s.fontTexture >= 0 && s.widgetTexture >= 0 && s.sourceTexture >= 0 && s.blockTarget >= 0 &&
           s.compressShader >= 0 && s.viewShader >= 0;
}

// 40 widgets of 5 draws each: a translucent background, a border strip, a caption of textured
// quads from the font texture, a widget image and a coloured highlight.
void guiFrame(Direct3D10Renderer &r, const BenchScene &s) {
    static const float panel[4] = {0.2f, 0.3f, 0.6f, 0.75f};
    static const float border[4] = {0.8f, 0.8f, 1.0f, 1.0f};
    static const float highlight[4] = {1.0f, 0.9f, 0.2f, 0.5f};
    // Widgets fill rows of eight: widget 13 sits at column 5, row 1, so x = 600 and y = 60. Depth
    // testing is off, so the order of the five draws decides what covers what.
    for (int widget = 0; widget < 40; ++widget) {
        float x = float(widget % 8) * 120.0f, y = float(widget / 8) * 60.0f;
        const float rect[8] = {x, y, x + 110, y, x, y + 50, x + 110, y + 50};
        r.drawColored(PRIMITIVE_TRIANGLE_STRIP, rect, 4, s.translucent, s.depthDisabled, panel);
        // A line strip does not close itself, so the first corner is repeated as the fifth point.
        const float frame[10] = {x, y, x + 110, y, x + 110, y + 50, x, y + 50, x, y};
        r.drawColored(PRIMITIVE_LINE_STRIP, frame, 5, s.translucent, s.depthDisabled, border);
        float text[12 * 6 * 4];
        for (int c = 0; c < 12; ++c) {
            // Each character is 8 units wide and takes one cell of a 16 by 16 grid, 1/16 = 0.0625
            // on a side. Character 3 starts at x + 28 and spans u 0.1875 to 0.25 in the top row.
            float cx = x + 4 + c * 8.0f, u = float(c) / 16.0f;
            const float q[24] = {cx,     y + 4,  u,           0,       cx + 8, y + 4,  u + 0.0625f, 0,
                                 cx,     y + 16, u,           0.0625f, cx + 8, y + 4,  u + 0.0625f, 0,
                                 cx + 8, y + 16, u + 0.0625f, 0.0625f, cx,     y + 16, u,           0.0625f};
            // A quad is 6 vertices of 4 floats, hence the stride of 24; twelve of them fill `text`
            // exactly and go out as one draw.
            std::memcpy(text + c * 24, q, sizeof(q));
        }
        r.drawTexturedPrims(PRIMITIVE_TRIANGLE_LIST, text, 12 * 6, s.fontTexture, s.bilinearClamp, s.translucent,
                            s.depthDisabled, nullptr);
        const float image[16] = {x + 80, y + 20, 0, 0, x + 104, y + 20, 1, 0,
                                 x + 80, y + 44, 0, 1, x + 104, y + 44, 1, 1};
        r.drawTexturedPrims(PRIMITIVE_TRIANGLE_STRIP, image, 4, s.widgetTexture, s.bilinearClamp, s.translucent,
                            s.depthDisabled, nullptr);
        const float knob[8] = {x + 10, y + 30, x + 20, y + 30, x + 10, y + 40, x + 20, y + 40};
        r.drawColored(PRIMITIVE_TRIANGLE_STRIP, knob, 4, s.translucent, s.depthDisabled, highlight);
    }
    // The frame is shown: what the renderer held is drawn.
    r.drawHeldBatches();
}

// Runs the compress pass into the block target, then the view pass on the back buffer. The clear
// comes before the target switch, so it acts on the target bound on entry; restoring the back
// buffer mid-frame keeps that the same for the next frame.
void demoFrame(Direct3D10Renderer &r, const BenchScene &s) {
    static const float clearColor[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    static const float invSize[2] = {1.0f / 1024, 1.0f / 1024};
    static const float viewProj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    r.clearTargets(true, false, false, clearColor, 1.0f, 0);
    const int slices[1] = {-1};
    r.setRenderTargets(&s.blockTarget, 1, HANDLE_NONE, -1, slices);
    // Starts each pass from an empty selection, so nothing chosen by the previous pass or frame
    // carries over.
    r.resetSelection(SEL_ALL);
    r.setRasterizerState(s.twoSided);
    r.setShader(s.compressShader);
    r.bindTexture("Tex", s.sourceTexture);
    r.bindSamplerState("filter", s.bilinearClamp);
    r.setConstantBytes("invSize", invSize, 8);
    // The draw below goes straight to the device, so the selections must be committed first and
    // the topology set by hand.
    r.commitState();
    r.device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    r.device->Draw(3, 0);
    r.restoreBackBuffer();
    r.device->CopyResource(r.textures[s.compressedTexture].resource.get(), r.textures[s.blockTarget].resource.get());
    r.resetSelection(SEL_ALL);
    r.setRasterizerState(s.twoSided);
    r.setShader(s.viewShader);
    r.setConstantBytes("viewProj", viewProj, 64);
    r.bindTexture("Tex", s.compressedTexture);
    r.bindSamplerState("filter", s.bilinearClamp);
    r.setDepthState(s.depthDisabled, 0);
    r.commitState();
    r.device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    r.device->Draw(4, 0);
}

// Overwrites what the renderer remembers as bound before the base class compares it with the
// selection, so every comparison fails and the binding is issued again. The reset has to come
// before the base call. HANDLE_NONE would not do as the filler, because an empty selection would
// then match it.
void UncachedRenderer::commitShader(ShaderID shader) {
    constexpr int32_t never = -3;  // no handle and no selection ever holds it
    currentShader = currentVertexFormat = currentIndexBuffer = never;
    currentDepthState = currentBlendState = currentRasterizerState = never;
    for (VertexBufferID &buffer : currentVertexBuffers) buffer = never;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (TextureID &texture : currentTextures[stage]) texture = never;
        for (SamplerStateID &sampler : currentSamplers[stage]) sampler = never;
    }
    Direct3D10Renderer::commitShader(shader);
}
