/*
 * Puts a cache on the manager's list and takes it off again, doing nothing when there is no
 * manager instance.
 */
#include "resources/pool_cache/cache_control.h"

#include "resources/pool_cache/cache_manager.h"

namespace Quillmore::PoolCache {

void CacheControl::OnInit() {
  if (CacheManager* manager = CacheManager::Instance()) manager->AddCache(this);
}

void CacheControl::Destroy() {
  if (CacheManager* manager = CacheManager::Instance()) manager->RemoveCache(this);
}

}  // namespace Quillmore::PoolCache
