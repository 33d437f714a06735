#include "engine/anim/virtual_camera.h"

#include "engine/core/engine.h"

namespace engine {
namespace {

std::vector<Impulse>& Impulses() {
  static std::vector<Impulse> impulses;
  return impulses;
}

[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Impulses().clear(); }), true);

}  // namespace

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("Follow", &VirtualCamera::Follow)
      .Field("LookAt", &VirtualCamera::LookAt)
      .Field("Priority", &VirtualCamera::Priority);
}

void CameraOffsetExtension::Describe(TypeBuilder<CameraOffsetExtension>& t) {
  t.Field("offset", &CameraOffsetExtension::offset);
}

void TargetGroup::Describe(TypeBuilder<TargetGroup>& t) {
  t.Field("targets", &TargetGroup::targets);
}

void ImpulseSource::Describe(TypeBuilder<ImpulseSource>& t) {
  t.Field("defaultVelocity", &ImpulseSource::defaultVelocity);
}

void ImpulseSource::GenerateImpulse() {
  GenerateImpulse(defaultVelocity);
}

void ImpulseSource::GenerateImpulse(Vector3 velocity) {
  Impulses().push_back(Impulse{Handle<Component>(this), GetTransform()->Position(), velocity});
}

const std::vector<Impulse>& ImpulseSource::Generated() {
  return Impulses();
}

}  // namespace engine
