#pragma once
// The resource facade: the one place through which the app and the scripts load built-in resources,
// assets from bundles (through the bundle manager), object templates already held by a cache pool, and
// asynchronous load operations. It holds no state. Main thread only.
//
// Paths are asset paths relative to the resource root, in any case. Outside bundle mode the bundle loads
// answer none, the asynchronous ones an operation for "Assets/Res/" + path + extension that finishes at its
// first step without an asset, and the audio clip load a promise already resolved with none.
//
// Cache pools: the pool-first loads take any pool type whose GetCachePrefab(name) gives the template the
// pool holds under that name (a scene object, a handle to one, or its transform), or none; the
// framework's CachePoolAsync is one.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/data_asset.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/promise.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "resources/asset_bundle_manager.h"
#include "resources/load_operation.h"

namespace Quillmore::Resources {

template <typename P>
concept TemplatePool = requires(P& pool, const std::string& name) {
  pool.GetCachePrefab(name);
};

namespace detail {
inline engine::SceneObject* AsTemplate(engine::SceneObject* object) {
  return object;
}
inline engine::SceneObject* AsTemplate(const engine::Handle<engine::SceneObject>& object) {
  return object.Get();
}
inline engine::SceneObject* AsTemplate(engine::Transform* transform) {
  return transform ? transform->GetSceneObject() : nullptr;
}
inline engine::SceneObject* AsTemplate(const engine::Handle<engine::Transform>& transform) {
  return AsTemplate(transform.Get());
}
inline engine::SceneObject* AsTemplate(std::nullptr_t) {
  return nullptr;
}

// The last "/" segment of a path.
std::string LastSegment(std::string_view path);

template <TemplatePool Pool>
engine::SceneObject* PooledTemplate(Pool* pool, std::string_view assetName) {
  if (!pool) return nullptr;
  return AsTemplate(pool->GetCachePrefab(LastSegment(assetName)));
}
}  // namespace detail

class ResourceManager {
 public:
  ResourceManager() = delete;

  // A LoadBundleAsync operation without owner. An extension other than ".prefab" logs an error (such a
  // load must pass its owner object); the operation is returned all the same.
  static std::shared_ptr<ALoadOperation> LoadBundleAsync(std::string_view assetName,
                                                         std::string_view extension);
  // A LoadBundleAsync operation for `owner` (which gets a text-asset watcher for ".asset" loads).
  static std::shared_ptr<ALoadOperation> LoadBundleAsync(engine::SceneObject* owner,
                                                         std::string_view assetName,
                                                         std::string_view extension);
  // Pool first: when `cachePool` holds a template under the last "/" segment of `assetName`, an operation
  // holding it that is done at its first step (no bundle reference is taken); else the bundle operation.
  template <TemplatePool Pool>
  static std::shared_ptr<ALoadOperation> LoadCacheBundleAsync(Pool* cachePool, std::string_view assetName,
                                                              std::string_view extension) {
    return LoadCacheBundleAsync(cachePool, nullptr, assetName, extension);
  }
  template <TemplatePool Pool>
  static std::shared_ptr<ALoadOperation> LoadCacheBundleAsync(Pool* cachePool, engine::SceneObject* owner,
                                                              std::string_view assetName,
                                                              std::string_view extension) {
    if (engine::SceneObject* pooled = detail::PooledTemplate(cachePool, assetName))
      return Pooled(pooled, assetName, extension);
    return MakeBundleOperation(owner, assetName, extension);
  }

  // The built-in resource at `assetName` without its extension (every occurrence of the text from its last
  // "."), of `type` or a type derived from it; none, after the error "Cant find resource: {assetName}", when
  // there is none. Built-in resources are kept for the run.
  static engine::Object* LoadResource(std::string_view assetName, const engine::TypeInfo& type);
  static engine::TextAsset* LoadTextAssets(std::string_view assetName) {
    return loadResources<engine::TextAsset>(assetName);
  }
  static engine::Sprite* LoadSpriteAssets(std::string_view assetName) {
    return loadResources<engine::Sprite>(assetName);
  }
  static engine::SceneObject* LoadGameObjectAssets(std::string_view assetName) {
    return loadResources<engine::SceneObject>(assetName);
  }
  template <typename T>
  static T* loadResources(std::string_view assetName) {
    return static_cast<T*>(LoadResource(assetName, T::StaticType()));
  }

  // Bundle loads through the bundle manager (blocking).
  static engine::SceneObject* LoadPrefabBundle(std::string_view assetName);
  // Pool first (as LoadCacheBundleAsync), else LoadPrefabBundle.
  template <TemplatePool Pool>
  static engine::SceneObject* LoadCachePrefabBundle(Pool* cachePool, std::string_view assetName) {
    if (engine::SceneObject* pooled = detail::PooledTemplate(cachePool, assetName)) return pooled;
    return LoadPrefabBundle(assetName);
  }
  static std::optional<std::vector<std::uint8_t>> LoadBytesBundle(std::string_view assetName);
  static std::shared_ptr<engine::Texture> LoadTextureBundle(engine::SceneObject* owner,
                                                            std::string_view assetPath);
  static std::shared_ptr<engine::SkeletonDataAsset> LoadSkeletonData(engine::SceneObject* owner,
                                                                     std::string_view assetPath);
  template <typename T>
  static std::shared_ptr<T> LoadAssetBundle(std::string_view assetName) {
    AssetBundleManager* manager = BundleManager();
    return manager ? manager->LoadAssets<T>(assetName) : nullptr;
  }
  static std::shared_ptr<engine::Sprite> LoadSpriteFromAtlasBundle(engine::SceneObject* owener,
                                                                   std::string_view spriteName,
                                                                   std::string_view atlasName);
  static engine::Promise<std::shared_ptr<engine::AudioClip>> LoadAudioClipBundleAsync(
      engine::SceneObject* owner, std::string_view name, std::string_view extension);

 private:
  // The bundle manager in bundle mode (made on first use); none outside it.
  static AssetBundleManager* BundleManager();
  static std::shared_ptr<ALoadOperation> MakeBundleOperation(engine::SceneObject* owner,
                                                             std::string_view assetName,
                                                             std::string_view extension);
  static std::shared_ptr<ALoadOperation> Pooled(engine::SceneObject* pooled, std::string_view assetName,
                                                std::string_view extension);
};

}  // namespace Quillmore::Resources
