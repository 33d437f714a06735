#pragma once
// Weighted sequences of load operations: the sequential and parallel containers, and the loading stage
// that the scene-stage manager and the loading transitions step. Progress is the weighted share of the
// work done; a zero total weight reads 0, or 1 once everything is finished.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/load_operation.h"
#include "resources/scene_loader.h"

namespace Quillmore::Resources {

// One entry of a container: an operation and its weight.
struct AsyncLoader {
  std::int32_t Weight = 0;
  std::shared_ptr<ALoadOperation> Loader;
};

// Steps its entries one after the other.
class AsyncContain : public ALoadOperation {
 public:
  AsyncContain() = default;

  void AddLoader(std::shared_ptr<ALoadOperation> loader, std::int32_t weight);
  // Adds ResourceManager::LoadBundleAsync(path, ".prefab").
  void AddLoader(std::string_view path, std::int32_t weight);

  // Steps the next entry; an operation met a second time (one object added twice) is not stepped again:
  // its Finish is called once more instead. Without entries: finished at once, false.
  bool MoveNext() override;
  // Resets and drops every entry (their finish actions cleared); the container can be filled again.
  void Reset() override;
  std::shared_ptr<ALoadOperation> Current() const override { return CurrentLoader(); }
  std::shared_ptr<ALoadOperation> CurrentLoader() const { return curLoader ? curLoader->Loader : nullptr; }
  // Every entry has finished; raises the container's finish.
  bool IsDone() override;
  // Not implemented for containers: engine::NotSupportedError.
  void OnLoad() override;
  LoadedAsset GetAssetObject() const override;

  std::int32_t Weight = 0;
  std::int32_t completeWeight = 0;
  std::vector<AsyncLoader> assets;
  std::optional<AsyncLoader> curLoader;
  std::optional<AsyncLoader> nextLoader;
  std::int32_t moveIndex = 0;
  std::map<const ALoadOperation*, AsyncLoader> cacheLoader;  // entries finished

 private:
  bool Advance();
};

// Steps up to `maxParallelCount` entries at once, in list order; finished ones leave the list.
class ParallelAsync : public ALoadOperation {
 public:
  // At most 5 at once.
  ParallelAsync() = default;
  // At most `maxParallelCount` at once; counts below 1 step one at a time.
  explicit ParallelAsync(std::int32_t maxParallelCount);

  void AddLoader(std::shared_ptr<ALoadOperation> loader, std::int32_t weight);
  void AddLoader(std::string_view path, std::int32_t weight);
  bool MoveNext() override;
  void Reset() override;
  bool IsDone() override;
  void OnLoad() override;
  LoadedAsset GetAssetObject() const override;

  std::int32_t Weight = 0;
  float completeWeight = 0;
  std::int32_t maxParallelCount = 5;
  std::vector<AsyncLoader> loaders;
  std::vector<std::size_t> finishs;
};

// A loading stage: weighted entries stepped one after the other, optionally led by a scene load. Not a
// load operation itself; routines step it with Await.
class LoadStageAsync {
 public:
  // An empty stage.
  LoadStageAsync() = default;
  // A stage led by a single-mode scene loader of `sceneName`, weighted at random from 70 to 89.
  explicit LoadStageAsync(std::string sceneName);

  // Steps the next entry. The step in which the last entry finishes still answers true; the next step
  // answers false. Without entries: false.
  bool MoveNext();
  std::shared_ptr<ALoadOperation> Current() const { return curLoader ? curLoader->Loader : nullptr; }
  // Resets and drops the scene loader and every entry; Weight, completeWeight, moveIndex and Progress stay.
  void Reset();

  void AddLoader(std::shared_ptr<ALoadOperation> loader, std::int32_t weight);
  // Each operation gets weight / count (integer division), appended in order.
  void AddRangeLoader(const std::vector<std::shared_ptr<ALoadOperation>>& loaders, std::int32_t weight);
  // Reorders the entries; the current and next entries stay as they are.
  void Sort(const std::function<bool(const AsyncLoader&, const AsyncLoader&)>& comparer);
  // Lets the scene load activate now.
  void OnActiveImmediate();
  // True without scene loader, else whether its scene request is done (or the scene could not be loaded).
  bool IsSceneDone() const;
  // moveIndex above the entry count.
  bool IsDone() const;

  std::int32_t Weight = 0;
  float Progress = 0;
  std::int32_t completeWeight = 0;
  std::vector<AsyncLoader> assets;
  std::optional<AsyncLoader> curLoader;
  std::optional<AsyncLoader> nextLoader;
  std::int32_t moveIndex = 0;
  std::shared_ptr<SceneLoader> sceneLoader;
};

// A routine that steps `stage` at once and then once per frame until it answers false.
engine::Routine Await(std::shared_ptr<LoadStageAsync> stage);

}  // namespace Quillmore::Resources
