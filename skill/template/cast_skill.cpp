/*
 * Starts skill templates for the unit on the same scene object and keeps track of the running
 * instances. StartSkill creates the instance, lists it in `curSkills` under the skill id and fills
 * in caster and targets; SetSkillInfo is then called with the returned Skill to wire its parts and
 * set them going. When a skill ends, its onDestory callback takes it off the list, while disabling
 * the component destroys whatever is still listed.
 */
#include "skill/template/cast_skill.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "fight/fight_manager.h"
#include "fight/role_manager.h"
#include "fight/scene_entity.h"
#include "resources/resource_manager.h"

namespace {

// Gives null both for an id that is not registered and for a registered unit that no longer
// exists.
SceneEntity* Registered(int id) {
  engine::Handle<SceneEntity> unit;
  return RoleManager::sceneEntities().TryGetValue(id, unit) ? unit.Get() : nullptr;
}

}  // namespace

void CastSkill::OnStart() {
  selfTrans = GetTransform();
}

void CastSkill::OnDisable() {
  ClearAllSkill();
}

Skill* CastSkill::StartSkill(int skillId, const std::string& prefabPath, int target_id,
                             engine::Vector3 targetPos, bool needFeedback,
                             const std::vector<std::vector<int>>& targetIds, engine::Vector3 movePos) {
  // Looked up on first use and again if the handle has become empty.
  if (!_self) _self = GetSceneObject()->GetComponent<SceneEntity>();
  if (!_self) return nullptr;
  engine::SceneObject* prefab =
      Quillmore::Resources::ResourceManager::LoadPrefabBundle(std::string(kTemplateFolder) + prefabPath);
  if (!prefab) {
    engine::Log::Error("找不到prefab" + prefabPath);
    return nullptr;
  }
  // Only the root's components are wired; a root without its Skill could never end.
  if (!prefab->GetComponent<Skill>()) {
    engine::Log::Error("the skill template '{}' has no Skill on its root", prefabPath);
    return nullptr;
  }
  engine::SceneObject* instance = engine::Instantiate(*prefab);
  const std::string name = std::to_string(skillId);
  instance->SetName(name);
  curSkills.insert_or_assign(name, engine::Handle<engine::SceneObject>(instance));

  Skill* skill = instance->GetComponent<Skill>();
  skill->startGo = _self;
  skill->orgPos = GetTransform()->LocalPosition();
  skill->movePos = movePos;
  skill->needDestoryCastSkill = false;
  if (SceneEntity* target = Registered(target_id)) skill->targetGo = target;
  skill->targetPos = targetPos;
  if (!skill->onDestory) {
    engine::Handle<CastSkill> self(this);
    engine::Handle<engine::SceneObject> object(instance);
    // Captures handles and a copy of the name, because the callback may run after the caster or
    // the instance is gone.
    skill->onDestory = [self, object, name](bool destroyCaster) {
      CastSkill* caster = self.Get();
      if (!caster) return;
      // A later skill of the same id may hold the name by now; it stays listed.
      auto it = caster->curSkills.find(name);
      if (it != caster->curSkills.end() && (!it->second || it->second.Get() == object.Get()))
        caster->DestroySkill(name);
      if (destroyCaster) engine::Destroy(caster->GetSceneObject());
    };
  }
  // Unknown ids are left out, but their group is still added, so group positions match
  // `targetIds`: {{1, 2}, {9}} with 9 unregistered gives a group of two and an empty one.
  for (const std::vector<int>& ids : targetIds) {
    std::vector<engine::Handle<SceneEntity>> group;
    for (int id : ids)
      if (SceneEntity* unit = Registered(id)) group.emplace_back(unit);
    skill->targetGos.push_back(std::move(group));
  }
  skill->needFeedback = needFeedback;
  return skill;
}

void CastSkill::SetSkillInfo(Skill* skill, int skillType, bool /*showEff*/) {
  if (!skill || !skill->IsAlive()) {
    engine::Log::Error("no skill component found in " + GetSceneObject()->Name());
    return;
  }
  skill->SetComponentCount();
  // Starting a part or sending a message may destroy the skill. This handle then reads as none,
  // and the check after the switch stops before `skill` is used again.
  const engine::Handle<Skill> root(skill);
  for (const auto& part : skill->skillbase()) {
    if (SkillBase* p = part.Get()) {
      p->skill = root;
      p->enableParticle = true;
    }
  }
  // Types 1 and 3 just send their message and start no part here. Any other value starts the parts
  // at the fight speed; type 0 first turns off sendTargetEvent on the parts that have it.
  switch (skillType) {
    case 1:
      skill->GetSceneObject()->SendMessage("ApplyTargetEvent");
      break;
    case 3:
      skill->GetSceneObject()->SendMessage("ClearTargetEvent");
      break;
    default: {
      if (skillType == 0)
        for (const auto& part : skill->skillbase())
          if (auto* sender = dynamic_cast<SendTargetEventBase*>(part.Get())) sender->sendTargetEvent = false;
      const float speed = FightManager::Instance()->fightSpeed();
      // A part may end the skill while it starts; the handles read as none then.
      // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy the comment above needs
      const std::vector<engine::Handle<SkillBase>> parts = skill->skillbase();
      for (const auto& part : parts)
        if (SkillBase* p = part.Get()) p->StartSkill(speed);
      break;
    }
  }
  if (!root) return;
  engine::Transform* t = skill->GetTransform();
  // Parent first, since the zero position is meant relative to the caster's transform.
  t->SetParent(selfTrans.Get());
  t->SetLocalPosition(engine::Vector3::Zero);
}

void CastSkill::DestroySkill(const std::string& key) {
  // Forgets the entry only; the object itself is not destroyed here.
  curSkills.erase(key);
}

void CastSkill::ClearAllSkill() {
  // Each destruction calls back into DestroySkill; work on a copy.
  const auto skills = std::move(curSkills);
  // A moved-from map has unspecified content, so it is emptied explicitly before the callbacks
  // look into it.
  curSkills.clear();
  for (const auto& [name, object] : skills)
    if (object) engine::Destroy(object.Get());
}

void CastSkill::Recycle() {
  // Unlike ClearAllSkill, this leaves the instances running; their callbacks later find no entry
  // to remove.
  curSkills.clear();
}
