/*
 * Finds files under the resources folder by name and turns them into bytes, text, text assets or
 * template prototypes. Each file lookup goes through Find, which checks the name before it touches
 * the disk, and then ReadAll. Text assets and templates are kept in separate per-run caches, while
 * raw bytes and text are read again on each call. Load tries the kinds in turn on top of these.
 */
#include "engine/asset/builtin_resources.h"

#include <filesystem>
#include <fstream>
#include <span>
#include <unordered_map>

#include "engine/asset/asset.h"
#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/device.h"
#include "engine/platform/safe_name.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtensions[] = {".txt", ".bytes", ".json", ""};

std::optional<fs::path> Find(std::string_view name,
                             std::span<const std::string_view> extensions = kExtensions) {
  if (!IsSafeRelativeName(name)) {
    Log::Warning("built-in resource name refused: \"{}\"", name);
    return std::nullopt;
  }
  const fs::path base = fs::path(BuiltinResources::Folder()) / fs::path(name);
  for (std::string_view ext : extensions) {
    fs::path candidate = base;
    // Appends to the file name as it stands: "a.b" becomes "a.b.txt", where replace_extension
    // would give "a.txt".
    candidate += ext;
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as not found instead of throwing.
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& path, std::string_view name) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  char chunk[16 * 1024];
  // The last short read sets the fail state yet still delivers bytes, so the count decides: 20000
  // bytes arrive as 16384 and then 3616, after which the stream tests false.
  while (in && (in.read(chunk, sizeof chunk), in.gcount() > 0)) {
    const auto* read = reinterpret_cast<const std::uint8_t*>(chunk);
    bytes.insert(bytes.end(), read, read + in.gcount());
  }
  // End of file also leaves the stream failed, so only an unopened file or a bad stream is an
  // error; an empty file gives an empty vector.
  if (!in.is_open() || in.bad()) {
    Log::Warning("built-in resource \"{}\" could not be read", name);
    return std::nullopt;
  }
  return bytes;
}

struct Kind {
  const TypeInfo* type;
  std::function<Object*(std::string_view)> load;
};

std::vector<Kind>& Kinds() {
  static std::vector<Kind> kinds;
  return kinds;
}

}  // namespace

std::shared_ptr<TextAsset> BuiltinResources::LoadTextAsset(std::string_view name) {
  return Cached<TextAsset>(name, [&]() -> std::shared_ptr<TextAsset> {
    std::optional<std::vector<std::uint8_t>> bytes = LoadBytes(name);
    if (!bytes) return nullptr;
    auto asset = std::make_shared<TextAsset>(*bytes);
    asset->SetName(LastSegment(name));
    return asset;
  });
}

Object* BuiltinResources::Load(std::string_view name, const TypeInfo& type) {
  // The test asks whether the kind derives from the requested type, so a base such as Object lets
  // every kind try. A kind that finds nothing passes the request on to the next.
  if (TextAsset::StaticType().IsA(type))
    if (auto a = LoadTextAsset(name)) return a.get();
  for (const Kind& kind : Kinds())
    if (kind.type->IsA(type))
      if (Object* a = kind.load(name)) return a;
  if (SceneObject::StaticType().IsA(type))
    if (SceneObject* prototype = LoadTemplate(name)) return prototype;
  return nullptr;
}

void BuiltinResources::RegisterKind(const TypeInfo& type, std::function<Object*(std::string_view)> load) {
  Kinds().push_back({&type, std::move(load)});
}

std::optional<std::vector<std::uint8_t>> BuiltinResources::LoadFile(
    std::string_view name, std::span<const std::string_view> extensions) {
  std::optional<fs::path> path = Find(name, extensions);
  if (!path) return std::nullopt;
  return ReadAll(*path, name);
}

std::string BuiltinResources::LastSegment(std::string_view name) {
  return std::string(name.substr(name.rfind('/') + 1));
}

std::string BuiltinResources::Folder() {
  return Device::Facts().dataPath + "/resources";
}

std::optional<std::vector<std::uint8_t>> BuiltinResources::LoadBytes(std::string_view name) {
  return LoadFile(name, kExtensions);
}

std::optional<std::string> BuiltinResources::LoadText(std::string_view name) {
  std::optional<std::vector<std::uint8_t>> bytes = LoadBytes(name);
  if (!bytes) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

SceneObject* BuiltinResources::LoadTemplate(std::string_view name) {
  // Parsed templates by name, for one run; each keeps its prototype and builds it again should it be
  // destroyed.
  static std::unordered_map<std::string, ObjectTemplate> cache;
  // The static initializer adds the listener once, on the first call, however many templates are
  // loaded.
  static const bool resetRegistered = (Engine::AddResetListener([] { cache.clear(); }), true);
  (void)resetRegistered;
  // The template is cached rather than its prototype pointer, so each hit asks for the prototype
  // again and gets a rebuilt one if the old was destroyed.
  if (auto it = cache.find(std::string(name)); it != cache.end()) return it->second.Prototype();
  std::optional<std::string> text = LoadText(name);
  if (!text) return nullptr;
  try {
    // FromText runs before anything is inserted, so a text it refuses leaves no entry behind and
    // the next call reads the file anew.
    auto [it, added] = cache.emplace(std::string(name), ObjectTemplate::FromText(std::string(name), *text));
    return it->second.Prototype();
  } catch (const std::exception& e) {
    // A text that is no template (FormatError), or anything else its building refuses: logged, none.
    Log::Error("{}", e.what());
    return nullptr;
  }
}

}  // namespace engine
