/*
 * Packs text, texture, sprite sheet and template entries into one in-memory bundle, then reaches
 * each loaded asset through a different kind of reference. A single sweep shows which references
 * keep an asset loaded. The weak pointers only observe, so an expired one proves that the sweep
 * freed its asset.
 */
#include "engine/asset/resources.h"

#include <gtest/gtest.h>

#include "engine/asset/bundle.h"
#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/startup/engine_types.h"
#include "support/images.h"

namespace engine {
namespace {

TEST(ResourcesTest, UnloadUnusedAssetsFreesOnlyWhatNothingHoldsOrNames) {
  RegisterEngineTypes();
  BundleWriter w("mixed.ab");
  w.Add("a.txt", AssetType::Text, std::string_view("a"));
  w.Add("b.txt", AssetType::Text, std::string_view("b"));
  w.Add("c.txt", AssetType::Text, std::string_view("c"));
  w.Add("pic.png", AssetType::Texture, zr5::test::MakePng(4, 4));
  w.Add("pic.sprites", AssetType::Sprite,
        std::string_view(R"({"texture": "pic.png", "sprites": [{"name": "s", "rect": [0, 0, 2, 2]}]})"));
  w.Add("Box.prefab", AssetType::Template, std::string_view(R"({"name": "Box"})"));
  Handle<Bundle> b = Bundle::LoadFromMemory(w.Finish());

  std::shared_ptr<TextAsset> held = b->LoadAsset<TextAsset>("a.txt");
  // The temporary shared pointer dies with this statement, which leaves the handle as the only
  // thing naming b.txt.
  Handle<TextAsset> named(b->LoadAsset<TextAsset>("b.txt").get());
  std::weak_ptr<Asset> dropped = b->LoadAsset("c.txt");
  std::weak_ptr<Asset> sheetSeen = b->LoadAsset("pic.sprites");
  // Only the sprite is named here, not its sheet, so the sheet has to survive through the sprite.
  Handle<Sprite> shown(b->LoadAsset<SpriteSheet>("pic.sprites")->Find("s").get());
  SceneObject* prototype = b->LoadAsset<TemplateAsset>("Box")->Prototype();
  Handle<SceneObject> prototypeHandle(prototype);

  // The one asset freed is c.txt, which is watched only by a weak pointer.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_TRUE(dropped.expired());
  EXPECT_TRUE(held->IsAlive());
  EXPECT_TRUE(named);
  EXPECT_FALSE(sheetSeen.expired()) << "a sheet whose sprite an image shows stays, and so does its texture";
  EXPECT_TRUE(shown);
  EXPECT_TRUE(prototypeHandle) << "templates stay while their bundle is loaded";
  // A dropped asset decodes again on its next load.
  EXPECT_EQ(b->LoadAsset<TextAsset>("c.txt")->Text(), "c");

  Bundle::UnloadAll(true);
  Engine::Reset();
}

}  // namespace
}  // namespace engine
