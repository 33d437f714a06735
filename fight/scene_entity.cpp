#include "fight/scene_entity.h"

#include <fmt/format.h>

#include <exception>
#include <string>

#include "fight/fight_manager.h"
#include "foundation/util.h"

void SceneEntity::OnCreate() {
  charData = std::make_shared<EntityData>();
  Trans = GetTransform();
}

void SceneEntity::InitCharRes(std::string resPath, std::function<void(CharacterEntity*)> loadFinish) {
  CharacterEntity* holder = charEntity.Get();
  if (!holder) return;
  holder->OnLoadFinish = std::move(loadFinish);
  holder->OnLoad(std::move(resPath));
}

engine::Transform* SceneEntity::GetModelPos(std::string_view name) const {
  const CharacterEntity* holder = charEntity.Get();
  const engine::Transform* root = holder ? holder->MeshRoot() : nullptr;
  return root ? root->Find(name) : nullptr;
}

void SceneEntity::OnHurt() {
  if (skillCom) skillCom->OnBeHurt(1);
}

void SceneEntity::OnVictory() {
  if (skillCom) skillCom->OnVictory(nullptr);
}

void SceneEntity::OnBeHurtComplete() {
  FightManager::OnBeHurtComplete();
}

engine::Transform* SceneEntity::GetStatusEffParent(int type) const {
  if (!skillCom) return nullptr;
  switch (type) {
    case 1:
      return skillCom->GetTransformNode(SkillComponent::EFFECTPOINT);
    case 2:
      return skillCom->GetTransformNode(SkillComponent::BEHURTPOINT);
    case 3:
      return skillCom->GetTransformNode(SkillComponent::HEADPOINT);
    default:
      return nullptr;
  }
}

namespace {
engine::Routine HideModel(SceneEntity* unit) {
  co_await engine::WaitSeconds{2.0f};
  if (unit->model) unit->model->SetActive(false);
  unit->deadCo = {};
}
}  // namespace

void SceneEntity::Dead() {
  isDead = true;
  if (skillCom) skillCom->OnDeath();
  if (deadCo) StopRoutine(deadCo);
  deadCo = StartRoutine(HideModel(this));
}

void SceneEntity::DoRelive() {
  if (deadCo) StopRoutine(deadCo);
  deadCo = {};
  if (model) model->SetActive(true);
  isDead = false;
  if (skillCom) skillCom->OnRebirth();
}

void SceneEntity::ClearEffect() {
  const CharacterEntity* holder = charEntity.Get();
  engine::Transform* root = holder ? holder->MeshRoot() : nullptr;
  if (!root) return;
  for (std::string_view node : {"EffectPoint", "HurtPoint", "AtkPoint"})
    for (engine::Transform* child : root->Children())
      if (child->GetSceneObject()->Name() == node) Brimwick::Util::ClearChild(child);
}

void SceneEntity::Clear() {
  if (charData) charData->Clear();
  if (deadCo) StopRoutine(deadCo);
  deadCo = {};
  ClearEffect();
  if (CharacterEntity* holder = charEntity.Get()) holder->Clear();
  if (skillCom) skillCom->OnDestroy();
  skillCom.reset();
  isDead = false;
}

engine::Value EntityData::GetValueByKey(std::string_view key) const {
  auto it = extendInfo_.find(key);
  return it == extendInfo_.end() ? engine::Value() : it->second;
}

int EntityData::GetIntValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return 0;
  try {
    return Brimwick::Util::Int(it->second);
  } catch (const std::exception&) {
    return 0;
  }
}

float EntityData::GetFloatValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return 0;
  if (auto n = it->second.AsNumber()) return static_cast<float>(*n);
  if (auto text = it->second.To<std::string>()) {
    try {
      return std::stof(*text);
    } catch (const std::exception&) {
    }
  }
  return 0;
}

bool EntityData::GetBoolValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return false;
  if (auto b = it->second.To<bool>()) return *b;
  if (auto n = it->second.AsNumber()) return *n != 0;
  return false;
}

std::string EntityData::GetStringValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return {};
  if (auto text = it->second.To<std::string>()) return *text;
  if (auto n = it->second.AsInteger()) return std::to_string(*n);
  if (auto n = it->second.AsNumber()) return fmt::format("{}", *n);
  return {};
}

void EntityData::Clear() {
  shape.clear();
  name.clear();
  extend.clear();
  speed = dir = headYOffset = 0;
  camp = photo = score = grade = 0;
  shieldHp = shieldHpMax = 0;
  hprate = 1;
  extendInfo_.clear();
}
