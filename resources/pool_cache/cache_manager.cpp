/*
 * Keeps the list of caches without duplicates; adding and removing both also sweep out handles
 * whose cache is gone, even when the argument is null.
 */
#include "resources/pool_cache/cache_manager.h"

#include <algorithm>

namespace Quillmore::PoolCache {

void CacheManager::AddCache(CacheControl* cachePool) {
  std::erase_if(caches, [](const engine::Handle<CacheControl>& h) { return !h; });
  if (!cachePool) return;
  if (std::find(caches.begin(), caches.end(), cachePool) == caches.end()) caches.emplace_back(cachePool);
}

void CacheManager::RemoveCache(CacheControl* cachePool) {
  std::erase_if(caches, [&](const engine::Handle<CacheControl>& h) {
    return !h || (cachePool && h.Get() == cachePool);
  });
}

}  // namespace Quillmore::PoolCache
