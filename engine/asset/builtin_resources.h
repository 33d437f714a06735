#pragma once
// Built-in resources: small texts and byte files shipped in the application package's "resources/"
// folder (docs/package.md), addressed by a name without extension. This library reads texts, bytes and
// object templates; the libraries above add their kinds (render: textures, sprites, materials) through
// RegisterKind, so Load finds them too.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace engine {

class Object;
class SceneObject;
class TextAsset;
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
  // The resource of that name whose kind is `type` or derives from it, trying text assets, the registered
  // kinds in the order they were registered (once engine::RegisterEngineTypes ran: textures, sprites,
  // materials) and object templates (their prototype), in that order. None when no such kind finds the
  // resource.
  static Object* Load(std::string_view name, const TypeInfo& type);

  // The resources folder of the current package: Device::Facts().dataPath + "/resources".
  static std::string Folder();

  // ---- For the libraries that add kinds ----

  // Adds a kind to Load: `load` answers the resource of that name as an object of `type`, or none. Main
  // thread, at start; a kind registered twice is tried twice.
  static void RegisterKind(const TypeInfo& type, std::function<Object*(std::string_view name)> load);

  // The bytes of <package>/resources/<name> + the first of `extensions` that names a regular file; the
  // same refusals and warnings as LoadBytes.
  static std::optional<std::vector<std::uint8_t>> LoadFile(std::string_view name,
                                                           std::span<const std::string_view> extensions);

  // The resource name's last "/" segment, which names what is made of it.
  static std::string LastSegment(std::string_view name);

  // One run-long cache per kind T (an engine reset empties it): `load()` runs once per name and what it
  // made is kept. A load that answers none or throws an engine::Error (logged as an error naming the
  // resource) is not kept, so the next call tries again.
  template <typename T, typename Make>
  static std::shared_ptr<T> Cached(std::string_view name, Make load);
};

template <typename T, typename Make>
std::shared_ptr<T> BuiltinResources::Cached(std::string_view name, Make load) {
  static std::unordered_map<std::string, std::shared_ptr<T>> cache;
  // The cache lasts one run: a reset empties it.
  static const bool resetRegistered = (Engine::AddResetListener([] { cache.clear(); }), true);
  (void)resetRegistered;
  if (auto it = cache.find(std::string(name)); it != cache.end()) return it->second;
  std::shared_ptr<T> made;
  try {
    made = load();
  } catch (const std::exception& e) {
    // A text or file that is not what it must be (FormatError, or any other refusal of its reader).
    Log::Error("built-in resource \"{}\": {}", name, e.what());
    return nullptr;
  }
  if (made) cache.emplace(std::string(name), made);
  return made;
}

}  // namespace engine
