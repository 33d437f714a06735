#pragma once
// Geometry shared by the frame-event handlers: the quadratic curve of jumps and projectiles, the camp
// reference direction and the signed ground-plane angle, and the approach point one unit short of a target.

#include <algorithm>
#include <cmath>

#include "engine/math/vector.h"

namespace Zal::Skill {

// (1 - t)^2 p0 + 2t(1 - t) p1 + t^2 p2.
inline engine::Vector3 BesselFunction(const engine::Vector3& p0, const engine::Vector3& p1,
                                      const engine::Vector3& p2, float t) {
  const float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

// The ground-plane (x, z) reference of a camp: (0, 10) for camp 1, (0, -10) for camp 2, zero otherwise.
inline engine::Vector2 CampReference(int camp) {
  if (camp == 1) return {0, 10};
  if (camp == 2) return {0, -10};
  return {0, 0};
}

// The unsigned angle in degrees from `r` to `d` (0 when either is zero), negated when the z component of
// (r.x, r.y, 0) x (d.x, d.y, 0) is positive.
inline float SignedAngle(engine::Vector2 r, engine::Vector2 d) {
  const float lr = std::sqrt(r.x * r.x + r.y * r.y);
  const float ld = std::sqrt(d.x * d.x + d.y * d.y);
  if (lr <= 0 || ld <= 0) return 0;
  const float c = std::clamp((r.x * d.x + r.y * d.y) / (lr * ld), -1.0f, 1.0f);
  float angle = std::acos(c) * 57.29578f;
  if (angle != 0 && r.x * d.y - r.y * d.x > 0) angle = -angle;
  return angle;
}

// The ground-plane direction from `a` to `b`.
inline engine::Vector2 GroundDirection(const engine::Vector3& a, const engine::Vector3& b) {
  return {b.x - a.x, b.z - a.z};
}

// The point one unit short of `t` on the line from `p0`; `p0` itself when the two coincide.
inline engine::Vector3 ApproachPoint(const engine::Vector3& p0, const engine::Vector3& t) {
  const engine::Vector3 d = t - p0;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length <= 0) return p0;
  return p0 + d * ((length - 1) / length);
}

}  // namespace Zal::Skill
