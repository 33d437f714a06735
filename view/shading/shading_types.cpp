/*
 * Registers the shader asset and its scene component with the type registry, behind a once flag
 * that makes repeated calls harmless.
 */
#include "view/shading/shading_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "view/shading/shader_asset.h"
#include "view/shading/shader_setting.h"

void RegisterShadingTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::TypeRegistry::Register<ShaderAsset>();
    engine::TypeRegistry::Register<ShaderSetting>();
  });
}
