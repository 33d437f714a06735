#pragma once
// Bundles: named collections of typed assets in our own container format (docs/bundles.md), loaded from a
// file or from memory, blocking or asynchronously, and unloaded with or without the assets loaded from them.
//
//   engine::Handle<engine::Bundle> ui = engine::Bundle::LoadFromFile(path);
//   if (ui) auto text = ui->LoadAsset<engine::TextAsset>("assets/res/ui/Login.json");
//
// A loaded bundle belongs to the engine until Unload(); every handle to it reads as none from then on.
// Everything here runs on the main thread. Asynchronous work is done in the main-thread queue's drain at
// the start of a later frame (Engine::Step), so a request made during frame N is done from frame N + 1 on.
//
// Asset names. Entries keep the names they were packed with; a lookup ignores ASCII case and matches
//   1. the full entry name ("assets/res/ui/Login.prefab", "Assets/Res/UI/login.prefab"), or else,
//   2. for a name without "/", an entry's file name, with its extension or without its last one
//      ("login.prefab", "Login", "game.lua.bytes", "game.lua").
// A full-name match comes first; among file-name matches the first entry in index order wins. With a type,
// only entries of that type match.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/bundle_format.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {

class Bundle;

// An asynchronous bundle load: done on a later frame; awaitable by routines through its shared pointer.
class BundleLoadRequest {
 public:
  bool IsDone() const { return done_; }
  // 0 until done, then 1.
  float Progress() const { return done_ ? 1.0f : 0.0f; }
  // The loaded bundle once done; none before, and none when the load failed (the reason is logged).
  const Handle<Bundle>& GetBundle() const { return bundle_; }

 private:
  friend class Bundle;
  bool done_ = false;
  Handle<Bundle> bundle_;
};

// An asynchronous asset load: done on a later frame; awaitable by routines through its shared pointer.
class AssetLoadRequest {
 public:
  bool IsDone() const { return done_; }
  // 0 until done, then 1.
  float Progress() const { return done_ ? 1.0f : 0.0f; }
  // The asset once done; none before, when no entry matched, when decoding failed or when the bundle was
  // unloaded first.
  const std::shared_ptr<Asset>& GetAsset() const { return asset_; }
  template <typename T>
  std::shared_ptr<T> GetAsset() const {
    return std::dynamic_pointer_cast<T>(asset_);
  }

 private:
  friend class Bundle;
  bool done_ = false;
  std::shared_ptr<Asset> asset_;
};

class Bundle final : public Object {
  ZR5_TYPE(Bundle, Object, "Engine.Bundle")

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  // Made only by the loads below.
  Bundle(Key, BundleIndex index, std::vector<std::uint8_t> bytes);
  ~Bundle() override;

  // Loads the bundle file at `path` (a plain file path) at once. None, with an error logged that names the
  // path and the defect, when the file is missing, unreadable, not a valid bundle, or when a bundle of the
  // same name is already loaded.
  static Handle<Bundle> LoadFromFile(std::string_view path);
  // The same for a bundle file's bytes, which the bundle keeps.
  static Handle<Bundle> LoadFromMemory(std::vector<std::uint8_t> bytes);
  // LoadFromFile / LoadFromMemory on a later frame.
  static std::shared_ptr<BundleLoadRequest> LoadFromFileAsync(std::string path);
  static std::shared_ptr<BundleLoadRequest> LoadFromMemoryAsync(std::vector<std::uint8_t> bytes);

  // Every loaded bundle, in load order.
  static std::vector<Handle<Bundle>> AllLoaded();
  // Unloads every loaded bundle (shutdown, tests).
  static void UnloadAll(bool unloadLoadedAssets);

  // The name stored in the bundle. A bundle cannot be renamed: SetName throws NotSupportedError.
  void SetName(std::string name) override;

  // True when `name` matches an entry (rules above).
  bool Contains(std::string_view name) const;
  // The entry names as stored, in index order.
  std::vector<std::string> AllAssetNames() const;

  // The asset of the first matching entry (of `type` when given), decoded on first load and shared by
  // later loads. None when nothing matches; also none, with an error logged, when the entry's type has no
  // decoder or its decoder fails.
  std::shared_ptr<Asset> LoadAsset(std::string_view name, std::optional<AssetType> type = std::nullopt);
  // The first matching entry whose asset is a T.
  template <typename T>
  std::shared_ptr<T> LoadAsset(std::string_view name);
  // The first matching entry whose asset's type is `type` or derives from it.
  std::shared_ptr<Asset> LoadAsset(std::string_view name, const TypeInfo& type);
  // Every entry's asset (of `type` when given) in index order, leaving out entries that fail to decode.
  std::vector<std::shared_ptr<Asset>> LoadAllAssets(std::optional<AssetType> type = std::nullopt);
  // LoadAsset on a later frame.
  std::shared_ptr<AssetLoadRequest> LoadAssetAsync(std::string name,
                                                   std::optional<AssetType> type = std::nullopt);

  // Drops the decoded assets that nothing outside the bundle holds or names (Asset::IsReferenced); a later
  // load decodes them again. Returns how many were dropped.
  std::size_t ReleaseUnusedAssets();

  // Unloads the bundle: its handles read as none and its name is free again. With `unloadLoadedAssets`
  // the assets loaded from it are destroyed too; without, they live on while someone holds them.
  // The object is gone when this returns.
  void Unload(bool unloadLoadedAssets);

 private:
  static Handle<Bundle> Adopt(std::vector<std::uint8_t> bytes, const std::string& source);
  // Indices of the matching entries, best first.
  std::vector<std::size_t> Candidates(std::string_view name) const;
  std::shared_ptr<Asset> LoadEntry(std::size_t index);

  // Shared with the assets that keep their entry's bytes instead of a copy (fonts).
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  std::vector<BundleEntry> entries_;
  std::vector<std::shared_ptr<Asset>> loaded_;
  std::vector<bool> decoding_;
  std::unordered_map<std::string, std::size_t> byFullName_;                // lower-case full name
  std::unordered_map<std::string, std::vector<std::size_t>> byShortName_;  // lower-case file name and stem
};

template <typename T>
std::shared_ptr<T> Bundle::LoadAsset(std::string_view name) {
  for (std::size_t i : Candidates(name))
    if (auto asset = std::dynamic_pointer_cast<T>(LoadEntry(i))) return asset;
  return nullptr;
}

}  // namespace engine
