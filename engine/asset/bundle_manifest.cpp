#include "engine/asset/bundle_manifest.h"

#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/json.h"
#include "engine/log/error.h"

namespace engine {

BundleManifest::BundleManifest(std::vector<Entry> bundles) {
  for (Entry& e : bundles) {
    if (e.name.empty()) throw ArgumentError("a manifest lists a bundle without a name");
    if (dependencies_.count(e.name))
      throw ArgumentError(fmt::format("the manifest lists the bundle \"{}\" twice", e.name));
    names_.push_back(e.name);
    dependencies_.emplace(std::move(e.name), std::move(e.dependencies));
  }
}

std::shared_ptr<BundleManifest> BundleManifest::FromText(std::string_view json, const std::string& what) {
  using Json = nlohmann::json;
  Json root = ParseJson(json, what);
  auto fail = [&](std::string_view why) { return FormatError(fmt::format("{}: {}", what, why)); };
  if (!root.is_object() || root.size() != 1 || !root.contains("bundles") || !root["bundles"].is_array())
    throw fail("a manifest is {\"bundles\": [...]}");
  std::vector<Entry> entries;
  for (const Json& b : root["bundles"]) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
      throw fail("each bundle is {\"name\": ..., \"dependencies\": [...]}");
    Entry e;
    e.name = b["name"].get<std::string>();
    for (const auto& [key, value] : b.items()) {
      if (key == "name") continue;
      if (key != "dependencies" || !value.is_array())
        throw fail(
            fmt::format("bundle \"{}\": only \"name\" and \"dependencies\" (an array) are allowed", e.name));
      for (const Json& d : value) {
        if (!d.is_string()) throw fail(fmt::format("bundle \"{}\": dependencies are names", e.name));
        e.dependencies.push_back(d.get<std::string>());
      }
    }
    entries.push_back(std::move(e));
  }
  try {
    return std::make_shared<BundleManifest>(std::move(entries));
  } catch (const ArgumentError& e) {
    throw fail(e.what());
  }
}

std::string BundleManifest::ToText(const std::vector<Entry>& bundles) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Entry& e : bundles) list.push_back({{"name", e.name}, {"dependencies", e.dependencies}});
  return nlohmann::ordered_json{{"bundles", list}}.dump(1);
}

bool BundleManifest::Contains(std::string_view bundle) const {
  return dependencies_.count(std::string(bundle)) > 0;
}

std::vector<std::string> BundleManifest::GetDirectDependencies(std::string_view bundle) const {
  auto it = dependencies_.find(std::string(bundle));
  return it == dependencies_.end() ? std::vector<std::string>() : it->second;
}

std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  auto it = dependencies_.find(std::string(bundle));
  if (it == dependencies_.end()) return out;
  std::unordered_set<std::string> seen{it->first};
  // Depth first, a dependency after its own dependencies; `seen` also stops cycles.
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    if (!seen.insert(name).second) return;
    if (auto d = dependencies_.find(name); d != dependencies_.end())
      for (const std::string& next : d->second) visit(next);
    out.push_back(name);
  };
  for (const std::string& d : it->second) visit(d);
  return out;
}

}  // namespace engine
