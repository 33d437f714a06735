#pragma once
// Scenes carried by bundles: a scene entry holds the scene's root objects as templates (docs/bundles.md).
// Decoding the entry registers a builder under the scene's name with engine::Scenes (replacing one of that
// name), so the scene loads by name like any other; loading a scene bundle and then its scene is
//
//   engine::Handle<engine::Bundle> b = engine::Bundle::LoadFromFile(path);
//   engine::SceneAsset::RegisterScenes(*b);
//   engine::Scenes::LoadAsync("Fight01");

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/asset.h"

namespace engine {

class Bundle;
class ObjectTemplate;

class SceneAsset final : public Asset {
  ZR5_TYPE(SceneAsset, Asset, "Engine.SceneAsset")

 public:
  // Reads a scene entry {"roots": [object, ...]} (objects as in templates) and registers its builder
  // under `sceneName`. The builder makes one live copy of each root, in order, named as the root (the copy
  // takes back its name from the clone suffix after its creation hooks ran). FormatError naming the scene
  // when the text is not such an entry; a malformed root fails the whole entry.
  static std::shared_ptr<SceneAsset> FromText(std::string sceneName, std::string_view json);

  // Decodes every scene entry of the bundle, registering each scene; their names in index order.
  static std::vector<std::string> RegisterScenes(Bundle& bundle);

  std::size_t RootCount() const;

  struct Roots;
  explicit SceneAsset(std::shared_ptr<Roots> roots) : roots_(std::move(roots)) {}

 private:
  std::shared_ptr<Roots> roots_;
};

}  // namespace engine
