#pragma once
// Data assets: an object of a registered type whose described fields come from a JSON entry
// (docs/bundles.md). A subsystem declares its own data type as a subclass, describes its fields and
// registers it; the entry names the type and gives the fields.
//
//   class LanguageData : public engine::DataAsset {
//     ZR5_TYPE(LanguageData, engine::DataAsset, "Quillmore.LanguageData")
//    public:
//     static void Describe(engine::TypeBuilder<LanguageData>& t) { t.Field("keys", &LanguageData::keys); }
//     std::vector<std::string> keys;
//   };

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset/asset.h"

namespace engine {

// Owned through std::shared_ptr, so that a component field can keep one (an asset reference of a template).
class DataAsset : public Asset, public std::enable_shared_from_this<DataAsset> {
  ZR5_TYPE(DataAsset, Asset, "Engine.DataAsset")

 public:
  // An asset of the entry's own bundle by name (bundle lookup rules), or none.
  using AssetLookup = std::function<std::shared_ptr<Asset>(std::string_view name)>;

  // The entry's JSON text as stored.
  const std::string& Text() const { return text_; }

  // Reads a data entry: {"type": "<registered full name>", "fields": {...}}, both optional (a plain
  // DataAsset without fields). The type must be a registered, creatable DataAsset type. Fields are set as
  // template fields are (docs/templates.md; references are not allowed); a field that does not exist or
  // does not take its value is logged with `what` and skipped. FormatError naming `what` when the text is
  // not such an object or the type is unknown. `assets` finds the assets of the entry's bundle for a type
  // whose fields name some (ResolveAssets); none outside a bundle.
  static std::shared_ptr<DataAsset> FromText(std::string_view json, const std::string& what,
                                             const AssetLookup& assets = nullptr);

 protected:
  // Sets the fields from the entry's "fields" object, given as JSON text. By default the described fields
  // are set as template fields are; a type whose fields are records (which descriptions do not reach)
  // reads them itself, raising FormatError naming `what` for a text it cannot take.
  virtual void ReadFields(std::string_view fieldsJson, const std::string& what);
  // After ReadFields, for an entry read from a bundle: a type whose fields name other assets of the bundle
  // (by name, as texts) takes them through `assets` here, raising FormatError naming `what` for one it
  // needs and cannot find. Nothing by default.
  virtual void ResolveAssets(const AssetLookup& assets, const std::string& what);

  void ReleaseContent() override { std::string().swap(text_); }

 private:
  std::string text_;
};

// Skeleton data of the 2D skeletal-animation runtime: kept as the entry's text, which that runtime reads.
class SkeletonDataAsset final : public Asset {
  ZR5_TYPE(SkeletonDataAsset, Asset, "Engine.SkeletonDataAsset")

 public:
  explicit SkeletonDataAsset(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }

 protected:
  void ReleaseContent() override { std::string().swap(text_); }

 private:
  std::string text_;
};

}  // namespace engine
