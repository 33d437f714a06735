/*
 * Loads a unit's model by path, hangs it under the holder and gives it back to the pool on Clear.
 * A request starts the load routine at once on an active object; otherwise waitForLoad parks it
 * until OnEnable. The routine spawns the model and passes it to InitEntity, which attaches it and
 * tells the owner through OnLoadFinish. OrderLayer keeps the sorting order apart from the model,
 * so it outlasts both Clear and the zeroing in OnDisable.
 */
#include "fight/character_entity.h"

#include "engine/core/text.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "fight/role_manager.h"
#include "foundation/config/app_const.h"
#include "foundation/scene/engine_tools.h"
#include "resources/asset_bundle_manager.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"

namespace {

// Every active renderer at or below `root`.
std::vector<engine::Renderer*> ActiveRenderers(engine::Transform* root) {
  // A null root gives an empty list, so callers may pass an unset mesh root.
  return root ? root->GetSceneObject()->GetComponentsInChildren<engine::Renderer>()
              : std::vector<engine::Renderer*>{};
}

}  // namespace

void CharacterEntity::OnLoad(std::string path) {
  assetPath = std::move(path);
  OnLoad();
}

void CharacterEntity::OnLoad() {
  isLoaded = false;
  if (GetSceneObject()->ActiveSelf() && GetSceneObject()->ActiveInHierarchy()) {
    StartRoutine(LoadRoutine());
  } else {
    waitForLoad = true;
  }
}

engine::Routine CharacterEntity::LoadRoutine() {
  RoleManager* roles = RoleManager::Instance();
  Quillmore::PoolCache::CachePoolAsync* pool = roles && roles->Cache ? roles->Cache->NormalPool() : nullptr;
  if (!pool) co_return;
  // Copied before the wait, since OnLoad(path) can replace assetPath while this routine is
  // suspended; the error below still names the path this run asked for.
  const std::string path = assetPath;
  const bool exists = CheckAssetExist(path);
  const std::string load = exists ? path : std::string(RoleManager::BUCKET_PATH);
  std::shared_ptr<Quillmore::Resources::ALoadOperation> op =
      Quillmore::Resources::ResourceManager::LoadCacheBundleAsync(pool, load, ".prefab");
  engine::Routine waiting = Quillmore::Resources::Await(op);
  co_await std::move(waiting);
  engine::SceneObject* prefab = op->GetAsset<engine::SceneObject>();
  if (!prefab) {
    // Only a path reported as present logs an error; a placeholder that fails to load ends the
    // routine quietly.
    if (exists) engine::Log::Error("Cant load normal entity ! Path is {}", path);
    co_return;
  }
  // Set before InitEntity, whose OnLoadFinish call may lead the owner to read isBucket().
  isBucket_ = !exists;
  engine::Transform* spawned = pool->Spawn(prefab, mainTrans.Get());
  if (!spawned) co_return;
  if (!exists) spawned->SetLocalEulerAngles(engine::Vector3(-90, 0, 0));
  InitEntity(spawned->GetSceneObject());
}

void CharacterEntity::InitEntity(engine::SceneObject* go) {
  if (!go) return;
  meshRootTrans = go->GetTransform();
  if (engine::Transform* main = mainTrans.Get()) EngineTools::SetParent(go, main->GetSceneObject());
  isLoaded = true;
  // Runs last, so the callback finds the mesh root set, the model parented and isLoaded true.
  if (OnLoadFinish) OnLoadFinish(this);
}

void CharacterEntity::Clear() {
  isLoaded = false;
  isBucket_ = false;
  if (engine::Transform* root = meshRootTrans.Get()) {
    RoleManager* roles = RoleManager::Instance();
    Quillmore::PoolCache::CachePoolAsync* pool = roles && roles->Cache ? roles->Cache->NormalPool() : nullptr;
    if (pool) pool->Despawn(root);
  }
  meshRootTrans = nullptr;
}

bool CharacterEntity::SetOrderInLayer(int LayerIndex) {
  OrderLayer = LayerIndex;
  if (!meshRootTrans) return false;
  for (engine::Renderer* renderer : ActiveRenderers(meshRootTrans.Get())) renderer->sortingOrder = LayerIndex;
  return true;
}

void CharacterEntity::SetLoadFinished(std::function<void()> action) {
  // An empty action wrapped in the lambda would make OnLoadFinish test as set and then throw when
  // called, so it clears the callback instead.
  if (!action) {
    OnLoadFinish = nullptr;
    return;
  }
  OnLoadFinish = [action = std::move(action)](CharacterEntity*) { action(); };
}

bool CharacterEntity::CheckAssetExist(const std::string& asset) {
  if (!Brimwick::AppConst::AssetBundleMode) return true;
  Quillmore::AssetBundleManager* manager = Quillmore::AssetBundleManager::Instance();
  return manager && manager->AssetExist(engine::AsciiLower(asset));
}

void CharacterEntity::OnEnable() {
  // Only the first renderer gets the order back. The model's objects are still being activated while this
  // runs, so the search does not ask for active ones.
  if (engine::Transform* root = meshRootTrans.Get())
    if (auto* first = root->GetSceneObject()->GetComponentInChildren<engine::Renderer>(true))
      first->sortingOrder = OrderLayer;
  // The flag is a single bool, so several requests made while inactive become one load, of the
  // path stored last.
  if (waitForLoad) StartRoutine(LoadRoutine());
  waitForLoad = false;
}

void CharacterEntity::OnDisable() {
  for (engine::Renderer* renderer : ActiveRenderers(meshRootTrans.Get())) renderer->sortingOrder = 0;
}
