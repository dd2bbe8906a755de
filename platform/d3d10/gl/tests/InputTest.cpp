// Input layouts matched against the vertex stage by semantic, in one and in two streams; indexed
// draws with 16- and 32-bit indices; and constants written at their reflected offsets.
#include <d3d10shader.h>

#include "GlTestSupport.h"

namespace zd::test {
namespace {

// Positions go straight to clip space with z 0.5 and w 1, so a test's vertex data states the
// covered area directly. The input semantics are written in mixed case, which lets the tests check
// matching against upper-case layout names.
const char *kLayoutVS = R"(
struct VsIn { float2 pos : Position; float2 uv : Texcoord; };
struct VsOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VsOut main(VsIn i) { VsOut o; o.pos = float4(i.pos, 0.5, 1); o.uv = i.uv; return o; }
)";
// Texcoord x lands in red and y in green, so the colour of a pixel tells which texcoord data the
// draw fetched: (1, 0) gives red, (0, 1) green, (1, 1) yellow.
const char *kUvPS =
    "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return float4(uv, 0, 1); }";

// Immutable buffers take their contents at creation, hence the initial data here. The check is
// EXPECT because ASSERT cannot be used in a function that returns a value; after a failure the
// caller still goes on with what b holds.
ComPtr<ID3D10Buffer> vertexBuffer(ID3D10Device *device, const void *data, UINT size) {
    D3D10_BUFFER_DESC d{size, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA init{data, 0, 0};
    ComPtr<ID3D10Buffer> b;
    EXPECT_EQ(device->CreateBuffer(&d, &init, b.put()), S_OK);
    return b;
}

}  // namespace

// Fixture with an 8 x 8 target, both shaders and a rasterizer state already bound, so that a test
// only has to supply a layout, buffers and a draw. The layout method uses the signature that SetUp
// extracts, and at checks the result of the draws.
class LayoutTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        // The bytecode is kept as well as the shader object, because the input signature is taken
        // from it below.
        vs = vertexShader(kLayoutVS, &vsCode);
        ps = pixelShader(kUvPS);
        // Only the signature part of the bytecode is kept, so the layouts made through this
        // fixture show that the signature blob alone is enough. The GlDeviceTest cases below pass
        // the whole bytecode instead.
        ASSERT_EQ(D3D10GetInputSignatureBlob(vsCode.data(), vsCode.size(), signature.put()), S_OK);
        out = target(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
        bindTarget(rtv.get(), 8, 8);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        // Culling is off so that the winding of a test's quads cannot make them vanish. Depth
        // clipping is on, which the constant z of 0.5 passes, and the scissor test is off.
        D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
        ASSERT_EQ(device->CreateRasterizerState(&rd, noCull.put()), S_OK);
        device->RSSetState(noCull.get());
    }
    // Hands back the HRESULT instead of asserting, so that the same method serves layouts that
    // must be accepted and ones that must be refused. An element's place in the vector is the
    // index that the refusal messages quote.
    HRESULT layout(const std::vector<D3D10_INPUT_ELEMENT_DESC> &elements, ID3D10InputLayout **result) {
        return device->CreateInputLayout(elements.data(), UINT(elements.size()), signature->GetBufferPointer(),
                                         signature->GetBufferSize(), result);
    }
    // Red/green of the centre and of a corner pixel, 0..255.
    uint32_t at(UINT x, UINT y) { return pixel(readBack(out.get()), 8, x, y); }

    std::vector<uint8_t> vsCode;
    ComPtr<ID3D10Blob> signature;
    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10PixelShader> ps;
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out;
    ComPtr<ID3D10RasterizerState> noCull;
};

// Draws the same quad twice without a clear between. The one-stream draw paints red and the
// two-stream draw must turn it green, so the second check cannot pass on pixels left over from the
// first.
TEST_F(LayoutTest, PositionAndTexcoordInOneStreamAndInTwo) {
    // A quad over the whole target; texcoord (1, 0) everywhere makes it red.
    const float interleaved[] = {-1, 1, 1, 0, 1, 1, 1, 0, -1, -1, 1, 0, 1, -1, 1, 0};
    // The same four corners as in the interleaved data, without texcoords, so a vertex takes 8
    // bytes here and not 16.
    const float positions[] = {-1, 1, 1, 1, -1, -1, 1, -1};
    const float uvs[] = {0, 1, 0, 1, 0, 1, 0, 1};  // green
    ComPtr<ID3D10Buffer> one = vertexBuffer(device.get(), interleaved, sizeof interleaved);
    ComPtr<ID3D10Buffer> posBuffer = vertexBuffer(device.get(), positions, sizeof positions);
    ComPtr<ID3D10Buffer> uvBuffer = vertexBuffer(device.get(), uvs, sizeof uvs);

    ComPtr<ID3D10InputLayout> single, split;
    // Semantic names match without regard to case ("TEXCOORD" against "Texcoord").
    ASSERT_EQ(layout({{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
                     single.put()),
              S_OK);
    // The texcoord element names input slot 1 at offset 0, so it must come from the second buffer
    // bound below. Reading slot 0 instead would give corner positions as the colour.
    ASSERT_EQ(layout({{"Position", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"Texcoord", 0, DXGI_FORMAT_R32G32_FLOAT, 1, 0, D3D10_INPUT_PER_VERTEX_DATA, 0}},
                     split.put()),
              S_OK);
    // The corners are listed top left, top right, bottom left, bottom right, which as a strip
    // makes the two triangles that fill the target.
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);

    ID3D10Buffer *b1[] = {one.get()};
    // A stride of 16 is four floats: the position at byte 0 and the texcoord at byte 8, as in the
    // single layout. The offsets array has two entries because the two-buffer bind below uses it
    // too.
    UINT stride16[] = {16}, zero[] = {0, 0};
    device->IASetInputLayout(single.get());
    device->IASetVertexBuffers(0, 1, b1, stride16, zero);
    device->Draw(4, 0);
    EXPECT_EQ(at(4, 4), 0xff0000ffu);
    EXPECT_EQ(at(0, 0), 0xff0000ffu);

    // The order in this array sets the slots: positions go to slot 0 and texcoords to slot 1, as
    // the split layout expects.
    ID3D10Buffer *b2[] = {posBuffer.get(), uvBuffer.get()};
    UINT strides[] = {8, 8};
    device->IASetInputLayout(split.get());
    device->IASetVertexBuffers(0, 2, b2, strides, zero);
    device->Draw(4, 0);
    EXPECT_EQ(at(4, 4), 0xff00ff00u);
    EXPECT_EQ(at(7, 7), 0xff00ff00u);
}

// Every case breaks one rule only, and the text on stderr is compared too, so a refusal for
// another reason fails the test.
TEST_F(LayoutTest, LayoutsThatDoNotFeedTheVertexStageAreRefused) {
    // Each refusal names the rule on stderr.
    struct {
        // The second case has a TEXCOORD element, but with semantic index 1. The index is part of
        // the match, so it does not feed TEXCOORD0 and gives the same message as leaving the
        // element out.
        std::vector<D3D10_INPUT_ELEMENT_DESC> elements;
        // The message without its common prefix and line end, which the comparison below adds.
        const char *rule;
    } cases[] = {
        {{{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0}},
         "no element gives the vertex stage's input TEXCOORD0"},
        {{{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
          {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
         "no element gives the vertex stage's input TEXCOORD0"},
        {{{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
          {"TEXCOORD", 0, DXGI_FORMAT_UNKNOWN, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
         "element 1: Format 0 is no vertex format"},
        {{{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 16, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
          {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
         "element 0: InputSlot 16 is above 15"},
    };
    for (const auto &c : cases) {
        // Starts as a non-null marker so that the null check at the end proves the failing call
        // wrote to it. It is a raw pointer because a ComPtr would try to release the marker.
        ID3D10InputLayout *result = reinterpret_cast<ID3D10InputLayout *>(1);
        // The capture begins right before the call and is ended by GetCapturedStderr, so each case
        // sees only its own output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(layout(c.elements, &result), E_INVALIDARG) << c.rule;
        // An equality check on the full text: a second message, or a missing line end, would fail.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("d3d10: CreateInputLayout: ") + c.rule + "\n");
        EXPECT_EQ(result, nullptr) << c.rule;
    }
    // Integer data may feed a float input.
    ComPtr<ID3D10InputLayout> integer;
    // Both elements keep the offsets of the float layout, but their formats are unsigned 32-bit
    // and signed 16-bit integers, while the stage declares float2. Only the creation is checked
    // here, nothing is drawn.
    EXPECT_EQ(layout({{"POSITION", 0, DXGI_FORMAT_R32G32_UINT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"TEXCOORD", 0, DXGI_FORMAT_R16G16_SINT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
                     integer.put()),
              S_OK);
    // Extra elements the stage does not read are allowed.
    ComPtr<ID3D10InputLayout> extra;
    // NORMAL has no counterpart in the stage's inputs. Its append offset places it straight after
    // the texcoord, at 8 + 8 = 16 bytes.
    EXPECT_EQ(layout({{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D10_APPEND_ALIGNED_ELEMENT,
                       D3D10_INPUT_PER_VERTEX_DATA, 0}},
                     extra.put()),
              S_OK);
    // Bytes that are not a signature are refused, not read past.
    const uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
    // This element is valid in itself, so the refusal has to come from the seven bytes passed as
    // the signature.
    D3D10_INPUT_ELEMENT_DESC e{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
    ID3D10InputLayout *bad = nullptr;
    EXPECT_EQ(device->CreateInputLayout(&e, 1, junk, sizeof junk, &bad), E_INVALIDARG);
}

// One point per format: the vertex stage hands the attribute to a one-pixel float or integer
// target as it reads it.
TEST_F(GlDeviceTest, VertexFormatsReachTheShaderAsDirect3DReadsThem) {
    // The three vertex ids make one triangle that covers the target, so the vertex buffer is free
    // to hold nothing but the tested attribute. Id 0 gives uv (0, 0) and position (-1, 1), id 1
    // gives (2, 0) and (3, 1), id 2 gives (0, 2) and (-1, -3).
    const char *floatVS = R"(
struct VsOut { float4 pos : SV_Position; float4 v : VALUE; };
VsOut main(float4 v : VALUE, uint id : SV_VertexID) { VsOut o; float2 uv = float2((id << 1) & 2, id & 2); o.pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1); o.v = v; return o; })";
    // Integer values cannot be interpolated, so the output is marked nointerpolation here and in
    // the matching pixel shader. The positions are made as in floatVS.
    const char *uintVS = R"(
struct VsOut { float4 pos : SV_Position; nointerpolation uint4 v : VALUE; };
VsOut main(uint4 v : VALUE, uint id : SV_VertexID) { VsOut o; float2 uv = float2((id << 1) & 2, id & 2); o.pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1); o.v = v; return o; })";
    // Differs from uintVS only in the signed type, which must be matched by a signed vertex format
    // and a signed target for negative values to arrive intact.
    const char *intVS = R"(
struct VsOut { float4 pos : SV_Position; nointerpolation int4 v : VALUE; };
VsOut main(int4 v : VALUE, uint id : SV_VertexID) { VsOut o; float2 uv = float2((id << 1) & 2, id & 2); o.pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1); o.v = v; return o; })";
    // Picks the shader pair, the target format and the way the result is decoded; these have to
    // agree for a case to mean anything.
    enum Kind { Float, Uint, Sint };
    // The bytes are in memory order, lowest first: {0x34, 0x12} is 0x1234, and {0xfd, 0xff} is
    // 0xfffd, which as a signed 16-bit number is -3. In the same way the single byte 0x80 reads as
    // -128.
    struct {
        DXGI_FORMAT format;
        // Eight bytes fit the widest format in the table, R16G16B16A16. Bytes that a case leaves
        // out are zero.
        uint8_t bytes[8];
        Kind kind;
        // Held as float for all three kinds; the integers used here are small enough to be exact.
        float expected[4];  // missing components read 0, 0, 0, 1
    } cases[] = {
        {DXGI_FORMAT_R8_UINT, {200}, Uint, {200, 0, 0, 1}},
        {DXGI_FORMAT_R8_SINT, {0xfe}, Sint, {-2, 0, 0, 1}},
        {DXGI_FORMAT_R16_UINT, {0x34, 0x12}, Uint, {0x1234, 0, 0, 1}},
        {DXGI_FORMAT_R16_SINT, {0xff, 0xff}, Sint, {-1, 0, 0, 1}},
        {DXGI_FORMAT_R16G16_UINT, {1, 0, 2, 0}, Uint, {1, 2, 0, 1}},
        {DXGI_FORMAT_R16G16_SINT, {0xfd, 0xff, 3, 0}, Sint, {-3, 3, 0, 1}},
        {DXGI_FORMAT_R16G16B16A16_UINT, {1, 0, 2, 0, 3, 0, 4, 0}, Uint, {1, 2, 3, 4}},
        {DXGI_FORMAT_R16G16B16A16_SINT, {0xff, 0xff, 2, 0, 3, 0, 4, 0}, Sint, {-1, 2, 3, 4}},
        {DXGI_FORMAT_R8G8B8A8_SINT, {0xff, 2, 0x80, 4}, Sint, {-1, 2, -128, 4}},
        // r 1023, g 0, b 512, a 3: 0x3ff | 0 << 10 | 512 << 20 | 3 << 30.
        {DXGI_FORMAT_R10G10B10A2_UNORM, {0xff, 0x03, 0x00, 0xe0}, Float, {1, 0, 512.0f / 1023, 1}},
        // r 1.0, g 2.0, b 0.5 as 11, 11 and 10-bit floats: 0x3c0 | 0x400 << 11 | 0x1c0 << 22.
        {DXGI_FORMAT_R11G11B10_FLOAT, {0xc0, 0x03, 0x20, 0x70}, Float, {1, 2, 0.5f, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format));
        std::vector<uint8_t> code;
        ComPtr<ID3D10VertexShader> vs = vertexShader(c.kind == Float  ? floatVS
                                                     : c.kind == Uint ? uintVS
                                                                      : intVS,
                                                     &code);
        ComPtr<ID3D10PixelShader> ps = pixelShader(
            c.kind == Float  ? "float4 main(float4 p : SV_Position, float4 v : VALUE) : SV_Target { return v; }"
            : c.kind == Uint ? "uint4 main(float4 p : SV_Position, nointerpolation uint4 v : VALUE) : SV_Target "
                               "{ return v; }"
                             : "int4 main(float4 p : SV_Position, nointerpolation int4 v : VALUE) : SV_Target "
                               "{ return v; }");
        // The target has 32 bits for each component and the same number type as the shader output,
        // so values outside 0..1 and negative ones are stored without clamping or rounding to 8
        // bits.
        const DXGI_FORMAT targetFormat = c.kind == Float  ? DXGI_FORMAT_R32G32B32A32_FLOAT
                                         : c.kind == Uint ? DXGI_FORMAT_R32G32B32A32_UINT
                                                          : DXGI_FORMAT_R32G32B32A32_SINT;
        ComPtr<ID3D10RenderTargetView> rtv;
        ComPtr<ID3D10Texture2D> out = target(1, 1, targetFormat, rtv.put());
        bindTarget(rtv.get(), 1, 1);
        ComPtr<ID3D10InputLayout> layout;
        D3D10_INPUT_ELEMENT_DESC e{"VALUE", 0, c.format, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
        // Passes the whole shader bytecode, so the call has to find the input signature inside it.
        ASSERT_EQ(S_OK, device->CreateInputLayout(&e, 1, code.data(), code.size(), layout.put()));
        // All eight bytes are uploaded whatever the format, so a one-byte format gets a buffer
        // larger than its element.
        ComPtr<ID3D10Buffer> vb = vertexBuffer(device.get(), c.bytes, sizeof c.bytes);
        ID3D10Buffer *b[] = {vb.get()};
        const UINT stride = 0, offset = 0;  // every vertex reads the one element
        device->IASetVertexBuffers(0, 1, b, &stride, &offset);
        device->IASetInputLayout(layout.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        // Vertices 0 to 2 form the covering triangle. As they share one attribute value,
        // interpolating the float case across the triangle leaves it unchanged.
        device->Draw(3, 0);
        const std::vector<uint8_t> bytes = readBack(out.get());
        // The pixel is 16 bytes, four to a component. They are copied into a variable of the
        // target's own type before the conversion to float, so the sign and the bit pattern are
        // read correctly.
        for (int i = 0; i < 4; ++i) {
            float got;
            if (c.kind == Float) {
                std::memcpy(&got, bytes.data() + 4 * i, 4);
            } else if (c.kind == Uint) {
                uint32_t u;
                std::memcpy(&u, bytes.data() + 4 * i, 4);
                got = float(u);
            } else {
                int32_t v;
                std::memcpy(&v, bytes.data() + 4 * i, 4);
                got = float(v);
            }
            // The tolerance leaves room for rounding in the packed float formats. Two different
            // integers are at least 1 apart, so for the integer kinds the check is in effect
            // exact.
            EXPECT_NEAR(c.expected[i], got, 1e-3) << "component " << i;
        }
    }
}

// A vertex input named SV_Position is an attribute like any other, and an input array (as a
// parameter or as a struct member) reads one element per semantic index: COLOR0, COLOR1, COLOR2.
TEST_F(GlDeviceTest, PositionInputsAndInputArraysReadTheirOwnElements) {
    // Both shaders do the same work; only the way the array is declared differs, as a parameter or
    // as a struct member. The x of each array element goes to its own colour channel, so mixed-up
    // elements show as swapped channels.
    const char *shaders[] = {
        "float4 main(float2 p : SV_Position, float4 c[3] : COLOR0, out float4 o : COLOR) : SV_Position {\n"
        "    o = float4(c[0].x, c[1].x, c[2].x, 1); return float4(p, 0.5, 1); }",
        "struct VsIn { float2 p : SV_Position; float4 c[3] : COLOR0; };\n"
        "float4 main(VsIn i, out float4 o : COLOR) : SV_Position {\n"
        "    o = float4(i.c[0].x, i.c[1].x, i.c[2].x, 1); return float4(i.p, 0.5, 1); }",
    };
    // Per vertex: the position, then COLOR0..2 whose x is 0.2, 0.6 and 1.
    float vertices[4][14] = {};
    // In strip order, so that four vertices fill the target.
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    // A vertex is 14 floats: 2 for the position and 3 times 4 for the colours. The colours start
    // at floats 2, 6 and 10, which are bytes 8, 24 and 40, the offsets in the element table below.
    // All four vertices get the same colours, so the output is flat.
    for (int v = 0; v < 4; ++v) {
        vertices[v][0] = corners[v][0];
        vertices[v][1] = corners[v][1];
        vertices[v][2] = 0.2f, vertices[v][6] = 0.6f, vertices[v][10] = 1.0f;
    }
    ComPtr<ID3D10Buffer> buffer = vertexBuffer(device.get(), vertices, sizeof vertices);
    ComPtr<ID3D10PixelShader> ps =
        pixelShader("float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }");
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    bindTarget(rtv.get(), 4, 4);
    // This test runs on the plain device fixture, so it has to turn culling off itself.
    D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    ComPtr<ID3D10RasterizerState> noCull;
    ASSERT_EQ(device->CreateRasterizerState(&rd, noCull.put()), S_OK);
    device->RSSetState(noCull.get());
    // The array shows up as three elements that share a name and differ in semantic index. COLOR2
    // stands last on purpose: passing a count of 3 leaves out just that one.
    const D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"SV_Position", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 24, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 40, D3D10_INPUT_PER_VERTEX_DATA, 0},
    };
    for (const char *hlsl : shaders) {
        SCOPED_TRACE(hlsl);
        std::vector<uint8_t> code;
        ComPtr<ID3D10VertexShader> vs = vertexShader(hlsl, &code);
        ComPtr<ID3D10InputLayout> layout;
        ASSERT_EQ(device->CreateInputLayout(elements, 4, code.data(), code.size(), layout.put()), S_OK);
        // Without COLOR2 the stage's third element has nothing to read.
        ComPtr<ID3D10InputLayout> missing;
        // The capture covers only the call that must fail; the good layout was made before it.
        testing::internal::CaptureStderr();
        EXPECT_EQ(device->CreateInputLayout(elements, 3, code.data(), code.size(), missing.put()), E_INVALIDARG);
        // Looks for the input's name alone, which shows that the array's third element was the one
        // found missing without fixing the rest of the message.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("input COLOR2"), std::string::npos);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        device->IASetInputLayout(layout.get());
        ID3D10Buffer *buffers[] = {buffer.get()};
        // One row of the array, 14 floats or 56 bytes.
        UINT stride = sizeof vertices[0], offset = 0;
        device->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        device->Draw(4, 0);
        const uint32_t p = pixel(readBack(out.get()), 4, 3, 3);
        // 0.2 * 255 is 51 and 0.6 * 255 is 153, each allowed to be off by one for rounding. 1.0
        // must give 255 exactly.
        EXPECT_NEAR(int(p & 0xff), 51, 1);
        EXPECT_NEAR(int(p >> 8 & 0xff), 153, 1);
        EXPECT_EQ(p >> 16 & 0xff, 255u);
    }
}

// Runs the same draw with both index widths, first within the index buffer and then past its end.
TEST_F(LayoutTest, IndexedDrawsWithSixteenAndThirtyTwoBitIndices) {
    // Four corners; vertices 4 and 5 are off-target decoys, texcoord gives a distinct colour.
    const float vertices[] = {-1, 1, 1, 0, 1, 1, 1, 0, -1, -1, 1, 0, 1, -1, 1, 0, 5, 5, 0, 1, 6, 6, 0, 1};
    ComPtr<ID3D10Buffer> vb = vertexBuffer(device.get(), vertices, sizeof vertices);
    ComPtr<ID3D10InputLayout> il;
    ASSERT_EQ(layout({{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
                     il.put()),
              S_OK);
    ID3D10Buffer *b[] = {vb.get()};
    UINT stride[] = {16}, offset[] = {0};
    device->IASetInputLayout(il.get());
    device->IASetVertexBuffers(0, 1, b, stride, offset);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // The first three indices repeat a decoy vertex and so form an empty triangle. The other six
    // make the quad from triangles 0, 1, 2 and 1, 3, 2. The two arrays use different decoys but
    // describe the same quad.
    const uint16_t small[] = {4, 4, 4, 0, 1, 2, 1, 3, 2};
    const uint32_t large[] = {5, 5, 5, 0, 1, 2, 1, 3, 2};
    struct {
        const void *data;
        UINT size;
        // Has to match the element type of data, since it sets how many bytes the draw steps for
        // each index.
        DXGI_FORMAT format;
    } cases[] = {{small, sizeof small, DXGI_FORMAT_R16_UINT}, {large, sizeof large, DXGI_FORMAT_R32_UINT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "index format " << c.format);
        D3D10_BUFFER_DESC d{c.size, D3D10_USAGE_IMMUTABLE, D3D10_BIND_INDEX_BUFFER, 0, 0};
        D3D10_SUBRESOURCE_DATA init{c.data, 0, 0};
        ComPtr<ID3D10Buffer> ib;
        ASSERT_EQ(device->CreateBuffer(&d, &init, ib.put()), S_OK);
        const float black[4] = {0, 0, 0, 1};
        device->ClearRenderTargetView(rtv.get(), black);
        device->IASetIndexBuffer(ib.get(), c.format, 0);
        // The start is counted in indices, not bytes: 3 means byte 6 for 16-bit and byte 12 for
        // 32-bit indices. Were it ignored, the six indices would be 4, 4, 4, 0, 1, 2, and only the
        // upper left triangle would appear, leaving (6, 6) black.
        device->DrawIndexed(6, 3, 0);  // skips the three decoy indices
        EXPECT_EQ(at(1, 1), 0xff0000ffu);
        EXPECT_EQ(at(6, 6), 0xff0000ffu);
        // Indices past the end of the buffer draw nothing rather than read beyond it.
        device->ClearRenderTargetView(rtv.get(), black);
        // Nine indices from 3 on would need entries 3 to 11, but the buffer ends at 8. The whole
        // draw is expected to be dropped, including the six indices that do exist, so the pixel
        // keeps the clear colour.
        device->DrawIndexed(9, 3, 0);
        EXPECT_EQ(at(1, 1), 0xff000000u);
    }
}

// A normal draw paints the target red, then an oversized one follows. The centre must still be red
// afterwards, so the second draw may neither fail the test run nor spoil what was drawn.
TEST_F(LayoutTest, DrawsReadingPastTheVertexBufferAreSafe) {
    const float quad[] = {-1, 1, 1, 0, 1, 1, 1, 0, -1, -1, 1, 0, 1, -1, 1, 0};
    ComPtr<ID3D10Buffer> vb = vertexBuffer(device.get(), quad, sizeof quad);
    ComPtr<ID3D10InputLayout> il;
    ASSERT_EQ(layout({{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
                     il.put()),
              S_OK);
    ID3D10Buffer *b[] = {vb.get()};
    UINT stride[] = {16}, offset[] = {0};
    device->IASetInputLayout(il.get());
    device->IASetVertexBuffers(0, 1, b, stride, offset);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    device->Draw(4, 0);
    // At 16 bytes a vertex this asks for 4,800,000 bytes from a buffer of 64.
    device->Draw(300000, 0);  // far past the four vertices the buffer holds
    EXPECT_EQ(at(4, 4), 0xff0000ffu);
}

// Streams two batches into different parts of one buffer, then starts over at its beginning, and
// checks that each draw used the data written for it. The event query at the end is tested on the
// work queued by these draws.
TEST_F(LayoutTest, DynamicBufferBatchesAppendWithoutOverwriteAndDiscardWraps) {
    // 256 bytes is room for four batches of 64 bytes, each being four 16-byte vertices. No initial
    // data is given, as every batch is written through Map.
    D3D10_BUFFER_DESC d{256, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0};
    ComPtr<ID3D10Buffer> stream;
    ASSERT_EQ(device->CreateBuffer(&d, nullptr, stream.put()), S_OK);
    void *mapped = nullptr;
    EXPECT_EQ(stream->Map(D3D10_MAP_READ, 0, &mapped), E_INVALIDARG);  // dynamic buffers are write-only
    ComPtr<ID3D10InputLayout> il;
    ASSERT_EQ(layout({{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0}},
                     il.put()),
              S_OK);
    device->IASetInputLayout(il.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // Left half red, then right half green from the next 64 bytes, then a discard back to 0.
    const float left[] = {-1, 1, 1, 0, 0, 1, 1, 0, -1, -1, 1, 0, 0, -1, 1, 0};
    const float right[] = {0, 1, 0, 1, 1, 1, 0, 1, 0, -1, 0, 1, 1, -1, 0, 1};
    const float whole[] = {-1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, 1, 1, -1, 1, 1};
    // The offset is used twice for each batch, for the write into the mapped memory and for the
    // vertex buffer binding; the two must agree.
    struct {
        const float *vertices;
        UINT offset;
        D3D10_MAP map;
    } batches[] = {{left, 0, D3D10_MAP_WRITE_DISCARD}, {right, 64, D3D10_MAP_WRITE_NO_OVERWRITE}};
    const float black[4] = {0, 0, 0, 1};
    // Cleared once, before the loop, so that both halves stay visible together for the checks
    // after it.
    device->ClearRenderTargetView(rtv.get(), black);
    for (const auto &b : batches) {
        ASSERT_EQ(stream->Map(b.map, 0, &mapped), S_OK);
        // Map returns the start of the buffer, not of the batch, so the offset is added by hand.
        std::memcpy(static_cast<uint8_t *>(mapped) + b.offset, b.vertices, 64);
        // The buffer has to be unmapped before a draw may read from it.
        stream->Unmap();
        ID3D10Buffer *buffers[] = {stream.get()};
        // Binding at the batch's own offset lets the draw start at vertex 0 each time.
        UINT stride[] = {16}, offset[] = {b.offset};
        device->IASetVertexBuffers(0, 1, buffers, stride, offset);
        device->Draw(4, 0);
    }
    // Column 1 lies in the left half and column 6 in the right. Red on the left shows that the
    // second map and write did not disturb the first draw.
    EXPECT_EQ(at(1, 4), 0xff0000ffu);
    EXPECT_EQ(at(6, 4), 0xff00ff00u);
    // Writes at byte 0 again, where the left batch was. The discard gives this write fresh
    // contents, so it need not wait for the earlier draws.
    ASSERT_EQ(stream->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    std::memcpy(mapped, whole, 64);
    stream->Unmap();
    ID3D10Buffer *buffers[] = {stream.get()};
    UINT stride[] = {16}, offset[] = {0};
    device->IASetVertexBuffers(0, 1, buffers, stride, offset);
    device->Draw(4, 0);
    // Red and green both full is yellow. This pixel was green before, so the change shows that the
    // draw read the new vertices.
    EXPECT_EQ(at(6, 4), 0xff00ffffu);

    // An event query reports completion once the work before it is done.
    D3D10_QUERY_DESC qd{D3D10_QUERY_EVENT, 0};
    ComPtr<ID3D10Query> query;
    ASSERT_EQ(device->CreateQuery(&qd, query.put()), S_OK);
    BOOL done = FALSE;
    // Failure codes are negative, while S_FALSE, the answer for a query still pending, is 1. The
    // check therefore tells a query that was not issued from one that is merely unfinished.
    EXPECT_LT(query->GetData(&done, sizeof done, 0), 0);  // not issued yet
    // An event query has no Begin; End alone marks the point in the command stream that it waits
    // for.
    query->End();
    // Sends the queued commands on, so that the polling below waits for work that has been
    // submitted.
    device->Flush();
    HRESULT hr = S_FALSE;
    // The number of polls is bounded so that a query that never completes fails the test and does
    // not hang it.
    for (int spins = 0; spins < 1000000 && hr == S_FALSE; ++spins) hr = query->GetData(&done, sizeof done, 0);
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(done);
}

// Gives each constant its own values, writes them where reflection says they belong, and has each
// of six pixels return a different constant. A wrong offset or a buffer in the wrong slot shows up
// as a wrong pixel.
TEST_F(GlDeviceTest, ConstantsReachTheShaderAtTheirReflectedOffsets) {
    // The loose globals are ordered to leave a gap: a vector may not cross a 16-byte boundary, so
    // a is at 0, b at 16, c at 32 and d at 36. Pixel centres lie at 0.5, 1.5 and so on, so
    // int(p.x) is the column number.
    const std::string ps = R"(
float2 a;
float4 b;
float c;
float3 d;
cbuffer Params : register(b1) {
    float4x4 m;
    float4 arr[3];
    float2 e;
}
float4 main(float4 p : SV_Position) : SV_Target {
    int i = int(p.x);
    if (i == 0) return float4(a, c, 0);
    if (i == 1) return b;
    if (i == 2) return float4(d, 0);
    if (i == 3) return mul(m, float4(1, 2, 3, 1));
    if (i == 4) return arr[2];
    return float4(e, arr[0].x, 0);
})";
    std::vector<uint8_t> code = compile(ps, "ps_4_1");
    ComPtr<ID3D10PixelShader> shader;
    ASSERT_EQ(device->CreatePixelShader(code.data(), code.size(), shader.put()), S_OK);
    ComPtr<ID3D10ShaderReflection> reflection;
    ASSERT_EQ(D3D10ReflectShader(code.data(), code.size(), reflection.put()), S_OK);
    D3D10_SHADER_DESC desc;
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);

    // Fill each buffer by variable name at the offsets reflection reports; bind by bind point.
    const float matrix[16] = {1, 0, 0, 10, 0, 2, 0, 20, 0, 0, 3, 30, 0, 0, 0, 1};  // rows
    // Supplies a variable's value by name and leaves the vector empty for an unknown name, whose
    // bytes then stay zero. Array elements are 16 bytes apart, so arr is given as twelve floats:
    // 11 is arr[0].x and 12 to 15 are arr[2].
    auto valueOf = [&](const std::string &name, std::vector<float> &out) {
        if (name == "a") out = {1, 2};
        else if (name == "b") out = {3, 4, 5, 6};
        else if (name == "c") out = {7};
        else if (name == "d") out = {8, 9, 10};
        else if (name == "m") out.assign(matrix, matrix + 16);
        else if (name == "arr") out = {11, 0, 0, 0, 0, 0, 0, 0, 12, 13, 14, 15};
        else if (name == "e") out = {16, 17};
    };
    // Owns the buffers until the test ends, while slots holds plain pointers to them.
    std::vector<ComPtr<ID3D10Buffer>> buffers(desc.ConstantBuffers);
    // One entry for each of the 14 constant buffer slots a stage has; those the shader does not
    // use stay null.
    ID3D10Buffer *slots[14] = {};
    for (UINT i = 0; i < desc.ConstantBuffers; ++i) {
        ID3D10ShaderReflectionConstantBuffer *cb = reflection->GetConstantBufferByIndex(i);
        D3D10_SHADER_BUFFER_DESC bd;
        ASSERT_EQ(cb->GetDesc(&bd), S_OK);
        std::vector<uint8_t> bytes(bd.Size, 0);
        for (UINT v = 0; v < bd.Variables; ++v) {
            D3D10_SHADER_VARIABLE_DESC vd;
            ASSERT_EQ(cb->GetVariableByIndex(v)->GetDesc(&vd), S_OK);
            std::vector<float> value;
            valueOf(vd.Name, value);
            // Guards the copy below: a value that does not fit in the buffer size reported by
            // reflection ends the test before anything is written past the vector.
            ASSERT_LE(vd.StartOffset + value.size() * 4, bytes.size()) << vd.Name;
            std::memcpy(bytes.data() + vd.StartOffset, value.data(), value.size() * 4);
        }
        buffers[i] = constantBuffer(bytes.data(), UINT(bytes.size()));
        // A buffer's index in the reflection is not its register, so the bind point is looked up
        // by name among the bound resources. Params, for one, is declared at b1. The type test
        // keeps a resource of another kind with the same name from matching.
        for (UINT r = 0; r < desc.BoundResources; ++r) {
            D3D10_SHADER_INPUT_BIND_DESC rd;
            ASSERT_EQ(reflection->GetResourceBindingDesc(r, &rd), S_OK);
            if (rd.Type == D3D10_SIT_CBUFFER && std::string(rd.Name) == bd.Name) slots[rd.BindPoint] = buffers[i].get();
        }
    }
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10RenderTargetView> rtv;
    // One pixel for each branch of the shader. A float target is needed because the values go far
    // above 1.
    ComPtr<ID3D10Texture2D> out = target(6, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, rtv.put());
    bindTarget(rtv.get(), 6, 1);
    device->VSSetShader(vs.get());
    device->PSSetShader(shader.get());
    device->PSSetConstantBuffers(0, 14, slots);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
    auto px = readBack(out.get());
    // Six pixels of 16 bytes. It is an ASSERT because the loop below copies from fixed positions
    // and would read past a shorter result.
    ASSERT_EQ(px.size(), 6u * 16);
    // Pixel 3 also pins down the matrix order. With m read as rows the first component is 1 * 1 +
    // 10 * 1 = 11; read as columns, the result would be (1, 4, 9, 141).
    const float expected[6][4] = {
        {1, 2, 7, 0},     {3, 4, 5, 6},    {8, 9, 10, 0}, {1 + 10, 4 + 20, 9 + 30, 1},  // rows of m times (1, 2, 3, 1)
        {12, 13, 14, 15}, {16, 17, 11, 0},
    };
    for (int i = 0; i < 6; ++i) {
        float got[4];
        std::memcpy(got, px.data() + i * 16, 16);
        for (int ch = 0; ch < 4; ++ch) EXPECT_FLOAT_EQ(got[ch], expected[i][ch]) << "pixel " << i << " channel " << ch;
    }
}

}  // namespace zd::test
