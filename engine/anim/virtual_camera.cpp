/*
 * Chooses which virtual camera drives the real camera and blends to it when the choice changes.
 * Virtual cameras enter a shared list when enabled; each late update the brain takes the newest
 * timeline shot that has a camera, or else the live camera of highest priority, and writes its
 * computed pose to the Camera on its own object. Timeline clips push a shot on entry and pop it on
 * leaving, using the behaviour's address as the key. Impulses are only recorded in a shared list
 * for others to read. An engine reset empties both lists.
 */
#include "engine/anim/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace engine {
namespace {

// Grows with each impulse until the engine is reset; nothing here removes single entries.
std::vector<Impulse>& Impulses() {
  static std::vector<Impulse> impulses;
  return impulses;
}

// Live cameras are found through their enable order; the list holds every camera enabled since the last
// engine reset that is not destroyed, and Live() filters it.
std::vector<Handle<VirtualCamera>>& Enabled() {
  static std::vector<Handle<VirtualCamera>> cameras;
  return cameras;
}
std::uint64_t& EnableCounter() {
  static std::uint64_t counter = 0;
  return counter;
}

// The comma expression registers the listener during static initialisation and yields true.
// Restarting the counter is fine because the camera list, whose order numbers it gave out, is
// emptied with it.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] {
                                                  Impulses().clear();
                                                  Enabled().clear();
                                                  EnableCounter() = 0;
                                                }),
                                                true);

}  // namespace

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("Follow", &VirtualCamera::Follow)
      .Field("LookAt", &VirtualCamera::LookAt)
      .Field("Priority", &VirtualCamera::Priority)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("fieldOfView", &VirtualCamera::fieldOfView);
}

void VirtualCamera::OnEnable() {
  // Enabling again gives a higher number, so a camera switched off and on wins against others of
  // equal priority.
  enabledOrder_ = ++EnableCounter();
  auto& cameras = Enabled();
  // Removes this camera's earlier entry, so that Live() returns it once, and drops handles of
  // destroyed cameras, so that the list does not grow without end.
  std::erase_if(cameras, [this](const Handle<VirtualCamera>& c) { return !c || c.Get() == this; });
  cameras.emplace_back(this);
}

std::vector<VirtualCamera*> VirtualCamera::Live() {
  std::vector<VirtualCamera*> out;
  for (const Handle<VirtualCamera>& c : Enabled())
    if (c && c->IsLive()) out.push_back(c.Get());
  std::sort(out.begin(), out.end(), [](const VirtualCamera* a, const VirtualCamera* b) {
    return a->enabledOrder_ < b->enabledOrder_;
  });
  return out;
}

// The order matters: position first, since the aim is measured from it, then rotation, then the
// extension's offset along the rotated axes. The offset therefore shifts the view without turning
// it back to the target.
VirtualCamera::Pose VirtualCamera::State() const {
  const Transform* own = GetTransform();
  Pose pose{own->Position(), own->Rotation(), fieldOfView};
  if (const Transform* follow = Follow.Get()) pose.position = follow->Position() + followOffset;
  if (const Transform* look = LookAt.Get()) {
    Vector3 aim = look->Position();
    // A target group frames the weighted centre of its live targets.
    if (const TargetGroup* group = look->GetSceneObject()->GetComponent<TargetGroup>()) {
      Vector3 sum;
      float weights = 0;
      for (const TargetGroup::Target& t : group->targets)
        if (const Transform* target = t.target.Get(); target && t.weight > 0) {
          sum += target->Position() * t.weight;
          weights += t.weight;
        }
      // Weights 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3. When no target counts, the aim stays
      // on the group's own position.
      if (weights > 0) aim = sum * (1.0f / weights);
    }
    const Vector3 forward = aim - pose.position;
    // The limit is on the squared length, about 0.00001 units. Closer than that there is no usable
    // direction, and the camera's own rotation is kept.
    if (forward.SqrMagnitude() > 1e-10f) pose.rotation = Quaternion::LookRotation(forward);
  }
  if (const auto* extension = GetSceneObject()->GetComponent<CameraOffsetExtension>();
      extension && extension->IsEnabled())
    pose.position += pose.rotation * extension->offset;
  return pose;
}

void CameraOffsetExtension::Describe(TypeBuilder<CameraOffsetExtension>& t) {
  t.Field("offset", &CameraOffsetExtension::offset);
}

void TargetGroup::Describe(TypeBuilder<TargetGroup>& t) {
  t.Field("targets", &TargetGroup::targets);
}

void VirtualCameraBrain::Describe(TypeBuilder<VirtualCameraBrain>& t) {
  t.Field("defaultBlend", &VirtualCameraBrain::defaultBlend);
}

void VirtualCameraBrain::PushShot(const void* shot, VirtualCamera* camera, float blend) {
  // Keeps one entry per key and moves a shot pushed again to the top.
  PopShot(shot);
  shots_.push_back(Shot{shot, Handle<VirtualCamera>(camera), blend});
}

void VirtualCameraBrain::PopShot(const void* shot) {
  // Removes the shot wherever it stands, so overlapping clips may end in any order; if it was on
  // top, the one beneath takes over.
  std::erase_if(shots_, [shot](const Shot& s) { return s.key == shot; });
}

VirtualCamera* VirtualCameraBrain::Choose(float& blend) const {
  // Newest shot first, whatever the camera's priority. A shot whose camera is missing or destroyed
  // is passed over but stays in the list until popped.
  for (auto it = shots_.rbegin(); it != shots_.rend(); ++it)
    if (it->camera) {
      blend = it->blend;
      return it->camera.Get();
    }
  blend = defaultBlend;
  VirtualCamera* best = nullptr;
  // Live() runs oldest first, so ">=" leaves the most recently enabled among equal priorities.
  for (VirtualCamera* c : VirtualCamera::Live())
    if (!best || c->Priority >= best->Priority) best = c;
  return best;
}

void VirtualCameraBrain::OnLateUpdate() {
  Camera* camera = GetSceneObject()->GetComponent<Camera>();
  if (!camera) return;
  Transform* t = camera->GetTransform();
  float blend = 0;
  VirtualCamera* live = Choose(blend);
  if (!live) {
    // The camera stays where it is, and the next live camera, even the same one, counts as a new
    // shot.
    active_ = nullptr;
    return;
  }
  // A change in the middle of a blend starts from the half-blended pose on screen, so the picture
  // does not jump.
  if (live != active_.Get()) {
    // A new shot starts from wherever the camera stands now.
    from_ = VirtualCamera::Pose{t->Position(), t->Rotation(), camera->fieldOfView};
    active_ = live;
    blendDuration_ = std::max(blend, 0.0f);
    blendElapsed_ = 0;
  }
  // Computed anew each frame, so a blend heads for where a moving target is now.
  const VirtualCamera::Pose target = live->State();
  VirtualCamera::Pose pose = target;
  if (IsBlending()) {
    blendElapsed_ += Time::DeltaTime();
    // With a blend of 0.5 seconds and 0.1 elapsed, k is 0.2, and a field of view going from 60 to
    // 40 stands at 56. The clamp stops a long frame from overshooting.
    const float k = std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
    pose.position = Vector3::Lerp(from_.position, target.position, k);
    pose.rotation = Quaternion::Slerp(from_.rotation, target.rotation, k);
    pose.fieldOfView = from_.fieldOfView + (target.fieldOfView - from_.fieldOfView) * k;
  }
  t->SetPositionAndRotation(pose.position, pose.rotation);
  camera->fieldOfView = pose.fieldOfView;
}

void VirtualCameraBrain::OnDisable() {
  // Enabled again, the brain starts from the camera's pose of that moment.
  active_ = nullptr;
  blendDuration_ = 0;
}

namespace {

// While the playhead is inside the clip, its camera is on screen on the brain the track is bound to.
class ShotBehaviour final : public PlayableBehaviour {
 public:
  ShotBehaviour(TimelineDirector& director, const TrackAsset* track, std::string camera, float blend)
      : director_(&director), track_(track), camera_(std::move(camera)), blend_(blend) {}
  // The brain holds this address as a key, so the shot must be gone before the memory is. After an
  // earlier pause brain_ is empty and this does nothing.
  ~ShotBehaviour() override { OnBehaviourPause(); }

  void OnBehaviourPlay() override {
    TimelineDirector* director = director_.Get();
    if (!director) return;
    // The binding is looked up at each entry, so a change applies the next time the clip starts.
    // The brain is remembered, so that the pause pops the shot from the one that received it even
    // if the binding has changed since.
    brain_ = track_ ? dynamic_cast<VirtualCameraBrain*>(director->GetGenericBinding(track_)) : nullptr;
    if (VirtualCameraBrain* brain = brain_.Get()) brain->PushShot(this, Resolve(*director), blend_);
  }
  void OnBehaviourPause() override {
    if (VirtualCameraBrain* brain = brain_.Get()) brain->PopShot(this);
    brain_ = nullptr;
  }

 private:
  VirtualCamera* Resolve(const TimelineDirector& director) const {
    // An exposed reference of that name comes first, then an object found by name from the
    // director's transform. Without a camera the shot is still pushed, and Choose passes over it.
    if (auto* named = dynamic_cast<VirtualCamera*>(director.GetReferenceValue(camera_))) return named;
    if (auto* found = director.GetTransform()->Find(camera_))
      return found->GetSceneObject()->GetComponent<VirtualCamera>();
    return nullptr;
  }

  Handle<TimelineDirector> director_;
  const TrackAsset* track_;
  std::string camera_;
  float blend_;
  Handle<VirtualCameraBrain> brain_;
};

}  // namespace

// Without a track there is no binding to look up, so this behaviour never reaches a brain.
std::unique_ptr<PlayableBehaviour> VirtualCameraShot::CreatePlayable(TimelineDirector& director) {
  return std::make_unique<ShotBehaviour>(director, nullptr, camera, blend);
}

std::unique_ptr<PlayableBehaviour> VirtualCameraShot::CreateTrackPlayable(TimelineDirector& director,
                                                                          const TrackAsset& track) {
  return std::make_unique<ShotBehaviour>(director, &track, camera, blend);
}

std::shared_ptr<PlayableAsset> VirtualCameraShot::FromParameters(const Value::List& parameters) {
  // Accepts ["CamA"], which cuts with a blend of 0, or ["CamA", 0.5]. An empty name, a third
  // parameter, or a negative or non-finite blend gives none.
  if (parameters.empty() || parameters.size() > 2) return nullptr;
  const std::string* camera = parameters[0].Ptr<std::string>();
  if (!camera || camera->empty()) return nullptr;
  float blend = 0;
  if (parameters.size() == 2) {
    const auto seconds = parameters[1].AsNumber();
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return nullptr;
    blend = static_cast<float>(*seconds);
  }
  return std::make_shared<VirtualCameraShot>(*camera, blend);
}

void ImpulseSource::Describe(TypeBuilder<ImpulseSource>& t) {
  t.Field("defaultVelocity", &ImpulseSource::defaultVelocity);
}

void ImpulseSource::GenerateImpulse() {
  GenerateImpulse(defaultVelocity);
}

void ImpulseSource::GenerateImpulse(Vector3 velocity) {
  // The position is taken now and does not follow the source afterwards.
  Impulses().push_back(Impulse{Handle<Component>(this), GetTransform()->Position(), velocity});
}

// The shared list itself, not a copy: a later impulse may move its elements, so do not keep
// pointers or iterators into it.
const std::vector<Impulse>& ImpulseSource::Generated() {
  return Impulses();
}

}  // namespace engine
