#pragma once
// A data folder in bundle mode with the bundles a localization test writes: the sheet, atlases and
// textures, found through the bundle map and the manifest like the game's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "support/files.h"
#include "support/images.h"
#include "support/temp_package.h"

namespace zr5::test {

class LocalizationFixture : public ::testing::Test {
 protected:
  using Entries = std::vector<std::tuple<std::string, engine::AssetType, std::string>>;
  struct BundleContent {
    std::string key;  // the asset key of the bundle map, e.g. "atlas/common"
    std::string bundle;
    Entries entries;
  };

  void SetUp() override {
    Brimwick::AppConst::AssetBundleMode = true;
    std::filesystem::create_directories(Brimwick::Util::DataPath());
  }
  void TearDown() override {
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
  }

  // Writes the bundles, their manifest and the bundle map, and has the bundle manager read them.
  void Bundles(const std::vector<BundleContent>& bundles) const {
    std::vector<engine::BundleManifest::Entry> manifest;
    std::string map;
    for (const BundleContent& made : bundles) {
      engine::BundleWriter w(made.bundle);
      for (const auto& [entry, type, content] : made.entries) w.Add(entry, type, std::string_view(content));
      Write(made.bundle, w.Finish());
      manifest.push_back({made.bundle, {}});
      map += made.key + "|" + made.bundle + "|0\n";
    }
    engine::BundleWriter w("Android");
    w.Add("AssetBundleManifest", engine::AssetType::Manifest, engine::BundleManifest::ToText(manifest));
    Write("android.ab", w.Finish());
    package_.Folder().Write("persistent/zr5/bundlemap.txt", map);
    Quillmore::AssetBundleManager& m = *Quillmore::AssetBundleManager::Instance();
    m.LoadAssetbundleMap();
    m.LoadManifest();
  }

  // The sheet's data entry with these rows; each cell a text or null.
  static std::string SheetText(const nlohmann::json& rows) {
    nlohmann::json fields = {
        {"SheetName", "MultiLanguage"}, {"WorksheetName", "Sheet1"}, {"dataArray", rows}};
    return nlohmann::json{{"type", "MultiLanguage"}, {"fields", fields}}.dump();
  }
  static BundleContent SheetBundle(const nlohmann::json& rows) {
    return {"language/multilanguage",
            "language.ab",
            {{"assets/res/Language/MultiLanguage.asset", engine::AssetType::Data, SheetText(rows)}}};
  }
  // An atlas bundle of one square sprite `sprite` whose side is `side` pixels, so tests can tell atlases
  // apart.
  static BundleContent AtlasBundle(const std::string& atlasKey, const std::string& sprite, int side) {
    const std::string texture = "assets/res/" + atlasKey + ".png";
    nlohmann::json sheet = {{"texture", texture},
                            {"sprites", {{{"name", sprite}, {"rect", {0, 0, side, side}}}}}};
    return {atlasKey,
            atlasKey + ".ab",
            {{texture, engine::AssetType::Texture, AsText(MakePng(side, side))},
             {"assets/res/" + atlasKey + ".sprites", engine::AssetType::Sprite, sheet.dump()}}};
  }
  // A texture bundle holding `path` (with its extension) as an image `side` pixels wide.
  static BundleContent TextureBundle(const std::string& key, const std::string& path, int side) {
    return {key, key + ".ab", {{"assets/res/" + path, engine::AssetType::Texture, AsText(MakePng(side, 2))}}};
  }

 private:
  static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    zr5::test::WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / name, bytes);
  }

  TempPackage package_;
};

}  // namespace zr5::test
