/*
 * Asks each loaded bundle in turn to release its unused assets and sums the counts.
 */
#include "engine/asset/resources.h"

#include "engine/asset/bundle.h"

namespace engine {

std::size_t Resources::UnloadUnusedAssets() {
  std::size_t freed = 0;
  for (const Handle<Bundle>& bundle : Bundle::AllLoaded())
    if (Bundle* b = bundle.Get()) freed += b->ReleaseUnusedAssets();
  return freed;
}

}  // namespace engine
