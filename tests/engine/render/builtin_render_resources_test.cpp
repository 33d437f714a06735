/*
 * Loads a texture, a sprite and materials by name from a temporary package and compares pointers,
 * so that a second request must yield the object the first one made. The same objects are then
 * asked for by type through BuiltinResources, which has to agree with the typed loaders.
 */
#include "engine/render/builtin_render_resources.h"

#include <gtest/gtest.h>

#include "engine/asset/builtin_resources.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/render_types.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "support/images.h"
#include "support/temp_package.h"

namespace engine {
namespace {

using zr5::test::TempPackage;

TEST(BuiltinRenderResourcesTest, TexturesSpritesAndMaterialsAreReadOnceByName) {
  TempPackage package;
  package.WriteResource("Other/bg.png", zr5::test::AsText(zr5::test::MakePng(6, 4, 3)));
  package.WriteResource("Other/UIGray.mat",
                        R"({"shader": "Custom/Gray", "textures": {"_MainTex": "Other/bg"}})");
  package.WriteResource("Other/Broken.mat", R"({"textures": {"_MainTex": "Other/none"}})");
  package.WriteResource("Other/note.txt", "words");

  // Resource names carry no extension, and the object is named after the last part of the path:
  // "Other/bg" gives "bg".
  std::shared_ptr<Texture2D> bg = BuiltinRenderResources::LoadTexture("Other/bg");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->Width(), 6);
  EXPECT_EQ(bg->Name(), "bg");
  EXPECT_EQ(BuiltinRenderResources::LoadTexture("Other/bg"), bg);
  std::shared_ptr<Sprite> sprite = BuiltinRenderResources::LoadSprite("Other/bg");
  ASSERT_TRUE(sprite);
  // The sprite is built on the texture already loaded, not on a second copy of it.
  EXPECT_EQ(sprite->GetTexture(), bg);
  EXPECT_EQ(sprite->GetRect().width, 6);
  std::shared_ptr<Material> gray = BuiltinRenderResources::LoadMaterial("Other/UIGray");
  ASSERT_TRUE(gray);
  EXPECT_EQ(gray->GetTexture("_MainTex"), bg);
  EXPECT_EQ(gray->Name(), "UIGray");

  LogCapture log;
  // One texture that cannot be found fails the whole material, and the error names the material.
  EXPECT_EQ(BuiltinRenderResources::LoadMaterial("Other/Broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "built-in resource \"Other/Broken\""));
  EXPECT_EQ(BuiltinRenderResources::LoadTexture("Other/note"), nullptr) << "a text is no texture";

  // By type, once registered: the kind asked for or any kind derived from it, texts first.
  RegisterRenderTypes();
  EXPECT_EQ(BuiltinResources::Load("Other/UIGray", Material::StaticType()), gray.get());
  EXPECT_EQ(BuiltinResources::Load("Other/bg", Texture::StaticType()), bg.get());
  // One name stands for both a texture and a sprite; the type asked for decides between them.
  EXPECT_EQ(BuiltinResources::Load("Other/bg", Sprite::StaticType()), sprite.get());
  EXPECT_EQ(BuiltinResources::Load("Other/note", Texture::StaticType()), nullptr);
  Object* note = BuiltinResources::Load("Other/note", Object::StaticType());
  ASSERT_NE(dynamic_cast<TextAsset*>(note), nullptr);
  EXPECT_EQ(dynamic_cast<TextAsset*>(note)->Text(), "words");
  EXPECT_EQ(BuiltinResources::Load("Absent", Object::StaticType()), nullptr);
}

}  // namespace
}  // namespace engine
