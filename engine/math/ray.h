#pragma once
// A half-line: an origin and a unit direction.

#include "engine/math/vector.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::Forward;

  constexpr Ray() = default;
  // The direction is normalised; a (nearly) zero direction stays zero.
  Ray(Vector3 origin, Vector3 direction) : origin(origin), direction(direction.Normalized()) {}

  // The point `distance` units along the ray from its origin.
  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
