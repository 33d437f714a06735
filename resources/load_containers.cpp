#include "resources/load_containers.h"

#include <algorithm>

#include "engine/math/random.h"
#include "resources/resource_manager.h"

namespace Quillmore::Resources {

using detail::Ratio;

// ---- AsyncContain ----

void AsyncContain::AddLoader(std::shared_ptr<ALoadOperation> loader, std::int32_t weight) {
  Weight += weight;
  assets.push_back({weight, std::move(loader)});
  if (!nextLoader) curLoader = nextLoader = assets.back();
}

void AsyncContain::AddLoader(std::string_view path, std::int32_t weight) {
  AddLoader(ResourceManager::LoadBundleAsync(path, ".prefab"), weight);
}

bool AsyncContain::MoveNext() {
  if (assets.empty()) {
    progress = Ratio(0, static_cast<float>(Weight), IsDone());
    return false;
  }
  if (auto cached = cacheLoader.find(nextLoader->Loader.get()); cached != cacheLoader.end()) {
    nextLoader->Loader->Finish(cached->second.Loader.get());
    return Advance();
  }
  if (nextLoader->Loader->MoveNext()) {
    progress = Ratio(nextLoader->Loader->Progress() * static_cast<float>(nextLoader->Weight) +
                         static_cast<float>(completeWeight),
                     static_cast<float>(Weight), false);
    return !IsDone();
  }
  return Advance();
}

bool AsyncContain::Advance() {
  ++moveIndex;
  curLoader = nextLoader;
  cacheLoader.try_emplace(curLoader->Loader.get(), *curLoader);
  if (moveIndex < static_cast<std::int32_t>(assets.size())) {
    completeWeight += nextLoader->Weight;
    nextLoader = assets[static_cast<std::size_t>(moveIndex)];
  }
  const bool finished = moveIndex >= static_cast<std::int32_t>(assets.size());
  progress = Ratio(nextLoader->Loader->Progress() * static_cast<float>(nextLoader->Weight) +
                       static_cast<float>(completeWeight),
                   static_cast<float>(Weight), finished);
  return !IsDone();
}

bool AsyncContain::IsDone() {
  const bool done = moveIndex >= static_cast<std::int32_t>(assets.size());
  if (done) onFinishEvent();
  return done;
}

void AsyncContain::Reset() {
  moveIndex = 0;
  for (AsyncLoader& entry : assets) {
    entry.Loader->Reset();
    entry.Loader->OnFinish = nullptr;
  }
  assets.clear();
  cacheLoader.clear();
  progress = 0;
  Weight = 0;
  // A container filled again after a reset counts its new entries only.
  completeWeight = 0;
  curLoader.reset();
  nextLoader.reset();
}

void AsyncContain::OnLoad() {
  throw engine::NotSupportedError("AsyncContain.OnLoad is not implemented");
}

LoadedAsset AsyncContain::GetAssetObject() const {
  throw engine::NotSupportedError("AsyncContain.GetAsset is not implemented");
}

// ---- ParallelAsync ----

ParallelAsync::ParallelAsync(std::int32_t maxParallelCount) : maxParallelCount(maxParallelCount) {}

void ParallelAsync::AddLoader(std::shared_ptr<ALoadOperation> loader, std::int32_t weight) {
  Weight += weight;
  loaders.push_back({weight, std::move(loader)});
}

void ParallelAsync::AddLoader(std::string_view path, std::int32_t weight) {
  AddLoader(ResourceManager::LoadBundleAsync(path, ".prefab"), weight);
}

bool ParallelAsync::MoveNext() {
  if (loaders.empty()) {
    progress = Ratio(completeWeight, static_cast<float>(Weight), IsDone());
    return false;
  }
  float running = 0;
  const std::size_t count = std::min(loaders.size(), static_cast<std::size_t>(std::max(1, maxParallelCount)));
  for (std::size_t i = 0; i < count; ++i) {
    AsyncLoader& entry = loaders[i];
    if (entry.Loader->MoveNext()) {
      running += entry.Loader->Progress() * static_cast<float>(entry.Weight);
    } else {
      completeWeight += static_cast<float>(entry.Weight);
      finishs.push_back(i);
    }
  }
  for (auto it = finishs.rbegin(); it != finishs.rend(); ++it)
    loaders.erase(loaders.begin() + static_cast<std::ptrdiff_t>(*it));
  finishs.clear();
  progress = Ratio(running + completeWeight, static_cast<float>(Weight), loaders.empty());
  return !IsDone();
}

bool ParallelAsync::IsDone() {
  const bool done = loaders.empty();
  if (done) onFinishEvent();
  return done;
}

void ParallelAsync::Reset() {
  for (AsyncLoader& entry : loaders) entry.Loader->Reset();
  loaders.clear();
  finishs.clear();
  Weight = 0;
}

void ParallelAsync::OnLoad() {
  throw engine::NotSupportedError("ParallelAsync.OnLoad is not implemented");
}

LoadedAsset ParallelAsync::GetAssetObject() const {
  throw engine::NotSupportedError("ParallelAsync.GetAsset is not implemented");
}

// ---- LoadStageAsync ----

LoadStageAsync::LoadStageAsync(std::string sceneName)
    : sceneLoader(std::make_shared<SceneLoader>(std::move(sceneName))) {
  AddLoader(sceneLoader, engine::Random::Shared().Range(70, 90));
}

void LoadStageAsync::AddLoader(std::shared_ptr<ALoadOperation> loader, std::int32_t weight) {
  Weight += weight;
  assets.push_back({weight, std::move(loader)});
  if (!nextLoader) curLoader = nextLoader = assets.back();
}

void LoadStageAsync::AddRangeLoader(const std::vector<std::shared_ptr<ALoadOperation>>& loaders,
                                    std::int32_t weight) {
  if (loaders.empty()) return;
  const std::int32_t each = weight / static_cast<std::int32_t>(loaders.size());
  for (const auto& loader : loaders) assets.push_back({each, loader});
  Weight += each * static_cast<std::int32_t>(loaders.size());
  if (!nextLoader) curLoader = nextLoader = assets.front();
}

bool LoadStageAsync::MoveNext() {
  if (assets.empty()) return false;
  if (!nextLoader->Loader->MoveNext()) {
    curLoader = nextLoader;
    ++moveIndex;
    if (moveIndex < static_cast<std::int32_t>(assets.size())) {
      completeWeight += nextLoader->Weight;
      nextLoader = assets[static_cast<std::size_t>(moveIndex)];
    }
  }
  Progress = Ratio(nextLoader->Loader->Progress() * static_cast<float>(nextLoader->Weight) +
                       static_cast<float>(completeWeight),
                   static_cast<float>(Weight), moveIndex >= static_cast<std::int32_t>(assets.size()));
  return !IsDone();
}

bool LoadStageAsync::IsDone() const {
  return moveIndex > static_cast<std::int32_t>(assets.size());
}

void LoadStageAsync::Sort(const std::function<bool(const AsyncLoader&, const AsyncLoader&)>& comparer) {
  std::stable_sort(assets.begin(), assets.end(), comparer);
}

void LoadStageAsync::OnActiveImmediate() {
  if (sceneLoader && sceneLoader->loading) sceneLoader->loading->SetAllowActivation(true);
}

bool LoadStageAsync::IsSceneDone() const {
  // A scene that cannot be loaded counts as done, so a stage waiting on it goes on.
  return !sceneLoader || sceneLoader->IsDone();
}

void LoadStageAsync::Reset() {
  if (sceneLoader) {
    sceneLoader->Reset();
    sceneLoader.reset();
  }
  for (AsyncLoader& entry : assets) entry.Loader->Reset();
  assets.clear();
  curLoader.reset();
  nextLoader.reset();
}

engine::Routine Await(std::shared_ptr<LoadStageAsync> stage) {
  if (!stage) co_return;
  while (stage->MoveNext()) co_await engine::NextFrame{};
}

}  // namespace Quillmore::Resources
