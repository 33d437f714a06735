#pragma once
// The bundle manager: which bundle holds which asset (bundlemap.txt), what each bundle depends on (the
// build's manifest), the loaded bundles with their reference counts, and the loaders that turn an asset
// path into an object. One component singleton for the whole run; everything runs on the main thread.
//
// References: every bundle fetch takes one; watchers on the objects that use a bundle give them back.
// Bundles are never unloaded when their counts reach zero, only by Clear() at scene changes; resident
// (Preload) bundles never, limited ones at every Clear(). Names read from bundlemap.txt, the manifest or a
// scene path become paths only through Brimwick::SafeDataPath: a refused name is a missing file.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/asset/data_asset.h"
#include "engine/asset/font.h"
#include "engine/asset/object_template.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/promise.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/routine/routine.h"
#include "foundation/services/singleton.h"
#include "resources/ui_atlas_cache.h"

namespace Quillmore {

// How a bundle is kept. Other numbers read from the map file are kept as they are and act like None.
enum class LoadType : std::int32_t {
  None = 0,     // ordinary bundle
  Preload = 1,  // resident: loaded at start-up or kept once loaded, never unloaded
  Limited = 2,  // kept in the limited cache and unloaded at every bundle-cache clear
};

struct AssetMap {
  std::string name;  // a bundle name
  LoadType type = LoadType::None;

  AssetMap() = default;
  AssetMap(std::string name, LoadType type) : name(std::move(name)), type(type) {}
  bool operator==(const AssetMap&) const = default;
};

// The preload set: records in insertion order, each once.
class PreloadSet {
 public:
  // False when an equal record is there already.
  bool Add(const AssetMap& record);
  const std::vector<AssetMap>& Items() const { return items_; }
  std::size_t Count() const { return items_.size(); }
  bool Contains(const AssetMap& record) const;

 private:
  std::vector<AssetMap> items_;
};

// One loaded bundle and its counts. Counts may go to zero or below; only their sum is tested.
class BundleInfo {
 public:
  BundleInfo(engine::Handle<engine::Bundle> bundle, std::string bundleName, std::int32_t refCount,
             std::int32_t depCount);

  // Unloads the bundle with every asset loaded from it, unless its load type is Preload (false then).
  bool Unload();

  engine::Handle<engine::Bundle> bundle;  // none after Unload or when the file could not be opened
  std::string _bundleName;
  std::int32_t refCount = 0;  // direct users
  std::int32_t depCount = 0;  // dependants and scene loads
  float timeCreated = 0;      // real time since start-up when made
};

// An event with one float argument.
class ProgressEvent {
 public:
  using Listener = std::function<void(float)>;
  // Returns a token for Remove.
  std::uint64_t Add(Listener listener);
  void Remove(std::uint64_t token);
  bool HasListeners() const { return !listeners_.empty(); }
  // Calls every listener in the order added.
  void Invoke(float value) const;

 private:
  std::vector<std::pair<std::uint64_t, Listener>> listeners_;
  std::uint64_t next_ = 1;
};

class AssetBundleManager : public Singleton<AssetBundleManager> {
  ZR5_TYPE(AssetBundleManager, Quillmore::Singleton<AssetBundleManager>, "Quillmore.AssetBundleManager")

 public:
  static constexpr float MAXDELAY_CLEAR_TIME = 600;
  // The bundle holding the manifest: the platform folder's name in lower case + ".ab".
  static std::string ManifestBundleName();

  // The instance if one exists; never makes one (watchers, which must not revive it while quitting).
  static AssetBundleManager* Existing() { return existing_.Get(); }

  // ---- Bundle map, manifest and resident preloading ----

  std::unordered_map<std::string, std::string> assetbundleMap;  // asset key -> bundle name
  std::unordered_map<std::string, AssetMap> bundleLoadTypeMap;  // bundle name -> its record
  std::shared_ptr<engine::BundleManifest> allBundleManifest;    // none until read
  std::unordered_map<std::string, std::shared_ptr<const std::vector<std::string>>> dependenciesCache;
  std::vector<std::shared_ptr<engine::Asset>> shaderAssets;  // every object of "shader.ab"
  std::shared_ptr<engine::Font> font;                        // "MainFont" of "font.ab"
  ProgressEvent onProgressChange;                            // the preload progress
  std::int32_t preloadCount = 0;
  std::int32_t curIndex = 0;  // entries of the preload set handled; never reset

  // Reads the bundle map and the manifest, builds the preload set and starts the preload routine;
  // `callback` (may be none) runs when it ends. A bundle map that fails and a missing manifest are logged
  // and start-up goes on with what was read; the callback always runs. Outside bundle mode only the
  // callback runs.
  void AssetBundleInit(std::function<void()> callback);
  // Reads "bundlemap.txt" from the data folder. engine::DuplicateKeyError "{key} is already exists" for a
  // repeated key, engine::FormatError for a line without three fields or with a type that is no number,
  // engine::FileNotFoundError when the file is missing; the lines before the failure stay read.
  void LoadAssetbundleMap();
  // Reads the manifest bundle, keeps its manifest and returns the preload set; none, after the error
  // "no manifest file exists in {path}", when the file is missing; an empty set when it cannot be opened.
  std::optional<PreloadSet> LoadManifest();
  // All dependencies of a bundle, shared and cached per bundle; an empty list (not cached) when the manifest
  // cannot answer. Never none.
  std::shared_ptr<const std::vector<std::string>> GetAllDependencies(const std::string& key);
  engine::Routine PreloadAsset(PreloadSet preloadList, std::function<void()> callback);
  // Fetches the resident "shader.ab" and "font.ab" from the package, then takes "MainFont" as `font` (and
  // the shared UI font) and every object of "shader.ab" as `shaderAssets`. Ends at once outside bundle mode.
  engine::Routine PreloadShaderAndFont();
  // Fetches one resident bundle from the package URL and records it as a direct load under `key`.
  engine::Routine preload(std::string url, std::string key);
  // The first object of `shaderAssets` named `name`, when it is a shader; none otherwise.
  engine::Shader* GetShader(std::string_view name) const;
  // The load type of the bundle holding the asset key; None when the key is not in the map.
  LoadType GetAssetLoadType(const std::string& assetName) const;
  // True outside bundle mode; otherwise whether the key is in the map and its bundle file and every
  // dependency file (but names that are empty or contain "tmp/") exist in the data folder.
  bool AssetExist(const std::string& fileName);

  // ---- Bundle records and reference counting ----

  std::map<std::string, BundleInfo> bundleCache;                     // main cache
  std::map<std::string, BundleInfo> limitedBundleCache;              // bundles of type Limited
  std::unordered_set<std::string> bundleLoadingQueue;                // asynchronous file loads running
  std::unordered_map<std::string, std::int32_t> assetIntanceCounts;  // enabled template instances
  std::unordered_map<std::string, std::shared_ptr<Resource::UIAtlasCache>> atlasMap;
  float delayClearTime = MAXDELAY_CLEAR_TIME;  // seconds until the periodic memory clean

  // Makes the record of a newly loaded bundle (refCount 1 for a direct load, else depCount 1); an existing
  // record is kept as it is.
  void AddBundleToLoaded(const std::string& bundleName, engine::Handle<engine::Bundle> bundle,
                         bool directRef);
  // The loaded bundle, one count higher (refCount when direct); none, changing nothing, when there is no
  // record or it holds no bundle.
  engine::Handle<engine::Bundle> GetBundleFromLoaded(const std::string& bundleName, bool directRef);
  // The record from the main cache, else the limited cache.
  bool GetBundleInfo(const std::string& bundleName, BundleInfo*& bundleInfo);
  bool IsBundleLoaded(const std::string& bundleName) const;
  // Drops the record (main cache first); unloads nothing.
  void RemoveBundle(const std::string& bundleName);
  // refCount of the record; -1 without one.
  std::int32_t GetRefCount(const std::string& assetName) const;
  // Blocking fetch with dependencies, one direct reference; failures are logged and give none.
  engine::Handle<engine::Bundle> TryGetBundle(const std::string& bundleName);
  // Asset key -> bundle name, then TryGetBundle; warning "{key} has no assetbundle resource" for a key that
  // is not in the map.
  engine::Handle<engine::Bundle> TryGetBundleByFile(const std::string& fileName);
  // Asynchronous fetch with dependencies; `callback` gets the bundle or none.
  engine::Routine TryToGetBundleAsync(std::string fileName,
                                      std::function<void(engine::Handle<engine::Bundle>)> callback);
  // Blocking fetch of the dependencies (depCount + 1 each). False when one is being loaded asynchronously;
  // engine::IoError "File {path} not exists" for a missing file.
  bool LoadDependencies(const std::string& bundleName);
  // Whose dependencies LoadDependenciesAsync fetches: a bundle's take depCount + 1 on a record that still
  // holds its bundle (empty names skipped); a scene bundle's on any record, even one whose bundle is gone
  // (empty names not skipped). Either way a dependency without a record is loaded as a dependant.
  enum class DependencyOwner { Bundle, Scene };
  // Asynchronous fetch of the dependencies of `bundleName`, waiting for any that is being loaded; a missing
  // file is logged as a warning and skipped.
  engine::Routine LoadDependenciesAsync(std::string bundleName,
                                        DependencyOwner owner = DependencyOwner::Bundle);
  // Does nothing: the depCount that a scene's dependency fetch raised stays, so its dependencies are kept.
  void UnloadSceneDependency() {}
  // Instance counts of object templates (their watchers' enables and disables).
  void LoadAsset(const std::string& bundleName, engine::SceneObject* go);
  void UnloadAsset(const std::string& bundleName, engine::SceneObject* go);
  // A watcher's re-take and give-back of one reference (atlas-aware). An atlas holds one reference on its
  // bundle while its use count is above 0: a rise from 0 takes it, a fall to 0 gives it back, and a give
  // back at 0 changes nothing, so no count goes below 0.
  void LoadAsset(const std::string& assetName);
  void UnloadAsset(const std::string& name);
  // The atlas bundle's reference (and its dependencies') taken again when its unused atlas is used.
  void RetakeAtlasBundle(const std::string& bundleName);
  // depCount + 1 / - 1 on every dependency that has a record.
  void LoadDependency(const std::string& name);
  void UnloadDependency(const std::string& name);
  // The bundle-cache clear: unloads main-cache bundles whose counts sum to 0 or less (never resident ones)
  // and every limited bundle, then runs the full memory clean and restarts its countdown.
  void Clear();

  // ---- Loading assets from bundles ----

  // The asset key of a path: lower case, every occurrence of its extension removed.
  static std::string AssetKey(std::string_view path);
  // `text` without every occurrence of the extension of its last segment (`text`'s case kept).
  static std::string RemoveExtension(std::string_view text);

  // The asset of type T at `path` (any case, with extension), blocking; its reference is never given back.
  template <typename T>
  std::shared_ptr<T> LoadAssets(std::string_view path) {
    return std::dynamic_pointer_cast<T>(LoadAssetsOf(path, T::StaticType()));
  }
  // The object template at `name`, blocking; its watcher gives the reference back (instance counts).
  engine::SceneObject* LoadPrefab(std::string_view name);
  // A sprite of an atlas bundle; `owner` gets a texture watcher with the atlas bundle's name.
  std::shared_ptr<engine::Sprite> LoadSprite(engine::SceneObject* owner, std::string_view spriteName,
                                             std::string_view atlasName);
  // A texture (any kind); `owner` gets a texture watcher with the bundle's name.
  std::shared_ptr<engine::Texture> LoadTexture(engine::SceneObject* owner, std::string_view assetPath);
  std::shared_ptr<engine::SkeletonDataAsset> LoadSkeletonData(engine::SceneObject* owner,
                                                              std::string_view assetPath);
  // The bytes of the text asset "{path in lower case}.bytes"; none when there is none.
  std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);

  // An asynchronous load of "assets/res/{assetName}.{extension without dots}" (assetName is an asset key:
  // lower case, no extension). The promise resolves with the asset or with none (a bundle or asset that is
  // missing, an empty name or extension, an asset of another type, each logged); it is rejected only when
  // the manager cannot run its routines. With extension ".asset" `owner` gets a text-asset watcher.
  template <typename T>
  engine::Promise<std::shared_ptr<T>> LoadAssetAsync(std::string assetName, std::string extension,
                                                     engine::Handle<engine::SceneObject> owner) {
    engine::Promise<std::shared_ptr<T>> outer;
    StartAssetLoad(
        std::move(assetName), std::move(extension), std::move(owner), T::StaticType(),
        [outer](std::shared_ptr<engine::Asset> asset) { outer.Resolve(std::dynamic_pointer_cast<T>(asset)); },
        outer.Rejecter());
    return outer;
  }
  // The object template at `assetName`: resolves with its prototype (watcher attached), or is rejected,
  // after the error is logged, with "load prefab error: assets/res/{assetName}.prefab".
  engine::Promise<engine::Handle<engine::SceneObject>> LoadPrefabAsync(std::string assetName);
  engine::Promise<std::shared_ptr<engine::AudioClip>> LoadAudioClipBundleAsync(
      engine::Handle<engine::SceneObject> owner, std::string assetName, std::string extension);
  // The asset routine of LoadAssetAsync: loads "assets/res/{goName}.{extension}" from `bundle` and calls
  // `callback` with it or none. An asset that is not a `type` calls `onError` instead (when given).
  engine::Routine _loadBundleAsset(engine::Handle<engine::SceneObject> owner, std::string goName,
                                   std::string extension, engine::Handle<engine::Bundle> bundle,
                                   const engine::TypeInfo& type,
                                   std::function<void(std::shared_ptr<engine::Asset>)> callback,
                                   std::function<void(std::exception_ptr)> onError = nullptr);

 protected:
  void Init() override;
  void OnUpdate() override;

 private:
  // The data-folder path of a listed bundle name, or none when the name is refused.
  static std::optional<std::string> BundlePath(const std::string& bundleName);
  // The path as messages show it, also for refused names.
  static std::string DisplayPath(const std::string& bundleName);
  static bool BundleFileExists(const std::string& bundleName);
  PreloadSet BuildPreloadSet();
  // Starts a routine on this component; engine::Error when it cannot run one.
  void Run(engine::Routine routine);
  std::shared_ptr<engine::Asset> LoadAssetsOf(std::string_view path, const engine::TypeInfo& type);
  void StartAssetLoad(std::string assetName, std::string extension, engine::Handle<engine::SceneObject> owner,
                      const engine::TypeInfo& type,
                      std::function<void(std::shared_ptr<engine::Asset>)> resolve,
                      std::function<void(std::exception_ptr)> reject);
  BundleInfo* FindInfo(const std::string& bundleName);
  const BundleInfo* FindInfo(const std::string& bundleName) const;

  std::shared_ptr<engine::BundleLoadRequest> pendingPreload_;  // the preload routine's request
  static inline engine::Handle<AssetBundleManager> existing_;
};

}  // namespace Quillmore
