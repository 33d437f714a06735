/*
 * Turns a shader entry's JSON into a registered shader wrapped in an asset. Fields are gathered
 * into locals and checked first, and registration comes last, so a rejected entry leaves the
 * registry unchanged.
 */
#include "engine/render/shader_asset.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/log/error.h"

namespace engine {

std::shared_ptr<ShaderAsset> ShaderAsset::FromText(std::string_view json, const std::string& what) {
  using Json = nlohmann::json;
  Json root = ParseJson(json, what);
  // Builds the exception without throwing it; each caller writes the throw.
  auto fail = [&](std::string_view why) { return FormatError(fmt::format("{}: {}", what, why)); };
  if (!root.is_object()) throw fail("a shader entry is a JSON object");
  std::string name;
  std::vector<std::string> properties;
  int queue = Shader::kGeometryQueue;
  for (const auto& [key, value] : root.items()) {
    if (key == "name") {
      if (!value.is_string() || value.get<std::string>().empty())
        throw fail("\"name\" must be a non-empty string");
      name = value.get<std::string>();
    } else if (key == "properties") {
      if (!value.is_array()) throw fail("\"properties\" must be an array of strings");
      for (const Json& p : value) {
        if (!p.is_string()) throw fail("\"properties\" must be an array of strings");
        properties.push_back(p.get<std::string>());
      }
    } else if (key == "renderQueue") {
      // Compared as 64 bits before narrowing to int, so a huge number cannot wrap into the range:
      // 5000 passes, 5001 and 4294967296 are refused.
      if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 5000)
        throw fail("\"renderQueue\" must be an integer from 0 to 5000");
      queue = value.get<int>();
    } else {
      throw fail(fmt::format("unknown key \"{}\"", key));
    }
  }
  // An empty value was refused in the loop, so an empty name here means the key was absent.
  if (name.empty()) throw fail("a shader entry needs its \"name\"");
  return std::make_shared<ShaderAsset>(Shader::Register(std::move(name), std::move(properties), queue));
}

}  // namespace engine
