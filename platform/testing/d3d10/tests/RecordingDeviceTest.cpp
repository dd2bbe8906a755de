// The recording device itself: what the renderer's tests rely on when they read its call list
// (copied arrays, mapped bytes, failures on request, reference counts).
#include <gtest/gtest.h>

#include "zd_d3d10_recording.h"

using zd::test::RecordingDevice;

TEST(RecordingDevice, CopiesBoundArraysAndNamesObjects) {
    RecordingDevice device;
    D3D10_SAMPLER_DESC desc{};
    ID3D10SamplerState *sampler = nullptr;
    ASSERT_EQ(device.CreateSamplerState(&desc, &sampler), S_OK);
    // The sampler appears twice around a null, to show that one object keeps one name and that an
    // empty slot is kept in place.
    ID3D10SamplerState *list[3] = {sampler, nullptr, sampler};
    device.PSSetSamplers(4, 3, list);
    list[0] = nullptr;  // the record must not alias the caller's array
    const auto call = device.calls.back();
    EXPECT_EQ(call.text, "PSSetSamplers(4, 3, [SamplerState#1, null, SamplerState#1])");
    EXPECT_EQ(call.objects[0], sampler);
    // This is the only reference, although the sampler is still bound: setting it takes none, so
    // the live count drops to 0.
    sampler->Release();
    EXPECT_EQ(device.liveObjects(), 0);
}

// Writes two separated bytes, because the record is one continuous span from the first changed
// byte to the last, not a list of changes.
TEST(RecordingDevice, MapRecordsTheBytesWrittenAndWhere) {
    RecordingDevice device;
    D3D10_BUFFER_DESC desc{64, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0};
    ID3D10Buffer *buffer = nullptr;
    ASSERT_EQ(device.CreateBuffer(&desc, nullptr, &buffer), S_OK);
    void *memory = nullptr;
    ASSERT_EQ(buffer->Map(D3D10_MAP_WRITE_NO_OVERWRITE, 0, &memory), S_OK);
    static_cast<uint8_t *>(memory)[40] = 7;
    static_cast<uint8_t *>(memory)[43] = 9;
    buffer->Unmap();
    const auto unmap = device.named("Unmap").at(0);
    EXPECT_EQ(unmap.byteOffset, 40u);
    // Bytes 40 to 43 make four entries; 41 and 42 were never written and come along with their
    // initial 0.
    EXPECT_EQ(unmap.bytes, (std::vector<uint8_t>{7, 0, 0, 9}));
    EXPECT_EQ(device.named("Map").at(0).ints.at(0), D3D10_MAP_WRITE_NO_OVERWRITE);
    buffer->Release();
}

TEST(RecordingDevice, FailNextFailsOnceAndViewsHoldTheirResource) {
    RecordingDevice device;
    D3D10_TEXTURE2D_DESC desc{
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    // A non-null dummy that is never dereferenced: the null check after the failed creation can
    // only pass if the device wrote the out-pointer.
    ID3D10Texture2D *texture = reinterpret_cast<ID3D10Texture2D *>(1);
    device.failNext("CreateTexture2D");
    EXPECT_EQ(device.CreateTexture2D(&desc, nullptr, &texture), E_FAIL);
    EXPECT_EQ(texture, nullptr);
    // The identical call now succeeds, so the request was used up by the first failure.
    ASSERT_EQ(device.CreateTexture2D(&desc, nullptr, &texture), S_OK);
    D3D10_TEXTURE2D_DESC back{};
    texture->GetDesc(&back);
    EXPECT_EQ(back.Width, 4u);

    ID3D10ShaderResourceView1 *view = nullptr;
    // A null description is accepted for a view of the whole resource.
    ASSERT_EQ(device.CreateShaderResourceView1(texture, nullptr, &view), S_OK);
    texture->Release();
    EXPECT_EQ(device.liveObjects(), 2);  // the view keeps the texture alive
    // Dropping the view's last reference also drops the one it held on the texture, so both
    // objects go together.
    view->Release();
    EXPECT_EQ(device.liveObjects(), 0);
}

TEST(RecordingDevice, StreamOutputCallsRecordTheirDeclarationAndOffsets) {
    RecordingDevice device;
    // The null semantic name is a gap, components that are skipped in the output. Components are
    // four bytes each, so 4 + 2 + 2 of them make the stride of 32 passed below.
    const D3D10_SO_DECLARATION_ENTRY entries[] = {
        {"SV_Position", 0, 0, 4, 0}, {nullptr, 0, 0, 2, 0}, {"TEXCOORD", 1, 1, 2, 0}};
    // Placeholder bytecode: the device records its length and does not read the contents.
    const uint8_t code[16] = {};
    ID3D10GeometryShader *gs = nullptr;
    ASSERT_EQ(device.CreateGeometryShaderWithStreamOutput(code, sizeof code, entries, 3, 32, &gs), S_OK);
    EXPECT_EQ(device.calls.back().text,
              "CreateGeometryShaderWithStreamOutput(16, SV_Position0.0+4>0, gap+2>0, TEXCOORD1.1+2>0, 32) -> "
              "GeometryShader#1");
    D3D10_BUFFER_DESC desc{64, D3D10_USAGE_DEFAULT, D3D10_BIND_STREAM_OUTPUT, 0, 0};
    ID3D10Buffer *buffer = nullptr;
    ASSERT_EQ(device.CreateBuffer(&desc, nullptr, &buffer), S_OK);
    // The largest UINT, which Direct3D 10 takes as "append after the last write", must reach the
    // record unchanged.
    const UINT offsets[] = {0xffffffffu};
    device.SOSetTargets(1, &buffer, offsets);
    EXPECT_EQ(device.calls.back().offsets, std::vector<uint32_t>{0xffffffffu});
    device.DrawAuto();
    EXPECT_EQ(device.calls.back().text, "DrawAuto()");
    // Both variables start with values other than the expected ones, so the checks for null and 0
    // prove that SOGetTargets wrote them.
    ID3D10Buffer *got = buffer;
    UINT gotOffset = 5;
    device.SOGetTargets(1, &got, &gotOffset);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(gotOffset, 0u);
    gs->Release();
    // One Release is enough although the buffer was set as a target, since SOSetTargets takes no
    // reference.
    buffer->Release();
    EXPECT_EQ(device.liveObjects(), 0);
}
