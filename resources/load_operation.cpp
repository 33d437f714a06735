#include "resources/load_operation.h"

#include <fmt/format.h>

#include "engine/core/promise.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "resources/asset_bundle_manager.h"

namespace Quillmore::Resources {

ALoadOperation::ALoadOperation(std::string_view path) : assetPath(engine::AsciiLower(path)) {}

bool ALoadOperation::MoveNext() {
  if (!hasLoaded) {
    hasLoaded = true;
    OnLoad();
  }
  return !IsDone();
}

void ALoadOperation::Finish(ALoadOperation* loader) {
  progress = 1;
  if (FinishAction action = std::move(OnFinish)) {
    OnFinish = nullptr;
    action(loader);
  }
}

// ---- LoadAssetAsync ----

LoadAssetAsync::LoadAssetAsync(std::string_view path) : ALoadOperation(path) {}

LoadAssetAsync::LoadAssetAsync(LoadedAsset asset, std::string_view path)
    : ALoadOperation(path), mainAsset(std::move(asset)), loadType(ELoadType::Prefab) {}

LoadAssetAsync::LoadAssetAsync(std::shared_ptr<ILoadAsync> onLoad)
    : loadType(ELoadType::OnAction), onLoadAsync(std::move(onLoad)) {}

void LoadAssetAsync::OnLoad() {
  if (loadType == ELoadType::OnAction && onLoadAsync) onLoadAsync->OnLoad();
}

bool LoadAssetAsync::IsDone() {
  if (!finished_) {
    finished_ = true;
    onFinishEvent();
  }
  return true;
}

void LoadAssetAsync::onFinishEvent() {
  if (loadType == ELoadType::OnAction && onLoadAsync) onLoadAsync->OnFinish(this);
  Finish(this);
}

// ---- LoadBundleAsync ----

LoadBundleAsync::LoadBundleAsync(engine::SceneObject* owner, std::string_view assetName,
                                 std::string_view extension)
    : ALoadOperation(assetName), extension(extension), owner(owner) {}

void LoadBundleAsync::Complete(LoadedAsset asset) {
  if (isDone) return;
  mainAsset = std::move(asset);
  isDone = true;
  // The finish action runs inside a promise handler; its errors are logged here, not taken for the load's.
  try {
    onFinishEvent();
  } catch (const std::exception& e) {
    engine::Log::Exception("finish action of the load of {}{}: {}", assetPath, extension, e.what());
  }
}

void LoadBundleAsync::OnLoad() {
  AssetBundleManager* manager = AssetBundleManager::Instance();
  if (!manager) {
    engine::Log::Error("no bundle manager to load {}{}", assetPath, extension);
    return Complete({});
  }
  // The load keeps the operation alive until it is in.
  auto self = std::static_pointer_cast<LoadBundleAsync>(shared_from_this());
  if (extension == ".prefab") {
    manager->LoadPrefabAsync(assetPath)
        .Then([self](const engine::Handle<engine::SceneObject>& prototype) {
          self->Complete(LoadedAsset{nullptr, engine::Handle<engine::Object>(prototype.Get())});
        })
        .Catch([self](std::exception_ptr) { self->Complete({}); });
  } else {
    manager->LoadAssetAsync<engine::Asset>(assetPath, extension, owner)
        .Then([self](const std::shared_ptr<engine::Asset>& asset) {
          self->Complete(LoadedAsset{asset, nullptr});
        })
        .Catch([self](std::exception_ptr) { self->Complete({}); });
  }
}

// ---- LoadDelayAsync ----

LoadDelayAsync::LoadDelayAsync(float time) : delayTime(time) {
  if (!(time > 0)) throw engine::ArgumentError("时间必须大于零！");
}

void LoadDelayAsync::OnLoad() {
  time = engine::Time::RealtimeSinceStartup();
}

bool LoadDelayAsync::IsDone() {
  const float elapsed = engine::Time::RealtimeSinceStartup() - time;
  progress = elapsed / delayTime;
  if (elapsed < delayTime) return false;
  onFinishEvent();
  return true;
}

// ---- Waiting ----

engine::Routine Await(std::shared_ptr<ALoadOperation> op) {
  if (!op) co_return;
  while (op->MoveNext()) co_await engine::NextFrame{};
}

}  // namespace Quillmore::Resources
