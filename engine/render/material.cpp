/*
 * A material's values live in one map per kind, keyed by property name and reached through Lookup
 * and Store, so the same name can hold a colour and a float side by side. FromText checks a JSON
 * entry and fills a new material through the public setters, so loaded and code-made materials
 * follow the same rules. The order there matters: the shader is set before the render queue,
 * because SetShader drops the queue.
 */
#include "engine/render/material.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/log/error.h"

namespace engine {
namespace {

// A missing name gives a value-initialised T and adds nothing to the map. The maps compare with
// std::less<>, so a string_view is looked up without building a std::string.
template <typename Map, typename T = typename Map::mapped_type>
T Lookup(const Map& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? T{} : it->second;
}

// Searching first means a std::string key is made only for a new name; overwriting an existing
// value reuses its key.
template <typename Map, typename T>
void Store(Map& map, std::string_view name, T&& value) {
  auto it = map.find(name);
  if (it == map.end())
    map.emplace(std::string(name), std::forward<T>(value));
  else
    it->second = std::forward<T>(value);
}

}  // namespace

// Objects are not copied (each has an identity of its own): a copy is a new asset with the same content.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
Material::Material(const Material& source)
    : Asset(),
      std::enable_shared_from_this<Material>(),
      shader_(source.shader_),
      renderQueue_(source.renderQueue_),
      colors_(source.colors_),
      floats_(source.floats_),
      ints_(source.ints_),
      vectors_(source.vectors_),
      textures_(source.textures_),
      textureOffsets_(source.textureOffsets_),
      textureScales_(source.textureScales_),
      disabledPasses_(source.disabledPasses_) {
  // The base is built afresh by Asset(), so the name has to be carried over separately. Textures
  // are shared with the source, not duplicated, as the map copies shared pointers.
  SetName(source.Name());
}

// Only switched-off passes are stored, so a name never mentioned counts as enabled. Repeating
// either call changes nothing.
void Material::SetShaderPassEnabled(std::string_view passName, bool enabled) {
  if (enabled) {
    if (auto it = disabledPasses_.find(passName); it != disabledPasses_.end()) disabledPasses_.erase(it);
  } else {
    disabledPasses_.emplace(passName);
  }
}

bool Material::GetShaderPassEnabled(std::string_view passName) const {
  return !disabledPasses_.contains(passName);
}

// The queue is dropped even when the same shader is set again.
void Material::SetShader(Shader* shader) {
  shader_ = shader;
  renderQueue_.reset();
}

int Material::RenderQueue() const {
  if (renderQueue_) return *renderQueue_;
  return shader_ ? shader_->RenderQueue() : Shader::kGeometryQueue;
}

// Stores any value but -1 as given; the range up to 5000 is checked only in FromText.
void Material::SetRenderQueue(int queue) {
  if (queue == -1)
    renderQueue_.reset();
  else
    renderQueue_ = queue;
}

void Material::SetColor(std::string_view name, const Color& value) {
  Store(colors_, name, value);
}
Color Material::GetColor(std::string_view name) const {
  return Lookup(colors_, name);
}
void Material::SetFloat(std::string_view name, float value) {
  Store(floats_, name, value);
}
float Material::GetFloat(std::string_view name) const {
  return Lookup(floats_, name);
}
void Material::SetInt(std::string_view name, int value) {
  Store(ints_, name, value);
}
int Material::GetInt(std::string_view name) const {
  return Lookup(ints_, name);
}
void Material::SetVector(std::string_view name, const Vector4& value) {
  Store(vectors_, name, value);
}
Vector4 Material::GetVector(std::string_view name) const {
  return Lookup(vectors_, name);
}
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
  Store(textures_, name, std::move(value));
}
// A destroyed texture stays in the map and is hidden on reading, so HasProperty still answers true
// for its name.
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  std::shared_ptr<Texture> texture = Lookup(textures_, name);
  return texture && texture->IsAlive() ? texture : nullptr;
}

void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
  Store(textureOffsets_, name, offset);
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
  return Lookup(textureOffsets_, name);
}

void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
  Store(textureScales_, name, scale);
}
// Lookup would not do here: its fallback is an empty Vector2, and an unset scale has to be (1, 1).
Vector2 Material::GetTextureScale(std::string_view name) const {
  auto it = textureScales_.find(name);
  return it == textureScales_.end() ? Vector2(1, 1) : it->second;
}

// The shader, the render queue and the switched-off passes are left in place.
void Material::ReleaseContent() {
  colors_.clear();
  floats_.clear();
  ints_.clear();
  vectors_.clear();
  textures_.clear();
  textureOffsets_.clear();
  textureScales_.clear();
}

// Offsets and scales are not consulted. A texture stored as null does count, since its name is in
// the map.
bool Material::HasProperty(std::string_view name) const {
  if (shader_ && shader_->HasProperty(name)) return true;
  return colors_.contains(name) || floats_.contains(name) || ints_.contains(name) ||
         vectors_.contains(name) || textures_.contains(name);
}

std::shared_ptr<Material> Material::FromText(std::string_view json, const std::string& what,
                                             const TextureSource& textures) {
  using Json = nlohmann::json;
  Json root = ParseJson(json, what);
  // Builds the exception without throwing it; callers write `throw fail(...)`, which keeps the
  // exit visible at each check.
  auto fail = [&](std::string_view why) { return FormatError(fmt::format("{}: {}", what, why)); };
  if (!root.is_object()) throw fail("a material entry is a JSON object");
  // Returns between `min` and `max` floats or throws, so callers may index the first `min` entries
  // unchecked.
  auto numbers = [&](const Json& v, std::size_t min, std::size_t max, const std::string& key) {
    if (!v.is_array() || v.size() < min || v.size() > max)
      throw fail(fmt::format("\"{}\" must be {} to {} numbers", key, min, max));
    std::vector<float> out;
    for (const Json& e : v) {
      if (!e.is_number()) throw fail(fmt::format("\"{}\" must be {} to {} numbers", key, min, max));
      out.push_back(e.get<float>());
    }
    return out;
  };
  // Null means the key is absent; a key present with any value but an object throws, JSON null
  // included. The pointer leads into `root`, so it is good only while `root` lives unchanged.
  auto table = [&](const char* key) -> const Json* {
    auto it = root.find(key);
    if (it == root.end()) return nullptr;
    if (!it->is_object()) throw fail(fmt::format("\"{}\" must be an object of property values", key));
    return &*it;
  };
  // A misspelt key such as "color" is an error here instead of being silently ignored. Integer
  // properties have no table, so an entry cannot set them.
  for (const auto& [key, value] : root.items())
    if (key != "name" && key != "shader" && key != "renderQueue" && key != "colors" && key != "floats" &&
        key != "vectors" && key != "textures")
      throw fail(fmt::format("unknown key \"{}\"", key));
  auto material = std::make_shared<Material>();
  if (auto it = root.find("name"); it != root.end()) {
    if (!it->is_string()) throw fail("\"name\" must be a string");
    material->SetName(it->get<std::string>());
  }
  if (auto it = root.find("shader"); it != root.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) throw fail("\"shader\" must be a shader name");
    const std::string name = it->get<std::string>();
    Shader* shader = Shader::Find(name);
    material->SetShader(shader ? shader : Shader::Register(name));
  }
  // Must come after the shader, or SetShader would discard the queue just read.
  if (auto it = root.find("renderQueue"); it != root.end()) {
    // Read as 64 bits for the range check: 4294967296 is refused, where narrowing to int first
    // could turn it into 0. The type test stands first so that get is not called on a string or an
    // object.
    if (!it->is_number_integer() || it->get<std::int64_t>() < -1 || it->get<std::int64_t>() > 5000)
      throw fail("\"renderQueue\" must be an integer from -1 to 5000");
    material->SetRenderQueue(it->get<int>());
  }
  if (const Json* colors = table("colors"))
    for (const auto& [key, value] : colors->items()) {
      const std::vector<float> c = numbers(value, 3, 4, key);
      // Three numbers mean an opaque colour: [1, 0, 0] is stored with alpha 1.
      material->SetColor(key, Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f));
    }
  if (const Json* floats = table("floats"))
    for (const auto& [key, value] : floats->items()) {
      if (!value.is_number()) throw fail(fmt::format("\"{}\" must be a number", key));
      material->SetFloat(key, value.get<float>());
    }
  if (const Json* vectors = table("vectors"))
    for (const auto& [key, value] : vectors->items()) {
      const std::vector<float> v = numbers(value, 4, 4, key);
      material->SetVector(key, Vector4(v[0], v[1], v[2], v[3]));
    }
  if (const Json* named = table("textures"))
    for (const auto& [key, value] : named->items()) {
      // An explicit null is stored, so the material has the property with no texture in it.
      if (value.is_null()) {
        material->SetTexture(key, nullptr);
        continue;
      }
      if (!value.is_string()) throw fail(fmt::format("texture \"{}\" must be a texture name or null", key));
      // An empty `textures` function must not be called; without one, a named texture counts as
      // missing.
      std::shared_ptr<Texture> texture = textures ? textures(value.get<std::string>()) : nullptr;
      if (!texture)
        throw fail(
            fmt::format("texture \"{}\" names \"{}\", which is missing", key, value.get<std::string>()));
      material->SetTexture(key, std::move(texture));
    }
  return material;
}

}  // namespace engine
