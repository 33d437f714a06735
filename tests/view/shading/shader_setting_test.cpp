/*
 * Exercises a component that dresses its object's material once the engine steps. It searches the
 * sets of its asset for one whose shader name equals ShaderKey and applies that set to the
 * renderer's shared material. The tests set Property and ShaderKey between adding the component
 * and the first Step, since that is when both are read. The last test fills the fields through
 * their descriptions, as scene data does, and runs no step.
 */
#include "view/shading/shader_setting.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "shading_fixture.h"
#include "view/shading/shading_types.h"

namespace {

using engine::LogLevel;
using zr5::test::MakeShaderAsset;
using zr5::test::ShaderSet;

// The start of the warning; the key that was not found follows it directly.
constexpr const char* kNotFound = "找不到对应Shader key !请检查Property shader asset 文件是否包含";

class ShaderSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Shader::Register("Custom/Rock", {"_Gloss"});
    object = engine::SceneObject::Create("rock");
    renderer = object->AddComponent<engine::MeshRenderer>();
    shared = std::make_shared<engine::Material>(engine::Shader::Register("Custom/Plain", {"_Gloss"}));
    // The renderer and the test hold the same material, so a change made through the renderer
    // shows up in shared.
    renderer->SetSharedMaterial(shared);
    // The wanted set is the second one, so a search that took the first set would give
    // Custom/Water and 0.1.
    asset = MakeShaderAsset({ShaderSet({2}, "Custom/Water", {{"_Gloss", 1, "0.1"}}),
                             ShaderSet({3}, "Custom/Rock", {{"_Gloss", 1, "0.6"}})});
  }
  static void Step() { engine::Engine::Get().Step(0.1f); }

  engine::SceneObject* object = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  std::shared_ptr<engine::Material> shared;
  std::shared_ptr<ShaderAsset> asset;
};

TEST_F(ShaderSettingTest, AMissingAssetOrKeyIsLoggedAtStart) {
  struct Case {
    bool withAsset;
    const char* key;
    const char* logged;
  };
  // The first row has a valid key but no asset, the second an asset but an empty key. Both must
  // leave the material on its old shader.
  for (const Case c :
       {Case{false, "Custom/Rock", "请先绑定Property Shader Asset! 目录Assets/Res/ShaderPropertys"},
        Case{true, "", "请设置对应Property shader 查询的Shader key!!"}}) {
    auto* setting = object->AddComponent<ShaderSetting>();
    if (c.withAsset) setting->Property = asset;
    setting->ShaderKey = c.key;
    engine::LogCapture log;
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.logged;
    EXPECT_EQ(shared->GetShader()->Name(), "Custom/Plain");
    // Removes the component so that the next row runs with a single one on the object.
    engine::DestroyImmediate(setting);
  }
}

TEST_F(ShaderSettingTest, TheSetOfTheKeyDressesTheSharedMaterialAndAnUnknownKeyIsWarned) {
  auto* setting = object->AddComponent<ShaderSetting>();
  setting->Property = asset;
  setting->ShaderKey = "Custom/Rock";
  engine::LogCapture log;
  Step();
  EXPECT_EQ(shared->GetShader()->Name(), "Custom/Rock");
  EXPECT_FLOAT_EQ(shared->GetFloat("_Gloss"), 0.6f);
  EXPECT_FALSE(log.Contains(kNotFound));

  // An unknown key, and an object without a renderer, end with the warning naming the key.
  auto* other = engine::SceneObject::Create("bare")->AddComponent<ShaderSetting>();
  other->Property = asset;
  other->ShaderKey = "Custom/Lava";
  // This one shares the object that is already dressed, so a wrong match would change the 0.6
  // checked below.
  auto* unknown = object->AddComponent<ShaderSetting>();
  unknown->Property = asset;
  unknown->ShaderKey = "Custom/Ice";
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string(kNotFound) + "Custom/Lava"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string(kNotFound) + "Custom/Ice"));
  EXPECT_FLOAT_EQ(shared->GetFloat("_Gloss"), 0.6f);
}

TEST_F(ShaderSettingTest, SceneDataSetsTheAssetThroughTheFieldDescription) {
  // Templates and instantiation set the asset as a handle; the field keeps the owning pointer.
  RegisterShadingTypes();
  auto* setting = object->AddComponent<ShaderSetting>();
  const engine::FieldInfo* field = ShaderSetting::StaticType().FindField("Property");
  ASSERT_NE(field, nullptr);
  // The setter takes a bare object handle and has to get back from it to the shared pointer that
  // owns the asset.
  ASSERT_TRUE(field->set(*setting, engine::Value(engine::Handle<engine::Object>(asset.get()))));
  EXPECT_EQ(setting->Property, asset);
  setting->ShaderKey = "Custom/Water";
  auto* copy = engine::Instantiate(*object);
  // The copy points to the same asset; it is not duplicated along with the object.
  EXPECT_EQ(copy->GetComponent<ShaderSetting>()->Property, asset);
  EXPECT_EQ(copy->GetComponent<ShaderSetting>()->ShaderKey, "Custom/Water");
  // A data asset that no shared pointer owns does not fit.
  ShaderAsset loose;
  // This asset lives on the stack, so no owning pointer can be had from its handle. The setter
  // returns false and the old asset stays in place.
  EXPECT_FALSE(field->set(*setting, engine::Value(engine::Handle<engine::Object>(&loose))));
  EXPECT_EQ(setting->Property, asset);
}

}  // namespace
