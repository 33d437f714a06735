#pragma once
// A data folder with bundles for the bundle manager's tests: bundles written in the test, or packed at
// build time by zr5-pack (tools/pack/CMakeLists.txt, ZR5_RESOURCES_PACKED_DIR).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "support/files.h"
#include "support/temp_package.h"

namespace zr5::test {

class BundleFixture : public ::testing::Test {
 protected:
  using Entries = std::vector<std::tuple<std::string, engine::AssetType, std::string>>;

  void SetUp() override { std::filesystem::create_directories(DataFolder()); }
  void TearDown() override {
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
  }

  static std::filesystem::path DataFolder() { return Brimwick::Util::DataPath(); }

  // Writes a bundle file into the data folder under `name`, which is also its stored name.
  void WriteBundle(const std::string& name, const Entries& entries = {}) const {
    engine::BundleWriter w(name);
    for (const auto& [entry, type, content] : entries) w.Add(entry, type, std::string_view(content));
    if (entries.empty()) w.Add("assets/res/placeholder.txt", engine::AssetType::Text, std::string_view(name));
    WriteFile(DataFolder() / name, w.Finish());
  }
  // The manifest bundle "android.ab" listing these bundles.
  void WriteManifest(const std::vector<engine::BundleManifest::Entry>& bundles) const {
    engine::BundleWriter w("Android");
    w.Add("AssetBundleManifest", engine::AssetType::Manifest, engine::BundleManifest::ToText(bundles));
    WriteFile(DataFolder() / "android.ab", w.Finish());
  }
  void WriteMap(const std::string& text) const {
    package_.Folder().Write("persistent/zr5/bundlemap.txt", text);
  }

  // Copies a file packed at build time into the data folder (or, with `toPackage`, into the package's
  // platform folder).
  void CopyPacked(const std::string& relative, bool toPackage = false) const {
    const std::filesystem::path from = std::filesystem::path(ZR5_RESOURCES_PACKED_DIR) / relative;
    const std::filesystem::path to =
        toPackage ? package_.PackagePath() / "assets/Android" / relative : DataFolder() / relative;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  }

  // The login panel's bundle and the common atlas it depends on, both packed at build time, in the data
  // folder with their manifest and map (plus the map lines `extraMap`); the manager has read both.
  void UseLoginBundles(const std::string& extraMap = "") const {
    WriteManifest({{"ui/login.ab", {"atlas/common.ab"}}, {"atlas/common.ab", {}}});
    WriteMap("ui/login|ui/login.ab|0\natlas/common|atlas/common.ab|0\n" + extraMap);
    CopyPacked("ui/login.ab");
    CopyPacked("atlas/common.ab");
  }
  static void LoadMapAndManifest() {
    Manager().LoadAssetbundleMap();
    Manager().LoadManifest();
  }

  static Quillmore::AssetBundleManager& Manager() { return *Quillmore::AssetBundleManager::Instance(); }
  static void Step(float dt = 1.0f / 30) { engine::Engine::Get().Step(dt); }
  static void Steps(int n, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) Step(dt);
  }

  const TempPackage& Package() const { return package_; }

 private:
  TempPackage package_;
};

}  // namespace zr5::test
