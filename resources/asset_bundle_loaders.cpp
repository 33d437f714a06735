// The loaders of the bundle manager: asset paths to objects, blocking and asynchronous.
#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "resources/asset_bundle_manager.h"
#include "resources/asset_watchers.h"

namespace Quillmore {
namespace {

using engine::Bundle;
using engine::Handle;
using engine::Log;

// The text from the last "." of the last "/" segment, or empty.
std::string_view ExtensionOf(std::string_view text) {
  const std::size_t slash = text.rfind('/');
  const std::size_t segment = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = text.rfind('.');
  // A dot in an earlier segment is no extension: in "ui/v1.2/hero" the last dot lies before the
  // last slash, so the result is empty. The result is a view into `text` and must not outlive it.
  if (dot == std::string_view::npos || dot < segment) return {};
  return text.substr(dot);
}

std::string RemoveAll(std::string text, std::string_view part) {
  // Has to come first: an empty part is found at once at any position and erasing it changes
  // nothing, so the loop below would not end.
  if (part.empty()) return text;
  // The search resumes where the cut was made and is not limited to the end of the text: taking
  // ".png" out of "a.png.png" leaves "a", and out of "icons.png/a.png" leaves "icons/a".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

// Owners the loaders hand a reference to; a missing owner keeps the reference, which is logged.
template <typename W>
W* WatcherOn(engine::SceneObject* owner, std::string_view what) {
  if (owner) return owner->GetOrAddComponent<W>();
  Log::Error("{}: no owner object to give the bundle reference back", what);
  return nullptr;
}

}  // namespace

// Builds the form assetbundleMap is searched with. Lower-casing comes before the extension is
// looked for, so "UI/Main.PNG" and "ui/main.png" both give "ui/main".
std::string AssetBundleManager::AssetKey(std::string_view path) {
  const std::string lower = engine::AsciiLower(path);
  // The extension is a view into `lower`, which stays unchanged because RemoveAll edits its own
  // copy of the text.
  return RemoveAll(lower, ExtensionOf(lower));
}

// Unlike AssetKey this keeps the case of the letters: "Hero_01.PNG" becomes "Hero_01".
std::string AssetBundleManager::RemoveExtension(std::string_view text) {
  return RemoveAll(std::string(text), ExtensionOf(text));
}

// Fetching the bundle adds one direct reference to it, which this method does not give back.
std::shared_ptr<engine::Asset> AssetBundleManager::LoadAssetsOf(std::string_view path,
                                                                const engine::TypeInfo& type) {
  const std::string key = AssetKey(path);
  Handle<Bundle> bundle = TryGetBundleByFile(key);
  if (!bundle) return nullptr;
  // For "UI/Main.prefab" the key is "ui/main" and the name asked for is
  // "assets/res/UI/Main.prefab", with the caller's case and extension. A path that already carries
  // the prefix is asked for by its key, so in lower case and without an extension.
  const std::string assetName = key.starts_with("assets/res/") ? key : fmt::format("assets/res/{0}", path);
  std::shared_ptr<engine::Asset> found = bundle->LoadAsset(assetName, type);
  if (!found) Log::Warning("Cant find ab: {0}", assetName);
  return found;
}

// `name` comes without an extension, since ".prefab" is appended here. The result is the
// template's own prototype, not a new instance, so a change made to it changes the loaded
// template.
engine::SceneObject* AssetBundleManager::LoadPrefab(std::string_view name) {
  const std::string lower = engine::AsciiLower(name);
  auto asset = LoadAssets<engine::TemplateAsset>(lower + ".prefab");
  engine::SceneObject* prototype = asset ? asset->Prototype() : nullptr;
  if (prototype) {
    auto* watcher = prototype->GetOrAddComponent<AssetWatcher>();
    // The map's keys have no extension, hence the lookup by `lower` and not by the name the asset
    // was loaded with.
    if (auto it = assetbundleMap.find(lower); it != assetbundleMap.end())
      watcher->bundleName = it->second;
    else
      Log::Error("can't find {0} in bundleMap", lower);
  } else {
    Log::Warning("load prefab error: [name]{0}, [assetName]{1}", lower, lower + ".prefab");
  }
  return prototype;
}

// Sprites are served from one UIAtlasCache per bundle: the first use reads the bundle's whole
// sprite list, later ones only look the name up.
std::shared_ptr<engine::Sprite> AssetBundleManager::LoadSprite(engine::SceneObject* owner,
                                                               std::string_view spriteName,
                                                               std::string_view atlasName) {
  const std::string atlasKey = AssetKey(atlasName);
  const std::string sprite = RemoveExtension(spriteName);
  auto it = assetbundleMap.find(atlasKey);
  if (it == assetbundleMap.end()) {
    Log::Warning("{0} has no assetbundle resource", atlasKey);
    return nullptr;
  }
  // Atlases are cached under the bundle's name, not the atlas key. LoadAsset, UnloadAsset and
  // Clear find them by the same name.
  const std::string bundleName = it->second;
  std::shared_ptr<Resource::UIAtlasCache> atlas;
  if (auto cached = atlasMap.find(bundleName); cached != atlasMap.end()) {
    atlas = cached->second;
    // An atlas no one uses has given its bundle reference back; its next use takes it again.
    if (atlas->_refCount <= 0) RetakeAtlasBundle(bundleName);
  } else {
    // On the first use this fetch takes the bundle reference; the branch above takes it for an
    // atlas that is already cached.
    Handle<Bundle> bundle = TryGetBundleByFile(atlasKey);
    if (!bundle) return nullptr;
    const std::vector<std::shared_ptr<engine::Sprite>> sprites = engine::SpriteSheet::AllSprites(*bundle);
    if (sprites.empty()) Log::Warning("Cant find sprite: {0} in bundle {1}", sprite, bundleName);
    atlas = std::make_shared<Resource::UIAtlasCache>(sprites);
    // Cached even without sprites, so such a bundle is not read again while the entry stays.
    atlasMap[bundleName] = atlas;
  }
  std::shared_ptr<engine::Sprite> found = atlas->GetSprite(sprite);
  // The name is recorded even when the sprite was not found, because the reference belongs to the
  // atlas as a whole.
  if (auto* watcher = WatcherOn<TextureWatcher>(owner, atlasKey)) watcher->AddBundleName(bundleName);
  return found;
}

namespace {

// An asset under "assets/res/" in the bundle holding `assetPath`, whose owner's texture watcher gives the
// bundle's reference back.
template <typename T>
std::shared_ptr<T> LoadWatchedAsset(AssetBundleManager& manager, engine::SceneObject* owner,
                                    std::string_view assetPath) {
  const std::string key = AssetBundleManager::AssetKey(assetPath);
  Handle<Bundle> bundle = manager.TryGetBundleByFile(key);
  if (!bundle) return nullptr;
  // Done before the asset is looked up, so the reference taken above is recorded even if the asset
  // turns out to be missing. A bundle was found, so the key is in the map and operator[] inserts
  // nothing.
  if (auto* watcher = WatcherOn<TextureWatcher>(owner, key))
    watcher->AddBundleName(manager.assetbundleMap[key]);
  const std::string assetName =
      key.starts_with("assets/res/") ? key : fmt::format("assets/res/{0}", assetPath);
  std::shared_ptr<T> asset = bundle->LoadAsset<T>(assetName);
  if (!asset) Log::Warning("Cant find ab: {0}", assetName);
  return asset;
}

}  // namespace

std::shared_ptr<engine::Texture> AssetBundleManager::LoadTexture(engine::SceneObject* owner,
                                                                 std::string_view assetPath) {
  return LoadWatchedAsset<engine::Texture>(*this, owner, assetPath);
}

std::shared_ptr<engine::SkeletonDataAsset> AssetBundleManager::LoadSkeletonData(engine::SceneObject* owner,
                                                                                std::string_view assetPath) {
  return LoadWatchedAsset<engine::SkeletonDataAsset>(*this, owner, assetPath);
}

// `path` comes without ".bytes". No value means no asset was loaded; an asset without content
// gives an empty vector instead.
std::optional<std::vector<std::uint8_t>> AssetBundleManager::LoadBytes(std::string_view path) {
  auto asset = LoadAssets<engine::TextAsset>(fmt::format("{0}.bytes", engine::AsciiLower(path)));
  if (!asset) return std::nullopt;
  return asset->Bytes();
}

// ---- Asynchronous ----

void AssetBundleManager::StartAssetLoad(std::string assetName, std::string extension,
                                        Handle<engine::SceneObject> owner, const engine::TypeInfo& type,
                                        std::function<void(std::shared_ptr<engine::Asset>)> resolve,
                                        std::function<void(std::exception_ptr)> reject) {
  try {
    engine::Promise<Handle<Bundle>> bundle;
    // Run throws while the manager's object is inactive; the catch below turns that into a
    // rejection, so the caller is not left waiting.
    Run(TryToGetBundleAsync(assetName, bundle.Resolver()));
    Handle<AssetBundleManager> self(this);
    // The handler can run after this method has returned, so it holds copies of what it needs. The
    // exception is `type`, kept by reference: the type object must outlive the load.
    bundle.Then([self, assetName, extension, owner, &type, resolve, reject](const Handle<Bundle>& b) {
      AssetBundleManager* manager = self.Get();
      if (!manager) return;  // the load's routines went with the manager
      // Needs its own try, since the outer one no longer covers a handler that runs later.
      try {
        manager->Run(manager->_loadBundleAsset(owner, assetName, extension, b, type, resolve, reject));
      } catch (const std::exception& e) {
        Log::Error("{}", e.what());
        reject(std::current_exception());
      }
    });
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    reject(std::current_exception());
  }
}

// The strings, handles and callbacks are taken by value because the routine goes on after its
// caller has returned.
engine::Routine AssetBundleManager::_loadBundleAsset(
    Handle<engine::SceneObject> owner, std::string goName, std::string extension, Handle<Bundle> bundle,
    const engine::TypeInfo& type, std::function<void(std::shared_ptr<engine::Asset>)> callback,
    std::function<void(std::exception_ptr)> onError) {
  if (goName.empty() || extension.empty()) {
    Log::Error("empty asset name or extension found: {0}, {1}", goName, extension);
    // Finish without an asset, so that nothing waiting on the load hangs.
    if (callback) callback(nullptr);
    co_return;
  }
  // A bundle that could not be had is reported as a null asset, not as an error.
  if (!bundle) {
    if (callback) callback(nullptr);
    co_return;
  }
  // Extensions are accepted with or without the dot: "ui/hero" with "png" or ".png" gives
  // "assets/res/ui/hero.png".
  std::string_view bare = extension;
  while (bare.starts_with('.')) bare.remove_prefix(1);
  const std::string assetName = fmt::format("assets/res/{0}.{1}", goName, bare);
  auto request = bundle->LoadAssetAsync(assetName);
  co_await request;
  std::shared_ptr<engine::Asset> asset = request->GetAsset();
  // A null asset passes this test and reaches the callback as null; an asset of the wrong type
  // goes to onError instead.
  if (asset && !asset->GetType().IsA(type)) {
    const std::string why =
        fmt::format("{} is a {}, not a {}", assetName, asset->GetType().FullName(), type.FullName());
    Log::Error("{}", why);
    if (onError) onError(std::make_exception_ptr(engine::Error(why)));
    co_return;
  }
  if (extension == ".asset") {
    // Resolved only now, after the wait, because the owner may have been destroyed meanwhile; then
    // no watcher is added.
    if (engine::SceneObject* o = owner.Get()) {
      auto* watcher = o->GetOrAddComponent<TextAssetWatcher>();
      if (auto it = assetbundleMap.find(goName); it != assetbundleMap.end())
        watcher->AddBundleName(it->second);
      else
        Log::Error("can't find {} in assetbundleMap", goName);
    }
  }
  if (callback) callback(std::move(asset));
}

// `assetName` is used unchanged as a key of assetbundleMap, so it must be lower case and without
// an extension; LoadPrefab lower-cases its name itself.
engine::Promise<Handle<engine::SceneObject>> AssetBundleManager::LoadPrefabAsync(std::string assetName) {
  auto prefab =
      LoadAssetAsync<engine::TemplateAsset>(assetName, "prefab", nullptr)
          .Then([assetName](const std::shared_ptr<engine::TemplateAsset>& asset) {
            engine::SceneObject* prototype = asset ? asset->Prototype() : nullptr;
            if (!prototype)
              throw engine::Error(
                  fmt::format("load prefab error: {0}", fmt::format("assets/res/{0}.prefab", assetName)));
            auto* watcher = prototype->GetOrAddComponent<AssetWatcher>();
            // Looked up afresh, because the handler runs later and does not hold on to the manager
            // that started the load.
            const AssetBundleManager* manager = AssetBundleManager::Existing();
            const std::string* bundleName = nullptr;
            if (manager)
              if (auto it = manager->assetbundleMap.find(assetName); it != manager->assetbundleMap.end())
                bundleName = &it->second;
            if (bundleName)
              watcher->bundleName = *bundleName;
            else
              Log::Error("can't find {0} in bundleMap", assetName);
            return Handle<engine::SceneObject>(prototype);
          });
  // This handler only logs. The caller gets `prefab` itself and has to handle a failure on its
  // own.
  prefab.Catch([](std::exception_ptr e) { Log::Error("{}", engine::Promise<int>::Describe(e)); });
  return prefab;
}

// The name is lower-cased to match the map's keys, but an extension in it is not removed; that
// belongs in `extension`.
engine::Promise<std::shared_ptr<engine::AudioClip>> AssetBundleManager::LoadAudioClipBundleAsync(
    Handle<engine::SceneObject> owner, std::string assetName, std::string extension) {
  return LoadAssetAsync<engine::AudioClip>(engine::AsciiLower(assetName), std::move(extension),
                                           std::move(owner));
}

}  // namespace Quillmore
