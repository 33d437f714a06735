#pragma once
// The components that give bundle references back when the objects using a bundle's assets go: the
// template watcher (instance counts of object templates), the texture watcher (textures, skeleton data and
// atlas sprites) and the text-asset watcher (asynchronous ".asset" loads). Each talks to the bundle manager
// only while it exists, so nothing is asked of it once the application is quitting.

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace Quillmore {

// On an object template loaded from a bundle, and copied onto every instance made from it: an instance's
// enable and disable move its bundle's instance count (AssetBundleManager::LoadAsset(bundleName, go)).
class AssetWatcher : public engine::Component {
  ZR5_TYPE(AssetWatcher, engine::Component, "Quillmore.AssetWatcher")

 public:
  // `loaded` is a property, not a field: a copy of an enabled instance starts unloaded and counts itself.
  static void Describe(engine::TypeBuilder<AssetWatcher>& t) {
    t.Field("bundleName", &AssetWatcher::bundleName).Property("loaded", [](const AssetWatcher& w) {
      return w.loaded;
    });
  }

  std::string bundleName;
  bool loaded = false;

  void OnEnable() override;
  void OnDisable() override;
};

// One bundle name per texture, skeleton-data or atlas-sprite load into the owner object.
class TextureWatcher : public engine::Component {
  ZR5_TYPE(TextureWatcher, engine::Component, "Quillmore.TextureWatcher")

 public:
  static void Describe(engine::TypeBuilder<TextureWatcher>& t) {
    t.Field("bundleNames", &TextureWatcher::bundleNames)
        .Property("loaded", [](const TextureWatcher& w) { return w.loaded; })
        .Method("AddBundleName", &TextureWatcher::AddBundleName);
  }

  // Hands the load's reference to the watcher; an owner that is not active in the hierarchy gives it back
  // at once (its next enable takes it again).
  void AddBundleName(std::string bundleName);

  std::vector<std::string> bundleNames;  // repeats allowed
  bool loaded = false;

  void OnEnable() override;
  void OnDisable() override;
};

// Gives the references of asynchronous ".asset" loads back when its object is destroyed.
class TextAssetWatcher : public engine::Component {
  ZR5_TYPE(TextAssetWatcher, engine::Component, "Quillmore.TextAssetWatcher")

 public:
  static void Describe(engine::TypeBuilder<TextAssetWatcher>& t) {
    t.Field("bundleNames", &TextAssetWatcher::bundleNames)
        .Method("AddBundleName", &TextAssetWatcher::AddBundleName);
  }

  void AddBundleName(std::string bundleName) { bundleNames.push_back(std::move(bundleName)); }

  std::vector<std::string> bundleNames;

  void OnDestroy() override;
};

}  // namespace Quillmore
