#include "engine/scene/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// Enabled colliders on active objects; the enable and disable hooks keep it, the handles guard the rest.
std::vector<Handle<BoxCollider>>& Enabled() {
  static std::vector<Handle<BoxCollider>> colliders;
  return colliders;
}

// The ray parameter at which origin + t * direction (both in the box's space) enters the box, when it
// does so at 0 < t <= maxT. Slab test: the entry is the latest of the three axes' entries.
std::optional<float> Enter(Vector3 origin, Vector3 direction, Vector3 min, Vector3 max, float maxT) {
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {min.x, min.y, min.z};
  const float hi[3] = {max.x, max.y, max.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0.0f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    float t0 = (lo[axis] - o[axis]) / d[axis];
    float t1 = (hi[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
  }
  if (enter > exit || enter <= 0.0f || enter > maxT) return std::nullopt;
  return enter;
}

}  // namespace

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

void BoxCollider::OnEnable() {
  std::erase_if(Enabled(), [](const Handle<BoxCollider>& h) { return !h; });
  Enabled().emplace_back(this);
}

void BoxCollider::OnDisable() {
  std::erase_if(Enabled(), [this](const Handle<BoxCollider>& h) { return !h || h.Get() == this; });
}

namespace {

// Calls hit(box, distance) for every collider in the mask that the ray enters within the limit it returns.
template <typename F>
void Cast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, F&& hit) {
  const auto mask = static_cast<std::uint32_t>(layerMask);
  float limit = maxDistance;
  for (const Handle<BoxCollider>& h : Enabled()) {
    BoxCollider* box = h.Get();
    if (!box || !box->IsActiveAndEnabled()) continue;
    const int layer = box->GetSceneObject()->Layer();
    if (layer < 0 || layer >= 32 || ((mask >> layer) & 1u) == 0) continue;
    // In the box's space the ray keeps its parameter: local = inverse(origin) + t * inverse(direction).
    const Transform* t = box->GetTransform();
    const Vector3 half = box->size * 0.5f;
    const std::optional<float> enter =
        Enter(t->InverseTransformPoint(origin), t->InverseTransformVector(direction), box->center - half,
              box->center + half, limit);
    if (enter) limit = hit(box, *enter);
  }
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
  direction = direction.Normalized();
  if (direction == Vector3::Zero) return false;
  std::optional<RaycastHit> nearest;
  Cast(origin, direction, maxDistance, layerMask, [&](BoxCollider* box, float enter) {
    nearest = RaycastHit{origin + direction * enter, enter, Handle<BoxCollider>(box)};
    return enter;
  });
  if (!nearest) return false;
  hit = *nearest;
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask) {
  std::vector<RaycastHit> hits;
  direction = direction.Normalized();
  if (direction == Vector3::Zero) return hits;
  Cast(origin, direction, maxDistance, layerMask, [&](BoxCollider* box, float enter) {
    hits.push_back(RaycastHit{origin + direction * enter, enter, Handle<BoxCollider>(box)});
    return maxDistance;
  });
  return hits;
}

namespace {

// Every collider is gone with the objects.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Enabled().clear(); }), true);

}  // namespace

}  // namespace engine
