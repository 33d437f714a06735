/*
 * Checks that loading a shader entry from a bundle registers the shader it describes and names the
 * asset after it. The asset loses its link when the bundle is unloaded with its assets, while the
 * registered shader stays. Malformed text is refused.
 */
#include "engine/render/shader_asset.h"

#include <gtest/gtest.h>

#include "engine/asset/bundle.h"
#include "engine/log/error.h"
#include "engine/render/render_types.h"

namespace engine {
namespace {

TEST(ShaderAssetTest, RegistersTheShaderAndIsNamedLikeIt) {
  // The loader for shader entries must be known before the bundle's assets are loaded.
  RegisterRenderTypes();
  BundleWriter w("shader.ab");
  w.Add("assets/res/shaders/scale.shader", AssetType::Shader,
        std::string_view(
            R"({"name": "Custom/ScaleEffect", "properties": ["_MainTex", "_Scale"], "renderQueue": 3000})"));
  Handle<Bundle> b = Bundle::LoadFromMemory(w.Finish());
  auto all = b->LoadAllAssets();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->Name(), "Custom/ScaleEffect");
  auto asset = std::dynamic_pointer_cast<ShaderAsset>(all[0]);
  ASSERT_TRUE(asset);
  Shader* shader = Shader::Find("Custom/ScaleEffect");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(asset->GetShader(), shader);
  EXPECT_EQ(shader->RenderQueue(), 3000);
  EXPECT_TRUE(shader->HasProperty("_Scale"));
  b->Unload(true);
  EXPECT_EQ(asset->GetShader(), nullptr);
  EXPECT_EQ(Shader::Find("Custom/ScaleEffect"), shader) << "the shader stays registered for the run";
}

TEST(ShaderAssetTest, RefusesEntriesThatAreNoShader) {
  // In turn: no text, no name, an empty name, properties that are no list, a refused queue of
  // 9000, and an unknown key.
  for (const char* bad : {"", "{}", R"({"name": ""})", R"({"name": "a", "properties": "x"})",
                          R"({"name": "a", "renderQueue": 9000})", R"({"name": "a", "pass": 1})"})
    EXPECT_THROW(ShaderAsset::FromText(bad, "shader"), FormatError) << bad;
}

}  // namespace
}  // namespace engine
