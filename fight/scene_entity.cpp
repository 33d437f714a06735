#include "fight/scene_entity.h"

#include "fight/fight_manager.h"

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
