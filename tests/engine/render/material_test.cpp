/*
 * Checks that a material resolves its render queue from its own setting or its shader, keeps
 * properties by name and kind, copies without sharing state, passes through generic values as a
 * handle, and loads from JSON text. Getters answer a missing property with a default for its kind
 * rather than an error, whereas malformed text throws FormatError. Shaders are registered under a
 * name and found again by it, so each test uses names of its own.
 */
#include "engine/render/material.h"
#include "engine/log/error.h"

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
  // From here the material's own queue hides the shader's 3000.
  m.SetRenderQueue(2450);
  EXPECT_EQ(m.RenderQueue(), 2450);
  // A shader switch drops the material's own queue.
  m.SetShader(opaque);
  EXPECT_EQ(m.RenderQueue(), 2000);
  m.SetRenderQueue(3100);
  // Set over 3100, so the 2000 read next shows that the override was removed and not merely that
  // none had been set.
  m.SetRenderQueue(-1);
  EXPECT_EQ(m.RenderQueue(), 2000) << "-1 returns to the shader's queue";
  EXPECT_EQ(Material().RenderQueue(), Shader::kGeometryQueue) << "no shader";
}

TEST(MaterialTest, PropertiesAreTypedAndMissingOnesReadEmpty) {
  Shader* shader = Shader::Register("Test/Props", {"_MainColor", "_MainTex"});
  Material m(shader);
  EXPECT_TRUE(m.HasProperty("_MainColor")) << "declared by the shader";
  EXPECT_FALSE(m.HasProperty("_WaveScale"));
  // Declared by the shader but not set: HasProperty is true, yet the getter still returns the
  // default. HasProperty alone therefore does not prove that a value was stored.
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
  // Setting a name again replaces the value held under it.
  m.SetFloat("_WaveScale", 2.0f);
  EXPECT_EQ(m.GetFloat("_WaveScale"), 2.0f);
  m.SetInt("_Steps", 3);
  EXPECT_EQ(m.GetInt("_Steps"), 3);
  EXPECT_TRUE(m.HasProperty("_Steps"));
  // Integers and floats are kept apart as well: the 3 stored as an integer reads as 0 through the
  // float getter.
  EXPECT_EQ(m.GetFloat("_Steps"), 0.0f);
  // A texture's offset is no property of its own and survives a new texture.
  m.SetTextureOffset("_Scroll", Vector2(0, -2.5f));
  EXPECT_FALSE(m.HasProperty("_Scroll"));
  // Stored under the texture's name, not in the texture object, which is why it is still there
  // once another texture takes that name.
  m.SetTextureOffset("_MainTex", Vector2(0.5f, 0));
  m.SetTexture("_MainTex", std::make_shared<Texture>(8, 8));
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vector2(0.5f, 0));
  EXPECT_EQ(m.GetTextureOffset("_Other"), Vector2(0, 0));
  // The scale likewise, (1, 1) until set.
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(1, 1));
  m.SetTextureScale("_MainTex", Vector2(2, 0.5f));
  EXPECT_FALSE(m.HasProperty("_Tiles"));
  // Setting a scale alone does not make the name a property, just as with the offset.
  m.SetTextureScale("_Tiles", Vector2(3, 3));
  EXPECT_FALSE(m.HasProperty("_Tiles"));
  m.SetTexture("_MainTex", std::make_shared<Texture>(4, 4));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(2, 0.5f));
}

TEST(MaterialTest, CopyIsIndependentAndKeepsEverything) {
  Shader* shader = Shader::Register("Test/Copy", {}, 2000);
  Material original(shader);
  original.SetName("skin");
  // Differs from the shader's 2000, so a copy that took over only the shader would read 2000
  // instead of 2500.
  original.SetRenderQueue(2500);
  original.SetColor("_MainColor", Color::Red);
  original.SetShaderPassEnabled("ShadowCaster", false);
  original.SetInt("_Steps", 4);
  original.SetTextureOffset("_MainTex", Vector2(1, 2));
  original.SetTextureScale("_MainTex", Vector2(3, 4));
  Material copy(original);
  EXPECT_EQ(copy.GetInt("_Steps"), 4);
  EXPECT_EQ(copy.GetTextureOffset("_MainTex"), Vector2(1, 2));
  EXPECT_EQ(copy.GetTextureScale("_MainTex"), Vector2(3, 4));
  EXPECT_FALSE(copy.GetShaderPassEnabled("ShadowCaster"));
  EXPECT_TRUE(copy.GetShaderPassEnabled("Always")) << "passes are on unless switched off";
  // Changed on the copy and then read on both, which shows that the pass switches are not shared.
  copy.SetShaderPassEnabled("ShadowCaster", true);
  EXPECT_TRUE(copy.GetShaderPassEnabled("ShadowCaster"));
  EXPECT_FALSE(original.GetShaderPassEnabled("ShadowCaster"));
  EXPECT_EQ(copy.Name(), "skin");
  EXPECT_EQ(copy.GetShader(), shader);
  EXPECT_EQ(copy.RenderQueue(), 2500);
  EXPECT_EQ(copy.GetColor("_MainColor"), Color::Red);
  // The copy is an object of its own, so the instance ID is the one thing here that must not be
  // carried over.
  EXPECT_NE(copy.GetInstanceID(), original.GetInstanceID());
  // The original must stay red, so the property values are not shared either.
  copy.SetColor("_MainColor", Color::Blue);
  EXPECT_EQ(original.GetColor("_MainColor"), Color::Red);
}

TEST(MaterialTest, TravelsAsAHandleInValues) {
  auto shared = std::make_shared<Material>();
  Value v = ValueTraits<std::shared_ptr<Material>>::ToValue(shared);
  std::shared_ptr<Material> back;
  ASSERT_TRUE(ValueTraits<std::shared_ptr<Material>>::FromValue(v, back));
  EXPECT_EQ(back, shared);
  // An empty value converts successfully to a null pointer. Since back still held the material,
  // the null read next shows that it was overwritten.
  EXPECT_TRUE(ValueTraits<std::shared_ptr<Material>>::FromValue(Value(), back));
  EXPECT_EQ(back, nullptr);
  // A material without an owning pointer cannot become one.
  Material loose;
  EXPECT_FALSE(ValueTraits<std::shared_ptr<Material>>::FromValue(Value(Handle<Material>(&loose)), back));
  EXPECT_FALSE(ValueTraits<std::shared_ptr<Material>>::FromValue(Value(3), back));
}

TEST(MaterialTest, ReadsMaterialEntries) {
  auto texture = std::make_shared<Texture>(8, 8);
  // Maps a texture name to a texture. Null means the name is unknown, which the loader treats as
  // an error, as "missing.png" below shows.
  Material::TextureSource textures = [&](const std::string& name) -> std::shared_ptr<Texture> {
    return name == "assets/res/tex/a.png" ? texture : nullptr;
  };
  auto m = Material::FromText(R"({"name": "Glow", "shader": "Test/EntryShader", "renderQueue": 3100,
      "colors": {"_Color": [1, 0.5, 0]}, "floats": {"_Power": 2}, "vectors": {"_Dir": [0, 1, 0, 0]},
      "textures": {"_MainTex": "assets/res/tex/a.png", "_Mask": null}})",
                              "material", textures);
  EXPECT_EQ(m->Name(), "Glow");
  // Must come first: if the shader were missing from both the material and the registry, the
  // comparison below would pass with two nulls.
  ASSERT_NE(m->GetShader(), nullptr);
  EXPECT_EQ(m->GetShader(), Shader::Find("Test/EntryShader")) << "an unknown shader is registered by name";
  EXPECT_EQ(m->RenderQueue(), 3100);
  // The text gives three numbers, and alpha is filled in as 1.
  EXPECT_EQ(m->GetColor("_Color"), Color(1, 0.5f, 0, 1));
  EXPECT_FLOAT_EQ(m->GetFloat("_Power"), 2);
  EXPECT_EQ(m->GetVector("_Dir"), Vector4(0, 1, 0, 0));
  EXPECT_EQ(m->GetTexture("_MainTex"), texture);
  // A JSON null is accepted where an unresolved name is not, and the property still counts as
  // present.
  EXPECT_TRUE(m->HasProperty("_Mask"));

  // One fault each: an array instead of an object, a shader that is no string, a colour with one
  // component, a float given as text, a texture that cannot be resolved, a queue of 6000 and an
  // unknown key.
  for (const char* bad :
       {"[]", R"({"shader": 3})", R"({"colors": {"_C": [1]}})", R"({"floats": {"_F": "x"}})",
        R"({"textures": {"_T": "missing.png"}})", R"({"renderQueue": 6000})", R"({"pass": 1})"})
    EXPECT_THROW(Material::FromText(bad, "material", textures), FormatError) << bad;
}

}  // namespace
}  // namespace engine
