/*
 * Decodes shader assets from JSON data entries and checks both sides of the decoder: what a valid
 * entry turns into, and which shapes it refuses. Lists keep the order of the entry, absent keys
 * become empty or zero values, and numbers outside the enums pass through unchanged. A value of
 * the wrong JSON kind raises a FormatError that carries the asset's name.
 */
#include "view/shading/shader_asset.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/asset/data_asset.h"
#include "engine/log/error.h"
#include "shading_fixture.h"

namespace {

using EntityType = ShaderAsset::EntityType;
using PropertyType = ShaderAsset::PropertyType;

TEST(ShaderAssetTest, AnEntryGivesItsSetsElementsAndPropertiesInOrder) {
  auto asset = zr5::test::MakeShaderAsset(
      {zr5::test::ShaderSet({4, 3}, "Custom/Monster", {{"_RimColor", 2, "FF8000"}, {"_Rim", 3, "1,2,3,4"}}),
       // Keys may be left out, and unknown kinds and types are kept as they are.
       nlohmann::json::parse(
           R"({"EntityType": [9], "Elements": [{"Propertys": [{"Property": "_Steps", "Value": "3"}]}]})"),
       nlohmann::json::object()});
  ASSERT_NE(asset, nullptr);
  ASSERT_EQ(asset->Propertys.size(), 3u);
  const ShaderAsset::EntityShader& monster = asset->Propertys[0];
  EXPECT_EQ(monster.EntityType, (std::vector<EntityType>{EntityType::Monster, EntityType::NPC}));
  ASSERT_EQ(monster.Elements.size(), 1u);
  EXPECT_EQ(monster.Elements[0].ShaderName, "Custom/Monster");
  ASSERT_EQ(monster.Elements[0].Propertys.size(), 2u);
  EXPECT_EQ(monster.Elements[0].Propertys[0].Property, "_RimColor");
  EXPECT_EQ(monster.Elements[0].Propertys[0].Type, PropertyType::Color);
  EXPECT_EQ(monster.Elements[0].Propertys[1].Value, "1,2,3,4");

  const ShaderAsset::EntityShader& odd = asset->Propertys[1];
  EXPECT_EQ(static_cast<int>(odd.EntityType[0]), 9);
  EXPECT_EQ(odd.Elements[0].ShaderName, "");
  // The row has no Type key, so the type falls back to the zero value, Int.
  EXPECT_EQ(odd.Elements[0].Propertys[0].Type, PropertyType::Int);
  EXPECT_TRUE(asset->Propertys[2].EntityType.empty());
  EXPECT_TRUE(asset->Propertys[2].Elements.empty());

  EXPECT_EQ(ShaderAsset::EntityTypeName(EntityType::Monster), "Monster");
  EXPECT_EQ(ShaderAsset::EntityTypeName(EntityType::Self), "Self");
  // A kind without a name is printed as its number.
  EXPECT_EQ(ShaderAsset::EntityTypeName(static_cast<EntityType>(9)), "9");
}

TEST(ShaderAssetTest, AnEntryOfTheWrongShapeFailsNamingTheAsset) {
  // Called for its side effect: it registers the shading types, so the decoder knows the type name
  // ShaderAsset when the bad entries are read.
  zr5::test::MakeShaderAsset({});
  // Each row breaks one level of the nesting. 4294967296 is 2^32, one more than 32 bits can hold,
  // and has to be refused rather than cut down to 0; 1.5 is a number but not an integer.
  const char* const cases[] = {
      R"({"Propertys": 3})",
      R"({"Propertys": [3]})",
      R"({"Propertys": [{"EntityType": ["Monster"]}]})",
      R"({"Propertys": [{"EntityType": [4294967296]}]})",
      R"({"Propertys": [{"Elements": {}}]})",
      R"({"Propertys": [{"Elements": [{"ShaderName": 5}]}]})",
      R"({"Propertys": [{"Elements": [{"Propertys": [{"Type": 1.5}]}]}]})",
      R"({"Propertys": [{"Elements": [{"Propertys": [{"Value": 2}]}]}]})",
  };
  for (const char* fields : cases) {
    const std::string entry = std::string(R"({"type": "ShaderAsset", "fields": )") + fields + "}";
    try {
      engine::DataAsset::FromText(entry, "ShaderPropertys/bad.asset");
      // Reached when decoding returns normally. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "no error for " << fields;
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("ShaderPropertys/bad.asset"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
