/*
 * Turns the text of the editor's fields into placed units and a skill cast. The add button parses
 * each pair of fields and starts a loading routine per unit, which enters the unit in the
 * RoleManager registry under its battle place. The play button finds the units there through
 * UnitOf, so a unit can be used only once its routine has got that far. The last part builds the
 * scene in code and binds the fields and buttons to the editor.
 */
#include "skill/template/skill_editor.h"

#include <charconv>
#include <cstddef>

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "fight/character_entity.h"
#include "fight/role_manager.h"
#include "fight/scene_entity.h"
#include "foundation/scene/engine_tools.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "skill/skill_const.h"
#include "skill/template/cast_skill.h"

namespace {

// A field that is not bound reads as empty text, so callers treat it like one left blank.
std::string TextOf(const engine::Handle<engine::InputField>& field) {
  const engine::InputField* f = field.Get();
  return f ? f->GetText() : std::string();
}

// Strips spaces and tabs only. The result is a view into the caller's text and must not outlive
// it.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<int> SkillEditor::WholeNumber(std::string_view text) {
  const std::string_view t = Trimmed(text);
  int value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // from_chars stops at the first character it cannot use, so the end must be checked too: " 103 "
  // gives 103, while "12a" stops after 12 and is refused. A number too large for int comes back as
  // an error, and a leading plus sign is not accepted.
  if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::optional<int> SkillEditor::BattlePlace(std::string_view text, std::string& why) {
  const std::optional<int> id = WholeNumber(text);
  if (!id) {
    // `why` is written only on failure; on success it keeps whatever the caller had in it.
    why =
        Trimmed(text).empty() ? std::string("no id given") : fmt::format("'{}' is not a whole number", text);
    return std::nullopt;
  }
  if (!((*id >= 101 && *id <= 106) || (*id >= 201 && *id <= 206))) {
    why = fmt::format("{} is no battle place (101 to 106, 201 to 206)", *id);
    return std::nullopt;
  }
  return id;
}

void SkillEditor::OnAddShipClick() {
  // The editor lets go of its units before the registry is cleared, so no handle from the previous
  // setup is carried into the next cast.
  attacker = nullptr;
  mainTarget = nullptr;
  targetList.clear();
  if (RoleManager* roles = RoleManager::Instance()) roles->Clear();
  const std::pair<const engine::Handle<engine::InputField>*, const engine::Handle<engine::InputField>*>
      pairs[] = {{&attackerResInput, &attackerPosInput},
                 {&targetRes1Input, &targetPos1Input},
                 {&targetRes2Input, &targetPos2Input},
                 {&targetRes3Input, &targetPos3Input}};
  for (const auto& [res, pos] : pairs) {
    const std::string resNo = TextOf(*res);
    const std::string idText = TextOf(*pos);
    // A half-filled pair counts as unused and is skipped without a log entry.
    if (resNo.empty() || idText.empty()) continue;
    std::string why;
    const std::optional<int> id = BattlePlace(idText, why);
    if (!id) {
      engine::Log::Error("[策划]:技能编辑器 {}: {}", (*pos)->GetSceneObject()->Name(), why);
      continue;
    }
    AddFighter(*id, resNo);
  }
}

void SkillEditor::AddFighter(int id, const std::string& resNo) {
  // Place 203 belongs to side two and has index 2; place 101 has index 0 on side one. The index is
  // checked against the left list only, so both position lists must have the same length.
  const bool sideTwo = id > 200;
  // BattlePlace keeps ids in range; a direct call outside it places nothing rather than reading past a list.
  const int index = id - (sideTwo ? 201 : 101);
  if (index < 0 || index >= static_cast<int>(SkillConst::FIGHT_LEFT_POS_LIST.size())) {
    engine::Log::Error("[策划]:技能编辑器: {} is no battle place (101 to 106, 201 to 206)", id);
    return;
  }
  const engine::Vector3 pos = sideTwo ? SkillConst::FIGHT_RIGHT_POS_LIST[static_cast<std::size_t>(index)]
                                      : SkillConst::FIGHT_LEFT_POS_LIST[static_cast<std::size_t>(index)];
  const engine::Vector3 rotation = SkillConst::FIGHT_ROTATIONS[sideTwo ? 1 : 0];
  const float s = SkillConst::FIGHT_SCALES[sideTwo ? 1 : 0];
  // Only starts the routine: the unit may not be registered yet when this method returns.
  StartRoutine(AddFighterCt(id, resNo, sideTwo ? 2 : 1, pos, rotation, {s, s, s}));
}

// resNo is taken by value because the routine goes on after the caller's string is gone; a
// reference would dangle after the await.
engine::Routine SkillEditor::AddFighterCt(int id, std::string resNo, int camp, engine::Vector3 pos,
                                          engine::Vector3 rotation, engine::Vector3 scale) {
  RoleManager* roles = RoleManager::Instance();
  Quillmore::PoolCache::CachePoolAsync* pool = roles && roles->Cache ? roles->Cache->NormalPool() : nullptr;
  std::shared_ptr<Quillmore::Resources::ALoadOperation> op =
      Quillmore::Resources::ResourceManager::LoadCacheBundleAsync(pool, kEntityPrefab, ".prefab");
  co_await Quillmore::Resources::Await(op);
  engine::SceneObject* prefab = op->GetAsset<engine::SceneObject>();
  // The component is looked for on the prefab, before anything is instantiated, so a failed load
  // leaves no half-made object in the scene.
  SceneEntity* probe = prefab ? prefab->GetComponent<SceneEntity>() : nullptr;
  if (!probe) {
    engine::Log::Error("Role load error!{0}, {1}", kEntityPrefab, op->assetPath);
    co_return;
  }
  engine::SceneObject* instance = engine::Instantiate(*prefab);
  instance->SetName(fmt::format("Player_{0}", id));
  SceneEntity* unit = instance->GetComponent<SceneEntity>();
  engine::Transform* t = instance->GetTransform();
  t->SetLocalPosition(pos);
  t->SetLocalEulerAngles(rotation);
  t->SetLocalScale(scale);
  unit->id = id;
  unit->charData->shape = resNo;
  unit->charData->camp = camp;
  unit->entityType = RoleManager::EntityType::EntityType_Fighter;
  // The callback holds a handle, not the raw pointer, since the unit may be gone by the time its
  // model arrives. It then gives up quietly, as it does when the model or its mesh root is
  // missing.
  engine::Handle<SceneEntity> handle(unit);
  unit->InitCharRes(fmt::format("{0}{1}/{1}_{2}", kModelFolder, resNo, camp == 2 ? "r" : "b"),
                    [handle](CharacterEntity* holder) {
                      SceneEntity* u = handle.Get();
                      if (!u || !holder || !holder->MeshRoot()) return;
                      EngineTools::SetLayer(holder->GetSceneObject(), u->GetSceneObject()->Layer());
                      u->model = holder->MeshRoot()->GetSceneObject();
                      holder->MeshRoot()->SetLocalScale(engine::Vector3::One);
                    });
  // Registration does not depend on the model callback, so a unit can be found by its id even if
  // its model failed to load.
  RoleManager::sceneEntities().Set(id, handle);
}

// `message` names the field in the log; the reason is either the parse failure from BattlePlace or
// a valid place with no unit on it.
SceneEntity* SkillEditor::UnitOf(const engine::Handle<engine::InputField>& field, const char* message) const {
  const std::string text = TextOf(field);
  std::string why;
  const std::optional<int> id = BattlePlace(text, why);
  if (!id) {
    engine::Log::Error("{}: {}", message, why);
    return nullptr;
  }
  SceneEntity* unit = RoleManager::GetSceneEntityById(*id);
  if (!unit) engine::Log::Error("{}: no unit is placed at {}", message, *id);
  return unit;
}

void SkillEditor::OnPlaySkillClick() {
  // Cleared before the checks, so an early return cannot leave the previous cast's skill here.
  castSkill = nullptr;
  attacker = UnitOf(attackerPosInput, "攻击者信息错误");
  if (!attacker) return;
  mainTarget = UnitOf(targetPos1Input, "主要受击者信息错误");
  if (!mainTarget) return;
  targetList = {mainTarget};
  // Targets 2 and 3 are optional and are checked only: an empty field passes, but a filled one
  // that names no placed unit stops the cast. Neither joins targetList.
  if (!TextOf(targetPos2Input).empty() && !UnitOf(targetPos2Input, "受击者2信息错误")) return;
  if (!TextOf(targetPos3Input).empty() && !UnitOf(targetPos3Input, "受击者3信息错误")) return;
  const std::string prefab = TextOf(skillPrefabInput);
  const std::string noText = TextOf(skillNoInput);
  const std::string typeText = TextOf(skillTypeInput);
  if (prefab.empty() || noText.empty() || typeText.empty()) {
    engine::Log::Error("技能信息错误");
    return;
  }
  const std::optional<int> skillNo = WholeNumber(noText);
  const std::optional<int> skillType = WholeNumber(typeText);
  if (!skillNo || !skillType) {
    // If skillNo was parsed, the type must be the one that failed; otherwise the number is shown,
    // even when both are wrong.
    engine::Log::Error("技能信息错误: '{}' is not a whole number", skillNo ? typeText : noText);
    return;
  }
  SceneEntity* a = attacker.Get();
  SceneEntity* main = mainTarget.Get();
  // Type 1 aims at the main target itself. Other types aim at a fixed middle position chosen by
  // the attacker's side: an attacker at 103 has camp 1 and takes entry 1, one at 203 has camp 2
  // and takes entry 0.
  if (*skillType == 1)
    targetPos = main->GetTransform()->Position();
  else
    targetPos = SkillConst::FIGHT_TARGET_MID_POS_LIST[a->charData->camp == 1 ? 1 : 0];
  std::vector<int> group;
  for (const auto& target : targetList)
    if (target) group.push_back(target->id);
  CastSkill* caster = a->GetSceneObject()->GetOrAddComponent<CastSkill>();
  // The ids go in as one group inside a list of groups, hence the braces round `group`.
  Skill* skill =
      caster->StartSkill(*skillNo, prefab, main->id, targetPos, false, {group}, engine::Vector3::Zero);
  if (!skill) return;
  castSkill = skill;
  // Needs the skill that StartSkill returned, so it can run only after a successful start.
  caster->SetSkillInfo(skill, *skillType, true);
}

void SkillEditor::OnDisable() {
  CancelCalls("AutoRecycle");
}

void SkillEditor::OnDestroy() {
  attacker = nullptr;
  mainTarget = nullptr;
  targetList.clear();
}

// ---- the scene ----

namespace {

// The label child must be linked as textComponent here, because the input field and its text sit
// on different objects.
engine::InputField* Field(engine::Transform* parent, const std::string& name) {
  engine::SceneObject* object = engine::SceneObject::Create(name, parent);
  engine::SceneObject* label = engine::SceneObject::Create("Text", object->GetTransform());
  auto* field = object->AddComponent<engine::InputField>();
  field->textComponent = label->AddComponent<engine::Text>();
  return field;
}

// The click target is stored as a method name, so it must match a name registered in
// SkillEditor::Describe; the compiler does not notice a mismatch.
void Button(engine::Transform* parent, const std::string& name, SkillEditor* editor, const char* method) {
  engine::SceneObject* object = engine::SceneObject::Create(name, parent);
  engine::SceneObject::Create("Text", object->GetTransform())->AddComponent<engine::Text>()->text = name;
  object->AddComponent<engine::Button>()->onClick.persistentCalls.push_back(
      {engine::Handle<engine::Component>(editor), method});
}

void BuildSkillEditorScene() {
  engine::SceneObject* root = engine::SceneObject::Create("SkillEditor");
  // Kept inactive while it is being built, so the editor does not become active before its fields
  // and buttons are bound.
  root->SetActive(false);
  root->AddComponent<engine::Canvas>();
  engine::Transform* t = root->GetTransform();
  auto* editor = root->AddComponent<SkillEditor>();
  editor->attackerResInput = Field(t, "attackerResInput");
  editor->attackerPosInput = Field(t, "attackerPosInput");
  editor->targetRes1Input = Field(t, "targetRes1Input");
  editor->targetPos1Input = Field(t, "targetPos1Input");
  editor->targetRes2Input = Field(t, "targetRes2Input");
  editor->targetPos2Input = Field(t, "targetPos2Input");
  editor->targetRes3Input = Field(t, "targetRes3Input");
  editor->targetPos3Input = Field(t, "targetPos3Input");
  editor->skillNoInput = Field(t, "skillNoInput");
  editor->skillPrefabInput = Field(t, "skillPrefabInput");
  editor->skillTypeInput = Field(t, "skillTypeInput");
  Button(t, "AddShipButton", editor, "OnAddShipClick");
  Button(t, "PlaySkillButton", editor, "OnPlaySkillClick");
  root->SetActive(true);
}

}  // namespace

void RegisterSkillEditorScene() {
  // Hands over the builder without calling it; the scene's objects are created only when the
  // builder runs.
  engine::Scenes::Register(SkillEditor::kSceneName, BuildSkillEditorScene);
}
