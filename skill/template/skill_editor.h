#pragma once
// SkillEditor: the controller of a developer scene in which a designer places up to four fight units by
// hand (one attacker, three targets) at the fixed battle places and tries a template skill on them. Eleven
// text fields and two buttons are bound to it in the scene data ("SkillEditor", RegisterSkillEditorScene).
// The add button replaces every registered unit by the ones the fields name; the play button checks the
// fields, works out the target position and the target group and casts the skill through the attacker's
// casting component. Ids that are not whole numbers, that name no battle place or no placed unit are
// logged with the field and the text; nothing is cast then. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/ui/input_field.h"
#include "skill/template/skill_base.h"

class SceneEntity;

class SkillEditor : public engine::Component {
  ZR5_TYPE(SkillEditor, engine::Component, "SkillEditor")

 public:
  static constexpr const char* kSceneName = "SkillEditor";
  static constexpr const char* kEntityPrefab = "Prefab/other/fightEntity";
  // "Prefab/Models/Ship/{res}/{res}_{b or r}": the blue model for side 1, the red one for side 2.
  static constexpr const char* kModelFolder = "Prefab/Models/Ship/";

  static void Describe(engine::TypeBuilder<SkillEditor>& t) {
    t.Field("attackerResInput", &SkillEditor::attackerResInput)
        .Field("attackerPosInput", &SkillEditor::attackerPosInput)
        .Field("targetRes1Input", &SkillEditor::targetRes1Input)
        .Field("targetPos1Input", &SkillEditor::targetPos1Input)
        .Field("targetRes2Input", &SkillEditor::targetRes2Input)
        .Field("targetPos2Input", &SkillEditor::targetPos2Input)
        .Field("targetRes3Input", &SkillEditor::targetRes3Input)
        .Field("targetPos3Input", &SkillEditor::targetPos3Input)
        .Field("skillNoInput", &SkillEditor::skillNoInput)
        .Field("skillPrefabInput", &SkillEditor::skillPrefabInput)
        .Field("skillTypeInput", &SkillEditor::skillTypeInput)
        .Field("targetPos", &SkillEditor::targetPos)
        .Method("OnAddShipClick", &SkillEditor::OnAddShipClick)
        .Method("OnPlaySkillClick", &SkillEditor::OnPlaySkillClick)
        .Method("AutoRecycle", &SkillEditor::AutoRecycle);
  }

  // Clears the fight-unit registry, then places each pair of fields (attacker, targets 1 to 3) whose
  // resource and id texts are both given; a pair whose id is no battle place is logged and skipped.
  void OnAddShipClick();
  // Checks the fields, works out the target position and the group (the main target alone) and casts the
  // skill: the attacker's StartSkill and SetSkillInfo with the skill's type (castSkill, none when nothing
  // was cast).
  void OnPlaySkillClick();
  // Places a unit at the battle place `id` (side 1 below 201) with its side's rotation and scale.
  void AddFighter(int id, const std::string& resNo);
  // Nothing; its delayed calls are cancelled when the editor is disabled.
  void AutoRecycle() {}

  // The battle place an id text names: a whole number from 101 to 106 or 201 to 206; none, with `why` set,
  // for anything else.
  static std::optional<int> BattlePlace(std::string_view text, std::string& why);
  // The whole number a text holds (spaces round it allowed); none for anything else.
  static std::optional<int> WholeNumber(std::string_view text);

  engine::Handle<engine::InputField> attackerResInput;
  engine::Handle<engine::InputField> attackerPosInput;
  engine::Handle<engine::InputField> targetRes1Input;
  engine::Handle<engine::InputField> targetPos1Input;
  engine::Handle<engine::InputField> targetRes2Input;
  engine::Handle<engine::InputField> targetPos2Input;
  engine::Handle<engine::InputField> targetRes3Input;
  engine::Handle<engine::InputField> targetPos3Input;
  engine::Handle<engine::InputField> skillNoInput;
  engine::Handle<engine::InputField> skillPrefabInput;
  engine::Handle<engine::InputField> skillTypeInput;

  engine::Handle<SceneEntity> attacker;
  engine::Handle<SceneEntity> mainTarget;
  std::vector<engine::Handle<SceneEntity>> targetList;
  engine::Vector3 targetPos;
  // The skill the play button cast last.
  engine::Handle<Skill> castSkill;

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine AddFighterCt(int id, std::string resNo, int camp, engine::Vector3 pos,
                               engine::Vector3 rotation, engine::Vector3 scale);
  // The registered unit an id field names; none with `message` and the reason logged.
  SceneEntity* UnitOf(const engine::Handle<engine::InputField>& field, const char* message) const;
};

// Registers the scene "SkillEditor": a canvas with the editor, its eleven fields and its two buttons.
void RegisterSkillEditorScene();
