#pragma once
// Spawn pools: scene-object instances kept for reuse instead of being destroyed. A spawn pool is a named
// component whose object (the pool's group) holds the parked instances; it has one template pool per
// object template, keyed by the template's name. SpawnPools is the registry of pools by name.
//
//   engine::SpawnPool* pool = engine::SpawnPools::Create("Effects");
//   engine::Transform* hit = pool->Spawn(hitTemplate->GetTransform(), parent);
//   pool->Despawn(hit, pool->Group());

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace engine {

class SpawnPool;

// How a template pool parks the instances it takes back.
enum class SpawnType {
  // Parked instances are deactivated.
  Deactivate = 0,
  // Parked instances stay active and are moved to kOutOfScreenPosition, out of every camera's view.
  OutOfScreen = 1,
};

// The world position of instances parked out of screen: beyond every camera's far plane.
inline constexpr Vector3 kOutOfScreenPosition{100000.0f, 100000.0f, 100000.0f};

// The instances of one template: those handed out (spawned) and those parked for reuse (despawned).
// Made by its spawn pool and owned by it; handles read as none once the pool is destroyed.
class TemplatePool : public Object {
  ZR5_TYPE(TemplatePool, Object, "Engine.TemplatePool")

 public:
  // A pool of copies of `templateTransform`'s object, named after that object. Default settings: no
  // limit on instances, limit amount 100, no first-in-first-out limiting, instances deactivated when
  // parked.
  explicit TemplatePool(Transform* templateTransform);
  ~TemplatePool() override;

  // The template; none once it has been destroyed.
  Transform* TemplateTransform() const { return template_.Get(); }
  SceneObject* TemplateObject() const;
  // Name(): the template's name when the pool was made, its key in its spawn pool.
  SpawnPool* Pool() const { return pool_; }

  // With limitInstances on, no more than limitAmount instances (handed out and parked) exist at once.
  // What a spawn past the limit does: with limitFifo off it gives none; with limitFifo on it takes back
  // the instance handed out longest ago and hands that out again.
  bool limitInstances = false;
  int limitAmount = 100;
  bool limitFifo = false;
  SpawnType spawnType = SpawnType::Deactivate;

  // Live instances handed out, oldest first, and parked ones.
  std::vector<Transform*> Spawned() const;
  std::vector<Transform*> Despawned() const;
  int SpawnedCount() const;
  int DespawnedCount() const;
  int TotalCount() const { return SpawnedCount() + DespawnedCount(); }
  bool IsSpawned(const Transform* instance) const;
  bool IsDespawned(const Transform* instance) const;

 private:
  friend class SpawnPool;
  struct Instance {
    Handle<Transform> transform;
    std::uint64_t serial;  // the spawn it belongs to, so a delayed return cannot catch a later spawn
  };

  // Forgets instances that were destroyed elsewhere (by a scene load, say) and closes the gaps left by
  // those taken back.
  void Prune() const;
  // Prunes once there have been as many changes as entries since the last time, so that a spawn or a
  // return costs O(1) on the average and gaps and destroyed instances never outnumber the live ones long.
  void PruneWhenDue() const;
  Transform* Spawn(Transform* parent);
  void Park(Transform* instance, Transform* parent);
  // Takes a handed-out instance back; false when it is not one.
  bool Despawn(Transform* instance, Transform* parent);
  const Instance* FindSpawned(const Transform* instance) const;
  void AddSpawned(Transform* instance);

  Handle<Transform> template_;
  SpawnPool* pool_ = nullptr;
  // Oldest first. An instance taken back leaves a gap (a none handle) until the next prune, so that a
  // return never shifts the rest; spawnedAt_ finds an instance's entry without a walk over them.
  mutable std::vector<Instance> spawned_;
  mutable std::unordered_map<const Transform*, std::size_t> spawnedAt_;
  mutable std::size_t changes_ = 0;
  mutable std::vector<Handle<Transform>> despawned_;
};

// One named pool of instances. Its transform is the group: the parent of parked instances.
class SpawnPool : public Component {
  ZR5_TYPE(SpawnPool, Component, "Engine.SpawnPool")

 public:
  SpawnPool();
  ~SpawnPool() override;

  const std::string& PoolName() const { return poolName_; }
  // The group: the root of the parked instances (this pool's own transform).
  Transform* Group() const { return GetTransform(); }

  // Whether the pool survives single-mode scene loads. A pool at the root of the scene is kept across
  // loads when switched on; a pool under a parent lives as long as that parent does (keeping it would
  // keep the parent's whole tree), so there the switch is only recorded. A kept pool stays kept when
  // the switch is turned off again. Default false.
  bool KeepAcrossLoads() const { return keepAcrossLoads_; }
  void SetKeepAcrossLoads(bool keep);
  // Logs every spawn and return when on. Default false.
  bool logMessages = false;

  // The template pools by template name, in name order.
  const std::map<std::string, std::unique_ptr<TemplatePool>, std::less<>>& TemplatePools() const {
    return templatePools_;
  }
  // The template pool of that name, or none.
  TemplatePool* GetTemplatePool(std::string_view templateName) const;
  // Registers a template pool under its name and returns it; a pool already registered under that name
  // is kept and returned instead, and `pool` is dropped.
  TemplatePool* CreateTemplatePool(std::unique_ptr<TemplatePool> pool);

  // An active instance of the template pool named like `templateTransform`, under `parent` (none: at the
  // root) with the template's local pose: a parked one when there is one, else a new copy named
  // "<template>(Clone)". The template pool is made with default settings when absent; one whose template
  // has been destroyed takes `templateTransform` as its template. None when the template is none or an
  // instance limit refuses.
  Transform* Spawn(Transform* templateTransform, Transform* parent = nullptr);
  // Takes a handed-out instance back: parks it under `parent` (none: the group) as its template pool's
  // spawn type says. An instance already parked here is left alone; an object this pool did not hand out
  // is destroyed, with a warning.
  void Despawn(Transform* instance, Transform* parent = nullptr);
  // The same after `seconds` of scaled time, when the instance is still out from the same spawn by then.
  // At once when `seconds` is 0 or less, or when the pool is not active in the hierarchy (no routine
  // can wait there).
  void Despawn(Transform* instance, float seconds, Transform* parent = nullptr);
  // Takes back every instance handed out, all parked under `parent` (none: the group).
  void DespawnAll(Transform* parent = nullptr);
  // Whether the instance is live and handed out by this pool.
  bool IsSpawned(const Transform* instance) const;

 protected:
  void OnDestroy() override;

 private:
  friend class SpawnPools;
  friend class TemplatePool;
  TemplatePool* FindOwner(const Transform* instance, bool spawned) const;
  static Routine DelayedDespawn(SpawnPool* self, Handle<Transform> instance, std::uint64_t serial,
                                float seconds, Handle<Transform> parent);
  std::uint64_t NextSerial() { return ++serial_; }

  std::string poolName_;
  bool keepAcrossLoads_ = false;
  std::uint64_t serial_ = 0;
  std::map<std::string, std::unique_ptr<TemplatePool>, std::less<>> templatePools_;
};

// The registry of spawn pools by name. Main thread only.
class SpawnPools {
 public:
  SpawnPools() = delete;

  // A new pool on a new object named `poolName`, at the root of the scene or, with a parent, as its child
  // (local pose identity). When a live pool already has that name it is returned instead, unchanged, so
  // that a name always means one pool.
  static SpawnPool* Create(std::string_view poolName);
  static SpawnPool* Create(std::string_view poolName, SceneObject* parent);
  // The live pool of that name, or none.
  static SpawnPool* Find(std::string_view poolName);
  static bool Contains(std::string_view poolName) { return Find(poolName) != nullptr; }
  // Destroys the pool of that name at once: its handles read as none and the name is free on return.
  // With destroyObject its object goes too, with the parked instances under it (at the end of the
  // frame); without, the object stays where it is. Instances handed out stay with their holders.
  // False when no live pool has that name.
  static bool Destroy(std::string_view poolName, bool destroyObject = true);
  // The names of the live pools, in name order.
  static std::vector<std::string> Names();
};

}  // namespace engine
