/*
 * Exercises the loading calls that turn a path into an asset, taken from a pool's templates, from
 * an asset bundle or from the built-in resources. Bundle loads are judged by their result and by
 * the bundle's reference count, which reads -1 while nothing has loaded it and grows by one with a
 * load. Asynchronous loads are driven by hand: MoveNext and Step alternate until MoveNext answers
 * false, and then the asset is read.
 */
#include "resources/resource_manager.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/render/material.h"
#include "foundation/config/app_const.h"
#include "resources/bundle_fixture.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "support/images.h"

namespace Quillmore::Resources {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Unrelated by type to the framework's pool, it shows that a pool-first load needs no more of a
// pool than GetCachePrefab. The lookup is case-sensitive and an unknown name gives null, which
// sends the load on to the bundle. The map does not own its templates.
struct FakePool {
  engine::Handle<engine::SceneObject> GetCachePrefab(const std::string& name) {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second;
  }
  std::map<std::string, engine::SceneObject*> templates;
};

class ResourceManagerTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    UseLoginBundles();
    LoadMapAndManifest();
    pool.templates["Login"] = engine::SceneObject::CreatePrototype("Login");
  }
  FakePool pool;
};

TEST_F(ResourceManagerTest, APooledTemplateIsDoneAtTheFirstStepWithoutABundleReference) {
  // The pool is asked for the last part of the path as written, "Login", whereas assetPath is
  // lower-cased and completed: "ui/Login" with ".prefab" becomes "assets/res/ui/login.prefab".
  auto op = ResourceManager::LoadCacheBundleAsync(&pool, "ui/Login", ".prefab");
  EXPECT_EQ(op->assetPath, "assets/res/ui/login.prefab");
  EXPECT_FALSE(op->MoveNext());
  EXPECT_EQ(op->GetAsset<engine::SceneObject>(), pool.templates["Login"]);
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), -1);

  FakePool empty;
  auto fromBundle = ResourceManager::LoadCacheBundleAsync(&empty, engine::SceneObject::Create("Owner"),
                                                          "ui/login", ".prefab");
  // The limit of 10 keeps a load that never finishes from hanging the run; the assertion after the
  // loop then fails instead.
  for (int i = 0; i < 10 && fromBundle->MoveNext(); ++i) Step();
  ASSERT_NE(fromBundle->GetAsset<engine::SceneObject>(), nullptr);
  EXPECT_NE(fromBundle->GetAsset<engine::SceneObject>(), pool.templates["Login"]);
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), 1);
  FakePool* none = nullptr;
  // A null pool is allowed. A pooled template would be done at once, so an answer of true shows
  // that the load has gone to the bundle.
  EXPECT_TRUE(ResourceManager::LoadCacheBundleAsync(none, "ui/login", ".prefab")->MoveNext())
      << "no pool: bundle";
}

TEST_F(ResourceManagerTest, TheFrameworksCachePoolServesPoolFirstLoads) {
  PoolCache::CachePoolAsync cache("ResourceManagerTest");
  engine::SceneObject* prototype = ResourceManager::LoadPrefabBundle("ui/login");
  ASSERT_NE(prototype, nullptr);
  // Files the prefab pool under the template's own name, which the last part of "UI/Login" finds
  // below.
  cache.SpawnPrefabPool(prototype);
  EXPECT_EQ(ResourceManager::LoadCachePrefabBundle(&cache, "UI/Login"), prototype);
  auto op = ResourceManager::LoadCacheBundleAsync(&cache, "ui/Login", ".prefab");
  EXPECT_FALSE(op->MoveNext());
  EXPECT_EQ(op->GetAsset<engine::SceneObject>(), prototype);
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), 1) << "only the first, blocking load took a reference";
}

TEST_F(ResourceManagerTest, BlockingPoolFirstLoadsTakeAReferenceOnlyFromTheBundle) {
  EXPECT_EQ(ResourceManager::LoadCachePrefabBundle(&pool, "ui/Login"), pool.templates["Login"]);
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), -1);
  // With the template gone, the same call with the same path has to fall through to the bundle,
  // and the count goes from -1 to 1.
  pool.templates.clear();
  engine::SceneObject* loaded = ResourceManager::LoadCachePrefabBundle(&pool, "ui/Login");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), 1);
  // A repeated load hands out the same object but still counts, so the references go from 1 to 2.
  EXPECT_EQ(ResourceManager::LoadPrefabBundle("ui/login"), loaded);
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), 2);
  auto sprite = ResourceManager::LoadSpriteFromAtlasBundle(engine::SceneObject::Create("Owner"), "btn_ok",
                                                           "atlas/common");
  ASSERT_TRUE(sprite);
  // Here the extension is part of the path instead of an argument of its own.
  EXPECT_TRUE(ResourceManager::LoadAssetBundle<engine::SpriteSheet>("atlas/common.sprites"));
}

TEST_F(ResourceManagerTest, AnAsynchronousLoadOtherThanATemplateWantsItsOwner) {
  LogCapture log;
  auto op = ResourceManager::LoadBundleAsync("atlas/common", ".sprites");
  ASSERT_TRUE(op);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "without an owner object"));
  for (int i = 0; i < 10 && op->MoveNext(); ++i) Step();
  EXPECT_NE(op->GetAsset<engine::SpriteSheet>(), nullptr) << "it loads all the same";
  // Cleared so that the count at the end covers just the next two calls: a template without an
  // owner, which is allowed, and a sprite sheet with one.
  log.Clear();
  ResourceManager::LoadBundleAsync("ui/login", ".prefab");
  ResourceManager::LoadBundleAsync(engine::SceneObject::Create("Owner"), "atlas/common", ".sprites");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ResourceManagerTest, BuiltInResourcesLoadWithoutTheirExtension) {
  Package().WriteResource("Other/loading/bg.png", zr5::test::AsText(zr5::test::MakePng(4, 2)));
  Package().WriteResource("Other/UIGray.mat", R"({"shader": "Custom/UIGray"})");
  Package().WriteResource("Other/Panel.json", R"({"name": "Panel"})");
  Package().WriteResource("Language/zh/language.txt", "[]");
  engine::Object* material =
      ResourceManager::LoadResource("Other/UIGray.mat", engine::Material::StaticType());
  ASSERT_NE(dynamic_cast<engine::Material*>(material), nullptr);
  EXPECT_EQ(ResourceManager::LoadSpriteAssets("Other/loading/bg.png")->GetRect().width, 4);
  // The file written above is Panel.json. The extension in the request plays no part in the
  // lookup, so asking for ".prefab" still finds it.
  EXPECT_EQ(ResourceManager::LoadGameObjectAssets("Other/Panel.prefab")->Name(), "Panel");
  EXPECT_EQ(ResourceManager::LoadTextAssets("Language/zh/language")->Text(), "[]");
  LogCapture log;
  EXPECT_EQ(ResourceManager::LoadTextAssets("Other/absent.txt"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cant find resource: Other/absent.txt"));
  // The path exists, but the requested type must fit as well; a mismatch gives null instead of an
  // object of the wrong type.
  EXPECT_EQ(ResourceManager::LoadResource("Other/UIGray", engine::Texture::StaticType()), nullptr)
      << "a material is no texture";
}

TEST_F(ResourceManagerTest, OutsideBundleModeBundleLoadsAnswerNone) {
  // The mode is a static that outlives this test, so the last line sets it back to true.
  Brimwick::AppConst::AssetBundleMode = false;
  bool resolved = false;
  ResourceManager::LoadAudioClipBundleAsync(nullptr, "sound/click", ".wav").Then([&](const auto& clip) {
    resolved = true;
    EXPECT_EQ(clip, nullptr);
  });
  EXPECT_TRUE(resolved) << "resolved at once";
  auto op = ResourceManager::LoadBundleAsync("UI/Login", ".prefab");
  // The path is completed just as for a pooled template, although nothing will be loaded from it
  // and the first MoveNext already reports the end.
  EXPECT_EQ(op->assetPath, "assets/res/ui/login.prefab");
  EXPECT_FALSE(op->MoveNext());
  EXPECT_EQ(op->GetAsset<engine::SceneObject>(), nullptr);
  EXPECT_EQ(ResourceManager::LoadPrefabBundle("ui/login"), nullptr);
  EXPECT_EQ(ResourceManager::LoadBytesBundle("x"), std::nullopt);
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), -1);
  Brimwick::AppConst::AssetBundleMode = true;
}

}  // namespace
}  // namespace Quillmore::Resources
