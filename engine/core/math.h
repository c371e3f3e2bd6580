/*
 * Header-only arithmetic that reports no errors: a bad input shows up as an infinity, a NaN or an
 * odd rectangle in the result. The types hold plain values and do not clamp what is stored in
 * them. Limits are applied at particular points instead: the Lerp functions clamp their factor,
 * and Color clamps its channels when they are turned into bytes. Rectangles may carry negative
 * sizes until Normalized flips them.
 */
#pragma once
// Small value types shared by the whole engine: vectors, colours, rectangles and the
// scalar helpers the game's formulas are written in (32-bit floats throughout).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float, about 1.4e-45, not the rounding step at 1: adding it to 1 changes
// nothing.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

// The bounds must be in order: with lo 5 and hi 1, a v of 3 gives 5 and a v of 7 gives 1. A NaN
// passes through, since both comparisons are false.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// The factor is held to 0..1, so Lerp(10, 20, 1.5) is 20, where LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// t - floor(t / length) * length, clamped to [0, length].
inline float Repeat(float t, float length) {
    // The floor makes negative input wrap upwards: for length 3, -1 gives -1 + 3 = 2 and 7 gives 7
    // - 6 = 1. The clamp catches results that rounding pushes just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Rounds to the nearest integer; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Rounds towards minus infinity, so -1.5 gives -2 where a bare cast gives -1. The result must fit
// an int, as the conversion is undefined otherwise.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
// Equality within floating-point tolerance: the difference is below the larger of
// 1e-6 * max(|a|, |b|) and 8 * the smallest positive subnormal float.
inline bool Approximately(float a, float b) {
    // The tolerance grows with the values: around 1000000 it is about 1, so 1000000 and 1000000.5
    // count as equal, while 0 and 1e-7 do not. The Epsilon term is there for two zeros, whose
    // relative tolerance is 0 and would fail the strict comparison.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// Zero counts as positive: the result is 1 or -1, never 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison of the components; computed values that should match may differ in the last
    // bit, which Mathf::Approximately allows for.
    constexpr bool operator==(const Vector2&) const = default;

    // The squares are taken in float, so components beyond roughly 1.8e19 can give infinity.
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Lets a Vector2 stand where a Vector3 is expected; with z at 0, adding one moves a point in
    // the plane and keeps its depth.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the engine's 2D math

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr Vector2 XY() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// RGBA colour with float channels in 0..1.
struct Color {
    // A default colour is opaque white, which leaves another colour unchanged when multiplied with
    // it.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    // The operators work on alpha too and may leave 0..1: White() + White() has 2 in each channel,
    // and Color::Lerp depends on such unclamped differences, which can be negative.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;

    static Color Lerp(Color a, Color b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    uint8_t R8() const { return ToByte(r); }
    uint8_t G8() const { return ToByte(g); }
    uint8_t B8() const { return ToByte(b); }
    uint8_t A8() const { return ToByte(a); }

private:
    static uint8_t ToByte(float v) {
        // Clamping first keeps the cast within a byte: 2.0 gives 255. Halves round up, so 0.5
        // becomes 127.5 and then 128, and a channel made by FromBytes comes back as the same byte.
        return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
    }
};

// Axis-aligned rectangle: (x, y) is the minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    // Corners given in the wrong order produce a negative width or height, which is kept.
    static constexpr Rect MinMax(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr bool operator==(const Rect&) const = default;

    bool Contains(Vector2 p) const {
        // The maximum edges are outside, so a point on the border of two adjoining rectangles
        // belongs to one of them only. A rectangle with a negative size contains nothing;
        // normalise it first.
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // A copy with negative sizes flipped so that width and height are not negative.
    Rect Normalized() const {
        Rect r = *this;
        // The corner moves to the other end: x 10 with width -4 becomes x 6 with width 4.
        if (r.width < 0) { r.x += r.width; r.width = -r.width; }
        if (r.height < 0) { r.y += r.height; r.height = -r.height; }
        return r;
    }
    // Strict overlap on both axes, after normalising negative sizes.
    bool Overlaps(const Rect& other) const {
        Rect a = Normalized(), b = other.Normalized();
        // Rectangles that merely touch, such as 0..10 and 10..20, do not overlap; one of zero
        // width strictly inside another does.
        return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() &&
               b.yMin() < a.yMax();
    }
};

}  // namespace engine
