#include "engine/render/material.h"

namespace engine {
namespace {

template <typename Map, typename T = typename Map::mapped_type>
T Lookup(const Map& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? T{} : it->second;
}

template <typename Map, typename T>
void Store(Map& map, std::string_view name, T&& value) {
  auto it = map.find(name);
  if (it == map.end())
    map.emplace(std::string(name), std::forward<T>(value));
  else
    it->second = std::forward<T>(value);
}

}  // namespace

Material::Material(const Material& source)
    : Object(),
      std::enable_shared_from_this<Material>(),
      shader_(source.shader_),
      renderQueue_(source.renderQueue_),
      colors_(source.colors_),
      floats_(source.floats_),
      vectors_(source.vectors_),
      textures_(source.textures_) {
  SetName(source.Name());
}

void Material::SetShader(Shader* shader) {
  shader_ = shader;
  renderQueue_.reset();
}

int Material::RenderQueue() const {
  if (renderQueue_) return *renderQueue_;
  return shader_ ? shader_->RenderQueue() : Shader::kGeometryQueue;
}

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
void Material::SetVector(std::string_view name, const Vector4& value) {
  Store(vectors_, name, value);
}
Vector4 Material::GetVector(std::string_view name) const {
  return Lookup(vectors_, name);
}
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
  Store(textures_, name, std::move(value));
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  return Lookup(textures_, name);
}

bool Material::HasProperty(std::string_view name) const {
  if (shader_ && shader_->HasProperty(name)) return true;
  return colors_.contains(name) || floats_.contains(name) || vectors_.contains(name) ||
         textures_.contains(name);
}

}  // namespace engine
