#pragma once
// CastSkill: the casting component of a fight unit through which the scripts start template-built skills.
// StartSkill makes an instance of "Prefab/skill/Common/{name}" named after the skill id and fills in its
// Skill; SetSkillInfo counts and wires its parts and starts them (or sends them the hit messages). The
// skill objects are the scene's; curSkills only refers to them. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "skill/template/skill_base.h"

class CastSkill : public engine::Component {
  ZR5_TYPE(CastSkill, engine::Component, "CastSkill")

 public:
  // Skill kinds for the scripts.
  static constexpr int SKILL_SINGLE = 100;
  static constexpr int SKILL_AOE = 101;
  // Templates are "Prefab/skill/Common/{0}", the argument the template name.
  static constexpr const char* kTemplateFolder = "Prefab/skill/Common/";

  // A new skill object, its parts not started yet; none without a unit on this object, when the template
  // is missing (logged) or its root has no Skill (logged). Target ids that are not registered are left out.
  // A skill id already live replaces the entry in curSkills; the older object plays on to its end.
  Skill* StartSkill(int skillId, const std::string& prefabPath, int target_id, engine::Vector3 targetPos,
                    bool needFeedback, const std::vector<std::vector<int>>& targetIds,
                    engine::Vector3 movePos);
  // Counts (once) and wires the parts, then by skillType: 0 clears every sendTargetEvent and starts the
  // parts, 1 sends "ApplyTargetEvent", 3 sends "ClearTargetEvent", any other starts the parts. The skill
  // object then becomes a child of this unit at local position zero. `showEff` is not used.
  void SetSkillInfo(Skill* skill, int skillType, bool showEff);
  // Forgets `key`; the skill object is not touched.
  void DestroySkill(const std::string& key);
  // Destroys every skill object of this caster and forgets them.
  void ClearAllSkill();
  // Forgets every skill object without destroying any.
  void Recycle();

  // The live skill objects of this caster by object name (the skill id in decimal).
  std::map<std::string, engine::Handle<engine::SceneObject>> curSkills;
  // This component's transform, taken on its first frame.
  engine::Handle<engine::Transform> selfTrans;
  // The unit on the same object, looked up on first use.
  engine::Handle<SceneEntity> _self;

 protected:
  void OnStart() override;
  void OnDisable() override;
};
