/*
 * Tests a named cache that hands out clones of templates from a spawn pool. The pool is made at
 * the first use that needs it, is registered under the cache's name and holds one sub-pool for
 * each template name. Spawn takes a parked clone or makes a new one, and Despawn parks it under
 * the pool's group. Destroy removes the pool, with or without its objects, and the next use makes
 * a new one. The engine is reset after each test, which matters because the pools are registered
 * globally by name.
 */
#include "resources/pool_cache/cache_pool_async.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/scene/scenes.h"

namespace Quillmore::PoolCache {
namespace {

// A component carried by a template, standing in for an audio source or a particle system.
class Emitter : public engine::Component {
  ZR5_TYPE(Emitter, engine::Component, "Test.Emitter")
};

class CachePoolAsyncTest : public ::testing::Test {
 protected:
  // The template is a prototype with an Emitter, so spawning by component can be tested and clones
  // can be traced to this template.
  void SetUp() override {
    bar = engine::SceneObject::CreatePrototype("HeadBar");
    bar->AddComponent<Emitter>();
  }
  void TearDown() override { engine::Engine::Reset(); }
  static void Step() { engine::Engine::Get().Step(0.02f); }

  engine::SceneObject* bar = nullptr;
};

TEST_F(CachePoolAsyncTest, NothingExistsBeforeTheFirstUse) {
  CachePoolAsync cache("Bars");
  // Not made by the cache: it must survive every call below, including Destroy(true).
  engine::Handle<engine::SceneObject> stranger(engine::SceneObject::Create("stranger"));
  cache.Despawn(stranger->GetTransform());
  cache.Despawn(stranger->GetTransform(), 1.0f);
  EXPECT_FALSE(cache.IsSpawned(stranger->GetTransform()));
  cache.Recycle();
  cache.Destroy(true);
  Step();
  EXPECT_FALSE(engine::SpawnPools::Contains("Bars"));
  EXPECT_TRUE(stranger);
}

TEST_F(CachePoolAsyncTest, GroupPlacementWithAndWithoutOwner) {
  CachePoolAsync loose("Loose");
  engine::Transform* group = loose.MainPool()->Group();
  EXPECT_EQ(group->Parent(), nullptr);
  // Without an owner the group has no parent and sits far off at 10000 on each axis.
  EXPECT_EQ(group->LocalPosition(), engine::Vector3(10000, 10000, 10000));
  EXPECT_EQ(loose.MainPool(), engine::SpawnPools::Find("Loose"));

  engine::SceneObject* owner = engine::SceneObject::Create("owner");
  owner->GetTransform()->SetPosition({5, 0, 0});
  CachePoolAsync owned("Owned", owner, 10, false);
  group = owned.MainPool()->Group();
  EXPECT_EQ(group->Parent(), owner->GetTransform());
  EXPECT_EQ(group->LocalPosition(), engine::Vector3(1, 1, 1));
  // The group is offset by (1, 1, 1) from its owner: (5, 0, 0) + (1, 1, 1) = (6, 1, 1).
  EXPECT_EQ(group->Position(), engine::Vector3(6, 1, 1));
}

TEST_F(CachePoolAsyncTest, ConstructorSettingsReachTheSubPool) {
  struct Case {
    const char* name;
    CachePoolAsync cache;
    int amount;
    engine::SpawnType type;
  };
  // Each row uses another pool name, as pools are registered by name. The rows also show the
  // defaults: an amount of 100 and parking by deactivation.
  Case cases[] = {
      {"name only", CachePoolAsync("A"), 100, engine::SpawnType::Deactivate},
      {"survival flag", CachePoolAsync("B", false), 100, engine::SpawnType::Deactivate},
      {"limit", CachePoolAsync("C", 7), 7, engine::SpawnType::Deactivate},
      {"all settings", CachePoolAsync("D", nullptr, 10, true, engine::SpawnType::OutOfScreen), 10,
       engine::SpawnType::OutOfScreen},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TemplatePool* sub = c.cache.SpawnPrefabPool(bar);
    ASSERT_NE(sub, nullptr);
    // The amount reaches the sub-pool, but limitInstances stays false, so it does not cap the
    // number of clones.
    EXPECT_EQ(sub->limitAmount, c.amount);
    EXPECT_FALSE(sub->limitInstances);
    EXPECT_FALSE(sub->limitFifo);
    EXPECT_EQ(sub->spawnType, c.type);
    // A second request for the same template returns the sub-pool that already exists.
    EXPECT_EQ(c.cache.SpawnPrefabPool(bar), sub);
    EXPECT_EQ(c.cache.GetPrefabPool("HeadBar"), sub);
    EXPECT_EQ(c.cache.GetCachePrefab("HeadBar"), bar);
    EXPECT_EQ(c.cache.GetCacheComponent<Emitter>("HeadBar"), bar->GetComponent<Emitter>());
    // The lookups by name make nothing: an unknown name gives null from all three.
    EXPECT_EQ(c.cache.GetPrefabPool("Other"), nullptr);
    EXPECT_EQ(c.cache.GetCachePrefab("Other"), nullptr);
    EXPECT_EQ(c.cache.GetCacheComponent<Emitter>("Other"), nullptr);
  }
}

TEST_F(CachePoolAsyncTest, SixthSpawnOverALimitOfFiveSucceeds) {
  CachePoolAsync cache("Bars", 5);
  engine::Transform* holder = engine::SceneObject::Create("holder")->GetTransform();
  // Uses up the amount of five; the next spawn must still give an active clone, making six.
  for (int i = 0; i < 5; ++i) ASSERT_NE(cache.Spawn(bar, holder), nullptr);
  engine::Transform* sixth = cache.Spawn(bar, holder);
  ASSERT_NE(sixth, nullptr);
  EXPECT_TRUE(cache.IsSpawned(sixth));
  EXPECT_TRUE(sixth->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(holder->ChildCount(), 6);
  EXPECT_EQ(cache.GetPrefabPool("HeadBar")->SpawnedCount(), 6);
}

TEST_F(CachePoolAsyncTest, SameNamedTemplatesGiveInstancesOfTheFirst) {
  engine::SceneObject* other = engine::SceneObject::CreatePrototype("HeadBar");
  // The second template differs in position and has no Emitter, so a clone shows which of the two
  // it came from.
  other->GetTransform()->SetLocalPosition({3, 3, 3});
  CachePoolAsync cache("Bars");
  engine::Transform* a = cache.Spawn(bar, nullptr);
  // The sub-pool is found by the template's name, so this clone comes from bar: it is at zero and
  // has an Emitter.
  engine::Transform* b = cache.Spawn(other, nullptr);
  EXPECT_EQ(a->LocalPosition(), engine::Vector3::Zero);
  EXPECT_EQ(b->LocalPosition(), engine::Vector3::Zero);
  EXPECT_NE(b->GetSceneObject()->GetComponent<Emitter>(), nullptr);
  EXPECT_EQ(cache.GetCachePrefab("HeadBar"), bar);
}

TEST_F(CachePoolAsyncTest, DespawnParksUnderTheGroupAndSpawnReuses) {
  CachePoolAsync cache("Bars");
  engine::Transform* holder = engine::SceneObject::Create("holder")->GetTransform();
  engine::Transform* t = cache.Spawn(bar, holder);
  cache.Despawn(t);
  EXPECT_FALSE(cache.IsSpawned(t));
  EXPECT_EQ(t->Parent(), cache.MainPool()->Group());
  EXPECT_FALSE(t->GetSceneObject()->ActiveSelf());
  // The parked clone is handed out again and reactivated, with no new one made.
  EXPECT_EQ(cache.Spawn(bar, holder), t);
  EXPECT_TRUE(t->GetSceneObject()->ActiveSelf());

  // Out-of-screen parking keeps the instance active.
  CachePoolAsync numbers("Numbers", nullptr, 100, true, engine::SpawnType::OutOfScreen);
  // This cache parks by moving the clone away, so after the despawn it is still active and sits at
  // the off-screen position.
  engine::Transform* n = numbers.Spawn(bar, holder);
  numbers.Despawn(n);
  EXPECT_TRUE(n->GetSceneObject()->ActiveInHierarchy());
  EXPECT_EQ(n->Position(), engine::kOutOfScreenPosition);
}

TEST_F(CachePoolAsyncTest, ComponentSpawnAndDelayedDespawn) {
  CachePoolAsync cache("Sounds");
  // Spawning by component clones the whole template and returns the matching component of the
  // clone, not the template's own.
  Emitter* instance = cache.Spawn(bar->GetComponent<Emitter>(), nullptr);
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance, bar->GetComponent<Emitter>());
  EXPECT_TRUE(cache.IsSpawned(instance->GetTransform()));
  cache.Despawn(instance);
  EXPECT_FALSE(cache.IsSpawned(instance->GetTransform()));
  // The cast selects the component overload; a null component gives null.
  EXPECT_EQ(cache.Spawn(static_cast<Emitter*>(nullptr), nullptr), nullptr);

  instance = cache.Spawn(bar->GetComponent<Emitter>(), nullptr);
  // The steps are 0.02 s each: after one, 0.02 < 0.05 and the clone is still out; after three,
  // 0.06 has passed and it is parked.
  cache.Despawn(instance->GetTransform(), 0.05f);
  Step();
  EXPECT_TRUE(cache.IsSpawned(instance->GetTransform()));
  Step();
  Step();
  EXPECT_FALSE(cache.IsSpawned(instance->GetTransform()));
}

TEST_F(CachePoolAsyncTest, RecycleTakesEverythingBack) {
  CachePoolAsync cache("Bars");
  engine::Transform* holder = engine::SceneObject::Create("holder")->GetTransform();
  engine::Transform* a = cache.Spawn(bar, holder);
  engine::Transform* b = cache.Spawn(bar, holder);
  cache.Recycle();
  EXPECT_FALSE(cache.IsSpawned(a));
  EXPECT_FALSE(cache.IsSpawned(b));
  // Both clones leave the holder and are parked under the group, ready for use again.
  EXPECT_EQ(holder->ChildCount(), 0);
  EXPECT_EQ(cache.MainPool()->Group()->ChildCount(), 2);
}

TEST_F(CachePoolAsyncTest, DestroyWithoutObjectsThenSpawnMakesAFreshPool) {
  CachePoolAsync cache("Bars");
  engine::Transform* parked = cache.Spawn(bar, nullptr);
  cache.Despawn(parked);
  // Handles, since the pool is about to be destroyed and each must then tell whether its object is
  // still there.
  engine::Handle<engine::SpawnPool> old(cache.MainPool());
  engine::Handle<engine::SceneObject> oldGroup(old->GetSceneObject());

  // With false the pool and its registration go at once, but the group object stays with the
  // clones parked under it.
  cache.Destroy(false);
  EXPECT_FALSE(old);
  EXPECT_FALSE(engine::SpawnPools::Contains("Bars"));
  // Spawning makes a new pool under the same name with its own group, so the clone parked in the
  // old group cannot be reused.
  engine::Transform* fresh = cache.Spawn(bar, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, parked);  // the parked instance stayed with the old group
  engine::SpawnPool* now = engine::SpawnPools::Find("Bars");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(cache.MainPool(), now);
  EXPECT_NE(now->GetSceneObject(), oldGroup.Get());
  EXPECT_EQ(now->Group()->LocalPosition(), engine::Vector3(10000, 10000, 10000));
  // A step has to pass before this check, so that a destruction put off to the frame's end would
  // show.
  Step();
  EXPECT_TRUE(oldGroup);
  EXPECT_EQ(parked->Parent(), oldGroup->GetTransform());
}

TEST_F(CachePoolAsyncTest, DestroyWithObjectsTakesTheParkedInstances) {
  CachePoolAsync cache("Bars");
  engine::Handle<engine::Transform> parked(cache.Spawn(bar, nullptr));
  cache.Despawn(parked.Get());
  engine::Handle<engine::SceneObject> group(cache.MainPool()->GetSceneObject());
  // With true the group goes too and takes the parked clone with it; both are checked after a
  // step.
  cache.Destroy(true);
  Step();
  EXPECT_FALSE(group);
  EXPECT_FALSE(parked);
}

TEST_F(CachePoolAsyncTest, SurvivalAcrossSceneLoads) {
  // An empty scene is enough, as loading it is what ends the objects not marked to survive.
  engine::Scenes::Register("Next", [] {});
  CachePoolAsync kept("Kept");
  // The flag false leaves the pool to be destroyed with the scene; the cache object itself stays
  // usable.
  CachePoolAsync dropped("Dropped", false);
  engine::Handle<engine::SpawnPool> keptPool(kept.MainPool());
  engine::Handle<engine::SpawnPool> droppedPool(dropped.MainPool());
  engine::Scenes::Load("Next");
  Step();
  EXPECT_TRUE(keptPool);
  EXPECT_FALSE(droppedPool);
  EXPECT_FALSE(dropped.IsSpawned(nullptr));

  // The next use makes the dropped pool again.
  ASSERT_NE(dropped.Spawn(bar, nullptr), nullptr);
  EXPECT_TRUE(engine::SpawnPools::Contains("Dropped"));
  // The surviving cache still uses the pool it had before the load.
  EXPECT_EQ(kept.MainPool(), keptPool.Get());
}

TEST_F(CachePoolAsyncTest, NoneTemplate) {
  CachePoolAsync cache("Bars");
  engine::LogCapture log;
  // The cast selects the scene object overload. A null template is logged with the cache's name
  // and gives null, with no exception.
  EXPECT_EQ(cache.Spawn(static_cast<engine::SceneObject*>(nullptr), nullptr), nullptr);
  EXPECT_EQ(cache.SpawnPrefabPool(nullptr), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CachePoolAsync Bars: no template"));
}

TEST_F(CachePoolAsyncTest, DebugLogSwitchesThePoolsMessages) {
  CachePoolAsync cache("Bars");
  // The switch is kept on the pool itself, in logMessages, so it is read back through MainPool.
  cache.DebugLog(true);
  EXPECT_TRUE(cache.MainPool()->logMessages);
  cache.DebugLog(false);
  EXPECT_FALSE(cache.MainPool()->logMessages);
}

}  // namespace
}  // namespace Quillmore::PoolCache
