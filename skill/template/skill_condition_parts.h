#pragma once
// Template skill parts that move no effect: a casting condition (the caster stands still for a while), a
// hit holder that keeps the skill object alive after the hit, a field-of-view pulse of the main camera,
// and the component that stretches a beam from its object to a target. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "skill/template/skill_base.h"

// The chant: the caster must not move for `delay` seconds (the fight-speed delay rule applies when it is
// started); the outcome is logged, nothing is sent. Without a caster, or once it moved, the chant fails.
class SkillIntonateStillToTarget : public SkillBase {
  ZR5_TYPE(SkillIntonateStillToTarget, SkillBase, "SkillIntonateStillToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillIntonateStillToTarget>& t) {
    t.Field("delay", &SkillIntonateStillToTarget::delay)
        .Field("lastPosition", &SkillIntonateStillToTarget::lastPosition)
        .Method("Finish", &SkillIntonateStillToTarget::Finish);
  }
  void StartSkill(float speed) override;
  // Logs "Intonate success，send msg to server" or "Intonate fail" and finishes.
  void Finish(bool success);

  float delay = 1;
  // The caster's scene object, taken when started, and its world position last seen.
  engine::Handle<engine::SceneObject> startGo;
  engine::Vector3 lastPosition;

 protected:
  void OnUpdate() override;
};

// Holds the skill object for `delay` seconds after the hit ("ApplyTargetEvent"; the delay is not adjusted
// to the fight speed); "ClearTargetEvent" ends it at once.
class SkillDrawHurt : public SkillBase {
  ZR5_TYPE(SkillDrawHurt, SkillBase, "SkillDrawHurt")

 public:
  static void Describe(engine::TypeBuilder<SkillDrawHurt>& t) {
    t.Field("delay", &SkillDrawHurt::delay)
        .Method("ApplyTargetEvent", &SkillDrawHurt::ApplyTargetEvent)
        .Method("ClearTargetEvent", &SkillDrawHurt::ClearTargetEvent)
        .Method("DrawHurt", &SkillDrawHurt::DrawHurt);
  }
  void ApplyTargetEvent();
  void ClearTargetEvent();
  // The delayed end. A part that "ClearTargetEvent" ended in between is not ended again: a part ends
  // once, so the skill's count of unfinished parts goes down once.
  void DrawHurt();

  float delay = 0;
};

// A field-of-view pulse of the main camera on the caster (FovScale), when the configuration allows camera
// effects (User_Config.blockShakeCamera non-zero); the part finishes at once, the pulse runs on.
class SkillFovScale : public SkillBase {
  ZR5_TYPE(SkillFovScale, SkillBase, "SkillFovScale")

 public:
  static void Describe(engine::TypeBuilder<SkillFovScale>& t) {
    t.Field("delay", &SkillFovScale::delay)
        .Field("fov", &SkillFovScale::fov)
        .Field("toTime", &SkillFovScale::toTime)
        .Field("stayTime", &SkillFovScale::stayTime)
        .Field("resetTime", &SkillFovScale::resetTime);
  }
  void StartSkill(float speed) override;

  // Seconds before the camera starts to change, the field of view to reach (degrees), seconds to reach
  // it, to hold it and to return to the value it had before.
  float delay = 0;
  float fov = 0;
  float toTime = 0;
  float stayTime = 0;
  float resetTime = 0;
};

// One beam material found when the beam was made, with the part of its wave scale that does not follow
// the length.
struct LineWaveParam {
  std::shared_ptr<engine::Material> mat;
  float offset = 0;
  // The material's "_WaveScale" = value × 0.1 + offset.
  void SetLinewaveScale(float value) const;
};

// Stretches its object (a beam along its local z) from its own position to `target`'s and keeps the wave
// scale of its "Custom/LineWave" materials in step with the length. It forgets its target when disabled,
// as a pooled effect is when it goes back to its pool.
class SkillLineWave : public engine::Component {
  ZR5_TYPE(SkillLineWave, engine::Component, "SkillLineWave")

 public:
  static constexpr const char* kShader = "Custom/LineWave";
  static constexpr const char* kWaveScale = "_WaveScale";

  static void Describe(engine::TypeBuilder<SkillLineWave>& t) {
    t.Field("target", &SkillLineWave::target)
        .Field("distance", &SkillLineWave::distance)
        .Field("lastDistance", &SkillLineWave::lastDistance);
  }

  engine::Handle<engine::SceneObject> target;
  // The current and the last applied length.
  float distance = 0;
  float lastDistance = 0;
  std::vector<LineWaveParam> lineWaves;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override;
};
