// Vector and matrix operations against hand-worked cases: products in the documented order,
// the camera's rotation, the translation column and the demo's projection.
#include "math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

void expectVec(const vec4 &got, const vec4 &want, float tol = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
    EXPECT_NEAR(got.w, want.w, tol);
}

void expectMat(const mat4 &got, const mat4 &want, float tol = 1e-6f) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(got.at(i, j), want.at(i, j), tol) << "element " << i << "," << j;
}

const mat4 kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

TEST(Vectors, ComponentwiseOperators) {
    vec3 a(1, -2, 3), b(0.5f, 4, -1);
    vec3 sum = a + b;
    EXPECT_EQ(sum.x, 1.5f);
    EXPECT_EQ(sum.y, 2.0f);
    EXPECT_EQ(sum.z, 2.0f);

    vec3 acc = a;
    acc += b;
    acc += b;
    EXPECT_EQ(acc.x, 2.0f);
    EXPECT_EQ(acc.y, 6.0f);
    EXPECT_EQ(acc.z, 1.0f);

    vec3 scaled = a * -2.0f;
    EXPECT_EQ(scaled.x, -2.0f);
    EXPECT_EQ(scaled.y, 4.0f);
    EXPECT_EQ(scaled.z, -6.0f);

    vec3 neg = -a;
    EXPECT_EQ(neg.x, -1.0f);
    EXPECT_EQ(neg.y, 2.0f);
    EXPECT_EQ(neg.z, -3.0f);

    expectVec(vec4(1, 2, 3, 4) + vec4(4, 3, 2, 1), vec4(5, 5, 5, 5));
    expectVec(vec4(1, -2, 0.5f, 4) * 0.5f, vec4(0.5f, -1, 0.25f, 2));
}

TEST(Scalars, Clamp) {
    struct {
        float x, low, high, want;
    } cases[] = {
        {0.02f, 0.0005f, 0.01f, 0.01f}, {0.0001f, 0.0005f, 0.01f, 0.0005f}, {0.003f, 0.0005f, 0.01f, 0.003f},
        {0.01f, 0.0005f, 0.01f, 0.01f}, {5.0f, 2.0f, 1.0f, 1.0f},  // low above high: high wins
        {0.0f, 2.0f, 1.0f, 1.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clamp(c.x, c.low, c.high), c.want) << c.x << " in " << c.low << ".." << c.high;
}

TEST(Matrices, ConstructorTakesRowOrder) {
    mat4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(m.at(i, j), float(4 * i + j));
    // Storage is the 16 floats rows first, the layout shaders receive.
    const float *raw = &m.rows[0].x;
    for (int n = 0; n < 16; n++) EXPECT_EQ(raw[n], float(n));
}

TEST(Matrices, ProductIsRowByColumnAndAppliesRightOperandFirst) {
    mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    mat4 b(2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1);
    mat4 want(5, 6, 3, 5, 17, 18, 7, 13, 29, 30, 11, 21, 41, 42, 15, 29);
    expectMat(a * b, want);

    // The result may be an operand: the sums are taken before anything is stored.
    mat4 c = a;
    c = c * b;
    expectMat(c, want);
    mat4 d = b;
    d = a * d;
    expectMat(d, want);

    // translate * rotate rotates first, then moves.
    mat4 m = translate(vec3(10, 0, 0)) * rotateXY(0, kPi / 2);
    expectVec(m * vec4(0, 0, 1, 1), vec4(9, 0, 0, 1), 1e-5f);
}

TEST(Matrices, RotateXY) {
    expectMat(rotateXY(0, 0), kIdentity);

    struct {
        float ax, ay;
        vec4 in, out;
    } cases[] = {
        {0, kPi / 2, vec4(0, 0, 1, 0), vec4(-1, 0, 0, 0)},
        {0, kPi / 2, vec4(1, 0, 0, 0), vec4(0, 0, 1, 0)},
        {kPi / 2, 0, vec4(0, 1, 0, 0), vec4(0, 0, 1, 0)},  // X rotation turns +y into +z
        {kPi / 2, 0, vec4(0, 0, 1, 0), vec4(0, -1, 0, 0)},
        {0.3f, -1.2f, vec4(0, 0, 0, 1), vec4(0, 0, 0, 1)},  // rotations leave the origin alone
    };
    for (const auto &c : cases) expectVec(rotateXY(c.ax, c.ay) * c.in, c.out, 1e-6f);
}

TEST(Matrices, RotateXYRowsAreTheCameraFrame) {
    // right = (cy, 0, sy), up = (-sx sy, cx, sx cy), forward = (-cx sy, -sx, cx cy) for the
    // camera angles (wx, wy); they must be rows 0 to 2 of rotateXY(-wx, -wy).
    float angles[][2] = {{0, 0}, {0.4f, -0.9f}, {-kPi / 2, 0}, {2.5f, 3.7f}};
    for (auto &a : angles) {
        float wx = a[0], wy = a[1];
        float cx = std::cos(wx), sx = std::sin(wx), cy = std::cos(wy), sy = std::sin(wy);
        mat4 m = rotateXY(-wx, -wy);
        expectVec(m.rows[0], vec4(cy, 0, sy, 0));
        expectVec(m.rows[1], vec4(-sx * sy, cx, sx * cy, 0));
        expectVec(m.rows[2], vec4(-cx * sy, -sx, cx * cy, 0));
        expectVec(m.rows[3], vec4(0, 0, 0, 1));
    }
}

TEST(Matrices, TranslateMovesPointsNotDirections) {
    mat4 t = translate(vec3(1, 2, 3));
    expectVec(t * vec4(0, 0, 0, 1), vec4(1, 2, 3, 1));
    expectVec(t * vec4(-1, 1, 0.5f, 1), vec4(0, 3, 3.5f, 1));
    expectVec(t * vec4(4, 5, 6, 0), vec4(4, 5, 6, 0));
}

TEST(Matrices, PerspectiveMatrix) {
    mat4 p = perspectiveMatrix(1024, 768);
    EXPECT_NEAR(p.at(0, 0), 1.0734261f, 1e-6f);
    EXPECT_NEAR(p.at(1, 1), 1.4312348f, 1e-6f);
    EXPECT_EQ(p.at(2, 2), 1.0002f);
    EXPECT_EQ(p.at(2, 3), -0.0020002f);
    EXPECT_EQ(p.at(3, 2), 1.0f);
    EXPECT_EQ(p.at(3, 3), 0.0f);
    EXPECT_EQ(p.at(0, 1), 0.0f);
    EXPECT_EQ(p.at(1, 0), 0.0f);

    struct {
        float depth, clipZ;
    } cases[] = {{0.001f, -1.0f}, {10.0f, 1.0f}};
    for (const auto &c : cases) {
        vec4 clip = p * vec4(0.3f, -0.2f, c.depth, 1);
        EXPECT_EQ(clip.w, c.depth);
        EXPECT_NEAR(clip.z / clip.w, c.clipZ, 1e-4f) << "depth " << c.depth;
    }

    // A square window gets the same scale on both axes.
    mat4 sq = perspectiveMatrix(600, 600);
    EXPECT_EQ(sq.at(0, 0), sq.at(1, 1));
}

}  // namespace
