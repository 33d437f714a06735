/*
 * Parses a scene entry into one ObjectTemplate per root and registers a builder that instantiates
 * them in order. The asset and the builder share the same Roots, so prototypes built by one scene
 * load serve the next while they live. Registration is a side effect of decoding, which is why
 * RegisterScenes only has to load the bundle's scene assets and collect their names.
 */
#include "engine/asset/scene_asset.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/asset/bundle.h"
#include "engine/asset/object_template.h"
#include "engine/core/json.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/scene/scenes.h"

namespace engine {

// The builder keeps the roots, so a scene registered from a bundle still loads after the bundle is gone.
struct SceneAsset::Roots {
  std::vector<ObjectTemplate> templates;
};

std::shared_ptr<SceneAsset> SceneAsset::FromText(std::string sceneName, std::string_view json) {
  using Json = nlohmann::json;
  Json root = ParseJson(json, fmt::format("Scene \"{}\"", sceneName));
  if (!root.is_object())
    throw FormatError(fmt::format("Scene \"{}\": the entry must be an object", sceneName));
  for (const auto& [key, value] : root.items())
    if (key != "roots") throw FormatError(fmt::format("Scene \"{}\": unknown key \"{}\"", sceneName, key));
  auto roots = std::make_shared<Roots>();
  // An entry without "roots" is accepted and gives an empty scene.
  if (auto it = root.find("roots"); it != root.end()) {
    if (!it->is_array())
      throw FormatError(fmt::format("Scene \"{}\": \"roots\" must be an array", sceneName));
    for (std::size_t i = 0; i < it->size(); ++i) {
      Json& node = (*it)[i];
      // The name is copied out before node is moved from; an unnamed second root of Fight01
      // becomes "Fight01 root 2".
      std::string name = node.is_object() && node.contains("name") && node["name"].is_string()
                             ? node["name"].get<std::string>()
                             : fmt::format("{} root {}", sceneName, i + 1);
      // Each root is taken over as read (within the JSON depth bound), not written out and read again.
      roots->templates.push_back(ObjectTemplate::FromJson(std::move(name), std::move(node)));
    }
  }
  // Reached only once every root has parsed, so a malformed entry throws before it can replace a
  // registered scene.
  Scenes::Register(sceneName, [roots] {
    for (ObjectTemplate& t : roots->templates) {
      SceneObject* prototype = t.Prototype();
      SceneObject* live = Instantiate(*prototype);
      live->SetName(prototype->Name());
    }
  });
  auto asset = std::make_shared<SceneAsset>(roots);
  asset->SetName(std::move(sceneName));
  return asset;
}

std::vector<std::string> SceneAsset::RegisterScenes(Bundle& bundle) {
  std::vector<std::string> names;
  for (const auto& asset : bundle.LoadAllAssets(AssetType::Scene))
    if (auto scene = std::dynamic_pointer_cast<SceneAsset>(asset)) names.push_back(scene->Name());
  return names;
}

std::size_t SceneAsset::RootCount() const {
  // Null roots, which the constructor accepts, count as zero.
  return roots_ ? roots_->templates.size() : 0;
}

}  // namespace engine
