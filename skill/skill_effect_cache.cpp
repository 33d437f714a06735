/*
 * Hands out skill effect instances from one pool and takes them back, all through a single
 * instance made on demand. CreateEffect loads the template, spawns from it and returns the effect
 * inactive; RecycleEffect ends its use, either back in the pool or destroyed.
 */
#include "skill/skill_effect_cache.h"

#include "engine/log/log.h"
#include "resources/resource_manager.h"

SkillEffectCache* SkillEffectCache::cache() {
  static std::unique_ptr<SkillEffectCache> instance;
  if (!instance) {
    // Stored before OnInit runs, so a call to cache() from within it would find this object and
    // not make a second.
    instance = std::make_unique<SkillEffectCache>();
    instance->OnInit();
  }
  return instance.get();
}

void SkillEffectCache::OnInit() {
  CacheControl::OnInit();
  skillEffectPool = Quillmore::PoolCache::CachePoolAsync("SkillEffect", 50);
}

void SkillEffectCache::Destroy() {
  // The static instance itself stays, so cache() does not run OnInit again afterwards.
  CacheControl::Destroy();
  skillEffectPool.Destroy(true);
}

engine::SceneObject* SkillEffectCache::LoadCachePrefabBundle(std::string_view path) {
  engine::SceneObject* prefab =
      Quillmore::Resources::ResourceManager::LoadCachePrefabBundle(&SkillEffectPool(), path);
  if (!prefab) engine::Log::Warning("can't find asset: {}", path);
  return prefab;
}

engine::SceneObject* SkillEffectCache::CreateEffect(std::string_view path, engine::Transform* parent) {
  engine::SceneObject* prefab = LoadCachePrefabBundle(path);
  if (!prefab) return nullptr;
  engine::Transform* instance = SkillEffectPool().Spawn(prefab, parent);
  if (!instance) return nullptr;
  engine::SceneObject* effect = instance->GetSceneObject();
  // Switched off before it is moved, so it is not active while being placed. Rotation is not set
  // here.
  effect->SetActive(false);
  instance->SetParent(parent, false);
  instance->SetLocalScale(engine::Vector3::One);
  instance->SetLocalPosition(engine::Vector3::Zero);
  return effect;
}

void SkillEffectCache::RecycleEffect(engine::SceneObject* effGo) {
  if (!effGo) return;
  effGo->GetTransform()->SetLocalPosition(engine::Vector3::One);
  Quillmore::PoolCache::CachePoolAsync& pool = SkillEffectPool();
  // Not out of the pool: there is no pool (never made, or destroyed since), or it is no instance of it.
  if (!pool.IsSpawned(effGo->GetTransform())) {
    // The return below keeps the destroyed object from reaching Despawn.
    engine::DestroyImmediate(effGo);
    return;
  }
  pool.Despawn(effGo->GetTransform());
}
