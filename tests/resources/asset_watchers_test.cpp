/*
 * Checks that the watcher components keep bundle reference counts in step with the life of scene
 * objects. The tests load through the manager, then enable, disable, copy or destroy the owners
 * and read the counts back. Prefab instances are counted per bundle and give back one reference
 * when the last goes, texture watchers take and give with each enable and disable, and text
 * watchers give back on destruction.
 */
#include "resources/asset_watchers.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "resources/bundle_fixture.h"

namespace Quillmore {
namespace {

using engine::AssetType;
using engine::SceneObject;

class AssetWatcherTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    // tex.ab gets a map line but no entry in the manifest, which lists just the login bundle and
    // the atlas. All files must be written before LoadMapAndManifest, since the manager reads them
    // there.
    UseLoginBundles("tex/bg|tex.ab|0\n");
    WriteBundle("tex.ab", {{"assets/res/tex/bg.png", AssetType::Texture, PngText()}});
    LoadMapAndManifest();
  }
  static std::string PngText();
  static int Ref(const std::string& b) { return Manager().GetRefCount(b); }
  // A bundle without a record gives -100, so it can't be mistaken for one whose dependency count
  // has fallen to zero.
  static int Dep(const std::string& b) {
    BundleInfo* info = nullptr;
    return Manager().GetBundleInfo(b, info) ? info->depCount : -100;
  }
};

// Uses a real image, because the texture has to decode: the texture test expects its width of 32.
std::string AssetWatcherTest::PngText() {
  std::ifstream in(std::string(ZR5_TEST_DATA_DIR) + "/resources/bundles/common/assets/res/atlas/common.png",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(AssetWatcherTest, TemplateInstancesGiveTheReferenceBackWhenTheLastOneGoes) {
  AssetBundleManager& m = Manager();
  SceneObject* prototype = m.LoadPrefab("UI/Login");
  ASSERT_NE(prototype, nullptr);
  ASSERT_NE(prototype->GetComponent<AssetWatcher>(), nullptr);
  EXPECT_EQ(prototype->GetComponent<AssetWatcher>()->bundleName, "ui/login.ab");
  SceneObject* first = engine::Instantiate(*prototype);
  EXPECT_EQ(first->Name(), "Login(Clone)");
  EXPECT_EQ(m.assetIntanceCounts.at("ui/login.ab"), 1);
  // Three blocking loads while one instance lives: three references.
  EXPECT_EQ(m.LoadPrefab("UI/LOGIN"), prototype);
  // Prefab paths match whatever their case, so all three spellings give the same prototype, while
  // each load still adds a reference to the bundle and to the atlas it depends on.
  EXPECT_EQ(m.LoadPrefab("ui/login"), prototype);
  EXPECT_EQ(Ref("ui/login.ab"), 3);
  EXPECT_EQ(Dep("atlas/common.ab"), 3);

  // Enabling an instance again without a disable counts once; a copy of a live instance counts itself.
  first->GetComponent<AssetWatcher>()->OnEnable();
  SceneObject* second = engine::Instantiate(*first);
  EXPECT_EQ(m.assetIntanceCounts.at("ui/login.ab"), 2);

  // The instance count goes from 2 to 1, and references stay as they are until it reaches zero.
  engine::DestroyImmediate(second);
  EXPECT_EQ(Ref("ui/login.ab"), 3) << "an instance is still there";
  // Disabling is enough for an instance to count as gone. The count goes from 1 to 0, which gives
  // back one reference of the three, not one per load, and the atlas follows from 3 to 2.
  first->SetActive(false);
  EXPECT_EQ(Ref("ui/login.ab"), 2) << "the last instance gives back one reference";
  EXPECT_EQ(Dep("atlas/common.ab"), 2);
  // At zero the entry is erased, so a lookup with at() would throw here.
  EXPECT_FALSE(m.assetIntanceCounts.count("ui/login.ab"));
  m.Clear();
  EXPECT_TRUE(m.IsBundleLoaded("ui/login.ab")) << "two references are left, so the clear keeps it";

  // Enabling again makes a new count entry, starting from 1.
  first->SetActive(true);
  EXPECT_EQ(m.assetIntanceCounts.at("ui/login.ab"), 1);
}

TEST_F(AssetWatcherTest, TextureWatchersTakeOnEnableAndGiveOnDisable) {
  AssetBundleManager& m = Manager();
  SceneObject* shown = SceneObject::Create("Shown");
  ASSERT_TRUE(m.LoadTexture(shown, "Tex/BG.png"));
  EXPECT_EQ(Ref("tex.ab"), 1);
  shown->SetActive(false);
  EXPECT_EQ(Ref("tex.ab"), 0);
  shown->SetActive(true);
  EXPECT_EQ(Ref("tex.ab"), 1);

  // A load into an inactive owner returns the texture and leaves the count where it was.
  SceneObject* hidden = SceneObject::Create("Hidden");
  // The owner must be inactive before the load: its watcher then isn't enabled, and the count
  // stays at the 1 held by Shown until Hidden is activated.
  hidden->SetActive(false);
  std::shared_ptr<engine::Texture> texture = m.LoadTexture(hidden, "tex/bg.png");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 32);
  EXPECT_EQ(Ref("tex.ab"), 1);
  hidden->SetActive(true);
  EXPECT_EQ(Ref("tex.ab"), 2);
  EXPECT_EQ(hidden->GetComponent<TextureWatcher>()->bundleNames, std::vector<std::string>{"tex.ab"});
}

TEST_F(AssetWatcherTest, TextAssetWatchersGiveBackWhenDestroyed) {
  AssetBundleManager& m = Manager();
  // Two calls bring the count to 2. The watcher gives back one reference for each name added,
  // duplicates included, so the same name is added twice to reach 0.
  m.TryGetBundle("tex.ab");
  m.TryGetBundle("tex.ab");
  SceneObject* owner = SceneObject::Create("Owner");
  auto* watcher = owner->AddComponent<TextAssetWatcher>();
  watcher->AddBundleName("tex.ab");
  watcher->AddBundleName("tex.ab");
  owner->SetActive(false);
  EXPECT_EQ(Ref("tex.ab"), 2) << "only destruction gives back";
  owner->SetActive(true);
  engine::DestroyImmediate(owner);
  EXPECT_EQ(Ref("tex.ab"), 0);
}

TEST_F(AssetWatcherTest, WatchersOfBundlesWithoutRecordOnlyLog) {
  AssetBundleManager& m = Manager();
  engine::LogCapture log;
  m.LoadAsset(std::string("nothing.ab"));
  m.UnloadAsset(std::string("nothing.ab"));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "load asset error! can't find asset in cache: nothing.ab"));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "unload asset error! can't find asset in cache: nothing.ab"));
  EXPECT_FALSE(m.IsBundleLoaded("nothing.ab"));
}

TEST_F(AssetWatcherTest, OnceTheManagerIsGoneWatchersAskNothing) {
  AssetBundleManager& m = Manager();
  SceneObject* instance = engine::Instantiate(*m.LoadPrefab("ui/login"));
  SceneObject* shown = SceneObject::Create("Shown");
  m.LoadTexture(shown, "tex/bg.png");
  // m must not be used after this call. The step lets the frame run before the test asks whether
  // the manager is gone.
  AssetBundleManager::DestroySelf();
  Step();
  ASSERT_EQ(AssetBundleManager::Existing(), nullptr);
  // Capturing starts after the manager has gone, so just the errors logged by the watchers
  // themselves would be counted.
  engine::LogCapture log;
  instance->SetActive(false);
  shown->SetActive(false);
  engine::DestroyImmediate(shown);
  // Existing() returns null when there is no manager, so the check itself doesn't create one.
  EXPECT_EQ(AssetBundleManager::Existing(), nullptr) << "no watcher made a new manager";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace Quillmore
