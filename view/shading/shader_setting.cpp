/*
 * At start, looks through the bound asset for the first set whose leading shader element carries
 * ShaderKey and applies it to the renderer's shared material. The entity kinds play no part here,
 * and ShaderManager's map is neither read nor filled.
 */
#include "view/shading/shader_setting.h"

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "view/shading/shader_manager.h"

void ShaderSetting::OnStart() {
  if (!Property) {
    engine::Log::Error("请先绑定Property Shader Asset! 目录Assets/Res/ShaderPropertys");
    return;
  }
  if (ShaderKey.empty()) {
    engine::Log::Error("请设置对应Property shader 查询的Shader key!!");
    return;
  }
  auto* renderer = GetSceneObject()->GetComponent<engine::Renderer>();
  const std::shared_ptr<engine::Material> material = renderer ? renderer->GetSharedMaterial() : nullptr;
  if (material) {
    for (const ShaderAsset::EntityShader& set : Property->Propertys) {
      // The empty test must come first, because front on an empty list is undefined.
      if (!set.Elements.empty() && set.Elements.front().ShaderName == ShaderKey) {
        ShaderManager::SetMaterialProperty(set, material.get());
        return;
      }
    }
  }
  engine::Log::Warning("找不到对应Shader key !请检查Property shader asset 文件是否包含" + ShaderKey);
}
