#pragma once
// Template skill parts that draw lines: a chain of straight line effects from the caster through every
// target of a group, made once when the part starts, and a jittering bolt between the caster and the main
// target, redrawn at a set frequency for a set time on line renderers of its own. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "skill/template/skill_base.h"

// One plain (unpooled) copy of `lightning` per target of group `duanCnt`: its line renderers run from the
// previous link (the caster first) to the target, and the copy is destroyed `deleteDelay` seconds after it
// was made. All of it happens when the part starts; the part then ends.
class SkillPlayLightning : public SkillBase {
  ZR5_TYPE(SkillPlayLightning, SkillBase, "SkillPlayLightning")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayLightning>& t) {
    t.Field("lightning", &SkillPlayLightning::lightning)
        .Field("duanCnt", &SkillPlayLightning::duanCnt)
        .Field("deleteDelay", &SkillPlayLightning::deleteDelay);
  }
  void StartSkill(float speed) override;

  // The line effect template.
  engine::Handle<engine::Object> lightning;
  // The index of the target group.
  int duanCnt = 0;
  // Seconds each copy lives.
  float deleteDelay = 0;
};

// A bolt from the caster's mount to the main target's mount: per receiver one line renderer of
// branchesPerReceiver × sectionsPerBranch vertices, each branch running there and back in turn with its
// middle vertices jittered, redrawn lightningFrequency times a second until `time` has passed or an end
// disappears; then its line objects go and the part ends. A part never started ends on its first frame.
class SkillPlayStartLightning : public SkillBase {
  ZR5_TYPE(SkillPlayStartLightning, SkillBase, "SkillPlayStartLightning")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayStartLightning>& t) {
    t.Field("time", &SkillPlayStartLightning::time)
        .Field("mountOfStartGo", &SkillPlayStartLightning::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillPlayStartLightning::mountOfTargetGo)
        .Field("branchesPerReceiver", &SkillPlayStartLightning::branchesPerReceiver)
        .Field("sectionsPerBranch", &SkillPlayStartLightning::sectionsPerBranch)
        .Field("lightningBoltJitter", &SkillPlayStartLightning::lightningBoltJitter)
        .Field("lightningWidth", &SkillPlayStartLightning::lightningWidth)
        .Field("lightningFrequency", &SkillPlayStartLightning::lightningFrequency)
        .Field("lightningMaterial", &SkillPlayStartLightning::lightningMaterial)
        .Field("timeCount", &SkillPlayStartLightning::timeCount)
        .Field("timeTotal", &SkillPlayStartLightning::timeTotal)
        .Method("Finish", &SkillPlayStartLightning::Finish);
  }
  // Fewer than 2 vertices per branch would leave no room for both ends (and a step of no sections):
  // sectionsPerBranch counts as at least 2.
  static constexpr int kMinSections = 2;

  void StartSkill(float speed) override;
  // Destroys the line objects and ends the part.
  void Finish();
  // One line renderer on a new child "Line Renderer <n>" per receiver, shadows off, the material, the
  // vertex count and the width.
  void InitialiseLineRenderers();
  // v plus a draw from [-jitter, jitter] along each world axis.
  static engine::Vector3 AddVectorJitter(engine::Vector3 v, float jitter);
  // The vertices per branch in use.
  int Sections() const { return sectionsPerBranch < kMinSections ? kMinSections : sectionsPerBranch; }

  float time = 0;
  std::string mountOfStartGo;
  std::string mountOfTargetGo;
  int branchesPerReceiver = 1;
  int sectionsPerBranch = 10;
  // The largest random offset of a middle vertex per axis.
  float lightningBoltJitter = 5;
  float lightningWidth = 1;
  // Redraws per second; 0 or less never redraws.
  float lightningFrequency = 60;
  std::shared_ptr<engine::Material> lightningMaterial;

  std::vector<engine::Handle<engine::SceneObject>> lightningReceivers;
  std::vector<engine::Handle<engine::LineRenderer>> lineRenderers;
  std::vector<engine::Handle<engine::SceneObject>> lightningGo;
  // Seconds since the last redraw and since the start.
  float timeCount = 0;
  float timeTotal = 0;
  engine::Handle<engine::Transform> mountStartGo;

 protected:
  void OnUpdate() override;

 private:
  void Redraw();
};
