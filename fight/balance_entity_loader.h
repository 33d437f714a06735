#pragma once
// A load queue for crowds of characters. Entities register with BalancEntityLoader, which every two seconds
// scores each one's liveness from its weight and its distance to a centre point, keeps the queue sorted by
// that score (highest first) and starts at most one entity's load per load interval. The interval grows
// when the frame rate is low or memory use is high; no load starts while the frame rate is 10 or less.
// ACharacterEntity is the abstract base of such entities; MaterialCollect applies shader settings to a set
// of materials. The fight units load through CharacterEntity instead; nothing here is visible to scripts.
// Main thread only.

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "fight/character_cache.h"
#include "foundation/services/singleton.h"

namespace Quillmore::RoleEntity {

// A queued entity.
class ILoadEntityAsync {
 public:
  virtual ~ILoadEntityAsync() = default;
  virtual float Liveness() const = 0;
  virtual void Liveness(float value) = 0;
  virtual float EntityWeight() const = 0;
  virtual bool GetIsLoading() const = 0;
  virtual void OnLoad() = 0;
  virtual float GetDistance(const engine::Vector3& center) const = 0;
  // The entity's own line in the loader's text.
  virtual std::string ToString() const = 0;
};

// One factor of the score: a value's place in [Min, Max], weighted.
struct BalanceEntityFactor {
  float Min = 0;
  float Max = 1;
  float Weight = 1;
};

struct BalanceEntityGlobal {
  static constexpr BalanceEntityFactor FpsEntityFactor{10, 45, 0.7f};
  // Memory in MiB.
  static constexpr BalanceEntityFactor MemoryEntityFactor{150, 500, 0.3f};
  static constexpr BalanceEntityFactor TypeEntityFactor{0, 10, 0.2f};
  // The distance range of the liveness score.
  static inline const engine::Vector2 Bound{0.1f, 15};
  // Seconds between rescorings.
  static constexpr float LivenessInteval = 2;
  // The load interval's scale, in seconds.
  static constexpr float MaxLoadInteval = 0.5f;
};

class BalancEntityLoader : public Singleton<BalancEntityLoader> {
  ZR5_TYPE(BalancEntityLoader, Singleton<BalancEntityLoader>, "Quillmore.RoleEntity.BalancEntityLoader")

 public:
  // 0 when min equals max, else the clamped value's place in [min, max].
  static float percent(float min, float max, float v);
  // percent over the factor's range times its weight, clamped to [0, 1].
  static float score(const BalanceEntityFactor& f, float v);

  // Appends the entity and enables the per-frame work.
  void AddEntity(ILoadEntityAsync* entity);
  // Removes the entity; the work stays enabled while the queue is not empty.
  void RemoveEntity(ILoadEntityAsync* entity);
  // Empties the queue and disables the work.
  void Clear();
  // The load interval from the frame rate and the memory in MiB; then every queued entity's liveness
  // against `center`, and the queue sorted by it, highest first.
  void Rescore(float fps, float memory, const engine::Vector3& center);
  // "loadInteval:" and the interval, then one line per queued entity's own text.
  std::string ToString() const;

  const engine::Vector3& CenterPosition() const { return centerPosition; }
  void CenterPosition(const engine::Vector3& value) { centerPosition = value; }

  std::vector<ILoadEntityAsync*> loadAsyncs;
  float lastLivenessTime = 0;
  float lastLoadTime = 0;
  float loadInterval = 0;
  bool isEnable = false;
  std::unique_ptr<CharacterCache> Cache;

 protected:
  // The singleton's step, then its own pair of character pools.
  void Init() override;
  void OnUpdate() override;

 private:
  engine::Vector3 centerPosition;
};

// Shader settings applied to every collected material.
class MaterialCollect {
 public:
  std::vector<engine::Material*> MatArray;

  void AddMat(engine::Material* mat) { MatArray.push_back(mat); }
  void Clear() { MatArray.clear(); }
  // Each applied to every material that has the named property.
  void SetVector(std::string_view name, const engine::Vector4& vec);
  void SetColor(std::string_view name, const engine::Color& value);
  void SetFloat(std::string_view name, float value);
  // Every material.
  void SetShaderPassEnabled(std::string_view name, bool value);
  void renderQueue(int value);
  void shader(engine::Shader* value);
};

// The abstract base of the queued entities.
class ACharacterEntity : public engine::Component, public ILoadEntityAsync {
  ZR5_TYPE(ACharacterEntity, engine::Component, "Quillmore.RoleEntity.ACharacterEntity")

 public:
  // A new scene object named after T with a T, whose main transform is the object's own.
  template <typename T>
  static T* CreateEntity() {
    engine::SceneObject* go = engine::SceneObject::Create(T::StaticType().Name());
    T* entity = go->AddComponent<T>();
    entity->mainTrans = go->GetTransform();
    return entity;
  }

  float Liveness() const override { return liveness; }
  void Liveness(float value) override { liveness = value; }
  float EntityWeight() const override = 0;
  virtual void EntityWeight(float value) = 0;
  bool GetIsLoading() const override { return false; }
  // Not implemented in the base: a derived entity loads its own way.
  void OnLoad() override;
  // The distance from `center` to the main transform; the largest float without one.
  float GetDistance(const engine::Vector3& center) const override;
  // The object's name and the type's.
  std::string ToString() const override;
  // Removes the entity from the loader's queue when there is a loader.
  virtual void Clear();
  virtual bool SetOrderInLayer(int /*LayerIndex*/) { return false; }
  // The bundle manager has the lower-cased path (every path outside bundle mode).
  virtual bool CheckAssetExist(const std::string& asset);

  engine::Transform* MainTransform() const { return mainTrans.Get(); }
  bool IsLoaded() const { return isLoaded; }
  // The cached loader, fetched from the singleton when missing.
  BalancEntityLoader* EntityLoader();

  // Keeps every transform at or below `root` (inactive ones too) whose name starts with "exp_", by name;
  // a later one of a name replaces an earlier one.
  void searchJoints(engine::Transform* root);
  engine::Transform* GetJointTransform(std::string_view joint) const;

  std::function<void(ACharacterEntity*)> OnLoadFinish;
  engine::Handle<engine::Transform> mainTrans;
  MaterialCollect CMaterial;
  std::map<std::string, engine::Handle<engine::Transform>, std::less<>> joints;
  bool isLoaded = false;
  float speed = 0;

 protected:
  void OnCreate() override;
  void OnDestroy() override { Clear(); }

 private:
  float liveness = 0;
  engine::Handle<BalancEntityLoader> entityLoader;
};

}  // namespace Quillmore::RoleEntity
