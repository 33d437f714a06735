#pragma once
// Built-in resources: small texts and byte files shipped in the application package's "resources/"
// folder (docs/package.md), addressed by a name without extension.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Material;
class Object;
class SceneObject;
class Sprite;
class TextAsset;
class Texture2D;
class TypeInfo;

class BuiltinResources {
 public:
  // The bytes of <package>/resources/<name> + the first of ".txt", ".bytes", ".json", "" that names a
  // regular file. `name` is relative and may contain "/" sub-folders. None when no such file exists or it
  // cannot be read; also none, with a warning, when the rule for outside names refuses `name` (empty,
  // absolute, a ".." segment, a "\" or ":"; engine/platform/safe_name.h), so that no name reaches outside
  // the resources folder.
  static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);

  // Like LoadBytes, as text: the file's UTF-8 content with a leading UTF-8 byte-order mark removed.
  static std::optional<std::string> LoadText(std::string_view name);

  // The prototype of the object template <name> (its JSON text found as LoadText finds it; format in
  // docs/templates.md), built on the first call and kept per name for the rest of the run; Instantiate makes
  // live copies of it. None when the resource does not exist (nothing logged, as LoadText) or is not a
  // well-formed template (an error naming the template is logged; a later call tries again). Main thread
  // only.
  static SceneObject* LoadTemplate(std::string_view name);

  // The assets below are read once per name and kept for the rest of the run, so callers may hold plain
  // pointers to them. Each answers none, logging nothing, when the resource does not exist, and none with an
  // error naming the resource when the file is not what the kind promises (a later call tries again).
  // Main thread only.

  // The text or byte file LoadBytes finds, as a text asset named like the resource's last segment.
  static std::shared_ptr<TextAsset> LoadTextAsset(std::string_view name);
  // <name> + the first of ".png", ".jpg", ".jpeg": a decoded, readable texture.
  static std::shared_ptr<Texture2D> LoadTexture(std::string_view name);
  // The texture LoadTexture finds, as one sprite covering it with its pivot at the centre, named like the
  // resource's last segment.
  static std::shared_ptr<Sprite> LoadSprite(std::string_view name);
  // <name> + ".mat": a material entry's JSON (docs/bundles.md); the textures it names are built-in textures.
  static std::shared_ptr<Material> LoadMaterial(std::string_view name);
  // The resource of that name whose kind is `type` or derives from it, trying text assets, textures,
  // sprites, materials and object templates (their prototype) in that order. None when no such kind finds
  // the resource.
  static Object* Load(std::string_view name, const TypeInfo& type);

  // The resources folder of the current package: Device::Facts().dataPath + "/resources".
  static std::string Folder();
};

}  // namespace engine
