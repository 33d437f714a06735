/*
 * Builds the name list and the mapping records a bake hands on, and hashes a record by the same
 * two fields its equality compares.
 */
#include "baking/texture/texture_bake_types.h"

#include <functional>

namespace Quillmore::Vorn::Core {

std::vector<std::string> ShaderTextureProperty::GetNames(const ShaderTexturePropertyList& props) {
  std::vector<std::string> names;
  names.reserve(props.size());
  // A null entry gives an empty name, so names[i] still belongs to props[i].
  for (const auto& p : props) names.push_back(p ? p->name : std::string());
  return names;
}

}  // namespace Quillmore::Vorn::Core

namespace Quillmore::Vorn {

MaterialAndUVRect::MaterialAndUVRect(std::shared_ptr<engine::Material> m, const engine::Rect& destRect,
                                     const engine::Rect& samplingRect, const engine::Rect& materialTiling,
                                     const engine::Rect& encapsulatingRect, std::string objName)
    : material(std::move(m)),
      atlasRect(destRect),
      srcObjName(std::move(objName)),
      samplingRectMatAndUVTiling(samplingRect),
      sourceMaterialTiling(materialTiling),
      samplingEncapsulatinRect(encapsulatingRect) {}

std::size_t MaterialAndUVRect::GetHashCode() const {
  const std::hash<float> h;
  const engine::Rect& r = samplingEncapsulatinRect;
  const std::size_t id = material ? static_cast<std::size_t>(material->GetInstanceID()) : 0;
  // Equal floats cancel under XOR: x 0, y 0, width 1, height 1 leaves just the id, which is 0
  // without a material.
  return id ^ (h(r.x) ^ h(r.y) ^ h(r.width) ^ h(r.height));
}

}  // namespace Quillmore::Vorn
