#pragma once
// The records a texture bake hands on: the texture properties it bakes (ShaderTextureProperty), one line
// of the material-to-atlas mapping (MaterialAndUVRect) and the result of one bake (AtlasesAndRects). The
// mesh combiners read the mapping when they remap UVs.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/rect.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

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

namespace Quillmore::Vorn {

// Where one source material went: its set's rectangle in the atlas (fractions of the atlas) and the
// sampling rectangles it was baked with.
struct MaterialAndUVRect {
  std::shared_ptr<engine::Material> material;
  engine::Rect atlasRect;
  std::string srcObjName;
  engine::Rect samplingRectMatAndUVTiling;
  engine::Rect sourceMaterialTiling;
  engine::Rect samplingEncapsulatinRect;

  MaterialAndUVRect() = default;
  MaterialAndUVRect(std::shared_ptr<engine::Material> m, const engine::Rect& destRect,
                    const engine::Rect& samplingRectMatAndUVTiling, const engine::Rect& sourceMaterialTiling,
                    const engine::Rect& samplingEncapsulatinRect, std::string objName);

  // The same material object and equal encapsulating sampling rectangles.
  friend bool operator==(const MaterialAndUVRect& a, const MaterialAndUVRect& b) {
    return a.material == b.material && a.samplingEncapsulatinRect == b.samplingEncapsulatinRect;
  }
  // The material's instance id XOR the hash of the encapsulating rectangle.
  std::size_t GetHashCode() const;
};

// The result of one bake: one atlas per texture property (none where no atlas was made), in the order of
// texPropertyNames, and the material-to-rectangle lines.
struct AtlasesAndRects {
  std::vector<std::shared_ptr<engine::Texture2D>> atlases;
  std::vector<MaterialAndUVRect> mat2rect_map;
  std::vector<std::string> texPropertyNames;
};

}  // namespace Quillmore::Vorn
