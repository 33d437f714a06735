/*
 * Tests how Util grays widgets and loads data assets, called from C++ and from Lua. Graying gives
 * an Image one shared copy of the built-in Other/UIGray material, held in Util::GrayMaterial,
 * while Util::GrayCount records the grayed objects. When ungraying empties that record, the
 * material is released. Both are static, so the fixture resets them after each test. The loading
 * tests write a manifest, a map and a bundle, and call LoadMapAndManifest before they ask for an
 * asset.
 */
#include "resources/util_resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/asset/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/config/app_const.h"
#include "resources/bundle_fixture.h"
#include "resources/resource_manager.h"
#include "resources/resources_lua.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

using engine::Image;
using engine::SceneObject;
using zr5::test::Eval;

// Adds the gray material to the test package and undoes what a test leaves in static state, since
// objects still recorded by one test would otherwise count in the next.
class UtilResourcesTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    // The queue value is read back from the shared copy in the first test, to show that the copy
    // carries the properties of its source.
    Package().WriteResource("Other/UIGray.mat", R"({"shader": "Custom/UIGray", "renderQueue": 3000})");
  }
  void TearDown() override {
    Util::GrayCount.clear();
    // Clearing the record directly bypasses SetGray, which is what normally lets go of the
    // material, so it is reset separately.
    Util::GrayMaterial.reset();
    // One test switches bundle mode off. Restoring it here also works when that test stops early
    // at a failed ASSERT.
    AppConst::AssetBundleMode = true;
    BundleFixture::TearDown();
  }
  static Image* Widget(const char* name, SceneObject* parent = nullptr) {
    return SceneObject::Create(name, parent ? parent->GetTransform() : nullptr)->AddComponent<Image>();
  }
};

TEST_F(UtilResourcesTest, WidgetsShareOneGrayMaterialUntilTheLastLeavesIt) {
  Image* a = Widget("a");
  Image* b = Widget("b");
  Util::SetGray(a->GetSceneObject(), true);
  Util::SetGray(b->GetSceneObject(), true);
  // A weak pointer watches the material without owning it. A shared pointer here would keep it
  // alive, and the expired() check below could not succeed.
  std::weak_ptr<engine::Material> shared = Util::GrayMaterial;
  ASSERT_TRUE(Util::GrayMaterial);
  EXPECT_EQ(a->material, Util::GrayMaterial);
  EXPECT_EQ(b->material, Util::GrayMaterial);
  // A copy of the built-in material, not the built-in one itself.
  auto* builtin = dynamic_cast<engine::Material*>(
      Quillmore::Resources::ResourceManager::LoadResource("Other/UIGray", engine::Material::StaticType()));
  // The cast gives null for a missing or wrongly typed resource, and the comparison below would
  // then pass without proving anything.
  ASSERT_NE(builtin, nullptr);
  EXPECT_NE(Util::GrayMaterial.get(), builtin);
  EXPECT_EQ(Util::GrayMaterial->RenderQueue(), 3000);
  // Graying again counts an object once.
  Util::SetGray(a->GetSceneObject(), true);
  // Three calls, two objects: because repeats do not add up, a single ungray call per object is
  // enough to release the material.
  EXPECT_EQ(Util::GrayCount.size(), 2u);

  Util::SetGray(a->GetSceneObject(), false);
  EXPECT_EQ(a->material, nullptr);
  // One of two recorded objects has left, so b must still find the same material and not a new
  // copy.
  EXPECT_EQ(Util::GrayMaterial, shared.lock());
  EXPECT_EQ(b->material, Util::GrayMaterial);

  Util::SetGray(b->GetSceneObject(), false);
  EXPECT_TRUE(Util::GrayCount.empty());
  EXPECT_EQ(Util::GrayMaterial, nullptr);
  EXPECT_TRUE(shared.expired()) << "the last widget gone, the material goes at once";

  // The next request makes a new copy.
  Util::SetGray(b->GetSceneObject(), true);
  ASSERT_TRUE(Util::GrayMaterial);
  EXPECT_EQ(b->material, Util::GrayMaterial);
}

TEST_F(UtilResourcesTest, TextsAreNeverGrayedAndObjectsWithoutGraphicsStillCount) {
  SceneObject* label = SceneObject::Create("label");
  label->AddComponent<engine::Text>();
  Util::SetGray(label, true);
  // A text is left out of the record as well, so no material is created on its behalf.
  EXPECT_TRUE(Util::GrayCount.empty());
  EXPECT_EQ(Util::GrayMaterial, nullptr);
  EXPECT_EQ(label->GetComponent<engine::Text>()->material, nullptr);

  // An object without a graphic is recorded when grayed but, having no graphic, never leaves the record
  // through SetGray: the material stays while it is recorded.
  SceneObject* empty = SceneObject::Create("empty");
  Util::SetGray(empty, true);
  EXPECT_EQ(Util::GrayCount.size(), 1u);
  ASSERT_TRUE(Util::GrayMaterial);
  Util::SetGray(empty, false);
  EXPECT_EQ(Util::GrayCount.size(), 1u);
  EXPECT_TRUE(Util::GrayMaterial);
  // A null target must be ignored by both calls. There is nothing to compare afterwards; getting
  // past these lines is the check.
  Util::SetGray(nullptr, true);
  Util::SetUIGray(nullptr, true);
}

TEST_F(UtilResourcesTest, WithoutTheBuiltInMaterialWidgetsStayAsTheyAre) {
  std::filesystem::remove(Package().PackagePath() / "resources/Other/UIGray.mat");
  // The built-in resources are kept for the run: a material read earlier in this process stays found.
  if (Quillmore::Resources::ResourceManager::LoadResource("Other/UIGray", engine::Object::StaticType()))
    GTEST_SKIP() << "the material was read by an earlier test of this process";
  Image* a = Widget("a");
  // The capture has to exist before SetGray runs, because the failed lookup logs its error during
  // that call.
  engine::LogCapture log;
  Util::SetGray(a->GetSceneObject(), true);
  EXPECT_EQ(a->material, nullptr);
  EXPECT_EQ(Util::GrayMaterial, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant find resource: Other/UIGray"));
}

TEST_F(UtilResourcesTest, SetUIGrayReachesTheTargetAndItsActiveDescendants) {
  Image* root = Widget("root");
  Image* child = Widget("child", root->GetSceneObject());
  Image* grandchild = Widget("grandchild", child->GetSceneObject());
  Image* hidden = Widget("hidden", root->GetSceneObject());
  Image* underHidden = Widget("underHidden", hidden->GetSceneObject());
  // Only hidden is switched off, yet underHidden drops out of the walk too, since the walk does
  // not go below an inactive child.
  hidden->GetSceneObject()->SetActive(false);
  SceneObject* caption = SceneObject::Create("caption", root->GetTransform());
  caption->AddComponent<engine::Text>();

  Util::SetUIGray(root->GetSceneObject(), true);
  for (Image* grayed : {root, child, grandchild})
    EXPECT_EQ(grayed->material, Util::GrayMaterial) << grayed->Name();
  EXPECT_EQ(hidden->material, nullptr);
  EXPECT_EQ(underHidden->material, nullptr);
  // These are root, child and grandchild. The caption was reached but holds only a text, and the
  // two hidden widgets were not reached.
  EXPECT_EQ(Util::GrayCount.size(), 3u);

  // An inactive target is grayed itself, its descendants are not.
  Util::SetUIGray(hidden->GetSceneObject(), true);
  EXPECT_EQ(hidden->material, Util::GrayMaterial);
  EXPECT_EQ(underHidden->material, nullptr);

  // Ungraying walks active descendants only, just as graying does. Of the four recorded objects
  // three leave and hidden stays, so the material survives until hidden is ungrayed directly.
  Util::SetUIGray(root->GetSceneObject(), false);
  EXPECT_EQ(Util::GrayCount.size(), 1u);
  EXPECT_TRUE(Util::GrayMaterial);
  Util::SetGray(hidden->GetSceneObject(), false);
  EXPECT_EQ(Util::GrayMaterial, nullptr);
}

TEST_F(UtilResourcesTest, DataAssetsComeThroughTheBundleManager) {
  WriteManifest({{"config.ab", {}}});
  // The map lists the asset without its extension, while the request below says
  // "config/tuning.asset" and the bundle stores the full path under assets/res.
  WriteMap("config/tuning|config.ab|0\n");
  WriteBundle("config.ab", {{"assets/res/config/tuning.asset", engine::AssetType::Data, "{}"}});
  // Reads what was written above, so the manifest and the map must exist by now.
  LoadMapAndManifest();
  std::shared_ptr<engine::DataAsset> tuning = Util::LoadAssetBundle("config/tuning.asset");
  ASSERT_TRUE(tuning);
  EXPECT_EQ(tuning->Name(), "tuning");
  Quillmore::BundleInfo* info = nullptr;
  // An ASSERT, because info stays null if the bundle is unknown and the next line dereferences it.
  ASSERT_TRUE(Manager().GetBundleInfo("config.ab", info));
  // The one successful load leaves one reference on the bundle.
  EXPECT_EQ(info->refCount, 1);
  EXPECT_EQ(Util::LoadAssetBundle("config/missing.asset"), nullptr);
  // Outside bundle mode there is no bundle manager to ask.
  AppConst::AssetBundleMode = false;
  // The same name loaded a moment ago, so the null comes from the mode and not from a missing
  // asset.
  EXPECT_EQ(Util::LoadAssetBundle("config/tuning.asset"), nullptr);
}

// The scripts' view: the three operations on Brimwick.Util.
TEST_F(UtilResourcesTest, ScriptsGrayWidgetsAndLoadDataAssets) {
  WriteManifest({{"config.ab", {}}});
  WriteMap("config/tuning|config.ab|0\n");
  WriteBundle("config.ab", {{"assets/res/config/tuning.asset", engine::AssetType::Data, "{}"}});
  LoadMapAndManifest();
  engine::LuaState lua;
  engine::BindEngine(lua);
  BindResources(lua);
  Image* root = Widget("root");
  Image* child = Widget("child", root->GetSceneObject());
  // Stores its argument in a global, so that later script chunks can name the object handed over
  // from C++.
  lua.DoString("function take(x) target = x end");
  lua.GetFunction("take").Call(root->GetSceneObject());
  lua.DoString("Brimwick.Util.SetUIGray(target, true)");
  EXPECT_EQ(child->material, Util::GrayMaterial);
  // SetGray touches only the object itself. SetUIGray had recorded root and child, so child
  // remains and the count goes from 2 to 1.
  lua.DoString("Brimwick.Util.SetGray(target, false)");
  EXPECT_EQ(root->material, nullptr);
  EXPECT_EQ(Util::GrayCount.size(), 1u);
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.LoadAssetBundle('config/tuning.asset').name"), "tuning");
  // The null pointer of a failed load has to reach scripts as nil, so that they can test for it.
  EXPECT_TRUE(Eval<bool>(lua, "Brimwick.Util.LoadAssetBundle('config/missing.asset') == nil"));
  lua.Close();
}

}  // namespace
}  // namespace Brimwick
