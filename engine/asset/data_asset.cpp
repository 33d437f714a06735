#include "engine/asset/data_asset.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/asset/asset_types.h"
#include "engine/asset/detail/json_fields.h"
#include "engine/core/json.h"
#include "engine/core/type_info.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace engine {

std::shared_ptr<DataAsset> DataAsset::FromText(std::string_view json, const std::string& what,
                                               const AssetLookup& assets) {
  using Json = nlohmann::json;
  RegisterAssetTypes();
  Json root = ParseJson(json, what);
  auto fail = [&](std::string_view why) { return FormatError(fmt::format("{}: {}", what, why)); };
  if (!root.is_object()) throw fail("a data entry is a JSON object");
  for (const auto& [key, value] : root.items())
    if (key != "type" && key != "fields") throw fail(fmt::format("unknown key \"{}\"", key));

  const TypeInfo* type = &DataAsset::StaticType();
  if (auto it = root.find("type"); it != root.end()) {
    if (!it->is_string()) throw fail("\"type\" must be a type name");
    type = TypeRegistry::Find(it->get<std::string>());
    if (!type) throw fail(fmt::format("unknown data type \"{}\"", it->get<std::string>()));
    if (!type->IsA(DataAsset::StaticType()) || !type->CanCreate())
      throw fail(fmt::format("\"{}\" is not a data type that can be made", type->FullName()));
  }
  std::unique_ptr<Object> made = type->Create();
  std::shared_ptr<DataAsset> asset(static_cast<DataAsset*>(made.release()));
  asset->text_ = std::string(json);
  if (auto it = root.find("fields"); it != root.end()) {
    if (!it->is_object()) throw fail("\"fields\" must be an object");
    asset->ReadFields(it->dump(), what);
  }
  if (assets) asset->ResolveAssets(assets, what);
  return asset;
}

void DataAsset::ResolveAssets(const AssetLookup&, const std::string&) {}

void DataAsset::ReadFields(std::string_view fieldsJson, const std::string& what) {
  detail::JsonFields fields(
      [](const nlohmann::json&) -> Value {
        throw detail::UnresolvedReference{"a data asset holds no references"};
      },
      [&](const std::string& line) { Log::Error("Data asset \"{}\": {}", what, line); });
  fields.Apply(*this, ParseJson(fieldsJson, what));
}

}  // namespace engine
