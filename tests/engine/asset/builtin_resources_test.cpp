#include "engine/asset/builtin_resources.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/asset/font.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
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

  // Hostile texts are refusals too: a number beyond a double (the parser's out_of_range, which ended the
  // process), and nesting past the JSON bound.
  package.WriteResource("Huge.json", R"({"a":222e2222})");
  package.WriteResource("Deep.json", std::string(100'000, '[') + std::string(100'000, ']'));
  for (const char* name : {"Huge", "Deep"}) {
    LogCapture refused;
    EXPECT_EQ(BuiltinResources::LoadTemplate(name), nullptr) << name;
    ASSERT_EQ(refused.Entries().size(), 1u) << name;
    EXPECT_TRUE(refused.Contains(LogLevel::Error, std::string("Template \"") + name + "\"")) << name;
    EXPECT_LT(refused.Entries()[0].message.size(), 300u);
  }
  Engine::Reset();
}

// What the test's kind was asked for, and the one font it answers; both outlive the test, as the kind does.
std::vector<std::string>& Asked() {
  static std::vector<std::string> asked;
  return asked;
}
Font* Face() {
  static const auto face = std::make_shared<Font>("face");
  return face.get();
}
Object* FindFace(std::string_view name) {
  Asked().emplace_back(name);
  return name == "face" ? Face() : nullptr;
}

TEST(BuiltinResourcesTest, RegisteredKindsComeAfterTextsAndBeforeTemplates) {
  TempPackage package;
  package.WriteResource("note.txt", "words");
  package.WriteResource("Box.json", R"({"name": "Box"})");
  // Kinds stay registered for the process, as the engine's do: the kind is registered once.
  static const bool registered = (BuiltinResources::RegisterKind(Font::StaticType(), FindFace), true);
  (void)registered;
  Asked().clear();

  EXPECT_EQ(BuiltinResources::Load("face", Font::StaticType()), Face());
  EXPECT_EQ(BuiltinResources::Load("face", Object::StaticType()), Face());
  // A text is found first; a kind that answers none passes the name on to the templates.
  EXPECT_NE(dynamic_cast<TextAsset*>(BuiltinResources::Load("note", Object::StaticType())), nullptr);
  EXPECT_EQ(BuiltinResources::Load("note", Font::StaticType()), nullptr);
  Object* box = BuiltinResources::Load("Box", SceneObject::StaticType());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Name(), "Box");
  // Only asked for what may be a font.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"face", "face", "note"}));
  Engine::Reset();
}

}  // namespace
}  // namespace engine
