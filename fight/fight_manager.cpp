#include "fight/fight_manager.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "foundation/ienumerator_tool.h"
#include "skill/skill_event_manager.h"

void FightManager::Init() {
  GetSceneObject()->AddComponent<IEnumeratorTool>();
  SkillManagerInit();
}

void FightManager::SkillManagerInit() {
  for (const engine::TypeInfo* type : engine::TypeRegistry::All())
    Zal::Skill::SkillEventManager::Inst().CheckType(*type);
}
