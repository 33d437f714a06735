/*
 * Covers the path from shader property assets to a dressed material. LoadPropertys flattens the
 * sets of several assets into one map keyed by entity kind, and SetMaterialProperty looks a kind
 * up there, switches the material's shader and writes the values parsed from text. A static
 * overload takes a set directly and skips the map. The plain fixture builds assets in memory,
 * while the bundle fixture writes real bundle files so that assets can be loaded by name.
 */
#include "view/shading/shader_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "shading_fixture.h"
#include "support/files.h"
#include "support/temp_package.h"

namespace {

using engine::Color;
using engine::LogLevel;
using engine::Vector4;
using EntityType = ShaderAsset::EntityType;
using zr5::test::MakeShaderAsset;
using zr5::test::ShaderSet;

class ShaderManagerTest : public ::testing::Test {
 protected:
  // The material starts on a shader other than the one the sets name, so a switch can be seen.
  // _Gloss is on both shaders, which lets the tests follow its value with or without a switch.
  void SetUp() override {
    monsterShader = engine::Shader::Register("Custom/Monster", {"_RimColor", "_Rim", "_Steps", "_Gloss"});
    material = std::make_shared<engine::Material>(engine::Shader::Register("Custom/Plain", {"_Gloss"}));
  }

  // The shared instance is not cleared by this fixture; its sets stay until the next LoadPropertys
  // replaces them.
  ShaderManager& manager = *ShaderManager::Instance();
  engine::Shader* monsterShader = nullptr;
  std::shared_ptr<engine::Material> material;
};

TEST_F(ShaderManagerTest, TheLastSetNamingAKindWinsAndEachLoadStartsAfresh) {
  auto first = MakeShaderAsset({ShaderSet({4, 2}, "Custom/First", {})});
  auto second = MakeShaderAsset({ShaderSet({4}, "Custom/Second", {}), ShaderSet({5}, "Custom/Pet", {})});
  engine::LogCapture log;
  manager.LoadPropertys(std::vector<std::shared_ptr<ShaderAsset>>{first, nullptr, second});
  // Kind 4 is named by both assets and gives the single error. The null asset in the middle is
  // passed over without one.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Property Shader key has same !"));
  // Kinds 2, 4 and 5 remain, since a repeated kind replaces its entry instead of adding one.
  ASSERT_EQ(manager.entityPropertys.size(), 3u);
  EXPECT_EQ(manager.entityPropertys.at(EntityType::Monster).Elements[0].ShaderName, "Custom/Second");
  EXPECT_EQ(manager.entityPropertys.at(EntityType::Role).Elements[0].ShaderName, "Custom/First");

  // Kind 5 came from the second asset alone, so it has to vanish when the map is rebuilt from the
  // first.
  manager.LoadPropertys(std::vector<std::shared_ptr<ShaderAsset>>{first});
  EXPECT_EQ(manager.entityPropertys.size(), 2u);
  EXPECT_FALSE(manager.entityPropertys.contains(EntityType::Pet));
  EXPECT_EQ(ShaderManager::Instance(), &manager);
}

TEST_F(ShaderManagerTest, AMaterialTakesTheShaderAndEveryPropertyItHasByItsType) {
  auto asset = MakeShaderAsset({ShaderSet({4}, "Custom/Monster",
                                          {{"_RimColor", 2, "FF8000"},
                                           {"_Steps", 0, "3"},
                                           {"_Gloss", 1, "0.75"},
                                           {"_Rim", 3, "1,x,3,4"},
                                           // The shader has no such property: skipped without a word.
                                           {"_Missing", 1, "2"}})});
  manager.LoadPropertys(std::vector<std::shared_ptr<ShaderAsset>>{asset});
  // Capturing starts after the load, so the empty log at the end speaks for the material step
  // alone.
  engine::LogCapture log;
  manager.SetMaterialProperty(material.get(), EntityType::Monster);
  EXPECT_EQ(material->GetShader(), monsterShader);
  const Color rim = material->GetColor("_RimColor");
  EXPECT_FLOAT_EQ(rim.r, 1.0f);
  // The hex pair 80 is 128, and 128 / 255 is about 0.502. The text has no alpha part, so alpha
  // becomes 1.
  EXPECT_NEAR(rim.g, 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(rim.b, 0.0f);
  EXPECT_FLOAT_EQ(rim.a, 1.0f);
  EXPECT_EQ(material->GetInt("_Steps"), 3);
  EXPECT_FLOAT_EQ(material->GetFloat("_Gloss"), 0.75f);
  // A part that is no number becomes 0 in its own place and the other three are kept, without a
  // log entry.
  EXPECT_EQ(material->GetVector("_Rim"), Vector4(1, 0, 3, 4));
  EXPECT_FALSE(material->HasProperty("_Missing"));
  EXPECT_TRUE(log.Entries().empty());
}

// Each row puts one bad property in front of a good _Gloss. The checks then show that the bad one
// left its default value behind and that the good one was still reached. A vector with too few
// parts is the one row that is dropped silently.
TEST_F(ShaderManagerTest, WhatCannotBeAppliedIsLoggedAndTheWalkGoesOn) {
  struct Case {
    const char* name;
    zr5::test::ShaderPropertyRow property;
    const char* logged;  // none: nothing logged
  };
  const Case cases[] = {
      {"a vector of three parts", {"_Rim", 3, "1,2,3"}, nullptr},
      {"a type outside the table", {"_Rim", 7, "1"}, "todo ,暂未识别的类型，请先添加类型解析！"},
      {"an integer that is no number", {"_Steps", 0, "three"}, "_Steps"},
      {"a float that is no number", {"_Gloss", 1, "0,5"}, "_Gloss"},
      {"a colour too short", {"_RimColor", 2, "FF80"}, "_RimColor"},
  };
  for (const Case& c : cases) {
    // A fresh material for each row, so a value written by an earlier row cannot hide a failure.
    auto target = std::make_shared<engine::Material>(monsterShader);
    auto asset = MakeShaderAsset({ShaderSet({4}, "Custom/Monster", {c.property, {"_Gloss", 1, "0.5"}})});
    engine::LogCapture log;
    ShaderManager::SetMaterialProperty(asset->Propertys[0], target.get());
    if (c.logged)
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.name;
    else
      EXPECT_TRUE(log.Entries().empty()) << c.name;
    // These checks run for all rows: a property that the row does not name is at its default
    // anyway, and the one it names must have stayed there. In the _Gloss row the good value of 0.5
    // comes second and is the one that remains.
    EXPECT_EQ(target->GetVector("_Rim"), Vector4()) << c.name;
    EXPECT_EQ(target->GetColor("_RimColor"), Color()) << c.name;
    EXPECT_EQ(target->GetInt("_Steps"), 0) << c.name;
    // The next property is still applied.
    EXPECT_FLOAT_EQ(target->GetFloat("_Gloss"), 0.5f) << c.name;
  }
}

TEST_F(ShaderManagerTest, AMaterialKeepsItsShaderAndValuesWithoutASetOrAShader) {
  material->SetFloat("_Gloss", 0.25f);
  engine::Shader* plain = material->GetShader();
  engine::LogCapture log;
  // With no set for the kind, the lookup ends with an error that prints the kind by name, before
  // the material is touched.
  manager.SetMaterialProperty(material.get(), EntityType::Pet);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Property shader manager Cant find Pet"));
  EXPECT_EQ(material->GetShader(), plain);

  // A set whose shader is found nowhere: the material keeps its shader; the values it has still apply.
  auto missing = MakeShaderAsset({ShaderSet({1}, "Custom/Gone", {{"_Gloss", 1, "0.5"}})});
  log.Clear();
  ShaderManager::SetMaterialProperty(missing->Propertys[0], material.get());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Custom/Gone"));
  EXPECT_EQ(material->GetShader(), plain);
  // _Gloss goes from 0.25 to 0.5 although the shader switch failed, because the old shader has
  // that property too.
  EXPECT_FLOAT_EQ(material->GetFloat("_Gloss"), 0.5f);

  // A set without shader elements changes nothing; neither does a material of none.
  log.Clear();
  // An empty element list is reported with one error.
  ShaderManager::SetMaterialProperty(ShaderAsset::EntityShader{{EntityType::Self}, {}}, material.get());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(material->GetShader(), plain);
  // A null material is accepted, and the call returns without touching anything.
  ShaderManager::SetMaterialProperty(missing->Propertys[0], nullptr);
}

// Bundle mode with one bundle of shader property assets, found through the bundle map and the manifest.
class ShaderManagerBundleTest : public ShaderManagerTest {
 protected:
  // The base part comes first because it registers the shaders that the sets name. After that the
  // bundle, the manifest and the map file are written, and the manager reads the map and the
  // manifest last, when all of them are on disk.
  void SetUp() override {
    ShaderManagerTest::SetUp();
    // A global switch, turned back in TearDown so that later tests do not load from bundles.
    Brimwick::AppConst::AssetBundleMode = true;
    RegisterShadingTypes();
    engine::BundleWriter w("shaderpropertys.ab");
    w.Add("assets/res/ShaderPropertys/Monster.asset", engine::AssetType::Data,
          std::string_view(
              zr5::test::ShaderAssetText({ShaderSet({4}, "Custom/Monster", {{"_Gloss", 1, "0.9"}})})));
    w.Add("assets/res/ShaderPropertys/Pet.asset", engine::AssetType::Data,
          std::string_view(zr5::test::ShaderAssetText({ShaderSet({5}, "Custom/Plain", {})})));
    Write("shaderpropertys.ab", w.Finish());
    engine::BundleWriter manifest("Android");
    manifest.Add("AssetBundleManifest", engine::AssetType::Manifest,
                 engine::BundleManifest::ToText({{"shaderpropertys.ab", {}}}));
    Write("android.ab", manifest.Finish());
    // Each line ties a lower-case asset path without extension to the bundle file that holds it.
    // The assets inside the bundle are stored under longer, mixed-case paths.
    package_.Folder().Write("persistent/zr5/bundlemap.txt",
                            "shaderpropertys/monster|shaderpropertys.ab|0\n"
                            "shaderpropertys/pet|shaderpropertys.ab|0\n");
    Quillmore::AssetBundleManager& m = *Quillmore::AssetBundleManager::Instance();
    m.LoadAssetbundleMap();
    m.LoadManifest();
  }
  void TearDown() override {
    engine::Bundle::UnloadAll(true);
    Brimwick::AppConst::AssetBundleMode = false;
    engine::Engine::Reset();
  }

 private:
  static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    zr5::test::WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / name, bytes);
  }

  // As a member it exists before SetUp writes its files and is still there while TearDown unloads
  // the bundles.
  zr5::test::TempPackage package_;
};

TEST_F(ShaderManagerBundleTest, NamedAssetsLoadFromTheirBundlesAndMissingOnesAreSkipped) {
  engine::LogCapture log;
  // The missing name stands between two good ones, so Pet loading after it shows that the loop
  // goes on.
  manager.LoadPropertys(std::vector<std::string>{"Monster", "Nowhere", "Pet"});
  // The path in the warning shows how a name is completed: a folder in front and the extension
  // behind.
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Cant load property shader asset !ShaderPropertys/Nowhere.asset"));
  ASSERT_EQ(manager.entityPropertys.size(), 2u);
  manager.SetMaterialProperty(material.get(), EntityType::Monster);
  EXPECT_EQ(material->GetShader(), monsterShader);
  // The value has gone the whole way from text in a bundle, through the map of kinds, to the
  // material.
  EXPECT_FLOAT_EQ(material->GetFloat("_Gloss"), 0.9f);
}

}  // namespace
