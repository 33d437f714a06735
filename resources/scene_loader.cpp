/*
 * Loads a scene in steps: the first MoveNext hands loadAsync to a host component, and later calls
 * poll the scene request until it is done. In bundle mode the routine brings in the dependencies
 * and the scene's bundle and registers its scenes before OnLoad asks the engine for the scene. The
 * two sides meet in `loading`, which stays null while bundles are still loading. Reset gives the
 * bundle and the dependencies back and drops the registration.
 */
#include "resources/scene_loader.h"

#include <fmt/format.h>

#include "core/app_system.h"
#include "engine/asset/scene_asset.h"
#include "engine/core/text.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/safe_path.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "resources/file_manager.h"

namespace Quillmore::Resources {
namespace {

// The device-report singleton persists across loads, so a scene load's routine outlives the scene it
// leaves; once that singleton is gone (at quit) the bundle manager hosts them.
engine::Component* RoutineHost() {
  if (engine::Component* host = Quillmore::AppSystem::Instance()) return host;
  return AssetBundleManager::Instance();
}

}  // namespace

SceneLoader::SceneLoader(std::string path, engine::LoadSceneMode mode) : loadSceneMode(mode) {
  // assetPath belongs to the base class, so it is set here and not in the initializer list.
  assetPath = std::move(path);
}

std::shared_ptr<SceneLoader> SceneLoader::Create(std::string path, engine::LoadSceneMode loadMode) {
  if (scenemap.count(path))
    throw engine::DuplicateKeyError(fmt::format("a scene loader for \"{}\" is registered already", path));
  // Copies the path, because the next line moves it into the map as the key.
  auto loader = std::make_shared<SceneLoader>(path, loadMode);
  scenemap.emplace(std::move(path), loader);
  return loader;
}

std::shared_ptr<SceneLoader> SceneLoader::GetInstance(std::string path, engine::LoadSceneMode loadMode) {
  if (auto it = scenemap.find(path); it != scenemap.end()) return it->second;
  return Create(std::move(path), loadMode);
}

bool SceneLoader::MoveNext() {
  if (!hasLoaded) {
    // Set before the routine starts, so later steps poll the load and do not start a second one.
    hasLoaded = true;
    engine::Component* host = RoutineHost();
    if (host && host->GetSceneObject()->ActiveInHierarchy()) {
      host->StartRoutine(loadAsync());
    } else {
      engine::Log::Error("no component to run the load of scene {}; loading it without its bundle",
                         assetPath);
      OnLoad();
    }
  }
  // Without a request yet, progress keeps its value and IsDone is false, so the caller goes on
  // stepping.
  if (loading) {
    progress = loading->Progress();
    if (progress >= 0.9f) loading->SetAllowActivation(true);
  }
  if (!IsDone()) return true;
  onFinishEvent();
  return false;
}

bool SceneLoader::IsDone() {
  // A failed start counts as done; with `loading` null, MoveNext would otherwise return true
  // forever.
  return failed_ || (loading && loading->IsDone());
}

void SceneLoader::OnLoad() {
  loading = engine::Scenes::LoadAsync(assetPath, loadSceneMode);
  if (loading)
    loading->SetAllowActivation(false);
  else
    failed_ = true;
}

engine::Routine SceneLoader::loadAsync() {
  // The routine keeps its loader alive.
  auto self = std::static_pointer_cast<SceneLoader>(shared_from_this());
  AssetBundleManager* manager = AssetBundleManager::Existing();
  if (Brimwick::AppConst::AssetBundleMode && manager) {
    // The lookup uses lower case but the fallback keeps the path's case: "Level1" is looked up as
    // "level1" and, if unmapped, becomes "scenes/Level1.ab".
    auto mapped = manager->assetbundleMap.find(engine::AsciiLower(assetPath));
    const std::string bundleName =
        mapped != manager->assetbundleMap.end() ? mapped->second : fmt::format("scenes/{0}.ab", assetPath);
    co_await manager->LoadDependenciesAsync(bundleName, AssetBundleManager::DependencyOwner::Scene);
    scenePath = Brimwick::Util::DataPath() + bundleName;
    const std::optional<std::string> file = Brimwick::SafeDataPath(bundleName);
    if (file && FileManager::FileExist(*file)) {
      sceneBundleRequest = engine::Bundle::LoadFromFileAsync(*file);
      co_await sceneBundleRequest;
      if (engine::Bundle* bundle = sceneBundleRequest->GetBundle().Get())
        engine::SceneAsset::RegisterScenes(*bundle);
    }
  }
  // Reached with or without a bundle, since it is what sets `loading` or failed_ and so lets
  // MoveNext finish.
  OnLoad();
}

engine::Routine SceneLoader::Unload() {
  auto self = std::static_pointer_cast<SceneLoader>(shared_from_this());
  IsUnloading = true;
  co_await engine::Scenes::UnloadAsync(assetPath);
}

void SceneLoader::Reset() {
  // The map may hold the last reference, so this one keeps the object alive past the erase for the
  // write to IsUnloading.
  std::shared_ptr<ALoadOperation> keep = weak_from_this().lock();
  if (Brimwick::AppConst::AssetBundleMode) {
    if (AssetBundleManager* manager = AssetBundleManager::Existing()) manager->UnloadSceneDependency();
    if (sceneBundleRequest) {
      if (engine::Bundle* bundle = sceneBundleRequest->GetBundle().Get())
        bundle->Unload(loadSceneMode == engine::LoadSceneMode::Additive);
      sceneBundleRequest.reset();
    }
  }
  scenemap.erase(assetPath);
  IsUnloading = false;
}

}  // namespace Quillmore::Resources
