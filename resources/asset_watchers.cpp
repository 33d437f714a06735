/*
 * Enable, disable and destroy events of scene objects become load and unload calls on the bundle
 * manager. Each handler asks for the existing manager anew and skips the call when there is none.
 * The loaded flag keeps a repeated enable from counting twice, and a disable clears it so that the
 * next enable counts again.
 */
#include "resources/asset_watchers.h"

#include "engine/core/scene_object.h"
#include "resources/asset_bundle_manager.h"

namespace Quillmore {

void AssetWatcher::OnEnable() {
  if (!loaded)
    if (AssetBundleManager* manager = AssetBundleManager::Existing())
      manager->LoadAsset(bundleName, GetSceneObject());
  loaded = true;
}

void AssetWatcher::OnDisable() {
  loaded = false;
  if (AssetBundleManager* manager = AssetBundleManager::Existing())
    manager->UnloadAsset(bundleName, GetSceneObject());
}

void TextureWatcher::AddBundleName(std::string bundleName) {
  bundleNames.push_back(bundleName);
  // The name stays listed even when its reference is returned here, so OnEnable and OnDisable
  // later handle it like the others.
  if (!GetSceneObject()->ActiveInHierarchy())
    if (AssetBundleManager* manager = AssetBundleManager::Existing()) manager->UnloadAsset(bundleName);
}

void TextureWatcher::OnEnable() {
  // A name listed twice is loaded twice here and unloaded twice in OnDisable, which keeps the two
  // sides balanced.
  if (!loaded)
    if (AssetBundleManager* manager = AssetBundleManager::Existing())
      for (const std::string& name : bundleNames) manager->LoadAsset(name);
  loaded = true;
}

void TextureWatcher::OnDisable() {
  loaded = false;
  if (AssetBundleManager* manager = AssetBundleManager::Existing())
    for (const std::string& name : bundleNames) manager->UnloadAsset(name);
}

// There is no loaded flag here: each listed name is unloaded once, repeats included, whether or
// not the object was active.
void TextAssetWatcher::OnDestroy() {
  if (AssetBundleManager* manager = AssetBundleManager::Existing())
    for (const std::string& name : bundleNames) manager->UnloadAsset(name);
}

}  // namespace Quillmore
