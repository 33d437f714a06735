/*
 * Routes load requests to their source without keeping state. Blocking bundle loads ask
 * BundleManager for the manager and answer empty when it gives none; asynchronous ones go through
 * MakeBundleOperation, which chooses the kind of operation by the same mode switch. Built-in
 * resources bypass both and are looked up by path and type. A template already held by a pool is
 * wrapped in an operation that carries it from the start.
 */
#include "resources/resource_manager.h"

#include <fmt/format.h>

#include "engine/asset/builtin_resources.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"

namespace Quillmore::Resources {

std::string detail::LastSegment(std::string_view path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so "Hero" stays whole. "ui/Hero"
  // gives "Hero", and "ui/" gives an empty string.
  return std::string(path.substr(path.rfind('/') + 1));
}

AssetBundleManager* ResourceManager::BundleManager() {
  // The singleton is touched only in bundle mode, so asking outside it does not bring a manager
  // into being.
  return Brimwick::AppConst::AssetBundleMode ? AssetBundleManager::Instance() : nullptr;
}

std::shared_ptr<ALoadOperation> ResourceManager::MakeBundleOperation(engine::SceneObject* owner,
                                                                     std::string_view assetName,
                                                                     std::string_view extension) {
  // Here the owner plays no part: "ui/Hero" with ".prefab" simply becomes an operation for
  // "Assets/Res/ui/Hero.prefab".
  if (!Brimwick::AppConst::AssetBundleMode)
    return std::make_shared<LoadAssetAsync>(fmt::format("Assets/Res/{}{}", assetName, extension));
  return std::make_shared<Resources::LoadBundleAsync>(owner, assetName, extension);
}

std::shared_ptr<ALoadOperation> ResourceManager::Pooled(engine::SceneObject* pooled,
                                                        std::string_view assetName,
                                                        std::string_view extension) {
  // The asset half is null and the template is held by handle, so the operation does not keep it
  // alive; a template destroyed in the meantime reads as none.
  return std::make_shared<LoadAssetAsync>(LoadedAsset{nullptr, engine::Handle<engine::Object>(pooled)},
                                          fmt::format("Assets/Res/{}{}", assetName, extension));
}

std::shared_ptr<ALoadOperation> ResourceManager::LoadBundleAsync(std::string_view assetName,
                                                                 std::string_view extension) {
  if (extension != ".prefab")
    engine::Log::Error(
        "LoadBundleAsync of {}{} without an owner object: loads other than object templates must pass "
        "the object that owns what they load",
        assetName, extension);
  return MakeBundleOperation(nullptr, assetName, extension);
}

std::shared_ptr<ALoadOperation> ResourceManager::LoadBundleAsync(engine::SceneObject* owner,
                                                                 std::string_view assetName,
                                                                 std::string_view extension) {
  return MakeBundleOperation(owner, assetName, extension);
}

engine::Object* ResourceManager::LoadResource(std::string_view assetName, const engine::TypeInfo& type) {
  std::string path(assetName);
  // For "a.txt/b.txt" the last dot gives ".txt" and both copies are cut, leaving "a/b". A name
  // without a dot is used as it is.
  if (const std::size_t dot = path.rfind('.'); dot != std::string::npos) {
    const std::string extension = path.substr(dot);
    // The search resumes at the cut, because the text behind it has moved there. The extension
    // holds at least the dot, so each pass shortens the path and the loop ends.
    for (std::size_t at = path.find(extension); at != std::string::npos; at = path.find(extension, at))
      path.erase(at, extension.size());
  }
  engine::Object* object = engine::BuiltinResources::Load(path, type);
  if (!object) engine::Log::Error("Cant find resource: {}", assetName);
  return object;
}

engine::SceneObject* ResourceManager::LoadPrefabBundle(std::string_view assetName) {
  AssetBundleManager* manager = BundleManager();
  return manager ? manager->LoadPrefab(assetName) : nullptr;
}

std::optional<std::vector<std::uint8_t>> ResourceManager::LoadBytesBundle(std::string_view assetName) {
  AssetBundleManager* manager = BundleManager();
  // No manager gives nullopt, which is distinct from a vector without bytes, so test the optional
  // before looking at the size.
  return manager ? manager->LoadBytes(assetName) : std::nullopt;
}

std::shared_ptr<engine::Texture> ResourceManager::LoadTextureBundle(engine::SceneObject* owner,
                                                                    std::string_view assetPath) {
  AssetBundleManager* manager = BundleManager();
  return manager ? manager->LoadTexture(owner, assetPath) : nullptr;
}

std::shared_ptr<engine::SkeletonDataAsset> ResourceManager::LoadSkeletonData(engine::SceneObject* owner,
                                                                             std::string_view assetPath) {
  AssetBundleManager* manager = BundleManager();
  return manager ? manager->LoadSkeletonData(owner, assetPath) : nullptr;
}

std::shared_ptr<engine::Sprite> ResourceManager::LoadSpriteFromAtlasBundle(engine::SceneObject* owener,
                                                                           std::string_view spriteName,
                                                                           std::string_view atlasName) {
  AssetBundleManager* manager = BundleManager();
  return manager ? manager->LoadSprite(owener, spriteName, atlasName) : nullptr;
}

engine::Promise<std::shared_ptr<engine::AudioClip>> ResourceManager::LoadAudioClipBundleAsync(
    engine::SceneObject* owner, std::string_view name, std::string_view extension) {
  AssetBundleManager* manager = BundleManager();
  // A promise that is already resolved lets callers attach handlers without asking for the mode
  // first; those handlers receive a null clip.
  if (!manager) return engine::Promise<std::shared_ptr<engine::AudioClip>>::Resolved(nullptr);
  // Owned strings are passed on, as the views are valid only while the caller's text is.
  return manager->LoadAudioClipBundleAsync(owner, std::string(name), std::string(extension));
}

}  // namespace Quillmore::Resources
