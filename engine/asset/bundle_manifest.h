#pragma once
// The bundle manifest: every bundle of a build with the bundles it depends on. The build writes it as the
// entry "AssetBundleManifest" (type "manifest") of the manifest bundle, which is named after the platform
// folder ("Android", file "android.ab"); its format is in docs/bundles.md.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"

namespace engine {

class BundleManifest final : public Asset {
  ZR5_TYPE(BundleManifest, Asset, "Engine.BundleManifest")

 public:
  // The manifest entry's name in the manifest bundle.
  static constexpr std::string_view kEntryName = "AssetBundleManifest";

  struct Entry {
    std::string name;
    std::vector<std::string> dependencies;  // direct ones, in build order
  };

  // ArgumentError when a name is empty or listed twice.
  explicit BundleManifest(std::vector<Entry> bundles);

  // Reads the manifest entry's JSON; FormatError naming `what` for any other shape, or for a name that is
  // empty or listed twice.
  static std::shared_ptr<BundleManifest> FromText(std::string_view json, const std::string& what);
  // The manifest entry's JSON for these bundles (the packing tool writes it).
  static std::string ToText(const std::vector<Entry>& bundles);

  // Every bundle name, in the order listed.
  const std::vector<std::string>& GetAllAssetBundles() const { return names_; }
  bool Contains(std::string_view bundle) const;
  // The direct dependencies of a bundle; empty for a bundle not listed.
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Direct and indirect dependencies, each once, a dependency's own dependencies before it (the order to
  // load them in); the bundle itself never, even through a cycle. Empty for a bundle not listed.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::vector<std::string>> dependencies_;
};

}  // namespace engine
