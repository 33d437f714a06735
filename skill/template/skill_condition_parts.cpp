/*
 * Acts on time, position, camera and material values instead of flying an effect. The chant polls
 * its caster each frame, the hit holder waits for messages and a delayed call, the field-of-view
 * part hands its values to a component on the caster, and the beam restretches itself while it has
 * a target.
 */
#include "skill/template/skill_condition_parts.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "fight/scene_entity.h"
#include "foundation/config/user_config.h"
#include "view/camera/fov_scale.h"

namespace {

// The caster of the Skill on the part's own object.
SceneEntity* CasterOnObject(const engine::Component& part) {
  const Skill* s = part.GetSceneObject()->GetComponent<Skill>();
  return s ? s->startGo.Get() : nullptr;
}

}  // namespace

// ---- SkillIntonateStillToTarget ----

void SkillIntonateStillToTarget::StartSkill(float speed) {
  if (destroyed) return;
  // The adjusted value overwrites the field, and OnUpdate then counts that same field down to
  // zero.
  delay = SpeedDelay(delay, speed);
  SceneEntity* caster = CasterOnObject(*this);
  startGo = caster ? caster->GetSceneObject() : nullptr;
  if (startGo) lastPosition = startGo->GetTransform()->Position();
}

void SkillIntonateStillToTarget::OnUpdate() {
  if (destroyed) return;
  delay -= engine::Time::DeltaTime();
  // Time is checked before position, so movement during the frame in which the delay runs out no
  // longer fails the chant.
  if (delay <= 0) {
    Finish(true);
    return;
  }
  engine::SceneObject* caster = startGo.Get();
  // The engine's vector equality: closer than 1e-5 counts as still.
  if (caster && caster->GetTransform()->Position() == lastPosition) {
    // Compares frame with frame, not with the start: drifts below the tolerance are absorbed here
    // and do not add up to a failure.
    lastPosition = caster->GetTransform()->Position();
    return;
  }
  Finish(false);
}

void SkillIntonateStillToTarget::Finish(bool success) {
  engine::Log::Info(success ? "Intonate success，send msg to server" : "Intonate fail");
  DestroySelf();
}

// ---- SkillDrawHurt ----

void SkillDrawHurt::ApplyTargetEvent() {
  if (!destroyed) CallLater("DrawHurt", delay);
}

void SkillDrawHurt::ClearTargetEvent() {
  if (!destroyed) DestroySelf();
}

void SkillDrawHurt::DrawHurt() {
  if (!destroyed) DestroySelf();
}

// ---- SkillFovScale ----

void SkillFovScale::StartSkill(float /*speed*/) {
  if (destroyed) return;
  SceneEntity* caster = CasterOnObject(*this);
  if (Config::User_Config::blockShakeCamera != 0 && caster) {
    engine::SceneObject* object = caster->GetSceneObject();
    // The arguments run toTime, resetTime, stayTime, which is not the order in which the fields
    // are declared.
    object->GetOrAddComponent<FovScale>()->SetFovValue(delay, fov, toTime, resetTime, stayTime, object);
  }
  DestroySelf();
}

// ---- SkillLineWave ----

void LineWaveParam::SetLinewaveScale(float value) const {
  if (mat) mat->SetFloat(SkillLineWave::kWaveScale, value * 0.1f + offset);
}

void SkillLineWave::OnCreate() {
  const float scaleZ = GetTransform()->LocalScale().z;
  for (engine::Renderer* renderer : GetSceneObject()->GetComponentsInChildren<engine::Renderer>()) {
    std::shared_ptr<engine::Material> material = renderer->GetSharedMaterial();
    const engine::Shader* shader = material ? material->GetShader() : nullptr;
    if (!shader || shader->Name() != kShader) continue;
    // Takes out the share due to the length at creation. With z scale 2 and a wave scale of 0.5
    // the offset is 0.3; a beam of length 10 then gets 10 × 0.1 + 0.3 = 1.3.
    lineWaves.push_back({material, material->GetFloat(kWaveScale) - 0.1f * scaleZ});
  }
}

void SkillLineWave::OnUpdate() {
  const engine::SceneObject* to = target.Get();
  if (!to) return;
  engine::Transform* self = GetTransform();
  const engine::Vector3 end = to->GetTransform()->Position();
  distance = engine::Vector3::Distance(self->Position(), end);
  // A lastDistance of 0 means that nothing has been applied yet, so the first update with a target
  // always goes through.
  if (distance == lastDistance && lastDistance != 0) return;
  self->LookAt(end);
  self->SetLocalScale({1, 1, distance});
  for (const LineWaveParam& wave : lineWaves) wave.SetLinewaveScale(distance);
  lastDistance = distance;
}

void SkillLineWave::OnDisable() {
  target = nullptr;
  distance = 0;
  // Without this reset, a reused beam whose new target is exactly as far away as the old one would
  // skip its first aim.
  lastDistance = 0;
}
