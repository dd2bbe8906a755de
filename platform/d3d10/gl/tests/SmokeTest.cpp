// The first thing that must work: clear a target, draw a triangle with no vertex input, read it
// back top row first; and points, whose GL mode is the value 0.
#include "GlTestSupport.h"

namespace zd::test {

TEST_F(GlDeviceTest, ClearAndDrawReadBackTopRowFirst) {
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> tex = target(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    const float red[4] = {1, 0, 0, 1};
    device->ClearRenderTargetView(rtv.get(), red);
    auto cleared = readBack(tex.get());
    ASSERT_EQ(cleared.size(), 8u * 8 * 4);
    EXPECT_EQ(pixel(cleared, 8, 3, 3), 0xff0000ffu);

    // Green on the top half only, from SV_Position: row 0 is the top.
    ComPtr<ID3D10VertexShader> vs = vertexShader(kFullScreenVS);
    ComPtr<ID3D10PixelShader> ps(pixelShader(
        "float4 main(float4 pos : SV_Position) : SV_Target { return pos.y < 4 ? float4(0,1,0,1) : float4(0,0,1,1); }"));
    bindTarget(rtv.get(), 8, 8);
    device->VSSetShader(vs.get());
    device->PSSetShader(ps.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
    auto drawn = readBack(tex.get());
    EXPECT_EQ(pixel(drawn, 8, 0, 0), 0xff00ff00u);
    EXPECT_EQ(pixel(drawn, 8, 7, 3), 0xff00ff00u);
    EXPECT_EQ(pixel(drawn, 8, 0, 4), 0xffff0000u);
    EXPECT_EQ(pixel(drawn, 8, 7, 7), 0xffff0000u);
}

TEST_F(GlDeviceTest, APointListDrawsItsPoints) {
    ComPtr<ID3D10RenderTargetView> rtv;
    ComPtr<ID3D10Texture2D> tex = target(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.put());
    const float black[4] = {0, 0, 0, 1};
    device->ClearRenderTargetView(rtv.get(), black);
    // Point i at the centre of pixel (i, i).
    ComPtr<ID3D10VertexShader> vs = vertexShader(
        "float4 main(uint i : SV_VertexID) : SV_Position { return float4(-0.75 + 0.5 * i, 0.75 - 0.5 * i, 0, 1); }");
    ComPtr<ID3D10PixelShader> ps(pixelShader("float4 main() : SV_Target { return float4(1, 0, 0, 1); }"));
    bindTarget(rtv.get(), 4, 4);
    device->VSSetShader(vs.get());
    device->PSSetShader(ps.get());
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_POINTLIST);
    device->Draw(2, 0);
    auto drawn = readBack(tex.get());
    EXPECT_EQ(pixel(drawn, 4, 0, 0), 0xff0000ffu);
    EXPECT_EQ(pixel(drawn, 4, 1, 1), 0xff0000ffu);
    EXPECT_EQ(pixel(drawn, 4, 2, 2), 0xff000000u);
}

}  // namespace zd::test
