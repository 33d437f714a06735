#pragma once
// CharacterEntity: the holder of one unit's character model. The model is not part of the unit's
// template: it is loaded by path (asynchronously, deferred while the holder's object is inactive), spawned
// from the role manager's character pool and hung under the holder, or replaced by the placeholder bucket
// model when the installed content lacks it. Clear gives it back to the pool. Main thread only; not visible
// to scripts.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/routine/routine.h"
#include "resources/model_parts.h"

class CharacterEntity : public engine::Component, public Quillmore::Resources::ICharacterModelHolder {
  ZR5_TYPE(CharacterEntity, engine::Component, "CharacterEntity")

 public:
  static void Describe(engine::TypeBuilder<CharacterEntity>& t) {
    t.Field("assetPath", &CharacterEntity::assetPath).Field("OrderLayer", &CharacterEntity::OrderLayer);
  }

  // The model's asset path without extension ("RoleModels/Char/" and the model number).
  std::string assetPath;
  // A load was asked for while the object was inactive; it starts when the component is next enabled.
  bool waitForLoad = false;
  // The sorting order last asked for.
  int OrderLayer = 0;
  // A model has been attached since the last load request or clear.
  bool isLoaded = false;
  // Called once each time a model has been attached; set by the owner before loading.
  std::function<void(CharacterEntity*)> OnLoadFinish;

  // Stores the path, then OnLoad().
  void OnLoad(std::string path) override;
  // Clears isLoaded; starts the load now when the own object is active, else waits for the next enable.
  void OnLoad();
  // Only stores the path.
  void InitEntity(std::string path) { assetPath = std::move(path); }
  // Attaches a spawned model: it becomes the mesh root, parented under this object.
  void InitEntity(engine::SceneObject* go);
  // Clears the flags and hands the model back to the character pool.
  void Clear() override;
  engine::Transform* MeshRoot() const override { return meshRootTrans.Get(); }
  // Remembers the order; without a model false, otherwise gives it to every active renderer at or below the
  // model root.
  bool SetOrderInLayer(int LayerIndex) override;
  void SetLoadFinished(std::function<void()> action) override;
  // The bundle manager has the lower-cased path (every path outside bundle mode).
  virtual bool CheckAssetExist(const std::string& asset);

  bool isBucket() const { return isBucket_; }
  void isBucket(bool value) { isBucket_ = value; }

 protected:
  void OnCreate() override { mainTrans = GetTransform(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine LoadRoutine();

  engine::Handle<engine::Transform> meshRootTrans;
  engine::Handle<engine::Transform> mainTrans;
  bool isBucket_ = false;
};
