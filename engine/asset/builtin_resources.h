#pragma once
// Built-in resources: small texts and byte files shipped in the application package's "resources/"
// folder (docs/package.md), addressed by a name without extension.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

class BuiltinResources {
 public:
  // The bytes of <package>/resources/<name> + the first of ".txt", ".bytes", ".json", "" that names a
  // regular file. `name` is relative and may contain "/" sub-folders. None when no such file exists or it
  // cannot be read; also none, with a warning, when `name` is empty, absolute or has a ".." segment, so
  // that no name reaches outside the resources folder.
  static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);

  // Like LoadBytes, as text: the file's UTF-8 content with a leading UTF-8 byte-order mark removed.
  static std::optional<std::string> LoadText(std::string_view name);

  // The prototype of the object template <name> (its JSON text found as LoadText finds it; format in
  // docs/templates.md), built on the first call and kept per name for the rest of the run; Instantiate makes
  // live copies of it. None when the resource does not exist (nothing logged, as LoadText) or is not a
  // well-formed template (an error naming the template is logged; a later call tries again). Main thread
  // only.
  static SceneObject* LoadTemplate(std::string_view name);

  // The resources folder of the current package: Device::Facts().dataPath + "/resources".
  static std::string Folder();
};

}  // namespace engine
