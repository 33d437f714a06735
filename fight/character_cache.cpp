/*
 * Makes, empties and drops the two character pools, each step running after the base cache's own.
 * Emptying keeps the pool objects for their next use, while destroying also releases them.
 */
#include "fight/character_cache.h"

#include "engine/log/log.h"

namespace Quillmore::RoleEntity {

void CharacterCache::OnInit() {
  CacheControl::OnInit();
  NormalPool_ = std::make_unique<PoolCache::CachePoolAsync>("CharacterNormal", 50);
  PlayerPool_ = std::make_unique<PoolCache::CachePoolAsync>("CharacterPlayer");
}

void CharacterCache::Recycle() {
  CacheControl::Recycle();
  // Null before OnInit and after Destroy, so a recycle at those times touches no pool.
  if (NormalPool_) NormalPool_->Destroy(true);
  if (PlayerPool_) PlayerPool_->Destroy(true);
  engine::Log::Warning("!!!! Character Cache Clear !!!");
}

void CharacterCache::Destroy() {
  CacheControl::Destroy();
  if (NormalPool_) NormalPool_->Destroy(true);
  if (PlayerPool_) PlayerPool_->Destroy(true);
  NormalPool_.reset();
  PlayerPool_.reset();
}

}  // namespace Quillmore::RoleEntity
