#pragma once
// The character pools: "CharacterNormal" serves the fight-unit templates, every character model, the
// battle scenes and the preloaded summons; "CharacterPlayer" is made and destroyed with the cache and has
// no user. Both survive scene loads. The role manager owns the one cache of the fight.

#include <memory>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_pool_async.h"

namespace Quillmore::RoleEntity {

class CharacterCache : public PoolCache::CacheControl {
  ZR5_TYPE(CharacterCache, PoolCache::CacheControl, "Quillmore.RoleEntity.CharacterCache")

 public:
  // Registers with the cache manager, then makes both pools ("CharacterNormal" with the amount 50,
  // "CharacterPlayer" with the defaults).
  void OnInit() override;
  // Destroys both pools with their group objects and logs "!!!! Character Cache Clear !!!"; the pools stay
  // and start afresh at their next use.
  void Recycle() override;
  // Unregisters, destroys both pools with their group objects and drops them.
  void Destroy() override;

  // None before OnInit and after Destroy.
  PoolCache::CachePoolAsync* NormalPool() const { return NormalPool_.get(); }
  PoolCache::CachePoolAsync* PlayerPool() const { return PlayerPool_.get(); }

 private:
  std::unique_ptr<PoolCache::CachePoolAsync> NormalPool_;
  std::unique_ptr<PoolCache::CachePoolAsync> PlayerPool_;
};

}  // namespace Quillmore::RoleEntity
