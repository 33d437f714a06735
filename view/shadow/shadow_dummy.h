#pragma once
// ShadowDummy: on each caster's shadow quad. Before the shadow camera renders it turns the quad to face
// the main camera's up axis, keeping the caster's own turn on the axes that are not frozen.

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/shadow_projector.h"

class ProjectorCamera;

class ShadowDummy : public engine::Component, public engine::ShadowQuadHook {
  ZR5_TYPE(ShadowDummy, engine::Component, "ShadowDummy")

 public:
  static void Describe(engine::TypeBuilder<ShadowDummy>& t);

  void OnPreRenderShadowDummy(ProjectorCamera* camera);

  void CopyQuadSettings(const engine::ShadowProjector& projector) override;
  void PrepareShadowQuad(engine::Component* shadowCamera) override;

  engine::Vector3 _ShadowLocalOffset;
  engine::Quaternion _RotationAngleOffset = engine::Quaternion::Identity;
  bool _freezeXRot = false;
  bool _freezeYRot = false;
  bool _freezeZRot = false;
};
