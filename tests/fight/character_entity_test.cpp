/*
 * Loads character models into a holder on a scene object, clears it, and switches it off and on,
 * checking after some engine frames what it then holds. SetUp registers two model prototypes with
 * the normal pool by hand, so the holder can spawn them from there. A load shows its result only
 * once frames have been stepped, so each OnLoad is followed by Frames, and the finished counter
 * records how often the holder reported back. The last test leaves the holder alone and drives the
 * cache that hands out the pools.
 */
#include "fight/character_entity.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "fight/character_cache.h"
#include "fight/role_manager.h"
#include "foundation/config/app_const.h"
#include "resources/pool_cache/cache_manager.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

// A holder whose content lists only the paths it is told to.
class ListedCharacterEntity : public CharacterEntity {
  ZR5_TYPE(ListedCharacterEntity, CharacterEntity, "ListedCharacterEntity")

 public:
  // Denies only the path in missing. 2002 is therefore reported as existing although SetUp pools
  // no such model, which keeps two failures apart: a denied path ends in the bucket, one that
  // exists but cannot load ends in an error.
  bool CheckAssetExist(const std::string& asset) override { return asset != missing; }
  std::string missing;
};

class CharacterEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brimwick::AppConst::AssetBundleMode = false;
    pool = RoleManager::Instance()->Cache->NormalPool();
    // Model templates the character pool already holds: a real model and the bucket.
    for (const char* name : {"1001", "bucket"}) {
      engine::SceneObject* model = engine::SceneObject::CreatePrototype(name);
      // Two renderers per model, because the sorting order test tells the first renderer from the
      // second.
      for (int i = 0; i < 2; ++i)
        engine::SceneObject::Create("part" + std::to_string(i), model->GetTransform())
            ->AddComponent<engine::MeshRenderer>();
      pool->SpawnPrefabPool(model);
    }
    unit = engine::SceneObject::Create("unit");
    holder = unit->AddComponent<ListedCharacterEntity>();
    holder->OnLoadFinish = [this](CharacterEntity*) { ++finished; };
  }
  void TearDown() override {
    engine::Engine::Reset();
    // The flag is static and would outlast the test, so it is put back here.
    Brimwick::AppConst::AssetBundleMode = true;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.0f / 30);
  }
  std::vector<engine::Renderer*> Renderers() const {
    return holder->MeshRoot()->GetSceneObject()->GetComponentsInChildren<engine::Renderer>();
  }

  Quillmore::PoolCache::CachePoolAsync* pool = nullptr;
  engine::SceneObject* unit = nullptr;
  ListedCharacterEntity* holder = nullptr;
  int finished = 0;
};

TEST_F(CharacterEntityTest, AModelComesFromThePoolUnderTheHolderAndGoesBackOnClear) {
  holder->OnLoad("RoleModels/Char/1001");
  Frames(2);
  ASSERT_TRUE(holder->isLoaded);
  ASSERT_NE(holder->MeshRoot(), nullptr);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(holder->isBucket());
  EXPECT_EQ(holder->MeshRoot()->Parent(), unit->GetTransform());
  EXPECT_TRUE(pool->IsSpawned(holder->MeshRoot()));
  // Kept because Clear sets MeshRoot to null, while the model itself lives on, inactive, in the
  // pool.
  engine::Transform* model = holder->MeshRoot();
  holder->Clear();
  EXPECT_EQ(holder->MeshRoot(), nullptr);
  EXPECT_FALSE(holder->isLoaded);
  EXPECT_FALSE(model->GetSceneObject()->ActiveSelf()) << "returned to the pool";
  holder->Clear();  // on an empty holder only the flags
  EXPECT_EQ(finished, 1);
}

TEST_F(CharacterEntityTest, APathTheContentLacksGivesTheBucket) {
  holder->missing = "RoleModels/Char/9999";
  holder->OnLoad("RoleModels/Char/9999");
  Frames(2);
  ASSERT_TRUE(holder->isLoaded);
  EXPECT_TRUE(holder->isBucket());
  EXPECT_EQ(holder->MeshRoot()->GetSceneObject()->Name().substr(0, 6), "bucket");
  EXPECT_EQ(finished, 1);
  holder->Clear();
  EXPECT_FALSE(holder->isBucket());
}

TEST_F(CharacterEntityTest, AListedModelThatCannotLoadIsAnErrorAndTheOwnerHearsNothing) {
  LogCapture log;
  holder->OnLoad("RoleModels/Char/2002");
  // More frames than the two a successful load gets, so a finish that merely came late would be
  // caught too.
  Frames(5);
  EXPECT_FALSE(holder->isLoaded);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cant load normal entity ! Path is RoleModels/Char/2002"));
}

TEST_F(CharacterEntityTest, AnInactiveHolderLoadsOnceWhenEnabledAndKeepsItsSortingOrder) {
  unit->SetActive(false);
  // The call fails without a model but still stores the order in OrderLayer.
  EXPECT_FALSE(holder->SetOrderInLayer(4)) << "no model yet";
  EXPECT_EQ(holder->OrderLayer, 4);
  holder->OnLoad("RoleModels/Char/1001");
  Frames(3);
  EXPECT_FALSE(holder->isLoaded);
  EXPECT_TRUE(holder->waitForLoad);
  unit->SetActive(true);
  Frames(2);
  EXPECT_TRUE(holder->isLoaded);
  EXPECT_FALSE(holder->waitForLoad);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(holder->SetOrderInLayer(6));
  for (engine::Renderer* r : Renderers()) EXPECT_EQ(r->sortingOrder, 6);
  unit->SetActive(false);
  for (engine::Renderer* r :
       holder->MeshRoot()->GetSceneObject()->GetComponentsInChildren<engine::Renderer>(true))
    EXPECT_EQ(r->sortingOrder, 0);
  // The model stayed loaded while the holder was off, so enabling it again restores an order but
  // starts no second load and finished stays at 1.
  unit->SetActive(true);
  const auto renderers = Renderers();
  ASSERT_EQ(renderers.size(), 2u);
  EXPECT_EQ(renderers[0]->sortingOrder, 6) << "only the first renderer gets it back";
  EXPECT_EQ(renderers[1]->sortingOrder, 0);
  EXPECT_EQ(finished, 1);
}

TEST_F(CharacterEntityTest, TheCacheRecyclesAndDestroysBothPools) {
  auto* cache = RoleManager::Instance()->Cache.get();
  ASSERT_NE(cache->PlayerPool(), nullptr);
  EXPECT_EQ(cache->NormalPool()->PoolName(), "CharacterNormal");
  EXPECT_EQ(cache->PlayerPool()->PoolName(), "CharacterPlayer");
  LogCapture log;
  cache->Recycle();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "!!!! Character Cache Clear !!!"));
  // Recycle leaves a pool in place but without the prototypes SetUp gave it; after Destroy the
  // cache returns null for both pools.
  EXPECT_EQ(cache->NormalPool()->GetCachePrefab("1001"), nullptr) << "the pool starts afresh";
  EXPECT_NE(cache->NormalPool(), nullptr);
  cache->Destroy();
  EXPECT_EQ(cache->NormalPool(), nullptr);
  EXPECT_EQ(cache->PlayerPool(), nullptr);
}

}  // namespace
