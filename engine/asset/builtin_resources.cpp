#include "engine/asset/builtin_resources.h"

#include <filesystem>
#include <fstream>
#include <span>
#include <unordered_map>

#include "engine/asset/object_template.h"
#include "engine/asset/sprite.h"
#include "engine/core/error.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/platform/safe_name.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtensions[] = {".txt", ".bytes", ".json", ""};
constexpr std::string_view kImageExtensions[] = {".png", ".jpg", ".jpeg"};
constexpr std::string_view kMaterialExtensions[] = {".mat"};

std::optional<fs::path> Find(std::string_view name,
                             std::span<const std::string_view> extensions = kExtensions) {
  if (!IsSafeRelativeName(name)) {
    Log::Warning("built-in resource name refused: \"{}\"", name);
    return std::nullopt;
  }
  const fs::path base = fs::path(BuiltinResources::Folder()) / fs::path(name);
  for (std::string_view ext : extensions) {
    fs::path candidate = base;
    candidate += ext;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& path, std::string_view name) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  char chunk[16 * 1024];
  while (in && (in.read(chunk, sizeof chunk), in.gcount() > 0)) {
    const auto* read = reinterpret_cast<const std::uint8_t*>(chunk);
    bytes.insert(bytes.end(), read, read + in.gcount());
  }
  if (!in.is_open() || in.bad()) {
    Log::Warning("built-in resource \"{}\" could not be read", name);
    return std::nullopt;
  }
  return bytes;
}

std::string LastSegment(std::string_view name) {
  return std::string(name.substr(name.rfind('/') + 1));
}

template <typename T>
std::unordered_map<std::string, std::shared_ptr<T>>& CacheOf() {
  static std::unordered_map<std::string, std::shared_ptr<T>> cache;
  return cache;
}

// One run-long cache per kind; a failed read is not kept, so the next call tries again.
template <typename T, typename Load>
std::shared_ptr<T> Cached(std::string_view name, Load load) {
  auto& cache = CacheOf<T>();
  if (auto it = cache.find(std::string(name)); it != cache.end()) return it->second;
  std::shared_ptr<T> made;
  try {
    made = load();
  } catch (const Error& e) {
    Log::Error("built-in resource \"{}\": {}", name, e.what());
    return nullptr;
  }
  if (made) cache.emplace(std::string(name), made);
  return made;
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

std::shared_ptr<Texture2D> BuiltinResources::LoadTexture(std::string_view name) {
  return Cached<Texture2D>(name, [&]() -> std::shared_ptr<Texture2D> {
    std::optional<fs::path> path = Find(name, kImageExtensions);
    if (!path) return nullptr;
    std::optional<std::vector<std::uint8_t>> bytes = ReadAll(*path, name);
    if (!bytes) return nullptr;
    std::shared_ptr<Texture2D> texture = Texture2D::Decode(*bytes, "texture");
    texture->SetName(LastSegment(name));
    return texture;
  });
}

std::shared_ptr<Sprite> BuiltinResources::LoadSprite(std::string_view name) {
  return Cached<Sprite>(name, [&]() -> std::shared_ptr<Sprite> {
    std::shared_ptr<Texture2D> texture = LoadTexture(name);
    if (!texture) return nullptr;
    const Rect whole(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    return Sprite::Create(texture, whole, Vector2(0.5f, 0.5f), LastSegment(name));
  });
}

std::shared_ptr<Material> BuiltinResources::LoadMaterial(std::string_view name) {
  return Cached<Material>(name, [&]() -> std::shared_ptr<Material> {
    std::optional<fs::path> path = Find(name, kMaterialExtensions);
    if (!path) return nullptr;
    std::optional<std::vector<std::uint8_t>> bytes = ReadAll(*path, name);
    if (!bytes) return nullptr;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::shared_ptr<Material> material = Material::FromText(
        text, "material", [](const std::string& texture) { return BuiltinResources::LoadTexture(texture); });
    if (material->Name().empty()) material->SetName(LastSegment(name));
    return material;
  });
}

Object* BuiltinResources::Load(std::string_view name, const TypeInfo& type) {
  if (TextAsset::StaticType().IsA(type))
    if (auto a = LoadTextAsset(name)) return a.get();
  if (Texture2D::StaticType().IsA(type))
    if (auto a = LoadTexture(name)) return a.get();
  if (Sprite::StaticType().IsA(type))
    if (auto a = LoadSprite(name)) return a.get();
  if (Material::StaticType().IsA(type))
    if (auto a = LoadMaterial(name)) return a.get();
  if (SceneObject::StaticType().IsA(type))
    if (SceneObject* prototype = LoadTemplate(name)) return prototype;
  return nullptr;
}

std::string BuiltinResources::Folder() {
  return Device::Facts().dataPath + "/resources";
}

std::optional<std::vector<std::uint8_t>> BuiltinResources::LoadBytes(std::string_view name) {
  std::optional<fs::path> path = Find(name);
  if (!path) return std::nullopt;
  return ReadAll(*path, name);
}

std::optional<std::string> BuiltinResources::LoadText(std::string_view name) {
  std::optional<std::vector<std::uint8_t>> bytes = LoadBytes(name);
  if (!bytes) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

SceneObject* BuiltinResources::LoadTemplate(std::string_view name) {
  // Parsed templates by name; each keeps its prototype and builds it again should it be destroyed.
  static std::unordered_map<std::string, ObjectTemplate> cache;
  if (auto it = cache.find(std::string(name)); it != cache.end()) return it->second.Prototype();
  std::optional<std::string> text = LoadText(name);
  if (!text) return nullptr;
  try {
    auto [it, added] = cache.emplace(std::string(name), ObjectTemplate::FromText(std::string(name), *text));
    return it->second.Prototype();
  } catch (const FormatError& e) {
    Log::Error("{}", e.what());
    return nullptr;
  }
}

}  // namespace engine
