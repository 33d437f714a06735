/*
 * Poses a shadow quad from settings copied off its projector and the main camera's axes, which it
 * reaches through the shadow camera passed to the hook. Settings must be copied before a prepare
 * call for them to show in that pose.
 */
#include "view/shadow/shadow_dummy.h"

#include "engine/core/transform.h"
#include "view/shadow/projector_camera.h"

void ShadowDummy::Describe(engine::TypeBuilder<ShadowDummy>& t) {
  t.Field("_ShadowLocalOffset", &ShadowDummy::_ShadowLocalOffset)
      .Field("_RotationAngleOffset", &ShadowDummy::_RotationAngleOffset)
      .Field("_freezeXRot", &ShadowDummy::_freezeXRot)
      .Field("_freezeYRot", &ShadowDummy::_freezeYRot)
      .Field("_freezeZRot", &ShadowDummy::_freezeZRot);
}

void ShadowDummy::CopyQuadSettings(const engine::ShadowProjector& projector) {
  _ShadowLocalOffset = projector.shadowLocalOffset;
  _RotationAngleOffset = projector.rotationAngleOffset;
  _freezeXRot = projector.freezeXRot;
  _freezeYRot = projector.freezeYRot;
  _freezeZRot = projector.freezeZRot;
}

// A null component, or one of another type, casts to null; the quad then keeps its rotation but
// still gets its local offset.
void ShadowDummy::PrepareShadowQuad(engine::Component* shadowCamera) {
  OnPreRenderShadowDummy(dynamic_cast<ProjectorCamera*>(shadowCamera));
}

void ShadowDummy::OnPreRenderShadowDummy(ProjectorCamera* camera) {
  using engine::Quaternion;
  engine::Transform* self = GetTransform();
  // Without a main camera there is no view to face; the quad keeps its turn.
  if (const engine::Transform* m = camera ? camera->MainCamTrans() : nullptr) {
    const engine::Vector3 e = _RotationAngleOffset.EulerAngles();
    const engine::Transform* parent = self->Parent();
    const engine::Vector3 p = parent ? parent->Rotation().EulerAngles() : engine::Vector3::Zero;
    Quaternion rotation = Quaternion::Identity;
    // Each unfrozen axis adds the offset angle to the parent's, so 30 and 45 turn the quad by 75
    // degrees about that camera axis. A frozen axis adds no factor; with all three frozen only the
    // look rotation remains.
    if (!_freezeXRot) rotation = rotation * Quaternion::AngleAxis(e.x + p.x, m->Right());
    if (!_freezeYRot) rotation = rotation * Quaternion::AngleAxis(e.y + p.y, -m->Forward());
    if (!_freezeZRot) rotation = rotation * Quaternion::AngleAxis(e.z + p.z, m->Up());
    rotation = rotation * Quaternion::LookRotation(m->Up(), m->Forward());
    self->SetRotation(rotation);
  }
  self->SetLocalPosition(_ShadowLocalOffset);
}
