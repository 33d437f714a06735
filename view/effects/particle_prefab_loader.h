#pragma once
// Effects loaded by name through the shared effect pool "ParticlePool", in fight scenes, on character
// models and inside panels. ParticleCache owns the pool; ParticlePrefabLoader is both the effect holder, a
// component on effect templates and models that spawns its child effects from the pool a little after it
// is enabled and lifts its renderers' sorting orders above the panel or model that holds it, and the
// scripts' static loaders. Skill effects come from the skill system's own pool. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_pool_async.h"

// The cache of the shared effect pool, made on first use through ParticlePrefabLoader::cache().
class ParticleCache : public Quillmore::PoolCache::CacheControl {
  ZR5_TYPE(ParticleCache, Quillmore::PoolCache::CacheControl, "ParticleCache")

 public:
  static constexpr const char* kPoolName = "ParticlePool";
  static constexpr int kLimitCount = 5;

  // Registers with the cache manager, then makes the pool: no owner, limit count 5, not kept across scene
  // loads (its spawn pool is made at the first spawn).
  void OnInit() override;
  // Unregisters, then destroys the pool with its objects; the next spawn makes a fresh one.
  void Destroy() override;

  Quillmore::PoolCache::CachePoolAsync* ParticlePool() const { return particlePool.get(); }

 private:
  std::unique_ptr<Quillmore::PoolCache::CachePoolAsync> particlePool;
};

class ParticlePrefabLoader : public engine::Component {
  ZR5_TYPE(ParticlePrefabLoader, engine::Component, "ParticlePrefabLoader")

 public:
  static void Describe(engine::TypeBuilder<ParticlePrefabLoader>& t) {
    t.Field("prefabs", &ParticlePrefabLoader::prefabs)
        .Field("scale", &ParticlePrefabLoader::scale)
        .Field("position", &ParticlePrefabLoader::position)
        .Field("rotation", &ParticlePrefabLoader::rotation)
        .Field("orderOffset", &ParticlePrefabLoader::orderOffset)
        .Field("isModel", &ParticlePrefabLoader::isModel)
        .Field("needScale", &ParticlePrefabLoader::needScale)
        .Field("rendererScale", &ParticlePrefabLoader::rendererScale);
  }

  // One recorded local pose of a direct child.
  struct DefaultValue {
    engine::Vector3 localPostion;
    engine::Vector3 localScale;
    engine::Quaternion localRotation;
    // "Df dump:\nPosition: {0}\nScale: {1}\nQuaternion: {2}".
    std::string ToString() const;
  };

  static constexpr float kLoadDelay = 0.2f;
  static constexpr const char* kAreaProperty = "_Area";
  static constexpr const char* kCanvasEffectLayer = "UIEffect";
  // The clip area written to renderers under a canvas.
  static constexpr engine::Vector4 m_area{-1000, -1000, 1000, 1000};

  // Effects spawned as children; null entries are skipped.
  std::vector<engine::Handle<engine::SceneObject>> prefabs;
  // Empty, or one entry per prefab: local scale (empty: 1), position (empty: the origin) and Euler
  // rotation in degrees (empty: none) of each child. A shorter list gives the missing entries the empty
  // list's value.
  std::vector<engine::Vector3> scale;
  std::vector<engine::Vector3> position;
  std::vector<engine::Vector3> rotation;
  // Added to every sorting order the holder sets.
  std::int32_t orderOffset = 0;
  // The holder sits on a character model.
  bool isModel = false;
  // With isModel, each renderer's local scale is reset to rendererScale.
  bool needScale = true;
  // 0 stands for 1. The model loader sets it from the model's particle scale offset.
  float rendererScale = 0;
  // The holder's sorting orders are in force.
  bool hasResetOrder = false;
  // The caller's sorting order; 0 or less means none.
  std::int32_t m_userOrder = 0;
  // The children spawned from prefabs, in spawn order.
  std::vector<engine::Handle<engine::Transform>> spawnedTrans;
  // Every renderer under the holder, inactive included, collected once.
  std::vector<engine::Handle<engine::Renderer>> renderers;
  // The recorded local pose of each direct child, and each renderer's order before the holder first changed
  // it.
  std::vector<std::pair<engine::Handle<engine::Transform>, DefaultValue>> defaultMaps;
  std::vector<std::pair<engine::Handle<engine::Renderer>, std::int32_t>> defaultSortingOrders;

  // The shared cache; made and initialised on first use.
  static ParticleCache* cache();
  // A pooled effect under `parent` with a holder (added when missing), at the local origin, sorted by
  // `userOrder` once its routine runs; `customOrder` is not used. None, with an error, when the asset
  // does not exist.
  static engine::SceneObject* LoadParticlePrefabDynamical(const std::string& assetName,
                                                          engine::Transform* parent, bool customOrder = false,
                                                          std::int32_t userOrder = 0);
  // A pooled effect without a holder under `parent`, at local (1, 1, 1); none, with the error "can't find
  // asset: <name>", when the asset does not exist.
  static engine::SceneObject* LoadSceneParticleDynamical(const std::string& assetName,
                                                         engine::Transform* parent);
  // Puts the holder's children back in their recorded poses and returns the object to the pool.
  static void ClearParticlePrefab(engine::SceneObject* particlePrefab);
  // An unpooled copy under `parent` at the local origin with scale 1, sorted by the canvas above it; none,
  // with an error, when the asset does not exist.
  static engine::SceneObject* LoadParticlePrefabStatic(const std::string& assetName,
                                                       engine::Transform* parent);
  // The objects of the active renderers under `effect`, and their descendants, go to the named layer.
  static void SetParticleLayer(engine::Transform* effect, const std::string& LayerName);
  // Multiplies the local scale of the active renderers under `effect`.
  static void SetParticleScale(engine::Transform* effect, float scale);
  // Destroys the shared pool and everything in it (the scene-change clean-up).
  static void Clear();
  // Every renderer under `go`, inactive included, takes the sorting order of the canvas above it when that
  // is above 0.
  static void SetParticleDepth(engine::SceneObject* go);

  // Direct children back in their recorded poses.
  void ClearSelf();
  // The canvas's sorting order while the holder's orders are in force; 0 otherwise.
  std::int32_t GetLastSortingOrder() const;
  void RebindDynmacBonesDeal(std::int32_t sortingOrder);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine LoadParticle();
  void CollectRenderers();
  const std::int32_t* RecordedOrder(const engine::Renderer* renderer) const;
  void RestoreOrders();
  // "_Area" on the active renderers under `go`, through the shared block.
  static void SetArea(engine::SceneObject* go);

  static inline std::unique_ptr<engine::MaterialPropertyBlock> _MBP;
};
