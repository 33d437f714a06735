/*
 * Keeps a skill object alive until its parts are done, and gives the parts shared lookups for
 * transforms, prototypes, components, layers and fight speed. SetComponentCount has to run first;
 * each finishing part then lowers the Skill's count through DestroySelf, and OnFixedStep reads
 * that count. Lookups of children by name share one cache, emptied on an engine reset.
 */
#include "skill/template/skill_base.h"

#include "core/sound_manager.h"
#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "fight/fight_manager.h"
#include "fight/scene_entity.h"

void SkillBase::StartSkill(float /*speed*/) {}

// Nothing here stops a second call, which would lower the count twice for one part, so callers
// test `destroyed` first.
void SkillBase::DestroySelf() {
  if (Skill* s = skill.Get(); s && s->componentCount() > 0) s->Decrease();
  destroyed = true;
}

ChildNameCache& SkillBase::childrenCacher() {
  static auto* cache = [] {
    auto* made = new ChildNameCache();
    // A new run in the same process reuses no list of the old one.
    engine::Engine::AddResetListener([] { ClearCache(); });
    return made;
  }();
  return *cache;
}

engine::Handle<Brimwick::SoundManager>& SkillBase::soundMgr() {
  static engine::Handle<Brimwick::SoundManager> manager;
  return manager;
}

engine::Transform* SkillBase::Find(engine::Transform* parent, std::string_view childname) {
  return childrenCacher().Find(parent, childname);
}

void SkillBase::ClearCache() {
  childrenCacher().Clear();
}

engine::Transform* SkillBase::MountPoint(SceneEntity* unit, std::string_view name) {
  if (!unit) return nullptr;
  engine::SceneObject* model = unit->model.Get();
  engine::Transform* root = model ? model->GetTransform() : unit->GetTransform();
  if (engine::Transform* found = Find(root, name)) return found;
  return unit->GetTransform();
}

engine::SceneObject* SkillBase::TemplateOf(engine::Object* setting) {
  if (auto* asset = dynamic_cast<engine::TemplateAsset*>(setting)) return asset->Prototype();
  return dynamic_cast<engine::SceneObject*>(setting);
}

engine::Component* SkillBase::GetOrAddNamed(engine::SceneObject* object, std::string_view typeName) {
  const engine::TypeInfo* type = engine::TypeRegistry::Find(typeName);
  if (!type || !object) return nullptr;
  if (engine::Component* found = object->GetComponent(*type)) return found;
  return object->AddComponent(*type);
}

float SkillBase::FightSpeed() {
  return FightManager::Instance()->fightSpeed();
}

void SkillBase::SetParticleLayer(engine::Transform* particle) {
  const int layer = engine::Layers::NameToLayer("RoleEffect");
  if (!particle || layer < 0) return;
  for (engine::Transform* t : particle->GetSceneObject()->GetComponentsInChildren<engine::Transform>(true))
    t->GetSceneObject()->SetLayer(layer);
}

void Skill::SetComponentCount() {
  // A recount would bring back finished parts, since their components stay on the object: with 4
  // counted and 2 done it would jump from 2 to 4 and no longer come down to 1.
  if (componentCount_ != 0) return;
  skillbase_.clear();
  for (SkillBase* part : GetSceneObject()->GetComponents<SkillBase>()) skillbase_.emplace_back(part);
  componentCount_ = static_cast<int>(skillbase_.size());
}

void Skill::Decrease() {
  if (componentCount_ > 0) --componentCount_;
}

void Skill::OnFixedStep() {
  // The Skill counts itself, so with three other parts the count runs 4, 3, 2, 1.
  if (componentCount_ == 1) engine::DestroyImmediate(GetSceneObject());
}

void Skill::OnDestroy() {
  // Zeroed before the action runs, so a part that finishes during it finds nothing to lower.
  componentCount_ = 0;
  if (onDestory) {
    // The action may reach back into this object's caster; keep it alive for the call.
    std::function<void(bool)> action = onDestory;
    action(needDestoryCastSkill);
  }
}

void SendTargetEventBase::DestroySelf() {
  // Chosen by static type: a call through a SkillBase pointer skips this cancel.
  CancelAllCalls();
  SkillBase::DestroySelf();
}
