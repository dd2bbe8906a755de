// d3d10-bench: the device calls of two kinds of frame, replayed on the real OpenGL layer. The
// demo's frame (BC4 compress pass into 256x256 R32G32_UINT, copy into 1024x1024 BC4, textured
// quad) and the GUI's (many small immediate draws from a dynamic vertex buffer), issued as the
// renderer's commit protocol issues them (bindings that did not change are not sent). Prints GL
// calls per Direct3D call and per frame, by kind too, and the frame time; and the GUI frame beside
// bare GL with the same call pattern (RawGuiLoop), in interleaved rounds, as a ratio measured in
// this run.
#include <windows.h>

#include <d3d10_1.h>
#include <d3dx10.h>
#include <dxgi.h>
#include <zd_com.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zd_d3d10_gl_stats.h>

#include "RawGuiLoop.h"

namespace {

using zd::ComPtr;

// Compiles one shader whose entry point must be called main and hands back its bytecode. On
// failure it prints the compiler's messages, or a fixed text when there are none, and ends the
// process, so callers need no error path. The bytes are copied out because both blobs are released
// on return.
std::vector<uint8_t> compile(const char *source, const char *profile) {
    ComPtr<ID3D10Blob> code, errors;
    HRESULT hr = D3DX10CompileFromMemory(source, std::strlen(source), "bench.hlsl", nullptr, nullptr, "main", profile,
                                         0x808, 0, nullptr, code.put(), errors.put(), nullptr);
    std::vector<uint8_t> out;
    if (FAILED(hr)) {
        std::fprintf(stderr, "d3d10-bench: %s\n",
                     errors ? static_cast<const char *>(errors->GetBufferPointer()) : "compile failed");
        std::exit(1);
    }
    auto *p = static_cast<const uint8_t *>(code->GetBufferPointer());
    out.assign(p, p + code->GetBufferSize());
    return out;
}

// Ends the process on any failing HRESULT, so the code after a checked call can use its result.
// std::exit does not unwind main's stack, so the Scene there is not released on this path.
void check(HRESULT hr, const char *what) {
    if (FAILED(hr)) {
        std::fprintf(stderr, "d3d10-bench: %s failed (0x%08x)\n", what, unsigned(hr));
        std::exit(1);
    }
}

// One triangle made from the vertex index alone, with no vertex buffer. Indices 0, 1, 2 give uv
// (0,0), (2,0), (0,2), hence clip positions (-1,1), (3,1), (-1,-3). That triangle covers the whole
// viewport, and the parts outside it are clipped away.
const char *kFullScreenVS = R"(
float4 main(uint id : SV_VertexID) : SV_Position {
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1);
})";

// A plain BC4 encoder: luminance end points of the tile, eight-value palette, nearest index.
const char *kCompressPS = R"(
Texture2D Tex : register(t0);
SamplerState filter : register(s0);
float2 invSize;
uint2 main(float4 pos : SV_Position) : SV_Target {
    float2 base = floor(pos.xy) * 4;
    float v[16];
    float lo = 1, hi = 0;
    for (int i = 0; i < 16; ++i) {
        float3 c = Tex.SampleLevel(filter, (base + float2(i & 3, i >> 2) + 0.5) * invSize, 0).rgb;
        v[i] = dot(c, float3(0.299, 0.587, 0.114));
        lo = min(lo, v[i]);
        hi = max(hi, v[i]);
    }
    uint r0 = uint(round(hi * 255)), r1 = uint(round(lo * 255));
    if (r0 == r1) r0 = min(r1 + 1, 255u), r1 = r0 - 1;
    float a = r0 / 255.0, b = r1 / 255.0;
    uint bits[2] = { r0 | (r1 << 8), 0 };
    for (int j = 0; j < 16; ++j) {
        float t = saturate((a - v[j]) / (a - b)) * 7;
        uint k = uint(round(t));
        uint index = k == 0 ? 0 : (k == 7 ? 1 : k + 1);
        uint bit = 16 + 3 * j;
        if (bit < 32) bits[0] |= index << bit;
        if (bit + 3 > 32) bits[1] |= index >> (32 - min(bit, 32));
        if (bit >= 32) bits[1] |= index << (bit - 32);
    }
    return uint2(bits[0], bits[1]);
})";

// Corners come from the index: 0 to 3 give uv (0,0), (1,0), (0,1), (1,1), which is triangle strip
// order, so it has to be drawn as a strip of four vertices.
const char *kViewVS = R"(
float4x4 viewProj;
struct VsOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VsOut main(uint id : SV_VertexID) {
    VsOut o;
    float2 uv = float2(id & 1, id >> 1);
    o.uv = uv;
    o.pos = mul(viewProj, float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1));
    return o;
})";
// BC4 holds a single channel, so red is repeated into the others to show the picture in grey.
const char *kViewPS = R"(
Texture2D Tex : register(t0);
SamplerState filter : register(s0);
float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return Tex.Sample(filter, uv).rrrr; })";

// Turns pixel positions into clip space with scaleBias. The input layout supplies two floats for
// position, and the input assembler fills the rest of the float4 with z = 0 and w = 1, which pass
// through unchanged.
const char *kGuiVS = R"(
float4 scaleBias;
struct VsIn { float4 position : Position; float2 texCoord : TexCoord; };
struct PsIn { float4 position : SV_Position; float2 texCoord : TexCoord; };
PsIn main(VsIn In) { PsIn Out; Out.position = In.position; Out.position.xy = Out.position.xy * scaleBias.xy + scaleBias.zw;
    Out.texCoord = In.texCoord; return Out; })";
const char *kGuiPS = R"(
struct PsIn { float4 position : SV_Position; float2 texCoord : TexCoord; };
Texture2D Base : register(t0);
SamplerState base : register(s0);
float4 color;
float4 main(PsIn In) : SV_Target { return Base.Sample(base, In.texCoord) * color; })";

// Averages for one frame, as measure() fills them in. The counts are whole numbers, with the
// remainder of the division dropped.
struct Counts {
    uint64_t d3d = 0, gl = 0;
    zd::d3d10::GlCalls kinds;  // `gl` by kind
    double ms = 0;
};

// Everything the frames use. The device is declared first, so it is released last.
struct Scene {
    ComPtr<ID3D10Device1> device;
    ComPtr<IDXGISwapChain> swap;
    ComPtr<ID3D10RenderTargetView> backView;
    ComPtr<ID3D10Texture2D> source, blocks, bc4, font;
    ComPtr<ID3D10ShaderResourceView1> sourceView, bc4View, fontView;
    ComPtr<ID3D10RenderTargetView> blockView;
    ComPtr<ID3D10VertexShader> fullVS, viewVS, guiVS;
    ComPtr<ID3D10PixelShader> compressPS, viewPS, guiPS;
    ComPtr<ID3D10Buffer> invSizeCB, viewProjCB, guiVsCB, guiPsCB, stream;
    ComPtr<ID3D10InputLayout> guiLayout;
    ComPtr<ID3D10SamplerState> bilinear;
    ComPtr<ID3D10RasterizerState> twoSided;
    ComPtr<ID3D10DepthStencilState> depthOff;
    ComPtr<ID3D10BlendState> translucent;
    // streamOffset is the next free byte of `stream`. It carries on from frame to frame and goes
    // back to zero only when guiFrame discards the buffer.
    UINT width = 1024, height = 768, streamOffset = 0;
    // The colour last uploaded to guiPsCB, which guiFrame compares against to skip repeats. It
    // starts at -1, a value no quad uses, so the first quad uploads. Any new code that writes
    // guiPsCB has to update this too.
    float lastColour[4] = {-1, -1, -1, -1};
};

// Creates every object the frames use, then binds the back buffer and a full-size viewport.
// guiFrame sets neither of these itself, so it relies on them being left bound here or by
// demoFrame.
void setup(Scene &s, HWND hwnd) {
    // The single-threaded flag drops the device's own locking, so all calls on this device have to
    // come from one thread.
    check(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                             D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, s.device.put()),
          "D3D10CreateDevice1");
    ComPtr<IDXGIFactory> factory;
    check(CreateDXGIFactory(IID_PPV_ARGS(factory.put())), "CreateDXGIFactory");
    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferDesc = {s.width,
                     s.height,
                     {60, 1},
                     DXGI_FORMAT_R8G8B8A8_UNORM,
                     DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                     DXGI_MODE_SCALING_UNSPECIFIED};
    sd.SampleDesc = {1, 0};
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = 1;
    sd.OutputWindow = hwnd;
    sd.Windowed = TRUE;
    check(factory->CreateSwapChain(s.device.get(), &sd, s.swap.put()), "CreateSwapChain");
    ComPtr<ID3D10Texture2D> back;
    check(s.swap->GetBuffer(0, IID_PPV_ARGS(back.put())), "GetBuffer");
    check(s.device->CreateRenderTargetView(back.get(), nullptr, s.backView.put()), "back buffer view");

    // A pattern with detail in every tile. Pixels are RGBA bytes in a little-endian word: red is x
    // ^ y, green is bits 4 to 11 of x * y, alpha is full. For x = 16, y = 3, red is 19 and green
    // is 48 >> 4 = 3, giving 0xff000313.
    std::vector<uint32_t> picture(1024 * 1024);
    for (UINT y = 0; y < 1024; ++y)
        for (UINT x = 0; x < 1024; ++x)
            picture[y * 1024 + x] = 0xff000000u | ((x ^ y) & 0xff) | (((x * y) >> 4 & 0xff) << 8);
    // The row pitch is 1024 pixels of 4 bytes, 4096.
    D3D10_SUBRESOURCE_DATA init{picture.data(), 4096, 0};
    D3D10_TEXTURE2D_DESC td{
        1024, 1024, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    check(s.device->CreateTexture2D(&td, &init, s.source.put()), "source");
    check(s.device->CreateShaderResourceView1(s.source.get(), nullptr, s.sourceView.put()), "source view");
    // One texel for each 4x4 tile of the source: 1024 / 4 = 256 a side. R32G32 is 8 bytes, the
    // size of a BC4 block, and the UINT format lets the shader write the block's bits without
    // conversion.
    td = {256,
          256,
          1,
          1,
          DXGI_FORMAT_R32G32_UINT,
          {1, 0},
          D3D10_USAGE_DEFAULT,
          D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET,
          0,
          0};
    check(s.device->CreateTexture2D(&td, nullptr, s.blocks.put()), "block target");
    check(s.device->CreateRenderTargetView(s.blocks.get(), nullptr, s.blockView.put()), "block view");
    // Default usage, because demoFrame copies into this texture on each frame; an immutable one
    // could not be a copy destination.
    td = {1024, 1024, 1, 1, DXGI_FORMAT_BC4_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    check(s.device->CreateTexture2D(&td, nullptr, s.bc4.put()), "BC4 texture");
    check(s.device->CreateShaderResourceView1(s.bc4.get(), nullptr, s.bc4View.put()), "BC4 view");
    // Solid white, so the GUI shader's output is just its colour constant, while the texture is
    // still bound and sampled as a real font would be.
    std::vector<uint32_t> glyphs(256 * 256, 0xffffffffu);
    D3D10_SUBRESOURCE_DATA fontInit{glyphs.data(), 1024, 0};
    td = {256, 256, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    check(s.device->CreateTexture2D(&td, &fontInit, s.font.put()), "font");
    check(s.device->CreateShaderResourceView1(s.font.get(), nullptr, s.fontView.put()), "font view");

    // Compiles and creates a vertex shader. The optional `code` receives the bytecode, which is
    // needed where an input layout has to be matched to the shader.
    auto vs = [&](const char *src, ID3D10VertexShader **out, std::vector<uint8_t> *code = nullptr) {
        auto c = compile(src, "vs_4_1");
        check(s.device->CreateVertexShader(c.data(), c.size(), out), "vertex shader");
        if (code) *code = c;
    };
    auto ps = [&](const char *src, ID3D10PixelShader **out) {
        auto c = compile(src, "ps_4_1");
        check(s.device->CreatePixelShader(c.data(), c.size(), out), "pixel shader");
    };
    std::vector<uint8_t> guiCode;
    vs(kFullScreenVS, s.fullVS.put());
    vs(kViewVS, s.viewVS.put());
    vs(kGuiVS, s.guiVS.put(), &guiCode);
    ps(kCompressPS, s.compressPS.put());
    ps(kViewPS, s.viewPS.put());
    ps(kGuiPS, s.guiPS.put());
    ComPtr<ID3D10Blob> signature;
    check(D3D10GetInputSignatureBlob(guiCode.data(), guiCode.size(), signature.put()), "input signature");
    // Each vertex is 16 bytes: position at 0, texture coordinate at 8. This must agree with the
    // quad array and the stride in guiFrame. Semantic names are compared without regard to case,
    // so Texcoord matches the shader's TexCoord.
    D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"Position", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"Texcoord", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}};
    check(s.device->CreateInputLayout(elements, 2, signature->GetBufferPointer(), signature->GetBufferSize(),
                                      s.guiLayout.put()),
          "input layout");

    // Constant buffer sizes have to be multiples of 16 bytes. The buffers start with no defined
    // contents, so each needs an UpdateSubresource before the first draw that reads it.
    auto cb = [&](UINT size, ID3D10Buffer **out) {
        D3D10_BUFFER_DESC d{size, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
        check(s.device->CreateBuffer(&d, nullptr, out), "constant buffer");
    };
    // The shader reads only a float2 from this one; the remaining 8 bytes are padding up to 16.
    cb(16, s.invSizeCB.put());
    cb(64, s.viewProjCB.put());
    cb(16, s.guiVsCB.put());
    cb(16, s.guiPsCB.put());
    const float invSize[4] = {1.0f / 1024, 1.0f / 1024, 0, 0};
    // The source size does not change, so this is uploaded once here and demoFrame just binds the
    // buffer.
    s.device->UpdateSubresource(s.invSizeCB.get(), 0, nullptr, invSize, 0, 0);
    // Room for 65536 / 64 = 1024 quads, a little over three GUI frames of 300. guiFrame repeats
    // this size in its wrap test, so change both together.
    D3D10_BUFFER_DESC vd{65536, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0};
    check(s.device->CreateBuffer(&vd, nullptr, s.stream.put()), "streaming buffer");

    // Bilinear without mip blending. The compress shader samples at exact texel centres of the
    // source, where the filter returns that texel unmixed.
    D3D10_SAMPLER_DESC smp{D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT,
                           D3D10_TEXTURE_ADDRESS_CLAMP,
                           D3D10_TEXTURE_ADDRESS_CLAMP,
                           D3D10_TEXTURE_ADDRESS_CLAMP,
                           0,
                           1,
                           D3D10_COMPARISON_NEVER,
                           {0, 0, 0, 0},
                           0,
                           0};
    check(s.device->CreateSamplerState(&smp, s.bilinear.put()), "sampler");
    // With culling off, the winding of the triangles and strips does not matter. Scissoring is off
    // as well, so no scissor rectangle needs setting.
    D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, TRUE, FALSE};
    check(s.device->CreateRasterizerState(&rd, s.twoSided.put()), "rasterizer");
    D3D10_DEPTH_STENCIL_DESC dd{FALSE, D3D10_DEPTH_WRITE_MASK_ZERO, D3D10_COMPARISON_LESS_EQUAL, FALSE, 0xff, 0xff, {},
                                {}};
    // The stencil test is off, but the operations are still filled in, since zero is not a valid
    // value for these enums.
    dd.FrontFace =
        dd.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_ALWAYS};
    check(s.device->CreateDepthStencilState(&dd, s.depthOff.put()), "depth state");
    // Ordinary alpha blending, used for the alpha channel too. The description starts zeroed, so
    // the write mask must be set or nothing would reach the target; 15 enables the four channels.
    D3D10_BLEND_DESC bd{};
    bd.BlendEnable[0] = TRUE;
    bd.SrcBlend = bd.SrcBlendAlpha = D3D10_BLEND_SRC_ALPHA;
    bd.DestBlend = bd.DestBlendAlpha = D3D10_BLEND_INV_SRC_ALPHA;
    bd.BlendOp = bd.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    bd.RenderTargetWriteMask[0] = 15;
    check(s.device->CreateBlendState(&bd, s.translucent.put()), "blend state");
    ID3D10RenderTargetView *backView = s.backView.get();
    s.device->OMSetRenderTargets(1, &backView, nullptr);
    D3D10_VIEWPORT vp{0, 0, s.width, s.height, 0, 1};
    s.device->RSSetViewports(1, &vp);
}

// The demo's frame, with the calls the renderer's commit makes when the previous frame was the same.
void demoFrame(Scene &s, int frame) {
    // Sets the shaders, slot 0 constants, textures and topology again on each call, because the
    // second pass and guiFrame replace them. It does not set the blend state or input layout, and
    // depends on guiFrame putting those back to null.
    ID3D10Device1 *d = s.device.get();
    ID3D10RenderTargetView *backView = s.backView.get(), *blockView = s.blockView.get();
    ID3D10Buffer *invSize = s.invSizeCB.get(), *camera = s.viewProjCB.get();
    ID3D10SamplerState *bilinear = s.bilinear.get();
    const float clear[4] = {0.2f, 0.4f, 0.3f, 0.0f};
    // The clear names its view directly, so it does not matter what is bound. It is needed because
    // the view quad is scaled by 0.8 and leaves a border showing.
    d->ClearRenderTargetView(backView, clear);
    d->OMSetRenderTargets(1, &blockView, nullptr);
    // The viewport matches the block target, so each pixel stands for one tile. Pixel (10, 20) has
    // its centre at (10.5, 20.5); the shader floors that and multiplies by 4, so its tile starts
    // at source texel (40, 80).
    D3D10_VIEWPORT small{0, 0, 256, 256, 0, 1};
    d->RSSetViewports(1, &small);
    d->VSSetShader(s.fullVS.get());
    d->PSSetShader(s.compressPS.get());
    d->PSSetConstantBuffers(0, 1, &invSize);
    ID3D10ShaderResourceView *source = s.sourceView.get();
    d->PSSetShaderResources(0, 1, &source);
    d->OMSetDepthStencilState(s.depthOff.get(), 0);
    d->RSSetState(s.twoSided.get());
    d->PSSetSamplers(0, 1, &bilinear);
    d->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    d->Draw(3, 0);
    d->OMSetRenderTargets(1, &backView, nullptr);
    D3D10_VIEWPORT full{0, 0, s.width, s.height, 0, 1};
    d->RSSetViewports(1, &full);
    // Reinterprets, does not convert: each 8-byte texel becomes the BC4 block at the same place.
    // Direct3D 10.1 allows this copy between formats when the block sizes match, here 256x256
    // texels to 256x256 blocks. It has to follow the compress draw and come before the view draw
    // that samples the result.
    d->CopyResource(s.bc4.get(), s.blocks.get());
    // The view pass: its shader, a new camera matrix, the BC4 texture.
    const float t = frame * 0.01f;
    // One entry depends on the frame number, so the upload differs each time while the picture
    // hardly moves: at frame 199, t is 1.99 and the entry 0.0199.
    const float viewProj[16] = {0.8f, 0, 0, t * 0.01f, 0, 0.8f, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1};
    d->UpdateSubresource(s.viewProjCB.get(), 0, nullptr, viewProj, 0, 0);
    d->VSSetShader(s.viewVS.get());
    d->PSSetShader(s.viewPS.get());
    // Slot 0 of the vertex stage may still hold the GUI's constants from the frame before, so the
    // camera is bound again.
    d->VSSetConstantBuffers(0, 1, &camera);
    ID3D10ShaderResourceView *bc4 = s.bc4View.get();
    d->PSSetShaderResources(0, 1, &bc4);
    d->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    d->Draw(4, 0);
}

// The GUI's frame: `draws` small textured quads, each a batch in the streaming buffer; the colour
// changes every fourth quad, as the widgets' tints do.
void guiFrame(Scene &s, int draws) {
    // Draws into whatever target and viewport are bound, and leaves the rasterizer state as it
    // found it. Each quad gets its own map, vertex buffer binding and draw, with no merging.
    ID3D10Device1 *d = s.device.get();
    ID3D10Buffer *vsConstants = s.guiVsCB.get(), *psConstants = s.guiPsCB.get(), *stream = s.stream.get();
    ID3D10SamplerState *bilinear = s.bilinear.get();
    d->VSSetShader(s.guiVS.get());
    d->PSSetShader(s.guiPS.get());
    d->VSSetConstantBuffers(0, 1, &vsConstants);
    d->PSSetConstantBuffers(0, 1, &psConstants);
    // Pixels to clip space with y turned downward. At 1024x768, x = 512 gives 512 * 2 / 1024 - 1 =
    // 0, y = 0 gives 1 and y = 768 gives -1.
    const float scaleBias[4] = {2.0f / s.width, -2.0f / s.height, -1, 1};
    d->UpdateSubresource(s.guiVsCB.get(), 0, nullptr, scaleBias, 0, 0);
    d->IASetInputLayout(s.guiLayout.get());
    ID3D10ShaderResourceView *font = s.fontView.get();
    d->PSSetShaderResources(0, 1, &font);
    d->PSSetSamplers(0, 1, &bilinear);
    d->OMSetBlendState(s.translucent.get(), nullptr, 0xffffffff);
    d->OMSetDepthStencilState(s.depthOff.get(), 0);
    for (int i = 0; i < draws; ++i) {
        // A grid of 40 columns, 24 pixels apart, with quads of 20. The last of 300, i = 299, is
        // column 19 of row 7, at (456, 168), so the grid stays within the window.
        const float x = float(i % 40) * 24, y = float(i / 40) * 24;
        // Four vertices of x, y, u, v in strip order: top left, top right, bottom left, bottom
        // right. 64 bytes in all.
        const float quad[16] = {x, y, 0, 0, x + 20, y, 1, 0, x, y + 20, 0, 1, x + 20, y + 20, 1, 1};
        // No-overwrite promises not to touch bytes that earlier draws may still be reading, so the
        // driver need not wait. The promise holds because the offset only moves forward between
        // discards.
        D3D10_MAP mode = D3D10_MAP_WRITE_NO_OVERWRITE;
        // Discard gives fresh storage, so writing can restart at zero while old draws keep the
        // former contents. A quad at 65472 ends exactly at 65536 and still fits; the next one
        // wraps.
        if (s.streamOffset + sizeof quad > 65536) mode = D3D10_MAP_WRITE_DISCARD, s.streamOffset = 0;
        void *p = nullptr;
        check(s.stream->Map(mode, 0, &p), "Map");
        // Map returns the start of the buffer in both modes, so the offset is added here.
        std::memcpy(static_cast<uint8_t *>(p) + s.streamOffset, quad, sizeof quad);
        s.stream->Unmap();
        // Opacity alternates by groups of four: quads 0 to 3 get 1.0, 4 to 7 get 0.5. 300 quads
        // make 75 groups, and the last ends on 1.0, as the next frame begins, so a frame after the
        // first uploads the colour 74 times.
        const float colour[4] = {1, 1, 1, (i / 4) % 2 ? 0.5f : 1.0f};
        if (std::memcmp(colour, s.lastColour, sizeof colour) != 0) {
            std::memcpy(s.lastColour, colour, sizeof colour);
            d->UpdateSubresource(s.guiPsCB.get(), 0, nullptr, colour, 0, 0);
        }
        // The binding offset selects the quad, so Draw can start at vertex 0 each time.
        UINT stride = 16, offset = s.streamOffset;
        d->IASetVertexBuffers(0, 1, &stream, &stride, &offset);
        d->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        d->Draw(4, 0);
        s.streamOffset += sizeof quad;
    }
    // The next frame's demo pass starts from its own bindings.
    d->IASetInputLayout(nullptr);
    d->OMSetBlendState(nullptr, nullptr, 0xffffffff);
}

// Waits until the device has done everything it was given.
void waitForDevice(Scene &s) {
    // An event query has no Begin; End places it after the work already issued, and GetData
    // returns S_FALSE until the device reaches it. Flags of 0 let GetData flush the queued
    // commands, without which the loop might spin forever. It is a busy wait, and any other
    // result, an error included, ends it.
    ComPtr<ID3D10Query> q;
    D3D10_QUERY_DESC qd{D3D10_QUERY_EVENT, 0};
    s.device->CreateQuery(&qd, q.put());
    q->End();
    BOOL done = FALSE;
    while (q->GetData(&done, sizeof done, 0) == S_FALSE) {
    }
}

// Runs `frame` with indices 0 to frames - 1, presenting after each, and returns averages per
// frame. `frames` must be above zero, since it is the divisor. The five warm-up frames also call
// `frame`, with 0 to 4, and are left out of the counts and the time.
template <class F>
Counts measure(Scene &s, int frames, F &&frame) {
    for (int i = 0; i < 5; ++i) frame(i), s.swap->Present(0, 0);  // warm up: programs, caches
    waitForDevice(s);
    auto &stats = zd::d3d10::glStats();
    // `stats` refers to live counters, so starting values are copied. They are taken after the
    // wait, which keeps its query calls out of the difference.
    const uint64_t d3d0 = stats.d3dCalls;
    const zd::d3d10::GlCalls gl0 = stats.gl;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        frame(i);
        s.swap->Present(0, 0);
    }
    // Read before the final wait, because its query and polling would otherwise count as frame
    // calls. The clock, by contrast, is read after it.
    const uint64_t d3d1 = stats.d3dCalls;
    const zd::d3d10::GlCalls gl1 = stats.gl;
    // Wait for the last frame so the time covers the GPU's work too.
    waitForDevice(s);
    const auto t1 = std::chrono::steady_clock::now();
    Counts c;
    // Whole-number division: 299 calls over 200 frames show as 1. Each kind is rounded down
    // separately, so the kinds need not add up exactly to c.gl.
    c.d3d = (d3d1 - d3d0) / frames;
    c.gl = (gl1.total() - gl0.total()) / frames;
    auto perFrame = [&](uint64_t zd::d3d10::GlCalls::*kind) { c.kinds.*kind = (gl1.*kind - gl0.*kind) / frames; };
    // A kind added to GlCalls has to be listed here and in main's `show` to appear in the report.
    for (auto kind : {&zd::d3d10::GlCalls::state, &zd::d3d10::GlCalls::binds, &zd::d3d10::GlCalls::uploads,
                      &zd::d3d10::GlCalls::draws, &zd::d3d10::GlCalls::copies, &zd::d3d10::GlCalls::objects,
                      &zd::d3d10::GlCalls::queries, &zd::d3d10::GlCalls::submits})
        perFrame(kind);
    c.ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
    return c;
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

}  // namespace

int main() {
    // Falls back to SDL's offscreen driver when no driver was chosen and there is no X display.
    // This has to happen before SDL starts its video system, which is when the variable is read.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = windowProc;
    wc.lpszClassName = "ZdBench";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "ZdBench", "d3d10-bench", WS_OVERLAPPEDWINDOW, 0, 0, 1024, 768, nullptr, nullptr,
                                nullptr, nullptr);
    if (!hwnd) {
        std::fprintf(stderr, "d3d10-bench: no window; presenting into the device's own surface\n");
        // The value 1 is no real window; it gives setup a non-null handle to put in the swap chain
        // description.
        hwnd = reinterpret_cast<HWND>(uintptr_t(1));
    }
    Scene s;
    setup(s, hwnd);
    const int frames = 200;
    // The demo is measured first, and its rasterizer state stays bound for the GUI run that
    // follows, since guiFrame does not set one.
    const Counts demo = measure(s, frames, [&](int i) { demoFrame(s, i); });
    const Counts gui = measure(s, frames, [&](int) { guiFrame(s, 300); });
    // Both parts share one Present here, so these counts are not simply the sum of the two runs
    // above.
    const Counts both = measure(s, frames, [&](int i) {
        demoFrame(s, i);
        guiFrame(s, 300);
    });
    // Prints two lines for a run: totals, then GL calls by kind. The ratio is given as 0 if no
    // Direct3D calls were counted, to avoid dividing by zero. The casts make the 64-bit counts
    // match %llu on any platform.
    auto show = [](const char *name, const Counts &c) {
        std::printf("%-28s d3d calls/frame %6llu  gl calls/frame %6llu  gl per d3d call %.2f  frame %.3f ms\n", name,
                    (unsigned long long) c.d3d, (unsigned long long) c.gl, c.d3d ? double(c.gl) / double(c.d3d) : 0.0,
                    c.ms);
        const zd::d3d10::GlCalls &k = c.kinds;
        std::printf(
            "%-28s gl calls by kind: state %llu, binds %llu, uploads %llu, draws %llu, copies %llu, "
            "objects %llu, queries %llu, submits %llu\n",
            "", (unsigned long long) k.state, (unsigned long long) k.binds, (unsigned long long) k.uploads,
            (unsigned long long) k.draws, (unsigned long long) k.copies, (unsigned long long) k.objects,
            (unsigned long long) k.queries, (unsigned long long) k.submits);
    };
    show("demo frame (compress+copy+quad)", demo);
    show("gui frame (300 immediate draws)", gui);
    show("demo + gui in one frame", both);

    // The GUI frame against bare GL doing the same, round by round, so that both see the same
    // load on a shared machine; the best round of each makes the ratio.
    RawGuiLoop raw;
    // Comes after setup and the runs above, because it takes the window whose GL context is
    // current on this thread.
    if (!raw.create(SDL_GL_GetCurrentWindow(), int(s.width), int(s.height))) return 1;
    constexpr int kRounds = 9, kRoundFrames = 60, kGuiDraws = 300;
    // The minimums start huge and the maximum at zero, so the first round replaces them.
    double bestGui = 1e30, bestRaw = 1e30, lowRatio = 1e30, highRatio = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double guiMs = measure(s, kRoundFrames, [&](int) { guiFrame(s, kGuiDraws); }).ms;
        const double rawMs = raw.measure(kRoundFrames, kGuiDraws);
        // Outside load mostly adds time, so the smallest value is the steadiest. The two bests may
        // come from different rounds, yet their ratio lies between lowRatio and highRatio. Rounds
        // of 2.0 / 1.0 and 1.8 / 1.2 ms give 1.8 / 1.0 = 1.8, between 1.5 and 2.0.
        bestGui = std::min(bestGui, guiMs), bestRaw = std::min(bestRaw, rawMs);
        lowRatio = std::min(lowRatio, guiMs / rawMs), highRatio = std::max(highRatio, guiMs / rawMs);
    }
    std::printf(
        "gui frame vs bare GL         %.3f ms vs %.3f ms: %.2fx (best of %d interleaved rounds of %d frames;"
        " rounds %.2f..%.2fx)\n",
        bestGui, bestRaw, bestGui / bestRaw, kRounds, kRoundFrames, lowRatio, highRatio);
    // The same results as one line of key=value pairs. The call counts and frame_ms come from the
    // combined run, while gui_ms is the best interleaved round, not the time of the earlier GUI
    // run.
    std::printf(
        "d3d10-bench: d3d_calls_per_frame=%llu gl_calls_per_frame=%llu frame_ms=%.3f gl_state=%llu "
        "gl_binds=%llu gl_uploads=%llu gl_draws=%llu gui_ms=%.3f raw_gui_ms=%.3f gui_vs_raw=%.2f\n",
        (unsigned long long) both.d3d, (unsigned long long) both.gl, both.ms, (unsigned long long) both.kinds.state,
        (unsigned long long) both.kinds.binds, (unsigned long long) both.kinds.uploads,
        (unsigned long long) both.kinds.draws, bestGui, bestRaw, bestGui / bestRaw);
    // Unbinds everything so the device holds no references to the Scene's objects when they are
    // released on return.
    s.device->ClearState();
    return 0;
}
