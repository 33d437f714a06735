/*
 * Runs AssetLoader against bundles packed at build time, with a fake cache pool standing in front
 * of them. Requests go into loadList, Update turns the waiting ones into a batch, and the
 * callbacks come while the test steps the engine. So the tests check the order at once after
 * Update, but the results after stepping until isLoading falls.
 */
#include "resources/asset_loader.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "resources/bundle_fixture.h"

namespace Quillmore::Resources {
namespace {

// A cache pool as the loaders see one: templates by object name.
struct FakePool {
  // Records the name before the lookup, so asked shows the order in which requests were taken up,
  // misses included. A miss gives null, and the asset then has to come from its bundle.
  engine::SceneObject* GetCachePrefab(const std::string& name) {
    asked.push_back(name);
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second;
  }
  std::map<std::string, engine::SceneObject*> templates;
  std::vector<std::string> asked;
};

class Host : public engine::Component {
  ZR5_TYPE(Host, engine::Component, "Test.LoaderHost")
};

class AssetLoaderTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    WriteManifest({{"ui/login.ab", {"atlas/common.ab"}}, {"atlas/common.ab", {}}, {"effect/fire.ab", {}}});
    // The map and manifest must be on disk before LoadMapAndManifest reads them. The atlas has no
    // map line here and is reached as a dependency of the login bundle.
    WriteMap("ui/login|ui/login.ab|0\neffect/fire|effect/fire.ab|0\n");
    CopyPacked("ui/login.ab");
    CopyPacked("atlas/common.ab");
    CopyPacked("effect/fire.ab");
    LoadMapAndManifest();
    host = engine::SceneObject::Create("Host")->AddComponent<Host>();
  }
  Host* host = nullptr;
};

TEST_F(AssetLoaderTest, RequestsLoadHighestWeightFirstInOneBatch) {
  FakePool pool;
  engine::SceneObject* cached = engine::SceneObject::CreatePrototype("Cached");
  pool.templates["Cached"] = cached;
  AssetLoader loader(host, &pool);
  std::vector<std::string> done;
  auto record = [&](std::string name) {
    return [&done, name](ALoadOperation* op) {
      auto* t = op->GetAsset<engine::SceneObject>();
      done.push_back(name + ":" + (t ? t->Name() : "none"));
    };
  };
  loader.LoadAsset({"ui/login", 1, record("login")});
  loader.LoadAsset({"fx/Cached", 5, record("cached")});
  loader.LoadAsset({"effect/fire", 3, record("fire")});
  loader.Update();
  // Weights 5, 3 and 1 set this order, not the order of queueing. The pool is asked for the last
  // part of the path: "fx/Cached" becomes "Cached".
  EXPECT_EQ(pool.asked, (std::vector<std::string>{"Cached", "fire", "login"}));
  EXPECT_TRUE(loader.isLoading);
  EXPECT_TRUE(loader.loadList.empty());
  // Queued during the batch: waits for the next Update after it.
  loader.LoadAsset({"ui/login", 9, record("later")});
  // An Update during a running batch starts nothing, even for weight 9, so the pool has still been
  // asked three times.
  loader.Update();
  EXPECT_EQ(pool.asked.size(), 3u);
  // The limit of 20 frames makes a stuck batch fail the next check instead of hanging the test.
  for (int i = 0; i < 20 && loader.isLoading; ++i) Step();
  EXPECT_FALSE(loader.isLoading);
  EXPECT_EQ(done, (std::vector<std::string>{"cached:Cached", "fire:Fire", "login:Login"}));
  EXPECT_TRUE(loader.contain->assets.empty()) << "the container is reset after the batch";
  loader.Update();
  for (int i = 0; i < 20 && loader.isLoading; ++i) Step();
  EXPECT_EQ(done.back(), "later:Login");
}

TEST_F(AssetLoaderTest, ClearDropsTheBatchAndItsCallbacks) {
  AssetLoader loader(host);
  int called = 0;
  loader.LoadAsset({"ui/login", 1, [&](ALoadOperation*) { ++called; }});
  loader.Update();
  loader.LoadAsset({"effect/fire", 1, [&](ALoadOperation*) { ++called; }});
  loader.Clear();
  EXPECT_FALSE(loader.isLoading);
  EXPECT_TRUE(loader.loadList.empty());
  // Ten more frames give the dropped loads time to finish; a callback that survived Clear would
  // show in called.
  Steps(10);
  EXPECT_EQ(called, 0);
}

}  // namespace
}  // namespace Quillmore::Resources
