/*
 * Queued requests become load operations inside one shared container, which a routine on the owner
 * component then steps once a frame until it has nothing left. The isLoading flag gates the cycle:
 * Update raises it, and Batch or Clear lowers it. Requests that arrive in between stay in loadList
 * for a later batch.
 */
#include "resources/asset_loader.h"

#include <algorithm>

namespace Quillmore::Resources {

AssetLoader::AssetLoader(engine::Component* behaviour) : behaviour(behaviour) {}

AssetLoader::~AssetLoader() {
  if (engine::Component* b = behaviour.Get()) b->StopRoutine(batch_);
}

void AssetLoader::LoadAsset(AssetWidget widget) {
  loadList.push_back(std::move(widget));
}

void AssetLoader::Update() {
  if (isLoading || loadList.empty()) return;
  // The stable sort keeps queue order among equal weights: A(1), B(5), C(1) load as B, A, C.
  std::stable_sort(loadList.begin(), loadList.end(),
                   [](const AssetWidget& a, const AssetWidget& b) { return a.weight > b.weight; });
  for (AssetWidget& widget : loadList) {
    std::shared_ptr<ALoadOperation> op =
        pool ? pool(widget.Name) : ResourceManager::LoadBundleAsync(widget.Name, ".prefab");
    // Moving the callback out of the queued widget is fine because the list is cleared right after
    // the loop. It is set before op itself is moved into the container.
    op->OnFinish = std::move(widget.callback);
    contain->AddLoader(std::move(op), 1);
  }
  loadList.clear();
  // Raised before the routine starts, so a Batch that finishes at once still leaves it false.
  isLoading = true;
  if (engine::Component* b = behaviour.Get()) batch_ = b->StartRoutine(Batch());
}

engine::Routine AssetLoader::Batch() {
  while (contain->MoveNext()) co_await engine::NextFrame{};
  isLoading = false;
  contain->Reset();
}

void AssetLoader::Clear() {
  isLoading = false;
  contain->Reset();
  loadList.clear();
  if (engine::Component* b = behaviour.Get()) b->StopAllRoutines();
}

}  // namespace Quillmore::Resources
