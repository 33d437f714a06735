/*
 * Spawns named effects from one shared pool made on first use, and lets a holder component on an
 * effect spawn child effects and lift the sorting orders of its renderers. The static loaders
 * fetch a prefab, spawn or copy it and place it; the pooled one also sets fields on the holder,
 * whose routine reads them 0.2 seconds after each enable. The holder records each renderer's order
 * before changing it, so that disabling or destroying the holder can put it back. The loaders that
 * write the clip area share one property block, which must exist before SetArea runs.
 */
#include "view/effects/particle_prefab_loader.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "fmt/format.h"
#include "foundation/scene/engine_tools.h"
#include "resources/resource_manager.h"
#include "view/effects/effect_lifetime.h"

namespace {

using Quillmore::PoolCache::CachePoolAsync;
using Quillmore::Resources::ResourceManager;

// The reset listener is registered once, on the first call, however often the cache is made again.
// The caller gets a reference to the pointer itself, so cache() can fill it after a reset has
// emptied it.
std::unique_ptr<ParticleCache>& CacheInstance() {
  static std::unique_ptr<ParticleCache> instance;
  // The pool's objects go with an engine reset, so the cache goes too.
  static const bool registered = [] {
    engine::Engine::AddResetListener([] { instance.reset(); });
    return true;
  }();
  (void)registered;
  return instance;
}

CachePoolAsync* SharedPool() {
  return ParticlePrefabLoader::cache()->ParticlePool();
}

// A null parent counts as not being under a canvas.
bool UnderCanvas(const engine::Transform* t) {
  return t && engine::Canvas::Of(t->GetSceneObject());
}

// A timed recycle of the effect returns it to the shared pool rather than destroying it.
void HandPoolToAutoDestroy(engine::SceneObject* go) {
  if (auto* timer = go->GetComponent<AutoDestroy>()) timer->cachePool = SharedPool();
}

// With three prefabs and a single scale entry, index 0 gets that entry and indexes 1 and 2 get
// `none`.
template <typename V>
V EntryOr(const std::vector<V>& list, std::size_t i, const V& none) {
  return i < list.size() ? list[i] : none;
}

}  // namespace

// ---- ParticleCache ----

void ParticleCache::OnInit() {
  CacheControl::OnInit();
  particlePool = std::make_unique<CachePoolAsync>(kPoolName, nullptr, kLimitCount, false);
}

void ParticleCache::Destroy() {
  CacheControl::Destroy();
  // The pool object stays owned here after its contents are destroyed, so ParticlePool() still
  // returns it for later spawns.
  if (particlePool) particlePool->Destroy(true);
}

// ---- ParticlePrefabLoader: static operations ----

std::string ParticlePrefabLoader::DefaultValue::ToString() const {
  return fmt::format("Df dump:\nPosition: {}\nScale: {}\nQuaternion: {}", localPostion.ToString(),
                     localScale.ToString(), localRotation.ToString());
}

ParticleCache* ParticlePrefabLoader::cache() {
  std::unique_ptr<ParticleCache>& instance = CacheInstance();
  // Only an engine reset empties this pointer. Clear() leaves the instance in place, so OnInit
  // does not run again after it.
  if (!instance) {
    instance = std::make_unique<ParticleCache>();
    instance->OnInit();
  }
  return instance.get();
}

// Needs _MBP to exist, which both callers see to. Each renderer's block is read before "_Area" is
// added, so the properties it already carries are written back with it. Clearing keeps one
// renderer's values from reaching the next.
void ParticlePrefabLoader::SetArea(engine::SceneObject* go) {
  for (engine::Renderer* renderer : go->GetComponentsInChildren<engine::Renderer>()) {
    renderer->GetPropertyBlock(*_MBP);
    _MBP->SetVector(kAreaProperty, m_area);
    renderer->SetPropertyBlock(*_MBP);
    _MBP->Clear();
  }
}

engine::SceneObject* ParticlePrefabLoader::LoadParticlePrefabDynamical(const std::string& assetName,
                                                                       engine::Transform* parent,
                                                                       bool /*customOrder*/,
                                                                       std::int32_t userOrder) {
  if (!_MBP) _MBP = std::make_unique<engine::MaterialPropertyBlock>();
  CachePoolAsync* pool = SharedPool();
  engine::SceneObject* prefab = ResourceManager::LoadCachePrefabBundle(pool, assetName);
  // Spawn is not called without a prefab, and a failed spawn ends in the same error as a missing
  // asset.
  engine::Transform* spawned = prefab ? pool->Spawn(prefab, parent) : nullptr;
  if (!spawned) {
    engine::Log::Error("can't find asset: {}", assetName);
    return nullptr;
  }
  engine::SceneObject* go = spawned->GetSceneObject();
  // A pooled object may still carry the holder of an earlier use, so the offset and the user order
  // are written on every load; otherwise the last caller's values would stay in force.
  auto* holder = go->GetOrAddComponent<ParticlePrefabLoader>();
  holder->orderOffset = 0;
  spawned->SetLocalPosition(engine::Vector3::Zero);
  holder->m_userOrder = userOrder;
  if (UnderCanvas(parent)) SetArea(go);
  HandPoolToAutoDestroy(go);
  return go;
}

// Sets no sorting order and writes no clip area, so unlike the panel loader it needs no property
// block.
engine::SceneObject* ParticlePrefabLoader::LoadSceneParticleDynamical(const std::string& assetName,
                                                                      engine::Transform* parent) {
  CachePoolAsync* pool = SharedPool();
  engine::SceneObject* prefab = ResourceManager::LoadCachePrefabBundle(pool, assetName);
  engine::Transform* spawned = prefab ? pool->Spawn(prefab, parent) : nullptr;
  if (!spawned) {
    engine::Log::Error("can't find asset: {}", assetName);
    return nullptr;
  }
  spawned->SetLocalPosition(engine::Vector3(1, 1, 1));
  HandPoolToAutoDestroy(spawned->GetSceneObject());
  return spawned->GetSceneObject();
}

void ParticlePrefabLoader::ClearParticlePrefab(engine::SceneObject* particlePrefab) {
  if (!particlePrefab) return;
  // Poses are put back before the object enters the pool, because the next spawn may reuse it with
  // its children where this use left them. An object without a holder is just despawned.
  if (auto* holder = particlePrefab->GetComponent<ParticlePrefabLoader>()) holder->ClearSelf();
  SharedPool()->Despawn(particlePrefab->GetTransform());
}

engine::SceneObject* ParticlePrefabLoader::LoadParticlePrefabStatic(const std::string& assetName,
                                                                    engine::Transform* parent) {
  if (!_MBP) _MBP = std::make_unique<engine::MaterialPropertyBlock>();
  engine::SceneObject* prefab = ResourceManager::LoadPrefabBundle(assetName);
  if (!prefab) {
    engine::Log::Error("can't find asset: {}", assetName);
    return nullptr;
  }
  engine::SceneObject* go = engine::Instantiate(*prefab);
  // Parenting comes first: the local position and scale below are relative to the new parent, and
  // SetParticleDepth finds the canvas by looking up from the copy.
  go->GetTransform()->SetParent(parent, true);
  go->GetTransform()->SetLocalPosition(engine::Vector3::Zero);
  go->GetTransform()->SetLocalScale(engine::Vector3::One);
  SetParticleDepth(go);
  if (UnderCanvas(parent)) SetArea(go);
  return go;
}

// All renderers get the same value: orders 1 and 5 under a canvas of order 30 both become 30.
// Without a canvas, or with an order of 0 or less, they keep their own.
void ParticlePrefabLoader::SetParticleDepth(engine::SceneObject* go) {
  if (!go) return;
  const engine::Canvas* canvas = engine::Canvas::Of(go);
  const int order = canvas ? canvas->sortingOrder : 0;
  if (order <= 0) return;
  for (engine::Renderer* renderer : go->GetComponentsInChildren<engine::Renderer>(true))
    renderer->sortingOrder = order;
}

void ParticlePrefabLoader::SetParticleLayer(engine::Transform* effect, const std::string& LayerName) {
  if (!effect) return;
  const int layer = engine::Layers::NameToLayer(LayerName);
  for (engine::Renderer* renderer : effect->GetSceneObject()->GetComponentsInChildren<engine::Renderer>())
    EngineTools::SetLayer(renderer->GetSceneObject(), layer);
}

// Calls build on each other: a factor of 0.5 applied twice leaves a quarter of the first scale.
void ParticlePrefabLoader::SetParticleScale(engine::Transform* effect, float scale) {
  if (!effect) return;
  for (engine::Renderer* renderer : effect->GetSceneObject()->GetComponentsInChildren<engine::Renderer>()) {
    engine::Transform* t = renderer->GetTransform();
    t->SetLocalScale(t->LocalScale() * scale);
  }
}

void ParticlePrefabLoader::Clear() {
  cache()->Destroy();
}

// ---- the holder ----

void ParticlePrefabLoader::OnCreate() {
  defaultMaps.clear();
  for (engine::Transform* child : GetTransform()->Children())
    defaultMaps.emplace_back(
        child, DefaultValue{child->LocalPosition(), child->LocalScale(), child->LocalRotation()});
  hasResetOrder = false;
}

// Each enable starts a new run and OnDisable stops it, so a holder switched off during the wait
// spawns and changes nothing.
void ParticlePrefabLoader::OnEnable() {
  StartRoutine(LoadParticle());
}

void ParticlePrefabLoader::CollectRenderers() {
  renderers.clear();
  for (engine::Renderer* renderer : GetSceneObject()->GetComponentsInChildren<engine::Renderer>(true))
    renderers.emplace_back(renderer);
}

// Null means the holder has not recorded this renderer. The pointer leads into the vector and is
// valid only until an entry is added or the list is cleared, so look it up again after either.
const std::int32_t* ParticlePrefabLoader::RecordedOrder(const engine::Renderer* renderer) const {
  for (const auto& [r, order] : defaultSortingOrders)
    if (r.Get() == renderer) return &order;
  return nullptr;
}

engine::Routine ParticlePrefabLoader::LoadParticle() {
  // Settings a caller makes right after spawning are in force after the wait.
  co_await engine::WaitSeconds{kLoadDelay};
  const engine::Canvas* canvas = engine::Canvas::Of(GetSceneObject());
  // A model shown inside a panel keeps its renderers as they are.
  if (isModel && canvas) co_return;
  // A positive user order wins over the canvas: 12 under a canvas of order 30 gives 12, while 0
  // gives 30. With neither, the result is 0 and the sorting orders are left alone below.
  const std::int32_t order = m_userOrder > 0 ? m_userOrder : canvas ? canvas->sortingOrder : 0;

  // The first run only. A holder whose children brought no renderer does not spawn them again either.
  if (renderers.empty() && spawnedTrans.empty()) {
    CachePoolAsync* pool = SharedPool();
    const int layer = canvas ? engine::Layers::NameToLayer(kCanvasEffectLayer) : GetSceneObject()->Layer();
    for (std::size_t i = 0; i < prefabs.size(); ++i) {
      engine::SceneObject* prefab = prefabs[i].Get();
      // A skipped entry still uses up its index, so later prefabs keep their own scale, position
      // and rotation.
      if (!prefab) continue;
      engine::Transform* child = pool->Spawn(prefab, GetTransform());
      if (!child) continue;
      spawnedTrans.emplace_back(child);
      EngineTools::SetLayer(child->GetSceneObject(), layer);
      child->SetLocalScale(EntryOr(scale, i, engine::Vector3::One));
      child->SetLocalPosition(EntryOr(position, i, engine::Vector3::Zero));
      child->SetLocalRotation(engine::Quaternion::Euler(EntryOr(rotation, i, engine::Vector3::Zero)));
    }
    // Collected after the spawning, so the children's renderers are included.
    CollectRenderers();
  }

  // Undoes the switching off in OnDisable.
  for (const auto& renderer : renderers)
    if (renderer) renderer->SetEnabled(true);

  if (order <= 0) co_return;
  for (const auto& handle : renderers) {
    engine::Renderer* renderer = handle.Get();
    if (!renderer) continue;
    // Recorded once, before the first write. A later run that recorded again could take an already
    // lifted order as the base and lift it twice.
    if (!RecordedOrder(renderer)) defaultSortingOrders.emplace_back(renderer, renderer->sortingOrder);
    int base = 0;
    if (isModel) {
      if (needScale) {
        const float s = rendererScale == 0 ? 1.0f : rendererScale;
        renderer->GetTransform()->SetLocalScale(engine::Vector3(s, s, s));
      }
      base = *RecordedOrder(renderer);
    }
    // With order 100 and offset 2, a model's renderer recorded at 3 gets 105, which keeps the
    // model's layering; on other holders the base is 0 and every renderer gets 102.
    renderer->sortingOrder = base + order + orderOffset;
  }
  hasResetOrder = true;
}

// Renderers without a record were not changed and are skipped. The records stay, so the next run
// starts from the same bases.
void ParticlePrefabLoader::RestoreOrders() {
  for (const auto& handle : renderers)
    if (engine::Renderer* renderer = handle.Get())
      if (const std::int32_t* recorded = RecordedOrder(renderer)) renderer->sortingOrder = *recorded;
}

void ParticlePrefabLoader::OnDisable() {
  RestoreOrders();
  for (const auto& renderer : renderers)
    if (renderer) renderer->SetEnabled(false);
  hasResetOrder = false;
  StopAllRoutines();
}

void ParticlePrefabLoader::OnDestroy() {
  // Children still under a holder whose object is being destroyed go with it: the engine has already run
  // their hooks, so they cannot be handed back. Any other spawned child (the holder component alone is
  // destroyed, or the child was moved away) returns to the pool.
  // Only a holder that spawned asks for the pool, so that destroying others (at an engine reset, say) makes
  // no cache.
  const bool objectGoes = GetSceneObject()->IsDestroyPending();
  for (const auto& handle : spawnedTrans) {
    engine::Transform* child = handle.Get();
    if (!child) continue;
    if (objectGoes && child->IsChildOf(GetTransform())) continue;
    SharedPool()->Despawn(child);
  }
  spawnedTrans.clear();
  // Must come before the two clears, since it reads both lists. It also resets renderers of
  // children just handed back to the pool.
  RestoreOrders();
  renderers.clear();
  defaultSortingOrders.clear();
  hasResetOrder = false;
}

// Children are matched by identity, so one added since creation stays where it is and a recorded
// one that has left is ignored.
void ParticlePrefabLoader::ClearSelf() {
  for (engine::Transform* child : GetTransform()->Children())
    for (const auto& [t, pose] : defaultMaps)
      if (t.Get() == child) {
        child->SetLocalPosition(pose.localPostion);
        child->SetLocalRotation(pose.localRotation);
        child->SetLocalScale(pose.localScale);
        break;
      }
}

// Reads the canvas as it is now; the user order and orderOffset are not part of the result.
std::int32_t ParticlePrefabLoader::GetLastSortingOrder() const {
  if (!hasResetOrder) return 0;
  const engine::Canvas* canvas = engine::Canvas::Of(GetSceneObject());
  return canvas ? canvas->sortingOrder : 0;
}

// Collects the renderers afresh and takes the lift off again: with order 100 and offset 2, a
// model's renderer at 105 returns to 3, while on other holders it goes to 0. The old records are
// dropped, so the next run records these orders as the new bases.
void ParticlePrefabLoader::RebindDynmacBonesDeal(std::int32_t sortingOrder) {
  defaultSortingOrders.clear();
  CollectRenderers();
  if (sortingOrder <= 0) return;
  for (const auto& handle : renderers)
    if (engine::Renderer* renderer = handle.Get())
      renderer->sortingOrder = isModel ? renderer->sortingOrder - sortingOrder - orderOffset : 0;
}
