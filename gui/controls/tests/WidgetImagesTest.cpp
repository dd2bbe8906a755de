// The generated textures and the dialog panel: the falloff's exact texels, the check mark pattern
// after conversion, rebuilding after a device change, and the panel's strips.
#include <gtest/gtest.h>

#include "gui/WidgetImages.h"
#include "image/Image.h"
#include "renderer/testing/RecordingRenderer.h"

namespace {

// The value depends on the distance from texel (0, 0): row 3, column 4 is 5 away and gives 214. At
// distance 31 it is 1, and just beyond, as at row 1, column 31, it is 0.
TEST(WidgetImages, FalloffTexels) {
    Image image;
    ASSERT_TRUE(buildCornerImage(image));
    ASSERT_EQ(image.format, FORMAT_RGBA8);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    struct Case {
        int row, column;
        int value;
    } cases[] = {
        {0, 0, 255}, {0, 1, 247}, {0, 31, 1}, {31, 0, 1}, {1, 31, 0}, {15, 0, 132}, {31, 31, 0}, {3, 4, 214},
    };
    for (const Case &c : cases) {
        // Four bytes per texel, row by row: row 3, column 4 starts at byte (96 + 4) * 4 = 400.
        const uint8_t *p = image.pixels + (c.row * 32 + c.column) * 4;
        // The four channels carry the same value, so colour and alpha fade together.
        for (int ch = 0; ch < 4; ch++) EXPECT_EQ(p[ch], c.value) << c.row << "," << c.column << " channel " << ch;
    }
}

TEST(WidgetImages, CheckMarkIsGreyOnOpaqueWhite) {
    Image image;
    ASSERT_TRUE(buildCheckImage(image));
    ASSERT_EQ(image.format, FORMAT_RGBA8);
    ASSERT_EQ(image.width, 16);
    struct Case {
        int row, column;
        int grey;
    } cases[] = {{0, 0, 0xFF}, {1, 12, 0x9D}, {9, 0, 0xA8}, {14, 4, 0x75}, {11, 3, 0x00}};
    for (const Case &c : cases) {
        // Here a row has 16 texels, so row 9, column 0 starts at byte 144 * 4 = 576.
        const uint8_t *p = image.pixels + (c.row * 16 + c.column) * 4;
        EXPECT_EQ(p[0], c.grey);
        EXPECT_EQ(p[1], c.grey);
        EXPECT_EQ(p[2], c.grey);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(WidgetImages, TexturesAreMadeOncePerRendererAndRetriedAfterFailure) {
    // The handles are globals, and a test that ran earlier may have left them set; creation would
    // then be skipped.
    resetWidgetTextures();
    RecordingRenderer r;
    r.failTextures = true;
    createCornerTexture(&r, 3);
    // The handle stays at "none" after a failure, which is what lets the next call try again.
    EXPECT_EQ(cornerTexture, HANDLE_NONE);
    r.failTextures = false;
    createCornerTexture(&r, 3);
    // The first texture of this renderer has handle 0, so "already made" has to be tested against
    // HANDLE_NONE and not against zero.
    EXPECT_EQ(cornerTexture, 0);
    createCornerTexture(&r, 3);
    createCheckTexture(&r, 4);
    // The third corner call added nothing: one corner and one check texture, the sampler numbers
    // showing which is which.
    ASSERT_EQ(r.createdTextures.size(), 2u);
    EXPECT_EQ(r.createdTextures[0].sampler, 3);
    EXPECT_EQ(r.createdTextures[1].sampler, 4);

    // A new device: both are built again, with the same pixels.
    resetWidgetTextures();
    EXPECT_EQ(checkTexture, HANDLE_NONE);
    // It numbers its textures from 0 as well, so the handles alone could not show a rebuild; its
    // own list of two textures does.
    RecordingRenderer next;
    createCornerTexture(&next, 3);
    createCheckTexture(&next, 4);
    ASSERT_EQ(next.createdTextures.size(), 2u);
    EXPECT_EQ(next.createdTextures[0].pixels, r.createdTextures[0].pixels);
    EXPECT_EQ(next.createdTextures[1].pixels, r.createdTextures[1].pixels);
    // The renderer that made these textures ends with the test, so its handles must not stay
    // behind.
    resetWidgetTextures();
}

TEST(WidgetImages, DialogBackgroundRingAndInside) {
    resetWidgetTextures();
    RecordingRenderer r;
    const float color[4] = {0.75f, 1.0f, 0.5f, 0.65f};
    const float x0 = 185, y0 = 125, x1 = 615, y1 = 475;
    // A panel of 430 x 350 with a border of 8. It makes the corner texture itself when none exists
    // yet, hence the reset before it.
    drawDialogBackground(&r, color, 2, 3, 4, x0, y0, x1, y1, 8);
    ASSERT_EQ(r.draws.size(), 2u);
    const RecordedDraw &ring = r.draws[0];
    EXPECT_TRUE(ring.textured);
    EXPECT_EQ(ring.primitive, PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(ring.vertexCount, 24);
    EXPECT_EQ(ring.texture, cornerTexture);
    EXPECT_EQ(ring.blend, 3);
    EXPECT_FLOAT_EQ(ring.color[3], 0.65f);
    // A few rows of the strip: the corners, a joint, and the closing vertex.
    struct Row {
        int index;
        float x, y, u, v;
    } rows[] = {
        {0, x0, y0 + 8, 1, 0}, {1, x0, y0, 1, 1},  {5, x1 - 8, y0, 0, 1}, {6, x1 - 8, y0, 0, 1},
        {7, x1, y0, 1, 1},     {13, x1, y1, 1, 1}, {19, x0, y1, 1, 1},    {23, x0, y0 + 8, 1, 0},
    };
    // Vertices 5 and 6 are equal: repeating a point gives triangles without area, which join two
    // pieces of one strip. Vertex 23 repeats vertex 0 and closes the ring. The outer corners have
    // u and v at 1, the far end of the falloff.
    for (const Row &row : rows) {
        const float *v = &ring.vertices[size_t(row.index) * 4];
        EXPECT_FLOAT_EQ(v[0], row.x) << row.index;
        EXPECT_FLOAT_EQ(v[1], row.y) << row.index;
        EXPECT_FLOAT_EQ(v[2], row.u) << row.index;
        EXPECT_FLOAT_EQ(v[3], row.v) << row.index;
    }
    // The inside is the panel drawn in by 8 on each side, from (193, 133) to (607, 467), so it
    // meets the ring without overlapping it. Two floats per vertex show that it is drawn without a
    // texture.
    EXPECT_EQ(r.draws[1].vertices,
              (std::vector<float>{x0 + 8, y0 + 8, x1 - 8, y0 + 8, x0 + 8, y1 - 8, x1 - 8, y1 - 8}));
    EXPECT_EQ(r.draws[1].blend, 3);
    EXPECT_EQ(r.draws[1].depth, 4);
    resetWidgetTextures();
}

}  // namespace
