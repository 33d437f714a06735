#pragma once
// The render kinds of the built-in resources (engine/asset/builtin_resources.h): textures, sprites and
// materials from the package's "resources/" folder. Each is read once per name and kept for the rest of the
// run, so callers may hold plain pointers to them. Each answers none, logging nothing, when the resource
// does not exist, and none with an error naming the resource when the file is not what the kind promises (a
// later call tries again). Main thread only.

#include <memory>
#include <string_view>

namespace engine {

class Material;
class Sprite;
class Texture2D;

class BuiltinRenderResources {
 public:
  BuiltinRenderResources() = delete;

  // <name> + the first of ".png", ".jpg", ".jpeg": a decoded, readable texture.
  static std::shared_ptr<Texture2D> LoadTexture(std::string_view name);
  // The texture LoadTexture finds, as one sprite covering it with its pivot at the centre, named like the
  // resource's last segment.
  static std::shared_ptr<Sprite> LoadSprite(std::string_view name);
  // <name> + ".mat": a material entry's JSON (docs/bundles.md); the textures it names are built-in textures.
  static std::shared_ptr<Material> LoadMaterial(std::string_view name);

  // Makes BuiltinResources::Load find the three kinds, in that order (RegisterRenderTypes does it).
  static void RegisterKinds();
};

}  // namespace engine
