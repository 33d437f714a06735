#pragma once
// CacheControl: the base of every cache that owns cache pools. A cache is listed with the cache manager
// from its OnInit until its Destroy.

#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace Quillmore::PoolCache {

class CacheControl : public engine::Object {
  ZR5_TYPE(CacheControl, engine::Object, "Quillmore.PoolCache.CacheControl")

 public:
  CacheControl() = default;

  // Registers this cache with the cache manager. Subclasses make their pools here and call the base.
  virtual void OnInit();
  // Does nothing here; subclasses that hold instances return them.
  virtual void Recycle() {}
  // Unregisters this cache. Subclasses destroy their pools here and call the base.
  virtual void Destroy();
};

}  // namespace Quillmore::PoolCache
