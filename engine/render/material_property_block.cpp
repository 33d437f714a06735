/*
 * Lookups in four separate maps, one per kind of value, so a name set as a float is not found as a
 * vector; a getter uses find and falls back to an empty value, so reading a missing name adds no
 * entry and IsEmpty stays true.
 */
#include "engine/render/material_property_block.h"

namespace engine {

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
  const auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
  const auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4() : it->second;
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
  const auto it = colors_.find(name);
  return it == colors_.end() ? Color() : it->second;
}

Matrix4x4 MaterialPropertyBlock::GetMatrix(std::string_view name) const {
  const auto it = matrices_.find(name);
  return it == matrices_.end() ? Matrix4x4::Zero : it->second;
}

void MaterialPropertyBlock::Clear() {
  floats_.clear();
  vectors_.clear();
  colors_.clear();
  matrices_.clear();
}

}  // namespace engine
