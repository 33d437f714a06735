#pragma once
// The virtual-camera system, as state: virtual cameras with what they follow and look at, the camera-offset
// extension that shifts a virtual camera's shot, target groups that a camera frames, the brain on a real
// camera that lets the virtual cameras (driven by timelines) own it while it is enabled, and impulse
// sources. Headless, no shot is composed and the brain moves nothing; the impulses generated are counted
// and recorded so that what fires them can be checked.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "engine/math/vector.h"

namespace engine {

class VirtualCamera : public Component {
  ZR5_TYPE(VirtualCamera, Component, "Engine.VirtualCamera")

 public:
  static void Describe(TypeBuilder<VirtualCamera>& t);

  // What the camera moves with and what it aims at; none by default.
  Handle<Transform> Follow;
  Handle<Transform> LookAt;
  // Higher wins among live cameras. Default 10.
  int Priority = 10;
};

// Shifts its virtual camera's shot by `offset` in the camera's own axes.
class CameraOffsetExtension : public Component {
  ZR5_TYPE(CameraOffsetExtension, Component, "Engine.CameraOffsetExtension")

 public:
  static void Describe(TypeBuilder<CameraOffsetExtension>& t);

  Vector3 offset;
};

// A group of transforms that a camera frames together; the slots are kept in order.
class TargetGroup : public Component {
  ZR5_TYPE(TargetGroup, Component, "Engine.TargetGroup")

 public:
  struct Target {
    Handle<Transform> target;
    float weight = 1;
    float radius = 0;
  };
  static void Describe(TypeBuilder<TargetGroup>& t);

  std::vector<Target> targets;
};

// A slot travels as a list [target, weight, radius]; copies of a tree aim at the copy's own transforms.
template <>
struct ValueTraits<TargetGroup::Target> {
  static Value ToValue(const TargetGroup::Target& t) {
    return Value(
        Value::List{ValueTraits<Handle<Transform>>::ToValue(t.target), Value(t.weight), Value(t.radius)});
  }
  static bool FromValue(const Value& v, TargetGroup::Target& out) {
    const Value::List* list = v.AsList();
    if (!list || list->size() != 3) return false;
    TargetGroup::Target t;
    const auto weight = (*list)[1].AsNumber();
    const auto radius = (*list)[2].AsNumber();
    if (!ValueTraits<Handle<Transform>>::FromValue((*list)[0], t.target) || !weight || !radius) return false;
    t.weight = static_cast<float>(*weight);
    t.radius = static_cast<float>(*radius);
    out = t;
    return true;
  }
};
template <>
struct CloneTraits<TargetGroup::Target> {
  static void Copy(TargetGroup::Target& dst, const TargetGroup::Target& src, const CloneMap& map) {
    dst = src;
    CloneTraits<Handle<Transform>>::Copy(dst.target, src.target, map);
  }
};

// On a real camera: while enabled, the live virtual camera owns that camera's pose.
class VirtualCameraBrain : public Component {
  ZR5_TYPE(VirtualCameraBrain, Component, "Engine.VirtualCameraBrain")
};

// One impulse as the system received it.
struct Impulse {
  Handle<Component> source;
  Vector3 position;
  Vector3 velocity;
};

class ImpulseSource : public Component {
  ZR5_TYPE(ImpulseSource, Component, "Engine.ImpulseSource")

 public:
  static void Describe(TypeBuilder<ImpulseSource>& t);

  // The velocity of an impulse generated without one. Default (0, -1, 0).
  Vector3 defaultVelocity{0.0f, -1.0f, 0.0f};

  // One impulse of the source's own definition at its position with its default velocity.
  void GenerateImpulse();
  void GenerateImpulse(Vector3 velocity);

  // Every impulse generated since the last engine reset, oldest first.
  static const std::vector<Impulse>& Generated();
};

}  // namespace engine
