#pragma once
// The virtual-camera system: virtual cameras with what they follow and look at, the camera-offset extension
// that shifts a virtual camera's shot, target groups that a camera frames, the brain on a real camera that
// lets the live virtual camera own it while the brain is enabled, the timeline clip that puts a shot on
// screen, and impulse sources (the impulses generated are recorded so that what fires them can be
// checked).
//
// A virtual camera's shot: its position is the followed transform's position plus `followOffset` (its own
// position without one); it looks at the aim (the weighted centre of a target group on the looked-at object,
// else that object's position), or keeps its own rotation without one; the offset extension then moves the
// position along the shot's own axes. The brain, after the frame's updates, puts the shot of its live camera
// on its camera: the camera of the newest playing shot clip of a timeline whose track is bound to the brain,
// else the live (enabled, on an active object) virtual camera of highest priority, the most recently enabled
// one among equals. When that camera changes, the brain blends from the pose the camera has to the new shot
// over the blend asked for (the shot clip's, else `defaultBlend`), linearly in position, rotation and field
// of view. A disabled brain moves nothing: the camera keeps the pose it was left in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/timeline.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "engine/math/quaternion.h"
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
  // The shot's position relative to the followed transform, in world axes. Default (0, 0, 0).
  Vector3 followOffset;
  // The lens: vertical field of view in degrees. Default 45.
  float fieldOfView = 45.0f;

  // The shot as it stands now (see the file comment).
  struct Pose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 45.0f;
  };
  Pose State() const;
  // Enabled on an active object.
  bool IsLive() const { return IsActiveAndEnabled(); }
  // The live cameras, in the order they were last enabled (oldest first).
  static std::vector<VirtualCamera*> Live();

 protected:
  void OnEnable() override;

 private:
  friend class VirtualCameraBrain;
  std::uint64_t enabledOrder_ = 0;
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

// On a real camera: while enabled, the live virtual camera owns that camera's pose (see the file comment).
class VirtualCameraBrain : public Component {
  ZR5_TYPE(VirtualCameraBrain, Component, "Engine.VirtualCameraBrain")

 public:
  static void Describe(TypeBuilder<VirtualCameraBrain>& t);

  // Seconds of the blend when the live camera changes without a shot clip asking for one. Default 0 (a cut).
  float defaultBlend = 0.0f;

  // The camera whose shot is on screen (or being blended to), or none.
  VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
  // A blend is under way.
  bool IsBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }

  // A shot clip started: `camera` is on screen, reached over `blend` seconds; the newest shot wins.
  void PushShot(const void* shot, VirtualCamera* camera, float blend);
  // That shot clip ended; nothing when it is not pushed.
  void PopShot(const void* shot);

 protected:
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  struct Shot {
    const void* key;
    Handle<VirtualCamera> camera;
    float blend;
  };
  // The camera that should own the shot now and the blend a change to it asks for.
  VirtualCamera* Choose(float& blend) const;

  std::vector<Shot> shots_;
  Handle<VirtualCamera> active_;
  VirtualCamera::Pose from_;
  float blendDuration_ = 0;
  float blendElapsed_ = 0;
};

// A timeline clip that puts a virtual camera's shot on screen while the playhead is inside it, on the brain
// that its track is bound to. Timeline data names it "Engine.VirtualCameraShot" with the camera (the exposed
// name the playing director resolves, else a path under the director's object) and, optionally, the seconds
// of the blend into it (default 0).
class VirtualCameraShot : public PlayableAsset {
 public:
  static constexpr const char* kKind = "Engine.VirtualCameraShot";
  VirtualCameraShot(std::string camera, float blend) : camera(std::move(camera)), blend(blend) {}

  std::unique_ptr<PlayableBehaviour> CreatePlayable(TimelineDirector& director) override;
  std::unique_ptr<PlayableBehaviour> CreateTrackPlayable(TimelineDirector& director,
                                                         const TrackAsset& track) override;
  // [camera] or [camera, blend]; none for other parameters.
  static std::shared_ptr<PlayableAsset> FromParameters(const Value::List& parameters);

  std::string camera;
  float blend = 0;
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
