#pragma once
// The records that tie texture baking to mesh combining: one line of the material-to-atlas mapping, and the
// result of one texture combine (its atlases and its lines). The texture combiner makes them, the bake
// results keep them and the mesh combiners read them.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/rect.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace Quillmore::Vorn {

struct MaterialAndUVRect {
  // The source material.
  std::shared_ptr<engine::Material> material;
  // Its set's rectangle in the atlas, in fractions of the atlas.
  engine::Rect atlasRect;
  // Name of the first object of its set.
  std::string srcObjName;
  // The material's sampling rectangle: its UV rectangle combined with its tiling.
  engine::Rect samplingRectMatAndUVTiling;
  // The material's tiling (offset as x, y; scale as width, height).
  engine::Rect sourceMaterialTiling;
  // The sampling rectangle of the whole set.
  engine::Rect samplingEncapsulatinRect;

  MaterialAndUVRect() = default;
  MaterialAndUVRect(std::shared_ptr<engine::Material> m, const engine::Rect& destRect,
                    const engine::Rect& samplingRectMatAndUVTiling, const engine::Rect& sourceMaterialTiling,
                    const engine::Rect& samplingEncapsulatinRect, std::string objName)
      : material(std::move(m)),
        atlasRect(destRect),
        srcObjName(std::move(objName)),
        samplingRectMatAndUVTiling(samplingRectMatAndUVTiling),
        sourceMaterialTiling(sourceMaterialTiling),
        samplingEncapsulatinRect(samplingEncapsulatinRect) {}

  // The same material object and equal encapsulating rectangles.
  bool Equals(const MaterialAndUVRect& other) const {
    return material == other.material && samplingEncapsulatinRect == other.samplingEncapsulatinRect;
  }
  friend bool operator==(const MaterialAndUVRect& a, const MaterialAndUVRect& b) { return a.Equals(b); }
};

// The result of one texture combine: one atlas per texture property (none where no atlas was made), the
// mapping lines, and the property names in the order of the atlases.
struct AtlasesAndRects {
  std::vector<std::shared_ptr<engine::Texture2D>> atlases;
  std::vector<MaterialAndUVRect> mat2rect_map;
  std::vector<std::string> texPropertyNames;
};

}  // namespace Quillmore::Vorn
