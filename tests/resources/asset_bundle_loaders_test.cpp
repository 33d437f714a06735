// The bundle manager's loaders (resources/asset_bundle_loaders.cpp).
#include "resources/asset_bundle_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "resources/asset_watchers.h"
#include "resources/bundle_fixture.h"
#include "support/images.h"

namespace Quillmore {
namespace {

using engine::AssetType;
using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

// The key is the path in lower case with the text of its last extension cut out. In "x.tar.gz"
// only ".gz" goes, and "dir.v2/file" keeps its dot because the dot stands before the last slash.
TEST(AssetKeyTest, LowerCaseWithEveryOccurrenceOfTheExtensionRemoved) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"UI/Login.prefab", "ui/login"}, {"Effect/Fire", "effect/fire"},
      {"a.png/b.png", "a/b"},  // the extension's text goes wherever it occurs
      {"dir.v2/file", "dir.v2/file"},  {"Atlas/Common.Sprites", "atlas/common"},
      {"x.tar.gz", "x.tar"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(AssetBundleManager::AssetKey(path), key) << path;
  // Unlike AssetKey, this leaves the case of the name alone.
  EXPECT_EQ(AssetBundleManager::RemoveExtension("Btn_OK.png"), "Btn_OK");
}

// Seven keys share four bundles here, so a count on data.ab or misc.ab adds up the loads of
// several assets.
class LoaderTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    WriteManifest(
        {{"ui/login.ab", {"atlas/common.ab"}}, {"atlas/common.ab", {}}, {"data.ab", {}}, {"misc.ab", {}}});
    // Keys stand in the form AssetKey produces, lower case and without extension; a key written in
    // mixed case would not match any load.
    WriteMap(
        "ui/login|ui/login.ab|0\n"
        "atlas/common|atlas/common.ab|0\n"
        "config/tuning|data.ab|0\n"
        "config/lines|data.ab|0\n"
        "sound/click|misc.ab|0\n"
        "misc/skeleton|misc.ab|0\n"
        "misc/wrong|misc.ab|0\n");
    CopyPacked("ui/login.ab");
    CopyPacked("atlas/common.ab");
    // Inside a bundle an asset's name carries the assets/res/ prefix and its extension. A loader
    // therefore needs two names: the key to pick the bundle and the full path to pick the asset.
    WriteBundle("data.ab", {{"assets/res/config/tuning.asset", AssetType::Data, "{}"},
                            {"assets/res/config/lines.bytes", AssetType::Bytes, "\x01\x02"}});
    // The wave has 2 channels and 4000 frames at 8000 per second, so 4000 / 8000 = 0.5 s, the
    // length checked later. wrong.prefab is a Text asset under a template's name: the path matches
    // but the type does not.
    WriteBundle("misc.ab", {{"assets/res/sound/click.wav", AssetType::Audio,
                             zr5::test::AsText(zr5::test::MakeWave(2, 8000, 4000))},
                            {"assets/res/misc/skeleton.skeleton", AssetType::Skeleton, "{\"bones\":[]}"},
                            {"assets/res/misc/wrong.prefab", AssetType::Text, "not a template"}});
    LoadMapAndManifest();
  }
  // Counts direct fetches only; uses as a dependency are kept in a separate count.
  static int Ref(const std::string& b) { return Manager().GetRefCount(b); }
};

TEST_F(LoaderTest, BlockingLoadsFindTheKeyAndAskForThePathAsWritten) {
  AssetBundleManager& m = Manager();
  auto bytes = m.LoadBytes("Config/Lines");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{1, 2}));
  // The bundle stores this name in lower case, so the load succeeds only because the lookup inside
  // the bundle ignores case.
  EXPECT_TRUE(m.LoadAssets<engine::DataAsset>("Config/Tuning.asset"));
  // One reference comes from LoadBytes and one from LoadAssets. The second stays although the
  // pointer that LoadAssets returned is already gone.
  EXPECT_EQ(Ref("data.ab"), 2);
  LogCapture log;
  EXPECT_FALSE(m.LoadAssets<engine::TextAsset>("Config/Tuning.asset")) << "an asset of another type is none";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cant find ab: assets/res/Config/Tuning.asset"));
  // This key is not in the map, so there is no bundle to look in, and the message shows the key
  // instead of the full path.
  EXPECT_FALSE(m.LoadAssets<engine::TextAsset>("Absent/Thing.txt"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "absent/thing has no assetbundle resource"));
  auto skeleton = m.LoadSkeletonData(SceneObject::Create("Owner"), "misc/skeleton.skeleton");
  ASSERT_TRUE(skeleton);
  EXPECT_EQ(skeleton->Text(), "{\"bones\":[]}");
}

TEST_F(LoaderTest, TemplatesThatAreMissingOrNotTemplatesAreLogged) {
  AssetBundleManager& m = Manager();
  LogCapture log;
  // LoadPrefab turns the name to lower case before it builds the path, as both messages show,
  // while LoadAssets keeps the caller's spelling.
  EXPECT_EQ(m.LoadPrefab("Misc/Wrong"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cant find ab: assets/res/misc/wrong.prefab"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "load prefab error: [name]misc/wrong, [assetName]misc/wrong.prefab"));
  EXPECT_EQ(Ref("misc.ab"), 1) << "the fetch's reference is never given back";
}

TEST_F(LoaderTest, AtlasSpritesComeFromOneCacheWithItsOwnUseCount) {
  AssetBundleManager& m = Manager();
  SceneObject* owner = SceneObject::Create("Owner");
  // Both names are normalised: the sprite's loses its extension and the atlas name becomes the key
  // "atlas/common".
  std::shared_ptr<engine::Sprite> ok = m.LoadSprite(owner, "btn_ok.png", "Atlas/Common");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->GetRect().width, 16);
  auto& atlas = *m.atlasMap.at("atlas/common.ab");
  // Two counts run side by side. _refCount rises with each sprite request, the bundle's count only
  // when _refCount leaves 0.
  EXPECT_EQ(atlas._refCount, 1);
  EXPECT_EQ(Ref("atlas/common.ab"), 1);
  EXPECT_EQ(m.LoadSprite(owner, "btn_cancel", "atlas/common")->Border(), engine::Vector4(2, 2, 2, 2));
  EXPECT_EQ(Ref("atlas/common.ab"), 1) << "the bundle is read once for the whole atlas";
  // A name the atlas lacks: none, but the use count goes up and the watcher gets the bundle.
  EXPECT_EQ(m.LoadSprite(owner, "absent", "atlas/common"), nullptr);
  EXPECT_EQ(atlas._refCount, 3);
  // The watcher lists the bundle once per request, repeats included, so its list stays in step
  // with the 3 uses counted above.
  EXPECT_EQ(owner->GetComponent<TextureWatcher>()->bundleNames.size(), 3u);
  LogCapture log;
  EXPECT_EQ(m.LoadSprite(owner, "x", "atlas/unknown"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "atlas/unknown has no assetbundle resource"));
}

TEST_F(LoaderTest, AnAtlasHoldsOneBundleReferenceWhileItIsUsed) {
  AssetBundleManager& m = Manager();
  SceneObject* owner = SceneObject::Create("Owner");
  ASSERT_TRUE(m.LoadSprite(owner, "btn_ok", "atlas/common"));
  auto& atlas = *m.atlasMap.at("atlas/common.ab");
  // Use 1, 0, 1, 0: each rise from 0 takes the reference again and each fall gives it back.
  owner->SetActive(false);
  // The test calls no unload here: switching the owner off gives the use back through the watcher
  // that LoadSprite put on it.
  EXPECT_EQ(atlas._refCount, 0);
  EXPECT_EQ(Ref("atlas/common.ab"), 0);
  owner->SetActive(true);
  EXPECT_EQ(atlas._refCount, 1);
  EXPECT_EQ(Ref("atlas/common.ab"), 1);
  owner->SetActive(false);
  EXPECT_EQ(atlas._refCount, 0);
  EXPECT_EQ(Ref("atlas/common.ab"), 0);
  // A give-back at 0 changes nothing.
  m.UnloadAsset("atlas/common.ab");
  // The floor at 0 matters to Clear, which adds refCount and depCount: a -1 here would cancel the
  // +1 left by a bundle that depends on the atlas.
  EXPECT_EQ(atlas._refCount, 0);
  EXPECT_EQ(Ref("atlas/common.ab"), 0);
  // A sprite of the unused atlas: the cache is reused and takes the reference once more.
  SceneObject* other = SceneObject::Create("Other");
  ASSERT_TRUE(m.LoadSprite(other, "btn_cancel", "atlas/common"));
  EXPECT_EQ(atlas._refCount, 1);
  EXPECT_EQ(Ref("atlas/common.ab"), 1);
  ASSERT_TRUE(m.LoadSprite(other, "btn_ok", "atlas/common"));
  EXPECT_EQ(Ref("atlas/common.ab"), 1) << "the second use shares the reference";
  // This owner holds two uses, so one switch-off takes _refCount from 2 to 0 and gives back the
  // single bundle reference.
  other->SetActive(false);
  EXPECT_EQ(atlas._refCount, 0);
  EXPECT_EQ(Ref("atlas/common.ab"), 0);
}

TEST_F(LoaderTest, AsynchronousLoadsResolveWithTheAssetOrNone) {
  AssetBundleManager& m = Manager();
  SceneObject* owner = SceneObject::Create("Owner");
  std::shared_ptr<engine::DataAsset> data;
  bool dataDone = false;
  // The handlers write to locals by reference, so the frames that run them must be stepped before
  // the test ends.
  m.LoadAssetAsync<engine::DataAsset>("config/tuning", ".asset", owner).Then([&](const auto& a) {
    data = a;
    dataDone = true;
  });
  bool noDotDone = false;
  SceneObject* other = SceneObject::Create("Other");
  // Without the dot the promise still resolves, but the owner gets no TextAssetWatcher.
  m.LoadAssetAsync<engine::DataAsset>("config/tuning", "asset", other).Then([&](const auto&) {
    noDotDone = true;
  });
  std::shared_ptr<engine::AudioClip> clip;
  m.LoadAudioClipBundleAsync(owner, "Sound/Click", ".wav").Then([&](const auto& c) { clip = c; });
  Steps(8);
  ASSERT_TRUE(dataDone);
  EXPECT_TRUE(data);
  ASSERT_NE(owner->GetComponent<TextAssetWatcher>(), nullptr) << "\".asset\" with its dot gives a watcher";
  EXPECT_EQ(owner->GetComponent<TextAssetWatcher>()->bundleNames, std::vector<std::string>{"data.ab"});
  EXPECT_TRUE(noDotDone);
  EXPECT_EQ(other->GetComponent<TextAssetWatcher>(), nullptr);
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  EXPECT_EQ(clip->Channels(), 2);

  // Missing bundles, missing assets and empty names finish with none after their log lines.
  LogCapture log;
  int none = 0;
  auto count = [&](const std::shared_ptr<engine::DataAsset>& a) { none += a ? 0 : 1; };
  // Three ways to reach none: a key missing from the map, a bundle that holds config/lines only as
  // .bytes, and an empty extension. The owner is null, so there is no object to carry a watcher.
  m.LoadAssetAsync<engine::DataAsset>("config/absent", ".asset", nullptr).Then(count);
  m.LoadAssetAsync<engine::DataAsset>("config/lines", ".asset", nullptr).Then(count);
  m.LoadAssetAsync<engine::DataAsset>("config/tuning", "", nullptr).Then(count);
  Steps(8);
  EXPECT_EQ(none, 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "config/absent has no assetbundle resource"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "empty asset name or extension found: config/tuning, "));
}

TEST_F(LoaderTest, AnAsynchronousAssetOfAnotherTypeRejects) {
  AssetBundleManager& m = Manager();
  LogCapture log;
  // The path exists in data.ab, but as Data. A missing asset resolves with none while a wrong type
  // rejects, so a caller has to handle both endings.
  auto p = m.LoadAssetAsync<engine::TemplateAsset>("config/tuning", ".asset", nullptr);
  Steps(8);
  EXPECT_TRUE(p.IsRejected());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a Engine.TemplateAsset"));
}

TEST_F(LoaderTest, AsynchronousTemplatesGetTheirWatcherOrEndRejectedAfterTheLog) {
  AssetBundleManager& m = Manager();
  auto login = m.LoadPrefabAsync("ui/login");
  LogCapture log;
  auto absent = m.LoadPrefabAsync("ui/absent");
  Steps(8);
  ASSERT_TRUE(login.IsResolved());
  SceneObject* prototype = login.Value()->Get();
  ASSERT_NE(prototype, nullptr);
  // This watcher sits on the prototype itself and names a single bundle, where the sprite and text
  // watchers keep a list.
  EXPECT_EQ(prototype->GetComponent<AssetWatcher>()->bundleName, "ui/login.ab");
  EXPECT_EQ(Ref("ui/login.ab"), 1);
  EXPECT_TRUE(absent.IsRejected());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ui/absent has no assetbundle resource"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "load prefab error: assets/res/ui/absent.prefab"));
}

TEST_F(LoaderTest, AManagerThatCannotRunRoutinesRejectsAtOnce) {
  AssetBundleManager& m = Manager();
  // An inactive parent makes the manager's object inactive too, and its routines cannot start. The
  // promise is rejected without any Step, since no later frame would resume the load.
  m.GetSceneObject()->ParentObject()->SetActive(false);  // "Global"
  LogCapture log;
  auto p = m.LoadPrefabAsync("ui/login");
  EXPECT_TRUE(p.IsRejected());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot run its routines"));
}

}  // namespace
}  // namespace Quillmore
