#include "baking/texture/texture_bake_types.h"

namespace Quillmore::Vorn::Core {

std::vector<std::string> ShaderTextureProperty::GetNames(const ShaderTexturePropertyList& props) {
  std::vector<std::string> names;
  names.reserve(props.size());
  for (const auto& p : props) names.push_back(p ? p->name : std::string());
  return names;
}

}  // namespace Quillmore::Vorn::Core
