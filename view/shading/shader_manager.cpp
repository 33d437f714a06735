/*
 * Keeps shader property sets in a map by entity kind and applies them to materials. Loading by
 * name fetches the assets and passes them to the second overload, which rebuilds the map; dressing
 * a material looks up its kind and hands the set to the static overload, which ShaderSetting also
 * calls directly with a set of its own. That overload sets the shader and then parses each
 * property's text through Apply. Bad data is mostly logged and passed over, so one faulty entry
 * does not stop the rest.
 */
#include "view/shading/shader_manager.h"

#include <fmt/format.h>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "foundation/config/app_const.h"
#include "foundation/scene/engine_tools.h"
#include "foundation/scene/extensions.h"
#include "resources/asset_bundle_manager.h"
#include "resources/resource_manager.h"

namespace {

using PropertyType = ShaderAsset::PropertyType;

engine::Shader* FindShader(const std::string& name) {
  // The engine's own shaders win over a shader of the same name in the bundle.
  if (engine::Shader* shader = engine::Shader::Find(name)) return shader;
  // The preloaded shader bundle exists only in bundle mode.
  if (!Brimwick::AppConst::AssetBundleMode) return nullptr;
  return Quillmore::AssetBundleManager::Instance()->GetShader(name);
}

// The parts of "x,y,z,w"; a part that does not read counts as 0.
std::vector<std::string_view> Split(std::string_view text) {
  // The parts are views into the given text and are valid only as long as it is. Empty parts are
  // kept, so "1,,0,1" gives four parts, and an empty text gives one empty part.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

void Apply(const ShaderAsset::ShaderProperty& p, engine::Material& material) {
  const auto unreadable = [&] {
    engine::Log::Error("Property shader: the value \"{}\" of {} does not read as type {}", p.Value,
                       p.Property, static_cast<std::int32_t>(p.Type));
  };
  switch (p.Type) {
    case PropertyType::Int: {
      std::int32_t value = 0;
      if (!Extensions::TryParse(p.Value, value)) return unreadable();
      material.SetInt(p.Property, value);
      return;
    }
    case PropertyType::Float: {
      float value = 0.0f;
      if (!Extensions::TryParse(p.Value, value)) return unreadable();
      material.SetFloat(p.Property, value);
      return;
    }
    case PropertyType::Color:
      try {
        // An engine::Error from the parser ends here as a log line, so the properties after this
        // one are still applied.
        material.SetColor(p.Property, EngineTools::ParseColor(p.Value, 0));
      } catch (const engine::Error&) {
        unreadable();
      }
      return;
    case PropertyType::Vector: {
      const std::vector<std::string_view> parts = Split(p.Value);
      if (parts.size() < 4) return;
      float v[4] = {};
      // Parts after the fourth are ignored: "1,0.5,0,1,9" sets (1, 0.5, 0, 1).
      for (int i = 0; i < 4; ++i) v[i] = Extensions::Parse(parts[i], 0.0f);
      material.SetVector(p.Property, engine::Vector4(v[0], v[1], v[2], v[3]));
      return;
    }
  }
  // Reached only for a type outside the enumeration, which ReadFields lets through; each case
  // above returns.
  engine::Log::Error("todo ,暂未识别的类型，请先添加类型解析！");
}

}  // namespace

void ShaderManager::LoadPropertys(const std::vector<std::string>& propertyFiles) {
  std::vector<std::shared_ptr<ShaderAsset>> assets;
  assets.reserve(propertyFiles.size());
  for (const std::string& name : propertyFiles) {
    const std::string path = fmt::format("ShaderPropertys/{0}.asset", name);
    auto asset = Quillmore::Resources::ResourceManager::LoadAssetBundle<ShaderAsset>(path);
    if (!asset) engine::Log::Warning("Cant load property shader asset !" + path);
    // A failed load is pushed as a null pointer, which keeps the list aligned with the names; the
    // overload called below skips it.
    assets.push_back(std::move(asset));
  }
  LoadPropertys(assets);
}

void ShaderManager::LoadPropertys(const std::vector<std::shared_ptr<ShaderAsset>>& propertyAssets) {
  // Each load replaces the previous one; sets from earlier calls are not merged in.
  entityPropertys.clear();
  for (const auto& asset : propertyAssets) {
    if (!asset) continue;
    for (const ShaderAsset::EntityShader& set : asset->Propertys) {
      for (ShaderAsset::EntityType kind : set.EntityType) {
        // Tested before the assignment, while an earlier entry can still be seen. A kind listed
        // twice within one set is reported as well.
        if (entityPropertys.contains(kind))
          engine::Log::Error("Property Shader key has same !" + ShaderAsset::EntityTypeName(kind));
        // Stores a copy per kind, so a set naming kinds 3 and 4 is held twice and the map does not
        // need the assets to stay loaded.
        entityPropertys[kind] = set;
      }
    }
  }
}

void ShaderManager::SetMaterialProperty(engine::Material* material, ShaderAsset::EntityType entityType) {
  auto it = entityPropertys.find(entityType);
  // The lookup comes before the null test on the material, so an unknown kind is logged even when
  // there is no material.
  if (it == entityPropertys.end()) {
    engine::Log::Error("Property shader manager Cant find " + ShaderAsset::EntityTypeName(entityType));
    return;
  }
  SetMaterialProperty(it->second, material);
}

void ShaderManager::SetMaterialProperty(const ShaderAsset::EntityShader& entityShader,
                                        engine::Material* material) {
  if (!material) return;
  if (entityShader.Elements.empty()) {
    engine::Log::Error("Property shader: a set without shader elements");
    return;
  }
  const ShaderAsset::ShaderElement& element = entityShader.Elements.front();
  // The shader is set before the properties, so the HasProperty tests below see the material with
  // its new shader.
  if (engine::Shader* shader = FindShader(element.ShaderName))
    material->SetShader(shader);
  else
    engine::Log::Error("Property shader: no shader " + element.ShaderName);
  for (const ShaderAsset::ShaderProperty& property : element.Propertys)
    if (material->HasProperty(property.Property)) Apply(property, *material);
}
