#pragma once
// Shader entries. A shader is a run-long record of the engine's shader registry (engine/render/shader.h);
// a shader entry registers its shader when it is decoded and loads as this asset, named like the shader
// ("Custom/ScaleEffect"). Unloading the bundle destroys the asset, not the registered shader.

#include <string_view>

#include "engine/asset/asset.h"
#include "engine/render/shader.h"

namespace engine {

class ShaderAsset final : public Asset {
  ZR5_TYPE(ShaderAsset, Asset, "Engine.ShaderAsset")

 public:
  explicit ShaderAsset(Shader* shader) : shader_(shader) { SetName(shader->Name()); }

  // Reads a shader entry's JSON and registers the shader (Shader::Register, so the property names add to a
  // shader of that name already registered). FormatError naming `what` when the text is no shader entry.
  static std::shared_ptr<ShaderAsset> FromText(std::string_view json, const std::string& what);

  // The registered shader; none once the asset was unloaded.
  Shader* GetShader() const { return IsAlive() ? shader_ : nullptr; }

 private:
  Shader* shader_;
};

}  // namespace engine
