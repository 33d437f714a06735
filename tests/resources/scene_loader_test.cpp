/*
 * Exercises the operation that loads a scene, with and without asset bundles, and the stage that
 * runs it as its first entry. The tests alternate MoveNext with frame steps, under a limit so that
 * a stuck load cannot hang them. In bundle mode the dependencies and the scene's own bundle come
 * first; without a bundle the scene is loaded by name. Loaders made through Create stay in a
 * static map under their path until Reset, and the fixture empties that map after a test.
 */
#include "resources/scene_loader.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "resources/bundle_fixture.h"
#include "resources/load_containers.h"

namespace Quillmore::Resources {
namespace {

using engine::AssetType;
using engine::LogCapture;
using engine::LogLevel;

class SceneLoaderTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    // The builder's only effect is the object "Square", so finding it tells a test that the scene
    // has really been activated.
    engine::Scenes::Register("Town", [] { engine::SceneObject::Create("Square"); });
  }
  void TearDown() override {
    SceneLoader::scenemap.clear();
    BundleFixture::TearDown();
  }
};

TEST_F(SceneLoaderTest, ActivationWaitsForNinetyPercent) {
  Brimwick::AppConst::AssetBundleMode = false;
  auto loader = std::make_shared<SceneLoader>("Town");
  EXPECT_EQ(loader->assetPath, "Town") << "a scene path keeps its case";
  EXPECT_TRUE(loader->MoveNext());
  ASSERT_TRUE(loader->loading) << "outside bundle mode the scene load starts at once";
  EXPECT_FALSE(loader->loading->AllowActivation());
  int steps = 1;
  bool sawNinety = false;
  while (loader->MoveNext()) {
    if (loader->Progress() < 0.9f) {
      EXPECT_FALSE(loader->loading->AllowActivation());
    } else {
      sawNinety = true;
      EXPECT_TRUE(loader->loading->AllowActivation());
      // MoveNext only gives the permission; the scene is built in a later frame step, so its
      // object must still be missing here.
      EXPECT_EQ(engine::SceneObject::Find("Square"), nullptr) << "not active before the 0.9 step";
    }
    Step();
    ASSERT_LT(++steps, 20);
  }
  EXPECT_TRUE(sawNinety);
  EXPECT_FLOAT_EQ(loader->Progress(), 1);
  EXPECT_EQ(engine::Scenes::ActiveName(), "Town");
  EXPECT_NE(engine::SceneObject::Find("Square"), nullptr);
  Brimwick::AppConst::AssetBundleMode = true;
}

TEST_F(SceneLoaderTest, ASceneBundleLoadsAfterItsDependenciesAndRegistersItsScenes) {
  WriteManifest({{"scenes/arena.ab", {"common.ab"}}, {"common.ab", {}}});
  WriteMap("arena|scenes/arena.ab|0\n");
  WriteBundle("common.ab");
  // The map lists the scene in lower case while the loader is created as "Arena": the lookup has
  // to bridge the difference in case.
  WriteBundle("scenes/arena.ab", {{"assets/res/scenes/Arena.scene", AssetType::Scene,
                                   R"({"roots": [{"name": "Stage", "children": [{"name": "Spawn"}]}]})"}});
  Manager().LoadAssetbundleMap();
  Manager().LoadManifest();
  auto loader = SceneLoader::Create("Arena", engine::LoadSceneMode::Single);
  for (int i = 0; i < 20 && loader->MoveNext(); ++i) Step();
  EXPECT_FALSE(loader->MoveNext());
  EXPECT_EQ(loader->scenePath, DataFolder().string() + "scenes/arena.ab");
  EXPECT_NE(engine::SceneObject::Find("Stage/Spawn"), nullptr);
  BundleInfo* common = nullptr;
  ASSERT_TRUE(Manager().GetBundleInfo("common.ab", common));
  EXPECT_EQ(common->depCount, 1);
  ASSERT_TRUE(loader->sceneBundleRequest);
  // Held as a handle, which reads empty once the bundle is unloaded; that is how the effect of
  // Reset is seen below.
  engine::Handle<engine::Bundle> sceneBundle = loader->sceneBundleRequest->GetBundle();
  EXPECT_TRUE(sceneBundle);
  EXPECT_FALSE(Manager().IsBundleLoaded("scenes/arena.ab")) << "the scene loader keeps its own bundle";

  // Reset unloads the scene's bundle and takes the loader out of the map, but leaves the live
  // objects and the count on common.ab as they are.
  loader->Reset();
  EXPECT_FALSE(sceneBundle);
  EXPECT_FALSE(SceneLoader::scenemap.count("Arena"));
  EXPECT_NE(engine::SceneObject::Find("Stage"), nullptr) << "a single-mode scene keeps its objects";
  EXPECT_EQ(common->depCount, 1) << "scene dependencies are not given back";
}

TEST_F(SceneLoaderTest, AMissingSceneBundleLoadsTheSceneByName) {
  Manager();
  auto loader = std::make_shared<SceneLoader>("Town");
  for (int i = 0; i < 20 && loader->MoveNext(); ++i) Step();
  EXPECT_EQ(engine::Scenes::ActiveName(), "Town");
  // With no map entry the path is built from the scene's name as written, capital letter included.
  EXPECT_EQ(loader->scenePath, DataFolder().string() + "scenes/Town.ab");
}

TEST_F(SceneLoaderTest, ASceneThatCannotBeLoadedFinishesWithNothing) {
  LogCapture log;
  auto loader = std::make_shared<SceneLoader>("Nowhere");
  int finished = 0;
  loader->OnFinish = [&](ALoadOperation*) { ++finished; };
  int steps = 0;
  while (loader->MoveNext() && steps < 20) {
    Step();
    ++steps;
  }
  // Staying under the limit means that MoveNext itself ended the loop. A failed load must still
  // finish, and call OnFinish exactly once.
  EXPECT_LT(steps, 20);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
}

TEST_F(SceneLoaderTest, RegisteredLoadersAreFoundByPathUntilTheirReset) {
  auto registered = SceneLoader::Create("Town", engine::LoadSceneMode::Additive);
  // The map is keyed by path alone, so a second Create for the same path throws even with another
  // mode.
  EXPECT_THROW(SceneLoader::Create("Town", engine::LoadSceneMode::Single), engine::DuplicateKeyError);
  // An existing loader is returned as it is: the requested Single is ignored and the loader stays
  // Additive.
  EXPECT_EQ(SceneLoader::GetInstance("Town", engine::LoadSceneMode::Single), registered);
  EXPECT_EQ(registered->loadSceneMode, engine::LoadSceneMode::Additive);
  registered->Reset();
  // The old loader is still held here, so its address cannot be reused and a different pointer
  // really means a new loader.
  EXPECT_NE(SceneLoader::GetInstance("Town", engine::LoadSceneMode::Single), registered);
}

TEST_F(SceneLoaderTest, AStageLedByASceneWeighsItAtRandomFromSeventyToEightyNine) {
  // The weight is drawn at random, so a single stage would say little about the bounds; thirty
  // draws make a value outside 70 to 89 likely to show.
  for (int i = 0; i < 30; ++i) {
    LoadStageAsync stage("Town");
    ASSERT_TRUE(stage.sceneLoader);
    ASSERT_EQ(stage.assets.size(), 1u);
    EXPECT_GE(stage.Weight, 70);
    EXPECT_LE(stage.Weight, 89);
  }
  auto stage = std::make_shared<LoadStageAsync>("Town");
  EXPECT_FALSE(stage->IsSceneDone());
  stage->MoveNext();
  Step();
  stage->MoveNext();
  // Must set the permission on the scene load before it returns, as no further MoveNext comes
  // before the check.
  stage->OnActiveImmediate();
  EXPECT_TRUE(stage->sceneLoader->loading->AllowActivation());
  for (int i = 0; i < 20 && stage->MoveNext(); ++i) Step();
  EXPECT_TRUE(stage->IsSceneDone());
  EXPECT_FLOAT_EQ(stage->Progress, 1);
}

}  // namespace
}  // namespace Quillmore::Resources
