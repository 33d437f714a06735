#pragma once
// Shader property sets: per kind of scene entity, the shader a model's material should use and the values
// its properties take. The art tools store them as data entries of type "ShaderAsset" in the bundles under
// "ShaderPropertys/":
//
//   {"type": "ShaderAsset", "fields": {"Propertys": [
//     {"EntityType": [4], "Elements": [{"ShaderName": "Custom/Monster", "Propertys": [
//       {"Property": "_RimColor", "Type": 2, "Value": "FF8000"},
//       {"Property": "_Rim", "Type": 3, "Value": "1,0.5,0,1"}]}]}]}}
//
// Every key may be left out (an empty list or text, type Int); a value of the wrong kind fails the entry.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/data_asset.h"

class ShaderAsset : public engine::DataAsset {
  ZR5_TYPE(ShaderAsset, engine::DataAsset, "ShaderAsset")

 public:
  enum class EntityType : std::int32_t { Self = 1, Role = 2, NPC = 3, Monster = 4, Pet = 5 };
  // How a property's Value text is read: Int a decimal integer, Float a decimal number, Color RRGGBB
  // (alpha 1), Vector four decimal numbers separated by ",".
  enum class PropertyType : std::int32_t { Int = 0, Float = 1, Color = 2, Vector = 3 };

  struct ShaderProperty {
    std::string Property;
    ShaderAsset::PropertyType Type = ShaderAsset::PropertyType::Int;
    std::string Value;
  };
  struct ShaderElement {
    std::string ShaderName;
    // In apply order.
    std::vector<ShaderProperty> Propertys;
  };
  struct EntityShader {
    // The kinds this set serves.
    std::vector<ShaderAsset::EntityType> EntityType;
    // Only the first is used.
    std::vector<ShaderElement> Elements;
  };

  std::vector<EntityShader> Propertys;

  // The kind's name ("Monster"); the number for a value outside the enumeration.
  static std::string EntityTypeName(ShaderAsset::EntityType type);

 protected:
  void ReadFields(std::string_view fieldsJson, const std::string& what) override;
};
