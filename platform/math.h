// Vectors, rotations and colours, with the approximate equalities the game compares by.
// Left-handed, y up; the board lies in the x-z plane. A +90 degree turn about +y takes +z to +x.
#pragma once
#include <cmath>

namespace pf {

// Squared-difference threshold for "same position" and "same colour" (1e-5 squared as a float).
inline constexpr float kSameDistanceSq = 9.99999944e-11f;
// Dot-product threshold for "same rotation" (the float nearest to 1 - 0.000001).
inline constexpr float kSameRotationDot = 0.99999899f;

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
  friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
  float length() const { return std::sqrt(x * x + y * y); }
  // Divided by its length when that exceeds 1e-5, otherwise the zero vector.
  Vec2 normalized() const {
    float len = length();
    return len > 1e-5f ? *this / len : Vec2{};
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  float sqrLength() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(sqrLength()); }
  Vec3 normalized() const {
    float len = length();
    return len > 1e-5f ? *this / len : Vec3{};
  }
  static Vec3 one() { return {1, 1, 1}; }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 scaled(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + (b - a) * t;
}
// Moves from `from` towards `to` by at most `maxStep`, never past `to`.
Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep);
// The game's "same position": squared distance below 1e-10.
inline bool samePosition(Vec3 a, Vec3 b) { return (a - b).sqrLength() < kSameDistanceSq; }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static Quat identity() { return {}; }
  // Unity-style Euler angles in degrees: applied about z, then x, then y.
  static Quat euler(float xDeg, float yDeg, float zDeg);
  static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
  static Quat angleAxis(float deg, Vec3 axis);
  Vec3 eulerAngles() const;  // degrees, each in [0, 360)
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  friend Quat operator*(Quat a, Quat b);
  friend Vec3 operator*(Quat q, Vec3 v);
  friend bool operator==(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

inline float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Normalised linear interpolation, t clamped to [0, 1], taking the shorter way round.
Quat nlerp(Quat a, Quat b, float t);
// The game's "same rotation": four-component dot product above 0.99999899.
inline bool sameRotation(Quat a, Quat b) { return dot(a, b) > kSameRotationDot; }

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
  static Color white() { return {1, 1, 1, 1}; }
};
// The game's "same colour": sum of squared component differences below 1e-10.
inline bool sameColor(Color p, Color q) {
  float dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b, da = p.a - q.a;
  return dr * dr + dg * dg + db * db + da * da < kSameDistanceSq;
}

}  // namespace pf
