#include "engine/render/material.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MaterialTest, RenderQueueFollowsTheShaderUntilSet) {
  Shader* opaque = Shader::Register("Test/Opaque", {}, 2000);
  Shader* glass = Shader::Register("Test/Glass", {}, 3000);
  Material m(opaque);
  EXPECT_EQ(m.RenderQueue(), 2000);
  m.SetShader(glass);
  EXPECT_EQ(m.RenderQueue(), 3000);
  m.SetRenderQueue(2450);
  EXPECT_EQ(m.RenderQueue(), 2450);
  // A shader switch drops the material's own queue.
  m.SetShader(opaque);
  EXPECT_EQ(m.RenderQueue(), 2000);
  m.SetRenderQueue(3100);
  m.SetRenderQueue(-1);
  EXPECT_EQ(m.RenderQueue(), 2000) << "-1 returns to the shader's queue";
  EXPECT_EQ(Material().RenderQueue(), Shader::kGeometryQueue) << "no shader";
}

TEST(MaterialTest, PropertiesAreTypedAndMissingOnesReadEmpty) {
  Shader* shader = Shader::Register("Test/Props", {"_MainColor", "_MainTex"});
  Material m(shader);
  EXPECT_TRUE(m.HasProperty("_MainColor")) << "declared by the shader";
  EXPECT_FALSE(m.HasProperty("_WaveScale"));
  EXPECT_EQ(m.GetColor("_MainColor"), Color::Clear);
  EXPECT_EQ(m.GetFloat("_WaveScale"), 0.0f);
  EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);

  auto tex = std::make_shared<Texture>(64, 32);
  m.SetColor("_MainColor", Color(0.5f, 0.25f, 1.0f, 1.0f));
  m.SetFloat("_WaveScale", 1.5f);
  m.SetVector("_Offset", Vector4(1, 2, 3, 4));
  m.SetTexture("_MainTex", tex);
  EXPECT_TRUE(m.HasProperty("_WaveScale")) << "held though the shader does not declare it";
  EXPECT_EQ(m.GetColor("_MainColor"), Color(0.5f, 0.25f, 1.0f, 1.0f));
  EXPECT_EQ(m.GetFloat("_WaveScale"), 1.5f);
  EXPECT_EQ(m.GetVector("_Offset"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.GetTexture("_MainTex"), tex);
  // Kinds are apart: a float named like a colour is not a colour.
  EXPECT_EQ(m.GetColor("_WaveScale"), Color::Clear);
  m.SetFloat("_WaveScale", 2.0f);
  EXPECT_EQ(m.GetFloat("_WaveScale"), 2.0f);
}

TEST(MaterialTest, CopyIsIndependentAndKeepsEverything) {
  Shader* shader = Shader::Register("Test/Copy", {}, 2000);
  Material original(shader);
  original.SetName("skin");
  original.SetRenderQueue(2500);
  original.SetColor("_MainColor", Color::Red);
  Material copy(original);
  EXPECT_EQ(copy.Name(), "skin");
  EXPECT_EQ(copy.GetShader(), shader);
  EXPECT_EQ(copy.RenderQueue(), 2500);
  EXPECT_EQ(copy.GetColor("_MainColor"), Color::Red);
  EXPECT_NE(copy.GetInstanceID(), original.GetInstanceID());
  copy.SetColor("_MainColor", Color::Blue);
  EXPECT_EQ(original.GetColor("_MainColor"), Color::Red);
}

TEST(MaterialTest, TravelsAsAHandleInValues) {
  auto shared = std::make_shared<Material>();
  Value v = ValueTraits<std::shared_ptr<Material>>::ToValue(shared);
  std::shared_ptr<Material> back;
  ASSERT_TRUE(ValueTraits<std::shared_ptr<Material>>::FromValue(v, back));
  EXPECT_EQ(back, shared);
  EXPECT_TRUE(ValueTraits<std::shared_ptr<Material>>::FromValue(Value(), back));
  EXPECT_EQ(back, nullptr);
  // A material without an owning pointer cannot become one.
  Material loose;
  EXPECT_FALSE(ValueTraits<std::shared_ptr<Material>>::FromValue(Value(Handle<Material>(&loose)), back));
  EXPECT_FALSE(ValueTraits<std::shared_ptr<Material>>::FromValue(Value(3), back));
}

}  // namespace
}  // namespace engine
