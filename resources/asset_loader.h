#pragma once
// Queued object-template loads, batched: the owner component calls Update() every frame; each batch loads
// its requests, highest weight first, through one sequential container.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "resources/load_containers.h"
#include "resources/resource_manager.h"

namespace Quillmore::Resources {

// One queued request.
struct AssetWidget {
  AssetWidget(std::string name, std::int32_t weight, ALoadOperation::FinishAction callback)
      : Name(std::move(name)), weight(weight), callback(std::move(callback)) {}

  std::string Name;         // asset path of the template
  std::int32_t weight = 0;  // higher loads first
  ALoadOperation::FinishAction callback;
};

class AssetLoader {
 public:
  // Loads from the bundles; `behaviour` runs the batches.
  explicit AssetLoader(engine::Component* behaviour);
  // Loads pool first (ResourceManager::LoadCacheBundleAsync) from `pool`, which must outlive the loader.
  template <TemplatePool Pool>
  AssetLoader(engine::Component* behaviour, Pool* pool) : AssetLoader(behaviour) {
    if (pool)
      this->pool = [pool](const std::string& name) {
        return ResourceManager::LoadCacheBundleAsync(pool, name, ".prefab");
      };
  }
  AssetLoader(const AssetLoader&) = delete;
  AssetLoader& operator=(const AssetLoader&) = delete;
  // Stops its batch.
  ~AssetLoader();

  // Queues a request; requests queued while a batch runs wait for the next Update after it.
  void LoadAsset(AssetWidget widget);
  // Unless a batch runs or the queue is empty: makes each request's operation (weight order, highest
  // first), sets its finish action to the request's callback, adds it with weight 1 and starts the batch.
  void Update();
  // Ends the batch and drops the queue; pending callbacks are not called. Stops every routine of the
  // behaviour.
  void Clear();

  std::shared_ptr<AsyncContain> contain = std::make_shared<AsyncContain>();
  std::vector<AssetWidget> loadList;
  bool isLoading = false;
  engine::Handle<engine::Component> behaviour;
  // Makes a request's operation through the cache pool; none without a pool.
  std::function<std::shared_ptr<ALoadOperation>(const std::string& name)> pool;

 private:
  engine::Routine Batch();
  engine::RoutineHandle batch_;
};

}  // namespace Quillmore::Resources
