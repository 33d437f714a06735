#pragma once
// Planes in 3D and the planes-against-box test that culling uses (a camera's frustum is six planes whose
// normals point inwards).

#include <span>

#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

// The points p with Dot(normal, p) + distance == 0; the side the normal points to is the positive side.
struct Plane {
  Vector3 normal;
  float distance = 0.0f;

  constexpr Plane() = default;
  constexpr Plane(Vector3 normal, float distance) : normal(normal), distance(distance) {}
  // The plane through `point` facing `normal` (which should be of unit length for distances in units).
  static constexpr Plane FromNormalAndPoint(Vector3 normal, Vector3 point) {
    return {normal, -Vector3::Dot(normal, point)};
  }

  // Signed: positive on the side the normal points to.
  constexpr float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
  constexpr bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
};

// True when the box lies at least partly on the positive side of every plane (touching counts): a box
// inside a frustum, or crossing its border, is seen. No planes: true.
bool PlanesOverlapBox(std::span<const Plane> planes, const Bounds& box);

}  // namespace engine
