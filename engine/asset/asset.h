#pragma once
// Assets loaded from bundles, and the registry of decoders that turn an entry's bytes into an asset by the
// entry's type tag. The container knows no asset kind itself: this library's own kinds (text, bytes,
// templates, the manifest, scenes, fonts, data and skeleton data) are in its table from the start; the
// libraries above register theirs (render: textures, sprite sheets, shaders, materials; audio: clips) when
// engine::RegisterEngineTypes runs, and other kinds register their decoders the same way.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/bundle_format.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {

class Bundle;

// Base of every asset. Its name is the one its decoder gave it (a shader's own name, say) or else the
// entry's file name without folder and last extension ("ui/Login.prefab" gives "Login"); its entry name is
// the full name stored in the bundle (empty for assets made outside bundles).
// Callers share an asset through std::shared_ptr; when its bundle is unloaded together with its loaded
// assets, the asset is destroyed: every handle reads as none, IsAlive() is false and its content is gone,
// even for holders of a shared pointer. An asset made by code (no bundle entry) is destroyed the same way by
// Destroy (at the end of the frame) and DestroyImmediate (at once); an asset of a bundle belongs to its
// bundle, so these refuse it with a warning and the bundle's unload ends it.
class Asset : public Object {
  ZR5_TYPE(Asset, Object, "Engine.Asset")

 public:
  const std::string& EntryName() const { return entryName_; }
  AssetType Type() const { return type_; }

  // "ui/Login.prefab" -> "Login"; "game.lua.bytes" -> "game.lua"; a leading dot is part of the name.
  static std::string ShortName(std::string_view entryName);

  // True while something outside its bundle may still reach the asset: a handle names it, or (for assets
  // made of parts) one of its parts is held. The bundle's own pointer does not count; holders of a
  // std::shared_ptr are counted by the bundle. Used by Resources::UnloadUnusedAssets.
  virtual bool IsReferenced() const { return Life().use_count() > 1; }

  // True from the Destroy that will end the asset at the end of the frame, and after it.
  bool IsDestroyPending() const { return destroyPending_ || !IsAlive(); }

 protected:
  // Frees the content when the asset is destroyed with its bundle.
  virtual void ReleaseContent() {}
  // Destroys another asset that this one owns (a sheet's sprites): handles to it read as none.
  static void DestroyPart(Asset& part) { part.Destroy(); }

  bool AcceptDestroy() override;
  void DestroyUnowned() override;

 private:
  friend class Bundle;
  void Bind(std::string entryName, AssetType type);
  void Destroy();
  // False, with a warning, for an asset of a bundle.
  bool MadeByCode() const;

  std::string entryName_;
  AssetType type_{};
  bool destroyPending_ = false;
};

// A text or byte entry: the bytes as stored, and the same bytes read as UTF-8 text.
class TextAsset final : public Asset {
  ZR5_TYPE(TextAsset, Asset, "Engine.TextAsset")

 public:
  TextAsset() = default;
  explicit TextAsset(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  // The bytes exactly as stored.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // The bytes as UTF-8 text, without a leading UTF-8 byte-order mark.
  std::string Text() const;

 protected:
  void ReleaseContent() override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// What a decoder gets: the entry, its verified bytes and the bundle (to load other entries it refers to).
struct AssetSource {
  Bundle& bundle;
  const BundleEntry& entry;
  std::span<const std::uint8_t> bytes;
  // Keeps `bytes` alive, for an asset that holds them instead of a copy.
  std::shared_ptr<const void> holder;

  // The bytes as UTF-8 text, without a leading UTF-8 byte-order mark.
  std::string_view Text() const;
  // How a decoder names the entry in its errors: the type's name and the entry's ("texture \"ui/bg.png\"").
  std::string What() const;
};

// Turns an entry into an asset; throws (FormatError, say) when the bytes are not what the type promises.
// The bundle sets the asset's names and type afterwards.
using AssetDecoder = std::function<std::shared_ptr<Asset>(const AssetSource&)>;

class AssetDecoders {
 public:
  // Registers the decoder of one type tag, on the main thread before bundles of that type load.
  // DuplicateKeyError when the tag has one (every tag of AssetType has one once RegisterEngineTypes ran).
  static void Register(AssetType type, AssetDecoder decoder);
  // The decoder of a tag, or none.
  static const AssetDecoder* Find(AssetType type);
};

}  // namespace engine
