#pragma once
// Shader property assets made from their data entries, as bundles decode them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/data_asset.h"
#include "view/shading/shader_asset.h"
#include "view/shading/shading_types.h"

namespace zr5::test {

// One property of a set: its name, type number and value text.
using ShaderPropertyRow = std::tuple<std::string, int, std::string>;

// The data entry of an asset whose "Propertys" are `sets`.
inline std::string ShaderAssetText(const std::vector<nlohmann::json>& sets) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& set : sets) list.push_back(set);
  nlohmann::json fields = nlohmann::json::object();
  fields["Propertys"] = list;
  nlohmann::json entry = nlohmann::json::object();
  entry["type"] = "ShaderAsset";
  entry["fields"] = fields;
  return entry.dump();
}

// One set for `kinds` with one shader element and its properties.
inline nlohmann::json ShaderSet(const std::vector<int>& kinds, const std::string& shader,
                                const std::vector<ShaderPropertyRow>& properties) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [name, type, value] : properties) {
    nlohmann::json p = nlohmann::json::object();
    p["Property"] = name;
    p["Type"] = type;
    p["Value"] = value;
    list.push_back(p);
  }
  nlohmann::json element = nlohmann::json::object();
  element["ShaderName"] = shader;
  element["Propertys"] = list;
  nlohmann::json set = nlohmann::json::object();
  set["EntityType"] = kinds;
  set["Elements"] = nlohmann::json::array();
  set["Elements"].push_back(element);
  return set;
}

inline std::shared_ptr<ShaderAsset> MakeShaderAsset(const std::vector<nlohmann::json>& sets,
                                                    const std::string& name = "sets") {
  RegisterShadingTypes();
  auto asset =
      std::dynamic_pointer_cast<ShaderAsset>(engine::DataAsset::FromText(ShaderAssetText(sets), name));
  if (asset) asset->SetName(name);
  return asset;
}

}  // namespace zr5::test
