#pragma once
// CacheManager: the registry of live caches, a component singleton.

#include <vector>

#include "engine/core/object.h"
#include "foundation/services/singleton.h"
#include "resources/pool_cache/cache_control.h"

namespace Quillmore::PoolCache {

class CacheManager : public Singleton<CacheManager> {
  ZR5_TYPE(CacheManager, Singleton<CacheManager>, "Quillmore.PoolCache.CacheManager")

 public:
  // The registered caches in registration order, each at most once. A cache object that has been
  // destroyed reads as none and is dropped at the next change.
  std::vector<engine::Handle<CacheControl>> caches;

  static CacheManager* GetInstance() { return Instance(); }
  // Appends the cache when it is not listed yet.
  void AddCache(CacheControl* cachePool);
  // Removes the cache when it is listed.
  void RemoveCache(CacheControl* cachePool);
  // Has no effect: it calls no cache.
  void RecycleAll() {}
};

}  // namespace Quillmore::PoolCache
