// The 4 x 4 matrix: stored row by row, applied to column vectors (p' = M * p), so a translation
// lives in column 3. Shaders receive the 16 floats in storage order, rows first.
#pragma once

#include "math/Vector.h"

struct mat4 {
    vec4 rows[4];

    mat4() {}
    mat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20, float m21,
         float m22, float m23, float m30, float m31, float m32, float m33)
        : rows{vec4(m00, m01, m02, m03), vec4(m10, m11, m12, m13), vec4(m20, m21, m22, m23), vec4(m30, m31, m32, m33)} {
    }

    // Element (row, column) is component `column` of rows[row].
    float &at(int row, int column) { return (&rows[row].x)[column]; }
    float at(int row, int column) const { return (&rows[row].x)[column]; }
};

// The ordinary product: a * b applies b first, then a. Either operand may be the destination.
mat4 operator*(const mat4 &a, const mat4 &b);
// The matrix applied to a column vector.
vec4 operator*(const mat4 &m, const vec4 &v);

// A rotation by angleX about the X axis after a rotation by -angleY about the Y axis. Rows 0 to 2
// of rotateXY(-wx, -wy) are the camera's right, up and forward directions.
mat4 rotateXY(float angleX, float angleY);
// The identity with v in column 3.
mat4 translate(const vec3 &v);
// The demo's fixed projection: 1.5 radians across, eye depth 0.001 to 10 onto clip depth -1 to 1,
// with w = eye-space z (the camera looks along +z).
mat4 perspectiveMatrix(int width, int height);
