/*
 * Tests the manager's list of caches: OnInit enters a cache, Destroy takes it out, and an entry
 * whose object is gone reads as none until a later add drops it.
 */
#include "resources/pool_cache/cache_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"

namespace Quillmore::PoolCache {
namespace {

class CountingCache : public CacheControl {
 public:
  void Recycle() override { ++recycles; }
  int recycles = 0;
};

class CacheManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Engine::Reset(); }
  static std::size_t Listed() { return CacheManager::GetInstance()->caches.size(); }
};

TEST_F(CacheManagerTest, CachesAreListedOnceFromInitUntilDestroy) {
  CountingCache a;
  CountingCache b;
  a.OnInit();
  b.OnInit();
  // OnInit has already listed it, so adding it again changes neither the count nor the order.
  CacheManager::GetInstance()->AddCache(&a);
  EXPECT_EQ(Listed(), 2u);
  EXPECT_EQ(CacheManager::GetInstance()->caches[0], &a);
  EXPECT_EQ(CacheManager::GetInstance()->caches[1], &b);

  // RecycleAll leaves the list as it was and calls Recycle on neither cache.
  CacheManager::GetInstance()->RecycleAll();
  EXPECT_EQ(a.recycles + b.recycles, 0);
  EXPECT_EQ(Listed(), 2u);

  a.Destroy();
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(CacheManager::GetInstance()->caches[0], &b);
  CacheManager::GetInstance()->RemoveCache(&a);  // not listed: nothing happens
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(CacheManager::GetInstance(), CacheManager::Instance());
}

TEST_F(CacheManagerTest, ADestroyedCacheObjectReadsAsNone) {
  auto gone = std::make_unique<CountingCache>();
  CountingCache kept;
  gone->OnInit();
  kept.OnInit();
  // Deleted without Destroy, so its entry stays behind and reads as none.
  gone.reset();
  EXPECT_FALSE(CacheManager::GetInstance()->caches[0]);
  // Already listed, so nothing is added, but the dead entry goes: two entries become one and kept
  // moves to index 0.
  CacheManager::GetInstance()->AddCache(&kept);
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(CacheManager::GetInstance()->caches[0], &kept);
}

}  // namespace
}  // namespace Quillmore::PoolCache
