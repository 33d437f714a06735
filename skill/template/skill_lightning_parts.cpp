/*
 * Draws lightning lines between scene positions for two skill parts. The first does all its work
 * in StartSkill: it makes one line copy per target that still exists, gives each copy a timer of
 * its own and ends. The second sets up its mount, receiver and line renderers in StartSkill;
 * OnUpdate then counts the time and calls Redraw whenever the interval has passed. It ends through
 * Finish, which drops the line objects and the handles to them together.
 */
#include "skill/template/skill_lightning_parts.h"

#include <cstddef>

#include "engine/core/time.h"
#include "fight/scene_entity.h"
#include "foundation/paths/util.h"
#include "view/effects/effect_lifetime.h"

// ---- SkillPlayLightning ----

void SkillPlayLightning::StartSkill(float /*speed*/) {
  if (destroyed) return;
  engine::SceneObject* prototype = TemplateOf(lightning.Get());
  Skill* s = skill.Get();
  // A group index outside targetGos, negative ones included, gives null, and the part then ends
  // without drawing.
  const auto* group = s && duanCnt >= 0 && static_cast<std::size_t>(duanCnt) < s->targetGos.size()
                          ? &s->targetGos[static_cast<std::size_t>(duanCnt)]
                          : nullptr;
  if (prototype && s && s->startGo && group && !group->empty()) {
    engine::Vector3 from = s->startGo->GetTransform()->Position();
    // The group is copied: the copies' creation hooks may change the record.
    const auto targets = *group;
    for (const auto& target : targets) {
      const SceneEntity* unit = target.Get();
      // A target that is gone is skipped without moving `from`: with A, a gone B and C, the links
      // run caster to A, then A to C.
      if (!unit) continue;
      const engine::Vector3 to = unit->GetTransform()->Position();
      engine::SceneObject* copy = engine::Instantiate(*prototype);
      // The copy needs its own timer because this part ends as soon as the loop is done.
      copy->AddComponent<AutoDestroy>()->InvokeAutoDestroy(deleteDelay, {});
      for (engine::LineRenderer* line : copy->GetComponentsInChildren<engine::LineRenderer>(true)) {
        line->SetPositionCount(2);
        line->SetPosition(0, from);
        line->SetPosition(1, to);
      }
      from = to;
    }
  }
  DestroySelf();
}

// ---- SkillPlayStartLightning ----

void SkillPlayStartLightning::StartSkill(float /*speed*/) {
  if (destroyed) return;
  Skill* s = skill.Get();
  // No line object exists yet at this point, so Finish only ends the part.
  if (!s || !s->startGo || !s->targetGo) {
    Finish();
    return;
  }
  mountStartGo = MountPoint(s->startGo.Get(), mountOfStartGo);
  lightningReceivers = {
      engine::Handle<engine::SceneObject>(MountPoint(s->targetGo.Get(), mountOfTargetGo)->GetSceneObject())};
  // The receivers must be set before this call, which makes one renderer for each of them.
  InitialiseLineRenderers();
}

void SkillPlayStartLightning::InitialiseLineRenderers() {
  for (std::size_t i = 0; i < lightningReceivers.size(); ++i) {
    engine::SceneObject* object =
        engine::SceneObject::Create("Line Renderer " + std::to_string(i + 1), GetTransform());
    object->GetTransform()->SetLocalPosition(engine::Vector3::Zero);
    lightningGo.emplace_back(object);
    lineRenderers.emplace_back(object->AddComponent<engine::LineRenderer>());
  }
  for (const auto& handle : lineRenderers) {
    engine::LineRenderer* line = handle.Get();
    if (!line) continue;
    line->shadowCastingMode = engine::ShadowCastingMode::Off;
    line->receiveShadows = false;
    line->SetMaterial(lightningMaterial);
    // Redraw writes indexes 0 to branchesPerReceiver × Sections() - 1, so this count has to match:
    // 2 branches of 10 need 20 vertices.
    line->SetPositionCount(branchesPerReceiver * Sections());
    line->startWidth = lightningWidth;
    line->endWidth = lightningWidth;
  }
}

void SkillPlayStartLightning::OnUpdate() {
  if (destroyed) return;
  const float dt = engine::Time::DeltaTime();
  timeTotal += dt;
  if (timeTotal > time || !mountStartGo || lightningReceivers.empty() || !lightningReceivers.front()) {
    Finish();
    return;
  }
  timeCount += dt;
  // The frequency test comes first and keeps 0 out of the division. At 20 redraws a second the
  // interval is 0.05 s, so with frames of 0.02 s the third one (0.06) redraws.
  if (lightningFrequency <= 0 || timeCount < 1 / lightningFrequency) return;
  timeCount = 0;
  Redraw();
}

void SkillPlayStartLightning::Redraw() {
  const int sections = Sections();
  const engine::Vector3 start = mountStartGo->Position();
  for (std::size_t k = 0; k < lightningReceivers.size() && k < lineRenderers.size(); ++k) {
    engine::LineRenderer* line = lineRenderers[k].Get();
    const engine::SceneObject* receiver = lightningReceivers[k].Get();
    if (!line || !receiver) continue;
    const engine::Vector3 end = receiver->GetTransform()->Position();
    const engine::Vector3 step = (end - start) / static_cast<float>(sections);
    std::vector<engine::Vector3> middle(static_cast<std::size_t>(sections));
    for (int j = 1; j <= sections - 2; ++j)
      middle[static_cast<std::size_t>(j)] = start + step * static_cast<float>(j);
    for (int b = 0; b < branchesPerReceiver; ++b) {
      const int i = b * sections;
      // Even branches run from start to end and odd ones back, so consecutive branches meet: with
      // 4 sections, vertices 3 and 4 both sit at the end.
      const bool out = b % 2 == 0;
      line->SetPosition(i, out ? start : end);
      line->SetPosition(i + sections - 1, out ? end : start);
      for (int j = 1; j <= sections - 2; ++j) {
        // A returning branch reads the middles in reverse: with 10 sections its vertex 1 uses
        // middle[8]. The jitter is drawn per vertex, so branches over the same middles still
        // differ.
        const int from = out ? j : sections - 1 - j;
        line->SetPosition(i + j,
                          AddVectorJitter(middle[static_cast<std::size_t>(from)], lightningBoltJitter));
      }
    }
    // Set again here so that a width changed during the flight shows at the next redraw.
    line->startWidth = lightningWidth;
    line->endWidth = lightningWidth;
  }
}

engine::Vector3 SkillPlayStartLightning::AddVectorJitter(engine::Vector3 v, float jitter) {
  const float x = Brimwick::Util::Random(-jitter, jitter);
  const float y = Brimwick::Util::Random(-jitter, jitter);
  const float z = Brimwick::Util::Random(-jitter, jitter);
  return v + engine::Vector3(x, y, z);
}

void SkillPlayStartLightning::Finish() {
  if (destroyed) return;
  for (const auto& object : lightningGo)
    if (object) engine::Destroy(object.Get());
  lightningGo.clear();
  lineRenderers.clear();
  DestroySelf();
}
