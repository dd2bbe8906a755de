// Matrix builders and products, evaluated straight from their formulas in single precision; the
// sines and cosines are taken in double precision first.
#include "math/Matrix.h"

#include <cmath>

mat4 operator*(const mat4 &a, const mat4 &b) {
    // All sixteen sums go to a temporary first, so `m = m * n` reads only old values.
    mat4 result;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            float sum = 0;
            for (int k = 0; k < 4; k++) sum += a.at(i, k) * b.at(k, j);
            result.at(i, j) = sum;
        }
    }
    return result;
}

vec4 operator*(const mat4 &m, const vec4 &v) {
    float out[4];
    for (int i = 0; i < 4; i++) {
        const vec4 &r = m.rows[i];
        out[i] = r.x * v.x + r.y * v.y + r.z * v.z + r.w * v.w;
    }
    return vec4(out[0], out[1], out[2], out[3]);
}

mat4 rotateXY(float angleX, float angleY) {
    float cx = (float) std::cos((double) angleX), sx = (float) std::sin((double) angleX);
    float cy = (float) std::cos((double) angleY), sy = (float) std::sin((double) angleY);
    return mat4(cy, 0, -sy, 0, -sy * sx, cx, -cy * sx, 0, sy * cx, sx, cy * cx, 0, 0, 0, 0, 1);
}

mat4 translate(const vec3 &v) { return mat4(1, 0, 0, v.x, 0, 1, 0, v.y, 0, 0, 1, v.z, 0, 0, 0, 1); }

mat4 perspectiveMatrix(int width, int height) {
    // cos(0.75) is rounded to float before the division, as the projection always was.
    float c = (float) std::cos(0.75);
    float f = (float) (c / std::sin(0.75));
    // The single-precision values nearest to (far + near) / (far - near) and
    // -2 * far * near / (far - near) for near = 0.001 and far = 10.
    const float zScale = 1.0002f;
    const float zOffset = -0.0020002f;
    return mat4(f, 0, 0, 0, 0, f * width / height, 0, 0, 0, 0, zScale, zOffset, 0, 0, 1, 0);
}
