/*
 * Builds rotations from half angles, composes them and reads them back, taking degrees outside and
 * radians inside. Turning a vector expects a unit quaternion, which nlerp restores by normalizing
 * its blend.
 */
#include "platform/math.h"

namespace pf {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
  Vec3 d = to - from;
  float len = d.length();
  // Returns the target itself, free of rounding; the zero test keeps a negative step from dividing
  // by zero.
  if (len <= maxStep || len == 0.0f) return to;
  return from + d / len * maxStep;
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
  Vec3 n = axis.normalized();
  float half = deg * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  return angleAxis(yDeg, {0, 1, 0}) * angleAxis(xDeg, {1, 0, 0}) * angleAxis(zDeg, {0, 0, 1});
}

Vec3 Quat::eulerAngles() const {
  // Inverse of euler(): q = qy * qx * qz.
  auto wrap = [](float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;  // a tiny negative angle rounds up to 360 when shifted
  };
  float sinX = 2.0f * (w * x - y * z);
  float ex, ey, ez;
  // Within about 0.26 degrees of x = 90 or -90, y and z turn about the same line, so z becomes 0
  // and y carries the whole turn.
  if (std::fabs(sinX) >= 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) / kDegToRad;
    ey = -ey;
    ez = 0;
  } else {
    ex = std::asin(sinX) / kDegToRad;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) / kDegToRad;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) / kDegToRad;
  }
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat Quat::normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-12f) return identity();
  return {x / len, y / len, z / len, w / len};
}

// The right factor acts first, which is why euler() multiplies z in last.
Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}

Quat nlerp(Quat a, Quat b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  // Negating all four components leaves the rotation unchanged but brings b onto a's side.
  if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  return r.normalized();
}

}  // namespace pf
