/*
 * Keeps the loaded asset bundles by name, each with a count of direct references and a count of
 * references from bundles that depend on it. AssetBundleInit reads the bundle map, then the
 * manifest, then preloads; fetches need the map to find a bundle and the manifest to find its
 * dependencies. A fetch counts a reference on a loaded bundle or loads it, and does the same for
 * its dependencies. Asynchronous loads mark names in bundleLoadingQueue: other routines wait for
 * the mark to go, blocking fetches give up. Releasing only lowers counts; the unloading happens in
 * Clear.
 */
#include "resources/asset_bundle_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/shader_asset.h"
#include "engine/ui/text.h"
#include "foundation/config/app_const.h"
#include "foundation/config/lua_const.h"
#include "foundation/paths/safe_path.h"
#include "foundation/paths/util.h"
#include "foundation/text/text_read.h"
#include "resources/file_manager.h"
#include "resources/package_request.h"
#include "resources/resource_types.h"

namespace Quillmore {
namespace {

using engine::Bundle;
using engine::Handle;
using engine::Log;

constexpr std::string_view kSpaces = " \t\r\n\v\f";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpaces) - first + 1);
}

// Matches "tmp/" anywhere in the name. Loading, counting and releasing dependencies all skip these
// names; a place that did not would leave the dependency counts unbalanced.
bool IsTmp(const std::string& name) {
  return name.find("tmp/") != std::string::npos;
}

}  // namespace

// ---- Small records ----

bool PreloadSet::Add(const AssetMap& record) {
  // Duplicates are refused and the order of insertion is kept, which is the order PreloadAsset
  // loads in.
  if (Contains(record)) return false;
  items_.push_back(record);
  return true;
}

bool PreloadSet::Contains(const AssetMap& record) const {
  return std::find(items_.begin(), items_.end(), record) != items_.end();
}

BundleInfo::BundleInfo(Handle<Bundle> bundle, std::string bundleName, std::int32_t refCount,
                       std::int32_t depCount)
    : bundle(std::move(bundle)),
      _bundleName(std::move(bundleName)),
      refCount(refCount),
      depCount(depCount),
      timeCreated(engine::Time::RealtimeSinceStartup()) {}

// True means the caller may drop the record, also when the handle was already empty. A Preload
// bundle answers false and stays loaded whatever its counts are. The type is read from the
// manager's map at this moment, because BuildPreloadSet can raise it after the record's creation.
bool BundleInfo::Unload() {
  if (AssetBundleManager* manager = AssetBundleManager::Existing())
    if (auto it = manager->bundleLoadTypeMap.find(_bundleName);
        it != manager->bundleLoadTypeMap.end() && it->second.type == LoadType::Preload)
      return false;
#ifndef NDEBUG
  Log::Info("<color=green>assetbundle unload: {0}</color>", _bundleName);
#endif
  // Clear drops the atlas cached for a bundle after this call; LoadManifest passes false instead,
  // to keep the object it has loaded.
  if (Bundle* b = bundle.Get()) b->Unload(true);
  bundle.Reset();
  return true;
}

// Tokens count upwards and are not handed out again, so a stale token cannot remove a later
// listener.
std::uint64_t ProgressEvent::Add(Listener listener) {
  listeners_.emplace_back(next_, std::move(listener));
  return next_++;
}

void ProgressEvent::Remove(std::uint64_t token) {
  std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

void ProgressEvent::Invoke(float value) const {
  // A listener may unsubscribe while it runs.
  const auto listeners = listeners_;
  // The loop walks the copy, so a listener removed during this round can still be called once
  // more, and one added now is first called in the next round.
  for (const auto& [token, listener] : listeners) listener(value);
}

// ---- Life ----

std::string AssetBundleManager::ManifestBundleName() {
  return engine::AsciiLower(LuaConst::osDir()) + ".ab";
}

void AssetBundleManager::Init() {
  Resources::RegisterTypes();
  // The first manager to be initialised stays registered; a later one does not replace it.
  if (!existing_) existing_ = this;
  delayClearTime = MAXDELAY_CLEAR_TIME;
}

void AssetBundleManager::OnUpdate() {
  // pendingPreload_ is set while PreloadAsset runs its loads and reset at its end, which also ends
  // these events.
  if (pendingPreload_ && onProgressChange.HasListeners()) {
    // The preload fills the lower part of a larger progress bar, hence the factor 0.5. With 4
    // records, index 1 and a file half loaded the value is (0.5 + 1 + 1) / 4 * 0.5 = 0.3125.
    const float p = pendingPreload_->Progress();
    onProgressChange.Invoke(preloadCount > 0 ? (p + static_cast<float>(curIndex) + 1) /
                                                   static_cast<float>(preloadCount) * 0.5f
                                             : 0.0f);
  }
  // Clear restarts this countdown too, so the periodic call comes a full delay after the last
  // clearing. It frees memory through Util and unloads no bundles.
  delayClearTime -= engine::Time::DeltaTime();
  if (delayClearTime <= 0) {
    delayClearTime = MAXDELAY_CLEAR_TIME;
    Brimwick::Util::ClearMemory();
  }
}

// Throws instead of dropping the routine silently, so that callers can still complete:
// AssetBundleInit then calls its callback itself and StartAssetLoad rejects.
void AssetBundleManager::Run(engine::Routine routine) {
  if (!GetSceneObject() || !GetSceneObject()->ActiveInHierarchy())
    throw engine::Error("the bundle manager's object is not active, so it cannot run its routines");
  StartRoutine(std::move(routine));
}

// ---- Paths ----

std::optional<std::string> AssetBundleManager::BundlePath(const std::string& bundleName) {
  // Without a value when SafeDataPath yields no path for the name; the loading code treats that
  // like a missing file.
  return Brimwick::SafeDataPath(bundleName);
}

std::string AssetBundleManager::DisplayPath(const std::string& bundleName) {
  // A plain join for log and error texts; files are opened through BundlePath.
  return Brimwick::Util::DataPath() + bundleName;
}

bool AssetBundleManager::BundleFileExists(const std::string& bundleName) {
  std::optional<std::string> path = BundlePath(bundleName);
  return path && FileManager::FileExist(*path);
}

// ---- Bundle map, manifest and resident preloading ----

void AssetBundleManager::AssetBundleInit(std::function<void()> callback) {
  // Without bundle mode there is nothing to read, but the callback still runs, so start-up code
  // can wait for it in both modes.
  if (!Brimwick::AppConst::AssetBundleMode) {
    if (callback) callback();
    return;
  }
  // The map comes before the manifest because BuildPreloadSet looks up load types that the map
  // fills in. A failure in either step is logged and start-up goes on with what was read so far.
  try {
    LoadAssetbundleMap();
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
  }
  std::optional<PreloadSet> set;
  try {
    set = LoadManifest();
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
  }
  try {
    // The callback is passed as a copy, so the handler below can still call it when the routine
    // could not be started.
    Run(PreloadAsset(set ? std::move(*set) : PreloadSet(), callback));
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    if (callback) callback();
  }
}

// Fills assetbundleMap (asset key to bundle) and bundleLoadTypeMap (bundle to load type) from
// lines of the form key|bundle|type. A bad line throws and ends the reading; entries from the
// lines before it stay.
void AssetBundleManager::LoadAssetbundleMap() {
  const std::string path = Brimwick::Util::GetAssetPath("bundlemap.txt");
  const std::string text = FileManager::ReadFileString(path);
  std::size_t start = 0;
  std::size_t lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline: it then ends at the end of the text, and start moves
    // past it to stop the loop.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Skipped lines still count for the line numbers in errors. A line holding only blanks is not
    // empty here; it trims to a single empty field and is refused below.
    if (line.empty()) continue;
    const std::string_view trimmed = Trim(line);
    std::vector<std::string_view> fields;
    // Splits at the bars and keeps empty fields: "a||1" gives "a", "" and "1". Fields after the
    // third are ignored.
    for (std::size_t from = 0;;) {
      const std::size_t bar = trimmed.find('|', from);
      fields.push_back(trimmed.substr(from, bar == std::string_view::npos ? bar : bar - from));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    if (fields.size() < 3)
      throw engine::FormatError(
          fmt::format("bundlemap.txt line {}: \"{}\" is not key|bundle|type", lineNumber, trimmed));
    const std::string key(fields[0]);
    const std::string bundle(fields[1]);
    // Tests the key as written, before it is shortened, so "atlas/hero-1" and "atlas/hero-2" pass
    // although both are stored as "atlas/hero".
    if (assetbundleMap.count(key)) throw engine::DuplicateKeyError(fmt::format("{0} is already exists", key));
    const std::optional<std::int32_t> type = foundation::ParseDecimal<std::int32_t>(fields[2]);
    if (!type)
      throw engine::FormatError(
          fmt::format("bundlemap.txt line {}: the load type \"{}\" is not a number", lineNumber, fields[2]));
    // Lines of one atlas share the atlas name as their key; the last one read decides its bundle.
    std::string stored = key;
    // Cuts at the first dash: "atlas/hero-2" is stored as "atlas/hero", the key LoadSprite looks
    // up for that atlas.
    if (stored.starts_with("atlas/"))
      if (const std::size_t dash = stored.find('-'); dash != std::string::npos) stored.resize(dash);
    assetbundleMap[stored] = bundle;
    // The first line that names a bundle decides its load type; try_emplace leaves an existing
    // entry alone, including one made by PreloadShaderAndFont.
    bundleLoadTypeMap.try_emplace(bundle, bundle, static_cast<LoadType>(*type));
  }
}

// No value means the manifest file is missing, an empty set that it could not be opened;
// AssetBundleInit preloads nothing in both cases.
std::optional<PreloadSet> AssetBundleManager::LoadManifest() {
  const std::string path = Brimwick::Util::GetAssetPath(ManifestBundleName());
  if (!FileManager::FileExist(path)) {
    Log::Error("no manifest file exists in {0}", path);
    return std::nullopt;
  }
  Handle<Bundle> bundle = Bundle::LoadFromFile(path);
  if (!bundle) return PreloadSet();
  // Null when the entry is missing or of another type. Then the dependency lists are empty and
  // bundles load without their dependencies.
  allBundleManifest = std::dynamic_pointer_cast<engine::BundleManifest>(
      bundle->LoadAsset(engine::BundleManifest::kEntryName));
  // Only the manifest object stays in memory.
  bundle->Unload(false);
  return BuildPreloadSet();
}

// Spreads the Preload type from a bundle to its dependencies and collects what PreloadAsset is to
// load. It changes bundleLoadTypeMap as it goes.
PreloadSet AssetBundleManager::BuildPreloadSet() {
  PreloadSet set;
  if (!allBundleManifest) return set;
  for (const std::string& name : allBundleManifest->GetAllAssetBundles()) {
    auto it = bundleLoadTypeMap.find(name);
    if (it == bundleLoadTypeMap.end()) continue;
    // A copy, so this bundle's record keeps the type it had when its turn began, even while the
    // loop changes the map.
    const AssetMap noted = it->second;
    const auto dependencies = GetAllDependencies(name);
    for (const std::string& dependency : *dependencies) {
      // Dependencies are looked at for Preload bundles only; temporary ones and those already
      // loaded are passed over.
      if (noted.type != LoadType::Preload || IsTmp(dependency) || IsBundleLoaded(dependency)) continue;
      auto d = bundleLoadTypeMap.find(dependency);
      if (d == bundleLoadTypeMap.end()) {
        bundleLoadTypeMap.emplace(dependency, AssetMap(dependency, LoadType::Preload));
        set.Add(AssetMap(dependency, LoadType::Preload));
      } else if (d->second.type != LoadType::Preload) {
        // The raised type has two effects later: AddBundleToLoaded puts the bundle into
        // bundleCache even if it was Limited, and BundleInfo::Unload refuses to unload it.
        d->second.type = LoadType::Preload;
        set.Add(AssetMap(dependency, LoadType::Preload));
      }
      set.Add(noted);
    }
  }
  return set;
}

// The result is never null, so callers dereference it directly. An empty answer for a missing
// manifest or an unknown bundle is not cached, so a manifest loaded later takes effect. Sharing
// the list lets a routine keep it across its waits.
std::shared_ptr<const std::vector<std::string>> AssetBundleManager::GetAllDependencies(
    const std::string& key) {
  if (auto it = dependenciesCache.find(key); it != dependenciesCache.end()) return it->second;
  if (!allBundleManifest || !allBundleManifest->Contains(key))
    return std::make_shared<const std::vector<std::string>>();
  auto list = std::make_shared<const std::vector<std::string>>(allBundleManifest->GetAllDependencies(key));
  dependenciesCache.emplace(key, list);
  return list;
}

// The set is taken by value because `record` refers into it across the waits.
engine::Routine AssetBundleManager::PreloadAsset(PreloadSet preloadList, std::function<void()> callback) {
  preloadCount = static_cast<std::int32_t>(preloadList.Count());
  for (const AssetMap& record : preloadList.Items()) {
    const std::optional<std::string> path = BundlePath(record.name);
    if (record.type != LoadType::Preload || !record.name.ends_with(".ab") || !path ||
        !FileManager::FileExist(*path) || IsBundleLoaded(record.name)) {
      // Skipped records advance the index too; otherwise the progress would fall behind
      // preloadCount.
      ++curIndex;
      continue;
    }
    // Kept in a member and not in a local, so OnUpdate can read the progress of the load while
    // this routine waits.
    pendingPreload_ = Bundle::LoadFromFileAsync(*path);
    co_await pendingPreload_;
    // Enters the bundle with one direct reference. Dependencies are not counted here; those to be
    // preloaded are records of their own in the set.
    AddBundleToLoaded(record.name, pendingPreload_->GetBundle(), true);
    ++curIndex;
  }
  pendingPreload_.reset();
  if (callback) callback();
}

engine::Routine AssetBundleManager::PreloadShaderAndFont() {
  if (!Brimwick::AppConst::AssetBundleMode) co_return;
  const std::string folder = Brimwick::Util::StreamingAssetsPath() + std::string(LuaConst::osDir());
  for (const char* name : {"shader.ab", "font.ab"}) {
    // Throws when the name already has a load type, so this must run before a bundle map listing
    // either file is read, and only once. The Preload type then survives the reading of the map.
    if (!bundleLoadTypeMap.try_emplace(name, name, LoadType::Preload).second)
      throw engine::DuplicateKeyError(fmt::format("{} already has a load type", name));
    co_await preload(folder + "/" + name, name);
  }
  // Null when the preload failed, in which case the font stays as it was. On success this adds a
  // second direct reference to the one from preload.
  if (Handle<Bundle> fonts = GetBundleFromLoaded("font.ab", true)) {
    if (auto mainFont = std::dynamic_pointer_cast<engine::Font>(fonts->LoadAsset("MainFont"))) {
      // The member keeps the font alive, since SharedUiFont is given a bare pointer.
      font = mainFont;
      engine::SharedUiFont::Set(font.get());
    }
  }
  if (Handle<Bundle> shaders = GetBundleFromLoaded("shader.ab", true))
    shaderAssets = shaders->LoadAllAssets();
  // Warming the shaders up has nothing to compile here: a shader entry registers its shader when loaded.
}

// Reads the package file into memory and loads the bundle from those bytes. An error is logged and
// leaves no record, so the later GetBundleFromLoaded returns null.
engine::Routine AssetBundleManager::preload(std::string url, std::string key) {
  auto request = PackageRequest::Get(url);
  co_await request;
  if (!request->Error().empty()) {
    Log::Error("{}", request->Error());
    co_return;
  }
  auto load = Bundle::LoadFromMemoryAsync(request->TakeBytes());
  co_await load;
  AddBundleToLoaded(key, load->GetBundle(), true);
}

engine::Shader* AssetBundleManager::GetShader(std::string_view name) const {
  for (const auto& asset : shaderAssets) {
    if (!asset || asset->Name() != name) continue;
    // The first asset with the name decides: if it is not a shader asset the result is null, and
    // later assets of the same name are not tried.
    auto* shader = dynamic_cast<engine::ShaderAsset*>(asset.get());
    return shader ? shader->GetShader() : nullptr;
  }
  return nullptr;
}

// None stands both for an unknown asset key and for a bundle without a recorded type.
LoadType AssetBundleManager::GetAssetLoadType(const std::string& assetName) const {
  auto it = assetbundleMap.find(assetName);
  if (it == assetbundleMap.end()) return LoadType::None;
  auto type = bundleLoadTypeMap.find(it->second);
  return type == bundleLoadTypeMap.end() ? LoadType::None : type->second.type;
}

// Checks files on disk only: nothing is loaded and no count changes. A missing dependency makes
// the asset count as missing, since it could not be loaded completely.
bool AssetBundleManager::AssetExist(const std::string& fileName) {
  if (!Brimwick::AppConst::AssetBundleMode) return true;
  auto it = assetbundleMap.find(fileName);
  if (it == assetbundleMap.end() || !BundleFileExists(it->second)) return false;
  // Held for the loop: a range over *GetAllDependencies(...) would outlive the pointer it came from.
  const auto dependencies = GetAllDependencies(it->second);
  for (const std::string& dependency : *dependencies)
    if (!dependency.empty() && !IsTmp(dependency) && !BundleFileExists(dependency)) return false;
  return true;
}

// ---- Records ----

BundleInfo* AssetBundleManager::FindInfo(const std::string& bundleName) {
  // The result points into the cache, so it must not be used after the record is erased by Clear
  // or RemoveBundle.
  if (auto it = bundleCache.find(bundleName); it != bundleCache.end()) return &it->second;
  if (auto it = limitedBundleCache.find(bundleName); it != limitedBundleCache.end()) return &it->second;
  return nullptr;
}

const BundleInfo* AssetBundleManager::FindInfo(const std::string& bundleName) const {
  return const_cast<AssetBundleManager*>(this)->FindInfo(bundleName);
}

// Starts a record with the reference its loader needs: refCount 1 and depCount 0 for a direct
// load, 0 and 1 for a dependency. The load type picks the cache, and a bundle without a type is
// noted as None. A record that already exists is left unchanged.
void AssetBundleManager::AddBundleToLoaded(const std::string& bundleName, Handle<Bundle> bundle,
                                           bool directRef) {
  auto type = bundleLoadTypeMap.try_emplace(bundleName, bundleName, LoadType::None).first->second.type;
  auto& cache = type == LoadType::Limited ? limitedBundleCache : bundleCache;
  cache.try_emplace(bundleName, std::move(bundle), bundleName, directRef ? 1 : 0, directRef ? 0 : 1);
}

// Success counts one reference, which the caller must have given back later. A record with an
// empty handle gives null and counts nothing.
Handle<Bundle> AssetBundleManager::GetBundleFromLoaded(const std::string& bundleName, bool directRef) {
  BundleInfo* info = FindInfo(bundleName);
  if (!info || !info->bundle) return nullptr;
  (directRef ? info->refCount : info->depCount) += 1;
  return info->bundle;
}

bool AssetBundleManager::GetBundleInfo(const std::string& bundleName, BundleInfo*& bundleInfo) {
  bundleInfo = FindInfo(bundleName);
  return bundleInfo != nullptr;
}

bool AssetBundleManager::IsBundleLoaded(const std::string& bundleName) const {
  return FindInfo(bundleName) != nullptr;
}

// Erases the record without calling Unload on it.
void AssetBundleManager::RemoveBundle(const std::string& bundleName) {
  if (!bundleCache.erase(bundleName)) limitedBundleCache.erase(bundleName);
}

// Takes a bundle name and counts direct references only, without depCount. -1 means there is no
// record, as opposed to 0 for a loaded bundle without direct users.
std::int32_t AssetBundleManager::GetRefCount(const std::string& assetName) const {
  const BundleInfo* info = FindInfo(assetName);
  return info ? info->refCount : -1;
}

// ---- Fetches ----

Handle<Bundle> AssetBundleManager::TryGetBundle(const std::string& bundleName) {
  // Exceptions from the steps below end in the log and a null result, so callers have only null to
  // check.
  try {
    if (Handle<Bundle> loaded = GetBundleFromLoaded(bundleName, true)) {
      // Each fetch counts the dependencies again, also for a loaded bundle, because
      // UnloadDependency takes one off each of them per release.
      if (!LoadDependencies(bundleName)) return nullptr;
      return loaded;
    }
    // A blocking call cannot wait for a routine to finish, and loading the file here as well would
    // load the bundle twice.
    if (bundleLoadingQueue.count(bundleName)) {
      Log::Warning("资源正在异步加载中: {0}", bundleName);
      return nullptr;
    }
    if (!LoadDependencies(bundleName)) return nullptr;
    const std::optional<std::string> path = BundlePath(bundleName);
    if (!path || !FileManager::FileExist(*path))
      throw engine::IoError(fmt::format("File {0} not exists", DisplayPath(bundleName)));
    // Reached with a record whose handle is empty: GetBundleFromLoaded gave null for it above, yet
    // the name is taken. The throw ends in a null result instead of another load.
    if (IsBundleLoaded(bundleName))
      throw engine::DuplicateKeyError(fmt::format("key {0} is already exist in bundleLoaded", bundleName));
    Handle<Bundle> bundle = Bundle::LoadFromFile(*path);
    AddBundleToLoaded(bundleName, bundle, true);
    return bundle;
  } catch (const std::exception& e) {
    Log::Warning("Get Assetbundle Exception, Name: {0}", bundleName);
    Log::Exception("{}", e.what());
    return nullptr;
  }
}

Handle<Bundle> AssetBundleManager::TryGetBundleByFile(const std::string& fileName) {
  auto it = assetbundleMap.find(fileName);
  if (it == assetbundleMap.end()) {
    Log::Warning("{0} has no assetbundle resource", fileName);
    return nullptr;
  }
  return TryGetBundle(it->second);
}

// Adds one dependency reference to each listed bundle, loading those not yet in memory. A missing
// file throws, which TryGetBundle catches; false means a dependency is still being loaded by a
// routine.
bool AssetBundleManager::LoadDependencies(const std::string& bundleName) {
  const auto dependencies = GetAllDependencies(bundleName);
  for (const std::string& dependency : *dependencies) {
    if (IsTmp(dependency)) continue;
    if (GetBundleFromLoaded(dependency, false)) continue;
    if (bundleLoadingQueue.count(dependency)) {
      Log::Warning("资源正在异步加载中: {0}", bundleName);
      return false;
    }
    const std::optional<std::string> path = BundlePath(dependency);
    if (!path || !FileManager::FileExist(*path))
      throw engine::IoError(fmt::format("File {0} not exists", DisplayPath(dependency)));
    AddBundleToLoaded(dependency, Bundle::LoadFromFile(*path), false);
  }
  return true;
}

engine::Routine AssetBundleManager::TryToGetBundleAsync(std::string fileName,
                                                        std::function<void(Handle<Bundle>)> callback) {
  auto it = assetbundleMap.find(fileName);
  if (it == assetbundleMap.end()) {
    Log::Error("{0} has no assetbundle resource", fileName);
    if (callback) callback(nullptr);
    co_return;
  }
  // Copied, because the map may change while the routine is suspended.
  const std::string name = it->second;
  while (bundleLoadingQueue.count(name)) co_await engine::EndOfFrame{};
  // Checked after the wait, as the load waited for has normally entered its record by then.
  if (Handle<Bundle> loaded = GetBundleFromLoaded(name, true)) {
    co_await LoadDependenciesAsync(name);
    if (callback) callback(loaded);
    co_return;
  }
  // Marked before the next wait, with none since the loop above saw the name free, so two requests
  // for one bundle cannot both load it. Both branches below must remove the mark, or later
  // requests would wait for ever.
  bundleLoadingQueue.insert(name);
  co_await LoadDependenciesAsync(name);
  const std::optional<std::string> path = BundlePath(name);
  if (path && FileManager::FileExist(*path)) {
    auto request = Bundle::LoadFromFileAsync(*path);
    co_await request;
    // The record is entered before the mark goes, so waiting routines find the bundle. The
    // callback comes last and may itself fetch the bundle without meeting the mark.
    AddBundleToLoaded(name, request->GetBundle(), true);
    bundleLoadingQueue.erase(name);
    if (callback) callback(request->GetBundle());
  } else {
    Log::Warning("{0} not exists", DisplayPath(name));
    bundleLoadingQueue.erase(name);
    if (callback) callback(nullptr);
  }
}

// The waiting counterpart of LoadDependencies: it waits for a dependency that another routine is
// loading, and a missing file is only logged, so the bundle itself still loads.
engine::Routine AssetBundleManager::LoadDependenciesAsync(std::string bundleName, DependencyOwner owner) {
  const bool scene = owner == DependencyOwner::Scene;
  const auto dependencies = GetAllDependencies(bundleName);
  for (const std::string& dependency : *dependencies) {
    if ((!scene && dependency.empty()) || IsTmp(dependency)) continue;
    while (bundleLoadingQueue.count(dependency)) co_await engine::EndOfFrame{};
    if (scene) {
      // For a scene an existing record is counted even if its handle is empty; the other branch
      // counts only a record that has a bundle.
      if (BundleInfo* info = FindInfo(dependency)) {
        ++info->depCount;
        continue;
      }
    } else if (GetBundleFromLoaded(dependency, false)) {
      continue;
    }
    const std::optional<std::string> path = BundlePath(dependency);
    if (path && FileManager::FileExist(*path)) {
      bundleLoadingQueue.insert(dependency);
      auto request = Bundle::LoadFromFileAsync(*path);
      co_await request;
      bundleLoadingQueue.erase(dependency);
      AddBundleToLoaded(dependency, request->GetBundle(), false);
    } else {
      Log::Warning("{0} not exists", DisplayPath(dependency));
    }
  }
}

// ---- Counts ----

void AssetBundleManager::LoadAsset(const std::string& bundleName, engine::SceneObject*) {
  // Counts instances per bundle and leaves the bundle's own reference counts alone; UnloadAsset
  // with an object is the counterpart.
  ++assetIntanceCounts[bundleName];
}

void AssetBundleManager::UnloadAsset(const std::string& bundleName, engine::SceneObject*) {
  // While instances remain, only their number drops. After three loads the first two calls leave 2
  // and 1 and return; the third reaches 0 and releases the bundle and its dependencies once. A
  // bundle without an instance count is released at once.
  if (auto it = assetIntanceCounts.find(bundleName); it != assetIntanceCounts.end())
    if (--it->second > 0) return;
  UnloadDependency(bundleName);
  if (BundleInfo* info = FindInfo(bundleName)) --info->refCount;
  assetIntanceCounts.erase(bundleName);
}

void AssetBundleManager::LoadAsset(const std::string& assetName) {
  if (auto atlas = atlasMap.find(assetName); atlas != atlasMap.end()) {
    // The bundle is taken again only when the atlas's Load asks for it; otherwise the bundle's
    // counts stay as they are.
    if (atlas->second->Load()) RetakeAtlasBundle(assetName);
    return;
  }
  // Takes a bundle name and counts like a fetch: one direct reference, and one for each loaded
  // dependency.
  if (BundleInfo* info = FindInfo(assetName)) {
    LoadDependency(assetName);
    ++info->refCount;
    return;
  }
  Log::Error("load asset error! can't find asset in cache: {}", assetName);
}

void AssetBundleManager::UnloadAsset(const std::string& name) {
  if (auto atlas = atlasMap.find(name); atlas != atlasMap.end()) {
    // Mirrors LoadAsset: the bundle and its dependencies are released only when the atlas's Unload
    // reports true.
    if (atlas->second->Unload())
      if (BundleInfo* info = FindInfo(name)) {
        UnloadDependency(name);
        --info->refCount;
      }
    return;
  }
  if (BundleInfo* info = FindInfo(name)) {
    UnloadDependency(name);
    --info->refCount;
    return;
  }
  Log::Error("unload asset error! can't find asset in cache: {}", name);
}

// Restores the references UnloadAsset took away for the atlas. Does nothing when the bundle no
// longer has a record.
void AssetBundleManager::RetakeAtlasBundle(const std::string& bundleName) {
  if (BundleInfo* info = FindInfo(bundleName)) {
    LoadDependency(bundleName);
    ++info->refCount;
  }
}

// Only raises counts: a dependency without a record is passed over, not loaded.
void AssetBundleManager::LoadDependency(const std::string& name) {
  const auto dependencies = GetAllDependencies(name);
  for (const std::string& dependency : *dependencies)
    if (!IsTmp(dependency))
      if (BundleInfo* info = FindInfo(dependency)) ++info->depCount;
}

// Must skip the same names as LoadDependency, so that a take and a release cancel out. A count
// that reaches zero unloads nothing here; Clear does that.
void AssetBundleManager::UnloadDependency(const std::string& name) {
  const auto dependencies = GetAllDependencies(name);
  for (const std::string& dependency : *dependencies)
    if (!IsTmp(dependency))
      if (BundleInfo* info = FindInfo(dependency)) --info->depCount;
}

void AssetBundleManager::Clear() {
  delayClearTime = MAXDELAY_CLEAR_TIME;
  // Names are gathered first because erasing a record inside the loop would invalidate the
  // iterator it walks with.
  std::vector<std::string> unloaded;
  for (auto& [name, info] : bundleCache)
    if (info.refCount + info.depCount <= 0 && info.Unload()) unloaded.push_back(name);
  for (const std::string& name : unloaded) {
    // The cached atlas holds sprites from the bundle just unloaded; if it stayed, LoadSprite would
    // go on handing them out instead of loading the bundle again.
    atlasMap.erase(name);
    bundleCache.erase(name);
  }
  // Limited bundles are unloaded here whatever their counts say, and all their records go.
  for (auto& [name, info] : limitedBundleCache) info.Unload();
  limitedBundleCache.clear();
  Brimwick::Util::ClearMemory();
}

}  // namespace Quillmore
