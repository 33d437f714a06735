#pragma once
// The scene load operation: loads a scene's bundle with its dependencies (in bundle mode) and then the
// scene by name, holding its activation back until the load reaches 0.9.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/scene/scenes.h"
#include "resources/load_operation.h"

namespace Quillmore::Resources {

class SceneLoader : public ALoadOperation {
 public:
  // A single-mode scene load, not registered. The path is used as written (not lower-cased).
  explicit SceneLoader(std::string path, engine::LoadSceneMode mode = engine::LoadSceneMode::Single);

  // A loader registered in `scenemap` under its path; engine::DuplicateKeyError for a path registered
  // already.
  static std::shared_ptr<SceneLoader> Create(std::string path, engine::LoadSceneMode loadMode);
  // The registered loader of the path, or a new registered one.
  static std::shared_ptr<SceneLoader> GetInstance(std::string path, engine::LoadSceneMode loadMode);

  // First step: starts loadAsync. Every step: progress from the scene request, whose activation is allowed
  // from 0.9 on; true until the request is done. A scene that cannot be loaded (no builder of that name,
  // logged by the engine) finishes with nothing loaded.
  bool MoveNext() override;
  // Gives the scene bundle back (in single mode its loaded objects stay; in additive mode they go too),
  // forgets its request, drops the loader from `scenemap` and clears IsUnloading.
  void Reset() override;
  // Begins the engine's asynchronous load of the scene named by the path, activation held back.
  void OnLoad() override;
  bool IsDone() override;
  LoadedAsset GetAssetObject() const override { return {}; }

  // The routine of the first step: in bundle mode the scene bundle (the bundle map's entry of the path in
  // lower case, or "scenes/{path}.ab") after its dependencies, its scenes registered; then OnLoad().
  engine::Routine loadAsync();
  // Unloads the scene: IsUnloading, then the engine's asynchronous unload, awaited.
  engine::Routine Unload();

  const std::shared_ptr<engine::SceneOperation>& AsyncSceneLoader() const { return loading; }

  static inline std::map<std::string, std::shared_ptr<SceneLoader>> scenemap;

  bool IsUnloading = false;
  std::shared_ptr<engine::SceneOperation> loading;
  engine::LoadSceneMode loadSceneMode;
  std::shared_ptr<engine::BundleLoadRequest> sceneBundleRequest;
  std::string scenePath;  // the scene bundle's file path

 private:
  bool failed_ = false;
};

// The loaders belong to the run that registered them.
inline const bool kSceneLoadersRestoredAtReset = engine::RestoreAtReset(SceneLoader::scenemap);

}  // namespace Quillmore::Resources
