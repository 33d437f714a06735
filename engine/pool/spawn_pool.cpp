/*
 * Hands out copies of template objects and takes them back for reuse. SpawnPools finds a pool by
 * name, SpawnPool picks the template pool by the template object's name, and TemplatePool does the
 * work: Spawn prefers a parked instance to a new copy, and Despawn clears the instance's entry and
 * parks it. The lists hold handles, so an instance destroyed elsewhere reads as none until Prune
 * drops it. Each spawn gets a new serial, by which a delayed return can tell whether the instance
 * has been handed out again since.
 */
#include "engine/pool/spawn_pool.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/routine/routine.h"

namespace engine {
namespace {

// Holds handles, not ownership: a pool belongs to its scene object, and an entry whose pool is
// gone is dropped when a lookup meets it.
std::map<std::string, Handle<SpawnPool>, std::less<>>& Registry() {
  static std::map<std::string, Handle<SpawnPool>, std::less<>> pools;
  return pools;
}

}  // namespace

// ---- TemplatePool ----

TemplatePool::TemplatePool(Transform* templateTransform) : template_(templateTransform) {
  if (templateTransform) SetName(templateTransform->GetSceneObject()->Name());
}

TemplatePool::~TemplatePool() = default;

SceneObject* TemplatePool::TemplateObject() const {
  Transform* t = template_.Get();
  return t ? t->GetSceneObject() : nullptr;
}

// Const because the queries call it, hence the mutable members. It moves entries, so a pointer
// from FindSpawned must not be kept across it.
void TemplatePool::Prune() const {
  std::erase_if(spawned_, [](const Instance& i) { return !i.transform; });
  std::erase_if(despawned_, [](const Handle<Transform>& h) { return !h; });
  // Erasing shifted the later entries down, so the index is rebuilt from their new positions.
  spawnedAt_.clear();
  for (std::size_t i = 0; i < spawned_.size(); ++i) spawnedAt_[spawned_[i].transform.Get()] = i;
  changes_ = 0;
}

// With 8 instances out after a prune, 8 returns and 8 new spawns make 16 changes over 16 entries,
// half of them gaps; the prune then leaves 8.
void TemplatePool::PruneWhenDue() const {
  if (++changes_ >= spawned_.size() + despawned_.size()) Prune();
}

std::vector<Transform*> TemplatePool::Spawned() const {
  Prune();
  std::vector<Transform*> out;
  for (const Instance& i : spawned_) out.push_back(i.transform.Get());
  return out;
}

std::vector<Transform*> TemplatePool::Despawned() const {
  Prune();
  std::vector<Transform*> out;
  for (const Handle<Transform>& h : despawned_) out.push_back(h.Get());
  return out;
}

int TemplatePool::SpawnedCount() const {
  Prune();
  return static_cast<int>(spawned_.size());
}

int TemplatePool::DespawnedCount() const {
  Prune();
  return static_cast<int>(despawned_.size());
}

bool TemplatePool::IsSpawned(const Transform* instance) const {
  return FindSpawned(instance) != nullptr;
}

bool TemplatePool::IsDespawned(const Transform* instance) const {
  if (!instance) return false;
  Prune();
  return std::any_of(despawned_.begin(), despawned_.end(),
                     [&](const Handle<Transform>& h) { return h.Get() == instance; });
}

const TemplatePool::Instance* TemplatePool::FindSpawned(const Transform* instance) const {
  if (!instance) return nullptr;
  auto it = spawnedAt_.find(instance);
  if (it == spawnedAt_.end()) return nullptr;
  const Instance& entry = spawned_[it->second];
  // The entry of an instance destroyed since, whose address a new object now has, is not that object's.
  if (entry.transform.Get() == instance) return &entry;
  spawnedAt_.erase(it);
  return nullptr;
}

// The index is taken before the push, so it is the new entry's position. Entries only join at the
// back, which keeps the list oldest first.
void TemplatePool::AddSpawned(Transform* instance) {
  spawnedAt_[instance] = spawned_.size();
  spawned_.push_back({Handle<Transform>(instance), pool_->NextSerial()});
  PruneWhenDue();
}

// Tries in turn the instance parked last, the limit's rule, and a new copy. The template is needed
// only for the copy, so parked instances can still be handed out after it is destroyed.
Transform* TemplatePool::Spawn(Transform* parent) {
  while (!despawned_.empty() && !despawned_.back()) despawned_.pop_back();
  Transform* tmpl = template_.Get();
  Transform* instance = nullptr;
  if (!despawned_.empty()) {
    instance = despawned_.back().Get();
    despawned_.pop_back();
  } else if (limitInstances && TotalCount() >= limitAmount) {
    // The counts pruned the lists: the front entry is the live instance handed out longest ago.
    if (!limitFifo || spawned_.empty()) {
      if (pool_->logMessages)
        Log::Info("SpawnPool {} ({}): the limit of {} instances is reached; nothing spawned",
                  pool_->PoolName(), Name(), limitAmount);
      return nullptr;
    }
    // The instance handed out longest ago is taken back and handed out again.
    instance = spawned_.front().transform.Get();
    // The old entry becomes a gap and AddSpawned below adds a new one at the back: with a limit of
    // 2 and A, B out, the third spawn takes A and leaves the order B, A. The new serial also stops
    // a delayed return meant for A's earlier holder.
    spawned_.front().transform.Reset();
    spawnedAt_.erase(instance);
    if (pool_->logMessages)
      Log::Info("SpawnPool {} ({}): the limit of {} instances is reached; reusing '{}'", pool_->PoolName(),
                Name(), limitAmount, instance->Name());
  }

  if (!instance) {
    if (!tmpl) {
      Log::Error("SpawnPool {}: the template '{}' has been destroyed; nothing spawned", pool_->PoolName(),
                 Name());
      return nullptr;
    }
    instance = Instantiate(*tmpl->GetSceneObject(), parent)->GetTransform();
  } else {
    instance->SetParent(parent, false);
    // A reused instance has the pose its last holder or the parking left it with, so the
    // template's is put back while the template lives.
    if (tmpl) {
      instance->SetLocalPosition(tmpl->LocalPosition());
      instance->SetLocalRotation(tmpl->LocalRotation());
      instance->SetLocalScale(tmpl->LocalScale());
    }
  }
  // Comes after the parent and pose are set, so that a parked instance does not wake in its old
  // place. It is called whatever the spawn type, which may have changed since the parking.
  instance->GetSceneObject()->SetActive(true);
  AddSpawned(instance);
  if (pool_->logMessages)
    Log::Info("SpawnPool {} ({}): spawned '{}'", pool_->PoolName(), Name(), instance->Name());
  return instance;
}

void TemplatePool::Park(Transform* instance, Transform* parent) {
  if (spawnType == SpawnType::Deactivate) instance->GetSceneObject()->SetActive(false);
  instance->SetParent(parent ? parent : pool_->Group(), false);
  // This is a world position, so it is set once the instance is under its final parent.
  if (spawnType == SpawnType::OutOfScreen) instance->SetPosition(kOutOfScreenPosition);
  despawned_.emplace_back(instance);
}

bool TemplatePool::Despawn(Transform* instance, Transform* parent) {
  if (!FindSpawned(instance)) return false;
  const auto it = spawnedAt_.find(instance);
  // The entry is cleared before parking, so the instance is never in both lists.
  spawned_[it->second].transform.Reset();
  spawnedAt_.erase(it);
  Park(instance, parent);
  PruneWhenDue();
  if (pool_->logMessages)
    Log::Info("SpawnPool {} ({}): despawned '{}'", pool_->PoolName(), Name(), instance->Name());
  return true;
}

// ---- SpawnPool ----

SpawnPool::SpawnPool() = default;
SpawnPool::~SpawnPool() = default;

void SpawnPool::SetKeepAcrossLoads(bool keep) {
  keepAcrossLoads_ = keep;
  SceneObject* object = GetSceneObject();
  if (keep && object && !object->ParentObject()) engine::KeepAcrossLoads(object);
}

TemplatePool* SpawnPool::GetTemplatePool(std::string_view templateName) const {
  auto it = templatePools_.find(templateName);
  return it == templatePools_.end() ? nullptr : it->second.get();
}

TemplatePool* SpawnPool::CreateTemplatePool(std::unique_ptr<TemplatePool> pool) {
  if (!pool) return nullptr;
  if (TemplatePool* existing = GetTemplatePool(pool->Name())) return existing;
  pool->pool_ = this;
  // `pool` is empty after the move below. The object itself stays where it is, so this pointer is
  // good as long as the map keeps the entry.
  TemplatePool* raw = pool.get();
  templatePools_.emplace(raw->Name(), std::move(pool));
  return raw;
}

// Asks each template pool in turn. For handed-out instances that is one hash lookup per pool; for
// parked ones it prunes and walks the list.
TemplatePool* SpawnPool::FindOwner(const Transform* instance, bool spawned) const {
  if (!instance) return nullptr;
  for (const auto& [name, pool] : templatePools_)
    if (spawned ? pool->IsSpawned(instance) : pool->IsDespawned(instance)) return pool.get();
  return nullptr;
}

Transform* SpawnPool::Spawn(Transform* templateTransform, Transform* parent) {
  if (!templateTransform) {
    Log::Error("SpawnPool {}: cannot spawn from a none template", poolName_);
    return nullptr;
  }
  // The key is the name, not the object: while the first template lives, another one of the same
  // name gets copies of the first.
  TemplatePool* pool = GetTemplatePool(templateTransform->GetSceneObject()->Name());
  if (!pool) pool = CreateTemplatePool(std::make_unique<TemplatePool>(templateTransform));
  // A template destroyed since (its bundle unloaded, say) gives way to the one asked for.
  if (!pool->template_) pool->template_ = templateTransform;
  return pool->Spawn(parent);
}

void SpawnPool::Despawn(Transform* instance, Transform* parent) {
  if (!instance) return;
  if (TemplatePool* owner = FindOwner(instance, true)) {
    owner->Despawn(instance, parent);
    return;
  }
  // Asked before the destroy below, so that returning an instance twice does not destroy one that
  // waits for reuse.
  if (FindOwner(instance, false)) {
    if (logMessages) Log::Info("SpawnPool {}: '{}' is already parked", poolName_, instance->Name());
    return;
  }
  Log::Warning("SpawnPool {}: '{}' was not spawned by this pool; destroying it", poolName_, instance->Name());
  engine::Destroy(instance->GetSceneObject());
}

void SpawnPool::Despawn(Transform* instance, float seconds, Transform* parent) {
  if (!instance) return;
  TemplatePool* owner = FindOwner(instance, true);
  // An instance that is not out goes the immediate way too, where a parked one is told from a
  // stranger.
  if (seconds <= 0 || !owner || !GetSceneObject()->ActiveInHierarchy()) {
    Despawn(instance, parent);
    return;
  }
  std::uint64_t serial = owner->FindSpawned(instance)->serial;
  // Instance and parent travel as handles, since either may be destroyed during the wait. A lost
  // parent reads as none, which means the group.
  StartRoutine(DelayedDespawn(this, Handle<Transform>(instance), serial, seconds, Handle<Transform>(parent)));
}

// The routine lives on this pool, so `self` outlives it.
Routine SpawnPool::DelayedDespawn(SpawnPool* self, Handle<Transform> instance, std::uint64_t serial,
                                  float seconds, Handle<Transform> parent) {
  co_await WaitSeconds{seconds};
  Transform* t = instance.Get();
  if (!t) co_return;
  TemplatePool* owner = self->FindOwner(t, true);
  // If the instance left as spawn 5, came back early and went out again as spawn 9, the serials
  // differ and the new holder keeps it.
  if (owner && owner->FindSpawned(t)->serial == serial) owner->Despawn(t, parent.Get());
}

void SpawnPool::DespawnAll(Transform* parent) {
  // Spawned() returns a copy of the list, so the returns may change the pool's own lists during
  // the loop.
  for (const auto& [name, pool] : templatePools_)
    for (Transform* instance : pool->Spawned()) pool->Despawn(instance, parent);
}

bool SpawnPool::IsSpawned(const Transform* instance) const {
  return FindOwner(instance, true) != nullptr;
}

void SpawnPool::OnDestroy() {
  auto& registry = Registry();
  auto it = registry.find(poolName_);
  // An entry that leads to another live pool is left alone.
  if (it != registry.end() && (it->second.Get() == this || !it->second)) registry.erase(it);
}

// ---- SpawnPools ----

SpawnPool* SpawnPools::Create(std::string_view poolName) {
  return Create(poolName, nullptr);
}

SpawnPool* SpawnPools::Create(std::string_view poolName, SceneObject* parent) {
  if (SpawnPool* existing = Find(poolName)) return existing;
  SceneObject* object = parent ? SceneObject::Create(std::string(poolName), parent->GetTransform())
                               : SceneObject::Create(std::string(poolName));
  SpawnPool* pool = object->AddComponent<SpawnPool>();
  pool->poolName_ = std::string(poolName);
  Registry()[std::string(poolName)] = Handle<SpawnPool>(pool);
  return pool;
}

SpawnPool* SpawnPools::Find(std::string_view poolName) {
  auto& registry = Registry();
  auto it = registry.find(poolName);
  if (it == registry.end()) return nullptr;
  if (SpawnPool* pool = it->second.Get()) return pool;
  registry.erase(it);
  return nullptr;
}

bool SpawnPools::Destroy(std::string_view poolName, bool destroyObject) {
  SpawnPool* pool = Find(poolName);
  if (!pool) return false;
  // The name is freed first, so OnDestroy finds no entry of this pool any more.
  Registry().erase(Registry().find(poolName));
  // Fetched now, because the pool must not be touched after DestroyImmediate.
  SceneObject* object = pool->GetSceneObject();
  DestroyImmediate(pool);
  if (destroyObject) engine::Destroy(object);
  return true;
}

std::vector<std::string> SpawnPools::Names() {
  std::vector<std::string> names;
  auto& registry = Registry();
  for (auto it = registry.begin(); it != registry.end();) {
    if (it->second) {
      names.push_back(it->first);
      ++it;
    } else {
      // erase gives the next entry, so only the branch for live pools steps forward.
      it = registry.erase(it);
    }
  }
  return names;
}

namespace {

// Every pool is gone with the objects; their names are free again.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Registry().clear(); }), true);

}  // namespace

}  // namespace engine
