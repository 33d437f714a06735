#pragma once
// ShaderManager: the shader property sets the scripts loaded, by entity kind, and the dressing of a
// material for a kind. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/services/singleton.h"
#include "view/shading/shader_asset.h"

namespace engine {
class Material;
}

class ShaderManager : public Quillmore::ASingleton<ShaderManager> {
 public:
  // Loads "ShaderPropertys/{name}.asset" from its bundle for each name, in order, and then loads the list
  // (same length and order; a missing asset is logged as the warning "Cant load property shader asset !"
  // and its place stays empty).
  void LoadPropertys(const std::vector<std::string>& propertyFiles);
  // Starts from an empty map and stores every set of every asset under each kind it names; empty places
  // are skipped. A kind named again logs the error "Property Shader key has same !" and the later set wins.
  void LoadPropertys(const std::vector<std::shared_ptr<ShaderAsset>>& propertyAssets);

  // Applies the set stored for the kind; without one the material stays as it is and the error "Property
  // shader manager Cant find " plus the kind's name is logged.
  void SetMaterialProperty(engine::Material* material, ShaderAsset::EntityType entityType);
  // The material takes the set's first shader element: its shader (the engine's by name, else the one of
  // the preloaded shader bundle) and, in order, each property the material has, read by its type. What
  // cannot be applied is logged and skipped: a shader found nowhere (the material keeps its own), a value
  // that does not read, a type outside the enumeration, a vector of fewer than four parts.
  static void SetMaterialProperty(const ShaderAsset::EntityShader& entityShader, engine::Material* material);

  std::map<ShaderAsset::EntityType, ShaderAsset::EntityShader> entityPropertys;
};
