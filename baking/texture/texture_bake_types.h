#pragma once
// The texture properties a texture bake works on (ShaderTextureProperty), beside the records it hands on:
// one line of the material-to-atlas mapping (MaterialAndUVRect) and the result of one bake
// (AtlasesAndRects), which the mesh combiners read when they remap UVs.

#include <memory>
#include <string>
#include <vector>

#include "baking/material_and_uv_rect.h"

namespace Quillmore::Vorn::Core {

// A texture property of a shader. Entries are shared; two are equal only when they are the same object.
class ShaderTextureProperty {
 public:
  ShaderTextureProperty(std::string n, bool norm) : name(std::move(n)), isNormalMap(norm) {}

  std::string name;
  bool isNormalMap = false;

  static std::vector<std::string> GetNames(const std::vector<std::shared_ptr<ShaderTextureProperty>>& props);
};

using ShaderTexturePropertyList = std::vector<std::shared_ptr<ShaderTextureProperty>>;

}  // namespace Quillmore::Vorn::Core
