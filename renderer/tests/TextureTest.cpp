// Textures from images (format table, sRGB, dimensions, the initial-data list and its pitches),
// render and depth targets with their view formats, target switching and the failure messages.
#include <cstdlib>

#include "RendererFixture.h"

namespace {

using Calls = std::vector<std::string>;

// An image of the given shape with every level allocated (contents are not looked at).
void makeImage(Image &image, Format format, int width, int height, int depth, int levels) {
    // Any pixels the image already owns are released before the pointer is overwritten, so they do
    // not leak.
    image.releaseData();
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.mipMapCount = levels;
    // The size is computed from the image's own fields, so format, dimensions and level count must
    // be set before this line.
    image.pixels = static_cast<uint8_t *>(std::calloc(size_t(image.getLevelRangeSize(0, levels)), 1));
}

class TextureTest : public RendererTest {};

TEST_F(TextureTest, RgbImageIsWidenedInPlace) {
    Image image;
    // DXGI has no 24-bit RGB format, so the pixels have to gain a fourth byte before upload.
    makeImage(image, FORMAT_RGB8, 1024, 1024, 1, 1);
    TextureID id = renderer->createTexture(image, HANDLE_NONE, 0);
    ASSERT_GE(id, 0);
    // The conversion changes the caller's image and not a copy, so its format is different after
    // the call.
    EXPECT_EQ(image.format, FORMAT_RGBA8);
    EXPECT_EQ(renderer->textures[id].textureFormat, DXGI_FORMAT_R8G8B8A8_UNORM);
    // 1024 pixels of 4 bytes; the unconverted rows would have been 3072 bytes.
    EXPECT_EQ(device.named("CreateTexture2D").at(0).initialData.at(0).SysMemPitch, 4096u);
}

TEST_F(TextureTest, FormatsAndDimensions) {
    // The shape picks the creation call: height and depth 1 give a 1D texture, a second row makes
    // it 2D, and a depth above 1 makes it 3D. TEXTURE_SRGB changes the format only where DXGI has
    // an sRGB twin, so R8 keeps its plain format.
    struct Case {
        Format format;
        int width, height, depth;
        uint32_t flags;
        const char *creation;
        DXGI_FORMAT dxgi;
    } cases[] = {
        {FORMAT_R8, 512, 1, 1, 0, "CreateTexture1D", DXGI_FORMAT_R8_UNORM},
        {FORMAT_R8, 512, 2, 1, 0, "CreateTexture2D", DXGI_FORMAT_R8_UNORM},
        {FORMAT_RG16F, 8, 8, 4, 0, "CreateTexture3D", DXGI_FORMAT_R16G16_FLOAT},
        {FORMAT_DXT5, 8, 8, 1, TEXTURE_SRGB, "CreateTexture2D", DXGI_FORMAT_BC3_UNORM_SRGB},
        {FORMAT_R8, 8, 8, 1, TEXTURE_SRGB, "CreateTexture2D", DXGI_FORMAT_R8_UNORM},
        {FORMAT_RGBA8, 8, 8, 1, TEXTURE_SRGB, "CreateTexture2D", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
        {FORMAT_ATI1N, 8, 8, 1, 0, "CreateTexture2D", DXGI_FORMAT_BC4_UNORM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.creation) + " of format " + std::to_string(c.format));
        Image image;
        makeImage(image, c.format, c.width, c.height, c.depth, 1);
        // Cleared for each case, so the count below covers this creation alone.
        device.clearCalls();
        TextureID id = renderer->createTexture(image, HANDLE_NONE, c.flags);
        ASSERT_GE(id, 0);
        EXPECT_EQ(device.count(c.creation), 1u);
        EXPECT_EQ(renderer->textures[id].textureFormat, c.dxgi);
        // For these color textures the view uses the resource's own format. Sampled depth targets,
        // tested further down, need two different ones.
        EXPECT_EQ(renderer->textures[id].resourceViewFormat, c.dxgi);
        EXPECT_NE(renderer->textures[id].shaderResourceView.get(), nullptr);
    }
    EXPECT_TRUE(shownErrors.empty());
}

TEST_F(TextureTest, CubeInitialDataIsFaceByFaceThenLevel) {
    Image image;
    // A depth of 0 marks the image as a cube. Ten levels take 512 all the way down to 1.
    makeImage(image, FORMAT_RGBA8, 512, 512, 0, 10);
    ASSERT_GE(renderer->createTexture(image, HANDLE_NONE, 0), 0);
    const auto call = device.named("CreateTexture2D").at(0);
    // One entry for each level of each face: 6 * 10.
    ASSERT_EQ(call.initialData.size(), 60u);
    EXPECT_EQ(call.ints.at(3), 6);  // array size
    EXPECT_EQ(call.ints.back(), D3D10_RESOURCE_MISC_TEXTURECUBE);
    for (int face = 0; face < 6; ++face) {
        for (int level = 0; level < 10; ++level) {
            // The device wants all levels of face 0, then all of face 1, and so on. Face 2 at
            // level 1 is therefore entry 21.
            const auto &entry = call.initialData[size_t(face * 10 + level)];
            int w = std::max(1, 512 >> level);
            ASSERT_EQ(entry.SysMemPitch, UINT(w * 4));
            // The image is laid out the other way round, level by level with the six faces inside
            // each. Entry 21 is 256 pixels wide, so its pitch is 1024 bytes, and it starts two
            // slice pitches into level 1.
            ASSERT_EQ(entry.pSysMem, image.getPixels(level) + size_t(face) * entry.SysMemSlicePitch);
        }
    }
}

TEST_F(TextureTest, BlockCompressedPitches) {
    // Block formats count in 4x4 blocks, rounded up. A 1x1 DXT1 image still takes one 8-byte
    // block, and a 6x6 ATI2N image takes 2x2 blocks of 16 bytes: 32 to a row and 64 in all.
    struct Case {
        Format format;
        int size;
        UINT pitch, slicePitch;
    } cases[] = {
        {FORMAT_DXT1, 1, 8, 8},
        {FORMAT_ATI2N, 6, 32, 64},
    };
    for (const auto &c : cases) {
        Image image;
        makeImage(image, c.format, c.size, c.size, 1, 1);
        device.clearCalls();
        ASSERT_GE(renderer->createTexture(image, HANDLE_NONE, 0), 0);
        // A 1x1 image is one-dimensional; the pitches are the same either way.
        const auto &creation = c.size == 1 ? device.named("CreateTexture1D") : device.named("CreateTexture2D");
        // Copied out, because the call list it comes from is a temporary.
        const auto entry = creation.at(0).initialData.at(0);
        EXPECT_EQ(entry.SysMemPitch, c.pitch);
        EXPECT_EQ(entry.SysMemSlicePitch, c.slicePitch);
    }
}

TEST_F(TextureTest, FailuresShowTheirMessages) {
    Image rgba4, rgb16i, plain;
    // These two formats are refused without any failure armed on the device, while the RGBA8 image
    // fails only because the device is told to.
    makeImage(rgba4, FORMAT_RGBA4, 4, 4, 1, 1);
    makeImage(rgb16i, FORMAT_RGB16I, 4, 4, 1, 1);
    makeImage(plain, FORMAT_RGBA8, 4, 4, 1, 1);
    EXPECT_EQ(renderer->createTexture(rgba4, HANDLE_NONE, 0), HANDLE_NONE);
    EXPECT_EQ(renderer->createTexture(rgb16i, HANDLE_NONE, 0), HANDLE_NONE);
    device.failNext("CreateTexture2D");
    EXPECT_EQ(renderer->createTexture(plain, HANDLE_NONE, 0), HANDLE_NONE);
    // A volume target is refused without a message.
    EXPECT_EQ(renderer->createRenderTarget(256, 256, 2, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0), HANDLE_NONE);
    device.failNext("CreateTexture2D");
    EXPECT_EQ(renderer->createRenderTarget(256, 256, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0), HANDLE_NONE);
    device.failNext("CreateTexture2D");
    EXPECT_EQ(renderer->createDepthTarget(256, 256, 1, FORMAT_D16, 1, HANDLE_NONE, 0), HANDLE_NONE);
    // When only a view fails, the message is shown but the texture is kept, so the handle is valid
    // while that view is missing.
    device.failNext("CreateRenderTargetView");
    EXPECT_GE(renderer->createRenderTarget(4, 4, 1, 1, FORMAT_RGBA8, 1, HANDLE_NONE, 0), 0);  // added all the same
    // The device method carries the suffix 1, but the message leaves it out.
    device.failNext("CreateShaderResourceView1");
    // The same image whose creation failed above is used again, so a failed attempt must leave it
    // usable.
    EXPECT_GE(renderer->createTexture(plain, HANDLE_NONE, 0), 0);
    const std::vector<std::string> expected = {"Couldn't create texture",        "Couldn't create texture",
                                               "Couldn't create texture",        "Couldn't create render target",
                                               "Couldn't create depth target",   "CreateRenderTargetView failed",
                                               "CreateShaderResourceView failed"};
    // Seven messages for eight failures, in order: the refused volume target adds none.
    EXPECT_EQ(shownErrors, expected);
    // Only the two textures whose view failed are in the table; the creations that returned
    // HANDLE_NONE left nothing behind.
    EXPECT_EQ(renderer->textures.count, 2);
}

TEST_F(TextureTest, MissingImageFileShowsItsName) {
    EXPECT_EQ(renderer->loadTexture("no/such/picture.jpg", HANDLE_NONE), HANDLE_NONE);
    // The file name is put in quotes, so the user can see which file was meant.
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Couldn't open \"no/such/picture.jpg\""});
}

TEST_F(TextureTest, SampledDepthTargetFormats) {
    TextureID id = renderer->createDepthTarget(64, 64, 2, FORMAT_D24S8, 1, HANDLE_NONE,
                                               TEXTURE_DEPTH_SAMPLED | TEXTURE_SLICE_VIEWS | TEXTURE_SLICE_TARGETS);
    ASSERT_GE(id, 0);
    const Texture &t = renderer->textures[id];
    // The resource is typeless because it is seen in two ways: as depth and stencil when drawn to,
    // and as a 24-bit color channel when sampled. A typed depth format would not allow the second
    // view.
    EXPECT_EQ(t.textureFormat, DXGI_FORMAT_R24G8_TYPELESS);
    EXPECT_EQ(t.resourceViewFormat, DXGI_FORMAT_R24_UNORM_X8_TYPELESS);
    EXPECT_EQ(t.depthViewFormat, DXGI_FORMAT_D24_UNORM_S8_UINT);
    ASSERT_NE(t.sliceResourceViews, nullptr);
    ASSERT_NE(t.sliceDepthViews, nullptr);
    D3D10_SHADER_RESOURCE_VIEW_DESC1 view{};
    t.sliceResourceViews[1]->GetDesc1(&view);
    // A view of a single slice is still an array view, with its first slice set and a size of 1.
    EXPECT_EQ(view.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(view.Texture2DArray.FirstArraySlice, 1u);
    EXPECT_EQ(view.Texture2DArray.ArraySize, 1u);
    EXPECT_EQ(view.Format, DXGI_FORMAT_R24_UNORM_X8_TYPELESS);
}

TEST_F(TextureTest, SetRenderTargetsBookkeepingAndViewport) {
    TextureID a = renderer->createRenderTarget(256, 128, 1, 1, FORMAT_RG32UI, 1, HANDLE_NONE, 0);
    TextureID b = renderer->createRenderTarget(256, 128, 1, 1, FORMAT_RG32UI, 1, HANDLE_NONE, 0);
    // One of the coming targets is bound as a shader input first, so that there is something to
    // unbind.
    renderer->selectedTextures[STAGE_PIXEL][0] = a;
    renderer->commitTextures();
    const TextureID both[2] = {a, b};
    device.clearCalls();
    renderer->setRenderTargets(both, 2, HANDLE_NONE, -1, nullptr);
    // The input must be released before the targets are set, since Direct3D does not let a
    // resource be read and written at once. The viewport follows the size of the targets, 256 by
    // 128.
    EXPECT_EQ(device.texts(),
              (Calls{"PSSetShaderResources(0, 1, [null])",  // no target stays bound as an input
                     "OMSetRenderTargets(2, [" + device.nameOf(renderer->textures[a].renderTargetView.get()) + ", " +
                         device.nameOf(renderer->textures[b].renderTargetView.get()) + "], null)",
                     "RSSetViewports(1, 0, 0, 256, 128, 0, 1)"}));
    const int slices[1] = {-1};
    // Going from two targets to one has to clear the second entry; otherwise b would still be
    // listed as a current target.
    renderer->setRenderTargets(&a, 1, HANDLE_NONE, -1, slices);
    EXPECT_EQ(renderer->currentColorTargets[0], a);
    EXPECT_EQ(renderer->currentColorTargets[1], HANDLE_NONE);
    EXPECT_EQ(renderer->currentColorSlices[1], -1);
    EXPECT_EQ(renderer->currentDepthTarget, HANDLE_NONE);
}

TEST_F(TextureTest, ReleasedTextureBindsNullAndItsHandleIsNotReused) {
    TextureID first = wrapped2D();
    renderer->releaseTexture(first);
    // The record stays in the table with its objects gone, which is why it can still be indexed
    // here.
    EXPECT_EQ(renderer->textures[first].resource.get(), nullptr);
    renderer->selectedTextures[STAGE_PIXEL][0] = first;
    device.clearCalls();
    renderer->commitTextures();
    // Selecting the dead handle is harmless: its view is null, and null is what gets bound.
    EXPECT_EQ(device.texts(), Calls{"PSSetShaderResources(0, 1, [null])"});
    // The next texture gets a new number instead of the free place, so an old handle cannot come
    // to name a different texture.
    EXPECT_EQ(wrapped2D(), first + 1);
}

TEST_F(TextureTest, ResizeRenderTargetRemakesItsViews) {
    TextureID id = renderer->createRenderTarget(16, 16, 1, 2, FORMAT_RGBA8, 1, HANDLE_NONE, TEXTURE_SLICE_TARGETS);
    // The slice count grows from 2 to 3 along with the new size, and the handle stays the same.
    ASSERT_TRUE(renderer->resizeRenderTarget(id, 32, 8, 1, 3));
    const Texture &t = renderer->textures[id];
    D3D10_TEXTURE2D_DESC desc{};
    static_cast<ID3D10Texture2D *>(t.resource.get())->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.ArraySize, 3u);
    EXPECT_EQ(t.arraySize, 3);
    // Slice 2 did not exist before the resize, so this view can only come from remaking the list.
    ASSERT_NE(t.sliceTargetViews[2].get(), nullptr);
    D3D10_RENDER_TARGET_VIEW_DESC view{};
    t.sliceTargetViews[2]->GetDesc(&view);
    EXPECT_EQ(view.Texture2DArray.FirstArraySlice, 2u);

    device.failNext("CreateTexture2D");
    EXPECT_FALSE(renderer->resizeRenderTarget(id, 64, 64, 1, 3));
    // The old resource is given up even when the new one cannot be made, so after a failed resize
    // the handle is left without a texture.
    EXPECT_EQ(renderer->textures[id].resource.get(), nullptr);
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Couldn't create render target"});
}

// The view kind follows the resource: a cube is read as a cube and written slice by slice, a
// multisampled target gets multisampled views, an array gets array views; clears reach the slice
// views that setRenderTargets bound.
TEST_F(TextureTest, ViewKindsFollowTheResource) {
    // A cube is a 2D array of six slices. TEXTURE_CUBE changes how it is read, and
    // TEXTURE_SLICE_TARGETS adds a target view for each face.
    TextureID cube =
        renderer->createRenderTarget(16, 16, 1, 6, FORMAT_RGBA8, 1, HANDLE_NONE, TEXTURE_CUBE | TEXTURE_SLICE_TARGETS);
    TextureID multi = renderer->createRenderTarget(16, 16, 1, 1, FORMAT_RGBA8, 4, HANDLE_NONE, 0);
    TextureID shadow = renderer->createDepthTarget(16, 16, 4, FORMAT_D16, 1, HANDLE_NONE,
                                                   TEXTURE_DEPTH_SAMPLED | TEXTURE_SLICE_VIEWS | TEXTURE_SLICE_TARGETS);
    ASSERT_TRUE(cube >= 0 && multi >= 0 && shadow >= 0);
    EXPECT_TRUE(shownErrors.empty());
    // The references are taken after all three creations, because adding a texture can move the
    // table's records.
    const Texture &c = renderer->textures[cube], &m = renderer->textures[multi], &d = renderer->textures[shadow];

    D3D10_SHADER_RESOURCE_VIEW_DESC1 srv{};
    D3D10_RENDER_TARGET_VIEW_DESC rtv{};
    D3D10_DEPTH_STENCIL_VIEW_DESC dsv{};
    c.shaderResourceView->GetDesc1(&srv);
    EXPECT_EQ(srv.ViewDimension, D3D10_SRV_DIMENSION_TEXTURECUBE);
    c.renderTargetView->GetDesc(&rtv);
    EXPECT_EQ(rtv.ViewDimension, D3D10_RTV_DIMENSION_TEXTURE2DARRAY);
    // The plain target view spans all six faces, while each slice view covers exactly one.
    EXPECT_EQ(rtv.Texture2DArray.ArraySize, 6u);
    c.sliceTargetViews[5]->GetDesc(&rtv);
    EXPECT_EQ(rtv.Texture2DArray.FirstArraySlice, 5u);
    EXPECT_EQ(rtv.Texture2DArray.ArraySize, 1u);

    m.shaderResourceView->GetDesc1(&srv);
    m.renderTargetView->GetDesc(&rtv);
    EXPECT_EQ(srv.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2DMS);
    EXPECT_EQ(rtv.ViewDimension, D3D10_RTV_DIMENSION_TEXTURE2DMS);

    d.depthStencilView->GetDesc(&dsv);
    EXPECT_EQ(dsv.ViewDimension, D3D10_DSV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(dsv.Format, DXGI_FORMAT_D16_UNORM);
    EXPECT_EQ(dsv.Texture2DArray.ArraySize, 4u);
    d.sliceDepthViews[3]->GetDesc(&dsv);
    EXPECT_EQ(dsv.Texture2DArray.FirstArraySlice, 3u);
    EXPECT_EQ(dsv.Texture2DArray.ArraySize, 1u);
    d.shaderResourceView->GetDesc1(&srv);
    EXPECT_EQ(srv.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2DARRAY);
    // The same 16 bits are sampled as a normalized color channel and written as depth.
    EXPECT_EQ(srv.Format, DXGI_FORMAT_R16_UNORM);
    EXPECT_EQ(srv.Texture2DArray.ArraySize, 4u);

    const int slices[1] = {2};
    // Color goes to slice 2 of the cube and depth to slice 1 of the array. The numbers differ, so
    // mixing them up would be noticed.
    renderer->setRenderTargets(&cube, 1, shadow, 1, slices);
    device.clearCalls();
    const float color[4] = {1, 0, 0, 1};
    renderer->clearTargets(true, true, true, color, 1.0f, 3);
    // The clears use the slice views and not the whole ones, so the other faces and slices keep
    // their contents. Depth and stencil are cleared by one call with both flags.
    EXPECT_EQ(device.texts(),
              (Calls{"ClearRenderTargetView(" + device.nameOf(c.sliceTargetViews[2].get()) + ", {1, 0, 0, 1})",
                     "ClearDepthStencilView(" + device.nameOf(d.sliceDepthViews[1].get()) + ", " +
                         std::to_string(D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL) + ", 1, 3)"}));
}

// The tables hold their records' device objects and move them when the storage grows: past two
// growths every object is still there, each once, and releasing one record frees its objects only.
TEST_F(TextureTest, GrowingTablesKeepEveryObjectOnce) {
    const int kTargets = 20, kObjectsPerTarget = 5;  // resource, resource view, target view, two slice views
    // Comparing with i also checks that handles are handed out in order from 0.
    for (int i = 0; i < kTargets; ++i)
        ASSERT_EQ(renderer->createRenderTarget(8, 8, 1, 2, FORMAT_RGBA8, 1, HANDLE_NONE, TEXTURE_SLICE_TARGETS), i);
    for (int i = 0; i < kTargets; ++i)
        ASSERT_EQ(renderer->createBlendState(D3D10_BLEND_ONE, D3D10_BLEND_ZERO, D3D10_BLEND_OP_ADD, 0xF), i);
    // 20 * (5 + 1) = 120. A record copied without giving up its old references, or released while
    // being moved, would change the number.
    EXPECT_EQ(device.liveObjects(), kTargets * (kObjectsPerTarget + 1));

    // The moved holders still name the objects the device made.
    D3D10_RENDER_TARGET_VIEW_DESC view{};
    // Record 3 was made early and has been moved since, so its view must still be the one for
    // slice 1.
    renderer->textures[3].sliceTargetViews[1]->GetDesc(&view);
    EXPECT_EQ(view.Texture2DArray.FirstArraySlice, 1u);
    D3D10_BLEND_DESC blend{};
    renderer->blendStates[17]->GetDesc(&blend);
    EXPECT_EQ(blend.RenderTargetWriteMask[0], 0xF);

    renderer->releaseTexture(3);
    // Exactly the five objects of one target go, which leaves 115.
    EXPECT_EQ(device.liveObjects(), kTargets * (kObjectsPerTarget + 1) - kObjectsPerTarget);
    EXPECT_EQ(renderer->textures[3].sliceTargetViews.get(), nullptr);
    // The neighbouring record keeps its own views.
    EXPECT_NE(renderer->textures[4].sliceTargetViews[1].get(), nullptr);
}

}  // namespace
