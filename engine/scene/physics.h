#pragma once
// Colliders and ray casts against them. A box collider is a box in its object's local space, so the
// transform's position, rotation and scale place it in the world. Ray casts see the enabled colliders of
// objects active in the hierarchy whose layer is in the mask; a ray that starts inside a box does not hit it.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {

class BoxCollider : public Component {
  ZR5_TYPE(BoxCollider, Component, "Engine.BoxCollider")

 public:
  static void Describe(TypeBuilder<BoxCollider>& t);

  // The box's centre and full size in the object's local space. Defaults (0, 0, 0) and (1, 1, 1).
  Vector3 center;
  Vector3 size{1.0f, 1.0f, 1.0f};

 private:
  void OnEnable() override;
  void OnDisable() override;
};

struct RaycastHit {
  // Where the ray enters the collider, and how far along the ray that is (world units).
  Vector3 point;
  float distance = 0.0f;
  Handle<BoxCollider> collider;
};

class Physics {
 public:
  Physics() = delete;

  // Every layer.
  static constexpr int kAllLayers = -1;

  // The nearest collider that the ray from `origin` along `direction` (normalised here) enters within
  // `maxDistance`, among those whose layer bit is set in `layerMask`. False, `hit` unchanged, when none; a
  // zero direction hits nothing.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask = kAllLayers);
  // Every collider that ray enters within `maxDistance`, in the order the colliders were enabled (not by
  // distance); empty for a zero direction.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask = kAllLayers);
};

}  // namespace engine
