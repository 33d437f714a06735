#include "fight/role_manager.h"

#include "engine/core/scene_object.h"
#include "skill/skill_effect_cache.h"

void RoleManager::CreateAudioListener() {
  engine::SceneObject* holder = engine::SceneObject::Create("AudioListener");
  audioListener = holder->AddComponent<engine::AudioListener>();
  holder->GetTransform()->SetParent(nullptr);
  engine::KeepAcrossLoads(holder);
}

void RoleManager::Init() {
  Cache = std::make_unique<Quillmore::RoleEntity::CharacterCache>();
  Cache->OnInit();
}

engine::SceneObject* RoleManager::LoadCachePrefabBundle(std::string_view path) {
  return SkillEffectCache::LoadCachePrefabBundle(path);
}

engine::SceneObject* RoleManager::CreateEffect(std::string_view path, engine::Transform* parent) {
  return SkillEffectCache::CreateEffect(path, parent);
}

void RoleManager::RecycleEffect(engine::SceneObject* effGo) {
  SkillEffectCache::RecycleEffect(effGo);
}
