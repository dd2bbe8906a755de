// Instanced draws as Direct3D 10 makes them: per-instance elements read at StartInstanceLocation
// plus the instance over the step rate (a step rate of 0 reads the first element for every
// instance), SV_InstanceID counting from 0 whatever the start, indexed and not.
#include "GlTestSupport.h"

namespace zd::test {
namespace {

// One quad per instance over a 2 x 2 cell of an 8 x 2 target: the per-vertex corners cover cell 0,
// the per-instance offset moves it to its cell, the colour comes from the instance data or from
// SV_InstanceID.
const char *kInstancedVS = R"(
struct VsIn { float2 corner : POSITION; float2 offset : OFFSET; float4 colour : COLOR; uint id : SV_InstanceID; };
struct VsOut { float4 pos : SV_Position; float4 colour : COLOR; };
uniform bool byId;
VsOut main(VsIn i) {
    VsOut o;
    o.pos = float4(i.corner + i.offset, 0.5, 1);
    o.colour = byId ? float4(i.id == 0, i.id == 1, i.id >= 2, 1) : i.colour;
    return o;
}
)";
// Passes the colour through; all vertices of an instance carry the same one, so a cell comes out
// in a single colour.
const char *kColourPS = "float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }";

// As read back from the R8G8B8A8 target, with red in the lowest byte and alpha in the highest.
// kBlack equals the clear colour, so it marks a cell that no instance covered.
constexpr uint32_t kRed = 0xff0000ff, kGreen = 0xff00ff00, kBlue = 0xffff0000, kBlack = 0xff000000;

}  // namespace

// Fixture that binds everything but the input layout. A test calls useLayout first, then clear, a
// draw and cells, which turns the target into four colours to compare.
class InstancingTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        vs = vertexShader(kInstancedVS, &vsCode);
        ps = pixelShader(kColourPS);
        out = target(8, 2, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
        bindTarget(rtv.get(), 8, 2);
        device->VSSetShader(vs.get());
        device->PSSetShader(ps.get());
        D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
        ASSERT_EQ(device->CreateRasterizerState(&rd, noCull.put()), S_OK);
        device->RSSetState(noCull.get());
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);

        // Clip space is 2 wide over 8 pixels, so 0.5 is two pixels: the corners from -1 to -0.5
        // cover cell 0, and each offset step of 0.5 moves the quad one cell to the right.
        const float corners[] = {-1, 1, -0.5f, 1, -1, -1, -0.5f, -1};
        const float offsets[] = {0, 0, 0.5f, 0, 1.0f, 0, 1.5f, 0};
        const float colours[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};  // red, green, blue
        // Names the vertices in their stored order, so an indexed draw must give the same picture
        // as a plain one.
        const uint16_t indices[] = {0, 1, 2, 3};
        streams[0] = buffer(D3D10_BIND_VERTEX_BUFFER, corners, sizeof corners);
        streams[1] = buffer(D3D10_BIND_VERTEX_BUFFER, offsets, sizeof offsets);
        streams[2] = buffer(D3D10_BIND_VERTEX_BUFFER, colours, sizeof colours);
        indexBuffer = buffer(D3D10_BIND_INDEX_BUFFER, indices, sizeof indices);
        // Corners, offsets and colours go to slots 0, 1 and 2, the slots that useLayout names in
        // its elements.
        ID3D10Buffer *bound[] = {streams[0].get(), streams[1].get(), streams[2].get()};
        const UINT strides[] = {8, 8, 16}, zeros[] = {0, 0, 0};
        device->IASetVertexBuffers(0, 3, bound, strides, zeros);
        device->IASetIndexBuffer(indexBuffer.get(), DXGI_FORMAT_R16_UINT, 0);
        // Binds the constant buffer, so that the instance colours are used unless a test asks for
        // ids.
        setById(false);
    }

    // Serves vertex and index buffers alike; the bind flag is the only difference.
    ComPtr<ID3D10Buffer> buffer(UINT bind, const void *data, UINT size) {
        D3D10_BUFFER_DESC d{size, D3D10_USAGE_IMMUTABLE, bind, 0, 0};
        D3D10_SUBRESOURCE_DATA init{data, 0, 0};
        ComPtr<ID3D10Buffer> b;
        EXPECT_EQ(device->CreateBuffer(&d, &init, b.put()), S_OK);
        return b;
    }
    // The layout with the colour stream's step rate.
    void useLayout(UINT colourStepRate) {
        const D3D10_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"OFFSET", 0, DXGI_FORMAT_R32G32_FLOAT, 1, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1},
            {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 2, 0, D3D10_INPUT_PER_INSTANCE_DATA, colourStepRate},
        };
        // Lets go of the layout from the previous call before a new one is stored in the same
        // pointer.
        layout.reset();
        ASSERT_EQ(device->CreateInputLayout(elements, 3, vsCode.data(), vsCode.size(), layout.put()), S_OK);
        device->IASetInputLayout(layout.get());
    }
    // May be called again at any time; each call makes a new buffer and binds it to slot 0 in
    // place of the last. A shader bool takes 4 bytes, and the array is padded to 16 because
    // constant buffer sizes must be multiples of 16.
    void setById(bool on) {
        const uint32_t value[4] = {on ? 1u : 0u, 0, 0, 0};
        constants = constantBuffer(value, sizeof value);
        ID3D10Buffer *cb[] = {constants.get()};
        device->VSSetConstantBuffers(0, 1, cb);
    }
    // The colour of each of the four cells.
    std::vector<uint32_t> cells() {
        const std::vector<uint8_t> rgba = readBack(out.get());
        std::vector<uint32_t> result;
        // Samples x = 1, 3, 5 and 7 in the lower row, one pixel inside each two-pixel cell.
        for (UINT c = 0; c < 4; ++c) result.push_back(pixel(rgba, 8, 2 * c + 1, 1));
        return result;
    }
    void clear() {
        const FLOAT black[4] = {0, 0, 0, 1};
        device->ClearRenderTargetView(rtv.get(), black);
    }

    std::vector<uint8_t> vsCode;
    ComPtr<ID3D10VertexShader> vs;
    ComPtr<ID3D10PixelShader> ps;
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> out;
    ComPtr<ID3D10RasterizerState> noCull;
    // The index into streams is the input slot that the buffer is bound to.
    ComPtr<ID3D10Buffer> streams[3], indexBuffer, constants;
    ComPtr<ID3D10InputLayout> layout;
};

// The colour read is number start + instance / step, with the division rounded down. In the last
// case instances 0 and 1 both read 2 + 0 = 2, blue. Adding the start before dividing would give (2
// + 0) / 2 = 1, green, and fail.
TEST_F(InstancingTest, PerInstanceElementsFollowTheirStepRateAndTheStartInstance) {
    struct {
        const char *what;
        UINT colourStepRate;
        UINT instances, startInstance;
        bool indexed;
        // One colour for each cell from left to right.
        std::vector<uint32_t> expected;
    } cases[] = {
        {"step 1 and 2", 2, 4, 0, false, {kRed, kRed, kGreen, kGreen}},
        {"indexed", 2, 4, 0, true, {kRed, kRed, kGreen, kGreen}},
        {"step 0 reads the first colour", 0, 4, 0, false, {kRed, kRed, kRed, kRed}},
        {"start instance 1", 1, 2, 1, false, {kBlack, kGreen, kBlue, kBlack}},
        {"start instance 2, indexed, step 2", 2, 2, 2, true, {kBlack, kBlack, kBlue, kBlue}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        useLayout(c.colourStepRate);
        // Without this, cells painted by the previous case could pass for this one's.
        clear();
        if (c.indexed) device->DrawIndexedInstanced(4, c.instances, 0, 0, c.startInstance);
        else device->DrawInstanced(4, c.instances, 0, c.startInstance);
        EXPECT_EQ(cells(), c.expected);
    }
}

// The start instance still moves the quads, because the offsets are per-instance data, but it must
// not change the ids. The shader paints id 0 red, id 1 green and higher ids blue.
TEST_F(InstancingTest, InstanceIdCountsFromZeroWhateverTheStart) {
    useLayout(1);
    setById(true);
    clear();
    device->DrawInstanced(4, 2, 0, 2);  // cells 2 and 3, instance ids 0 and 1
    EXPECT_EQ(cells(), (std::vector<uint32_t>{kBlack, kBlack, kRed, kGreen}));
    clear();
    device->DrawIndexedInstanced(4, 3, 0, 0, 1);  // cells 1 to 3, ids 0 to 2
    EXPECT_EQ(cells(), (std::vector<uint32_t>{kBlack, kRed, kGreen, kBlue}));
    clear();
    device->DrawInstanced(4, 0, 0, 0);  // no instances draw nothing
    EXPECT_EQ(cells(), (std::vector<uint32_t>{kBlack, kBlack, kBlack, kBlack}));
}

// The other two elements are valid, so the refusal can only be due to POSITION, which is
// per-vertex data and yet has a step rate of 1.
TEST_F(InstancingTest, PerVertexDataWithAStepRateIsRefused) {
    const D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 1},
        {"OFFSET", 0, DXGI_FORMAT_R32G32_FLOAT, 1, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 2, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1},
    };
    ComPtr<ID3D10InputLayout> refused;
    EXPECT_EQ(device->CreateInputLayout(elements, 3, vsCode.data(), vsCode.size(), refused.put()), E_INVALIDARG);
    EXPECT_EQ(refused.get(), nullptr);
}

}  // namespace zd::test
