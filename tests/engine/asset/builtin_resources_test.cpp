#include "engine/asset/builtin_resources.h"

#include <gtest/gtest.h>

#include "engine/asset/sprite.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "support/images.h"
#include "support/temp_package.h"

namespace engine {
namespace {

using zr5::test::TempPackage;

std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

TEST(BuiltinResourcesTest, TriesTheExtensionsInOrder) {
  TempPackage package;
  package.WriteResource("both.txt", "from txt");
  package.WriteResource("both.bytes", "from bytes");
  package.WriteResource("data.bytes", "raw");
  package.WriteResource("data.json", "{}");
  package.WriteResource("only.json", "{\"a\":1}");
  package.WriteResource("bare", "no extension");
  package.WriteResource("Language/zh/language.txt", "k=v");

  EXPECT_EQ(BuiltinResources::LoadText("both"), "from txt");
  EXPECT_EQ(BuiltinResources::LoadText("data"), "raw");
  EXPECT_EQ(BuiltinResources::LoadText("only"), "{\"a\":1}");
  EXPECT_EQ(BuiltinResources::LoadText("bare"), "no extension");
  EXPECT_EQ(BuiltinResources::LoadText("Language/zh/language"), "k=v");
  EXPECT_EQ(Text(BuiltinResources::LoadBytes("both")), "from txt");
}

TEST(BuiltinResourcesTest, MissingResourcesAndFoldersAreNoneWithoutWarning) {
  TempPackage package;
  package.WriteResource("folder/inner.txt", "x");
  LogCapture log;
  EXPECT_EQ(BuiltinResources::LoadText("absent"), std::nullopt);
  EXPECT_EQ(BuiltinResources::LoadBytes("folder"), std::nullopt);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST(BuiltinResourcesTest, TextLosesAByteOrderMarkBytesKeepIt) {
  TempPackage package;
  package.WriteResource("marked.txt", "\xEF\xBB\xBFhello");
  EXPECT_EQ(BuiltinResources::LoadText("marked"), "hello");
  EXPECT_EQ(Text(BuiltinResources::LoadBytes("marked")), "\xEF\xBB\xBFhello");
}

TEST(BuiltinResourcesTest, NamesOutsideTheResourcesFolderAreRefused) {
  TempPackage package;
  package.Folder().Write("package/secret.txt", "outside");
  package.WriteResource("sub/file.txt", "inside");
  const std::string absolute = (package.PackagePath() / "secret").string();
  for (std::string_view name :
       {std::string_view("../secret"), std::string_view("sub/../../secret"), std::string_view(".."),
        std::string_view("sub/.."), std::string_view(""), std::string_view(absolute)}) {
    LogCapture log;
    EXPECT_EQ(BuiltinResources::LoadText(name), std::nullopt) << name;
    EXPECT_EQ(BuiltinResources::LoadBytes(name), std::nullopt) << name;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused")) << name;
  }
  // Dots inside a name are not a ".." segment.
  package.WriteResource("a..b.txt", "dots");
  EXPECT_EQ(BuiltinResources::LoadText("a..b"), "dots");
}

TEST(BuiltinResourcesTest, TemplatesAreBuiltOncePerName) {
  TempPackage package;
  package.WriteResource("Dialogs/Box.json",
                        R"({"name": "Box", "tag": "Dialog", "children": [{"name": "Panel"}]})");
  package.WriteResource("Other.json", R"({"name": "Other"})");
  SceneObject* box = BuiltinResources::LoadTemplate("Dialogs/Box");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsPrototype());
  EXPECT_EQ(box->Tag(), "Dialog");
  EXPECT_NE(box->GetTransform()->Find("Panel"), nullptr);
  // The file is read once: later changes do not reach the cached template.
  package.WriteResource("Dialogs/Box.json", R"({"name": "Changed"})");
  EXPECT_EQ(BuiltinResources::LoadTemplate("Dialogs/Box"), box);
  SceneObject* other = BuiltinResources::LoadTemplate("Other");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, box);
  EXPECT_EQ(Instantiate(*box)->Name(), "Box(Clone)");
  Engine::Reset();
}

TEST(BuiltinResourcesTest, MissingTemplatesAreNoneMalformedOnesAreLogged) {
  TempPackage package;
  package.WriteResource("Broken.json", R"({"children": 3})");
  LogCapture log;
  EXPECT_EQ(BuiltinResources::LoadTemplate("Absent"), nullptr);
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(BuiltinResources::LoadTemplate("Broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Template \"Broken\""));
  // A mended file is read on the next call.
  package.WriteResource("Broken.json", R"({"children": []})");
  EXPECT_NE(BuiltinResources::LoadTemplate("Broken"), nullptr);
  Engine::Reset();
}

TEST(BuiltinResourcesTest, TexturesSpritesAndMaterialsAreReadOnceByName) {
  TempPackage package;
  package.WriteResource("Other/bg.png", zr5::test::AsText(zr5::test::MakePng(6, 4, 3)));
  package.WriteResource("Other/UIGray.mat",
                        R"({"shader": "Custom/Gray", "textures": {"_MainTex": "Other/bg"}})");
  package.WriteResource("Other/Broken.mat", R"({"textures": {"_MainTex": "Other/none"}})");
  package.WriteResource("Other/note.txt", "words");

  std::shared_ptr<Texture2D> bg = BuiltinResources::LoadTexture("Other/bg");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->Width(), 6);
  EXPECT_EQ(bg->Name(), "bg");
  EXPECT_EQ(BuiltinResources::LoadTexture("Other/bg"), bg);
  std::shared_ptr<Sprite> sprite = BuiltinResources::LoadSprite("Other/bg");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->GetTexture(), bg);
  EXPECT_EQ(sprite->GetRect().width, 6);
  std::shared_ptr<Material> gray = BuiltinResources::LoadMaterial("Other/UIGray");
  ASSERT_TRUE(gray);
  EXPECT_EQ(gray->GetTexture("_MainTex"), bg);
  EXPECT_EQ(gray->Name(), "UIGray");

  LogCapture log;
  EXPECT_EQ(BuiltinResources::LoadMaterial("Other/Broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "built-in resource \"Other/Broken\""));
  EXPECT_EQ(BuiltinResources::LoadTexture("Other/note"), nullptr) << "a text is no texture";

  // By type: the kind asked for or any kind derived from it.
  EXPECT_EQ(BuiltinResources::Load("Other/UIGray", Material::StaticType()), gray.get());
  EXPECT_EQ(BuiltinResources::Load("Other/bg", Texture::StaticType()), bg.get());
  EXPECT_EQ(BuiltinResources::Load("Other/bg", Sprite::StaticType()), sprite.get());
  EXPECT_EQ(BuiltinResources::Load("Other/note", Texture::StaticType()), nullptr);
  Object* note = BuiltinResources::Load("Other/note", Object::StaticType());
  ASSERT_NE(dynamic_cast<TextAsset*>(note), nullptr);
  EXPECT_EQ(dynamic_cast<TextAsset*>(note)->Text(), "words");
  EXPECT_EQ(BuiltinResources::Load("Absent", Object::StaticType()), nullptr);
}

}  // namespace
}  // namespace engine
