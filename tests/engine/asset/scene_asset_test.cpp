/*
 * Covers the path from scene text to a registered, loadable scene, both through a bundle and
 * directly from a string. Parsing registers the scene under its name as a side effect, so the
 * tests check the registry as well as the result. The fixture unloads bundles and resets the
 * engine after each test, which keeps names registered by one test out of the next.
 */
#include "engine/asset/scene_asset.h"

#include <gtest/gtest.h>

#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/scene/scenes.h"

namespace engine {
namespace {

class SceneAssetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Bundle::UnloadAll(true);
    Engine::Reset();
  }
};

TEST_F(SceneAssetTest, ABundledSceneLoadsByNameWithItsRoots) {
  BundleWriter w("scenes/fight01.ab");
  w.Add("assets/res/scenes/Fight01.scene", AssetType::Scene, std::string_view(R"({"roots": [
      {"name": "Arena", "children": [{"name": "Spawn", "transform": {"localPosition": [1, 2, 3]}}]},
      {"name": "Light"}]})"));
  Handle<Bundle> b = Bundle::LoadFromMemory(w.Finish());
  // The registered name is the file name without folders or extension:
  // assets/res/scenes/Fight01.scene becomes Fight01.
  EXPECT_EQ(SceneAsset::RegisterScenes(*b), (std::vector<std::string>{"Fight01"}));
  // Registered scenes load after their bundle is gone.
  b->Unload(false);
  ASSERT_TRUE(Scenes::IsRegistered("Fight01"));
  auto op = Scenes::LoadAsync("Fight01");
  ASSERT_TRUE(op);
  // Loading is asynchronous and advances with engine frames; the operation is expected to be done
  // after two steps.
  Engine::Get().Step(0.1f);
  Engine::Get().Step(0.1f);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(Scenes::ActiveName(), "Fight01");
  SceneObject* spawn = SceneObject::Find("Arena/Spawn");
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_NE(SceneObject::Find("Light"), nullptr);
}

TEST_F(SceneAssetTest, RefusesMalformedEntries) {
  // One entry per kind of fault: not JSON, a top level that is no object, roots that are no array,
  // an unexpected key without roots, and a name that is no string.
  for (const char* bad : {"x", "[]", R"({"roots": {}})", R"({"objects": []})", R"({"roots": [{"name": 1}]})"})
    EXPECT_THROW(SceneAsset::FromText("Bad", bad), FormatError) << bad;
  EXPECT_FALSE(Scenes::IsRegistered("Bad"));
  // A root nested 20,000 levels deep (300 KB), and a number beyond a double: refusals, not a crash.
  std::string deep = R"({"roots": [)";
  for (int i = 0; i < 20000; ++i) deep += R"({"name": "n", "children": [)";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  deep += "]}";
  for (const std::string& bad :
       {deep, std::string(R"({"roots": [{"transform": {"localScale": [1, 1, 1e999]}}]})")})
    EXPECT_THROW(SceneAsset::FromText("Bad", bad), FormatError) << bad.substr(0, 40);
  EXPECT_FALSE(Scenes::IsRegistered("Bad"));
  // Roots may be left out altogether: an empty object is a valid scene with none.
  EXPECT_EQ(SceneAsset::FromText("Empty", "{}")->RootCount(), 0u);
  EXPECT_TRUE(Scenes::IsRegistered("Empty"));
}

}  // namespace
}  // namespace engine
