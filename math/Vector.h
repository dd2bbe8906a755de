// Single-precision vectors: plain value types with the few operators the camera, the widgets and
// the demo's matrices need. Nothing here allocates, and every function is inline.
#pragma once

struct vec2 {
    float x, y;

    vec2() : x(0), y(0) {}
    vec2(float ix, float iy) : x(ix), y(iy) {}
};

struct vec3 {
    float x, y, z;

    vec3() : x(0), y(0), z(0) {}
    vec3(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {}

    vec3 &operator+=(const vec3 &v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
};

struct vec4 {
    float x, y, z, w;

    vec4() : x(0), y(0), z(0), w(0) {}
    vec4(float ix, float iy, float iz, float iw) : x(ix), y(iy), z(iz), w(iw) {}
};

inline vec3 operator+(const vec3 &a, const vec3 &b) { return vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline vec3 operator*(const vec3 &v, float s) { return vec3(v.x * s, v.y * s, v.z * s); }
inline vec3 operator-(const vec3 &v) { return vec3(-v.x, -v.y, -v.z); }

inline vec4 operator+(const vec4 &a, const vec4 &b) { return vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline vec4 operator*(const vec4 &v, float s) { return vec4(v.x * s, v.y * s, v.z * s, v.w * s); }

// min(max(x, low), high): when low > high the upper bound wins.
inline float clamp(float x, float low, float high) {
    float lowered = x > low ? x : low;
    return lowered < high ? lowered : high;
}
