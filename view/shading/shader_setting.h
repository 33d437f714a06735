#pragma once
// ShaderSetting: scene data that attaches one shader property asset to the renderer on its object.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "view/shading/shader_asset.h"

class ShaderSetting : public engine::Component {
  ZR5_TYPE(ShaderSetting, engine::Component, "ShaderSetting")

 public:
  static void Describe(engine::TypeBuilder<ShaderSetting>& t) {
    t.Field("Property", &ShaderSetting::Property).Field("ShaderKey", &ShaderSetting::ShaderKey);
  }

  // Scene data; none by default.
  std::shared_ptr<ShaderAsset> Property;
  // Scene data: the shader name of the set to apply; empty by default.
  std::string ShaderKey;

  // Without an asset or a key, logs what is missing. Otherwise the set whose first shader element is named
  // ShaderKey dresses the shared material of the renderer on this object; without such a set (or without
  // a renderer with a material) the warning names the key.
  void OnStart() override;
};
