#pragma once
// SkillEffectCache: owns the one pool "SkillEffect" from which every skill effect instance is taken and to
// which it goes back (limit count 50, kept across scene loads). The effect operations below are the ones
// the fight's role manager offers under the same names. Main thread only.

#include <memory>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_pool_async.h"

class SkillEffectCache : public Quillmore::PoolCache::CacheControl {
  ZR5_TYPE(SkillEffectCache, Quillmore::PoolCache::CacheControl, "SkillEffectCache")

 public:
  // The one instance, made on first use (made, remembered, then OnInit).
  static SkillEffectCache* cache();
  // The pool of the one instance.
  static Quillmore::PoolCache::CachePoolAsync& SkillEffectPool() { return cache()->skillEffectPool; }

  // Registers with the cache manager, then makes the pool.
  void OnInit() override;
  // Unregisters, then destroys the pool with its holder object and every instance it holds; the next spawn
  // makes a new one.
  void Destroy() override;

  Quillmore::PoolCache::CachePoolAsync skillEffectPool{"SkillEffect", 50};

  // The effect template at `path` from the pool's bundle cache; none after the warning "can't find asset: "
  // and the path.
  static engine::SceneObject* LoadCachePrefabBundle(std::string_view path);
  // An instance of that template from the pool under `parent`, inactive, local scale one and position zero
  // (the caller activates it); none when the template is missing.
  static engine::SceneObject* CreateEffect(std::string_view path, engine::Transform* parent);
  // Moves the effect to local position (1, 1, 1) and gives it back to the pool; destroys it at once when
  // the pool does not exist (or did not hand it out).
  static void RecycleEffect(engine::SceneObject* effGo);
};
