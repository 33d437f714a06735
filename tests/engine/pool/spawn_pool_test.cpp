/*
 * Exercises named pools that hand out copies of a template object and park them on return for the
 * next spawn. A SpawnPool holds one TemplatePool per template name, and that one keeps the spawned
 * and parked instances, the limits and the way of parking. The tests follow an instance through
 * spawn, despawn and reuse, then the pool itself through the SpawnPools registry, destruction and
 * scene loads. Scene destruction and delayed returns take effect when the engine steps, so those
 * tests call Step before checking, with handles to see whether an object is still alive.
 */
#include "engine/pool/spawn_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/scene/scenes.h"

namespace engine {
namespace {

// Counts the hooks a pooled instance sees, to show what parking does to it.
class Lifecycle : public Component {
  ZR5_TYPE(Lifecycle, Component, "Test.Lifecycle")
 public:
  void OnCreate() override { ++creates; }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  int creates = 0;
  int enables = 0;
  int disables = 0;
};

class SpawnPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bullet = SceneObject::CreatePrototype("Bullet");
    bullet->AddComponent<Lifecycle>();
    // The position and scale differ from the usual defaults, so a respawned copy that was not put
    // back at the template's pose would show.
    bullet->GetTransform()->SetLocalPosition({1, 2, 3});
    bullet->GetTransform()->SetLocalScale({2, 2, 2});
  }
  // Several tests create a pool named "Shots" and one expects an exact list of names, so no pool
  // may carry over from one test to the next.
  void TearDown() override { Engine::Reset(); }
  static void Step(float dt = 0.1f) { Engine::Get().Step(dt); }

  SceneObject* bullet = nullptr;
};

TEST_F(SpawnPoolTest, SpawnMakesCopiesAndReusesParkedOnes) {
  SpawnPool* pool = SpawnPools::Create("Shots");
  Transform* holder = SceneObject::Create("holder")->GetTransform();

  Transform* first = pool->Spawn(bullet->GetTransform(), holder);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), "Bullet(Clone)");
  EXPECT_EQ(first->Parent(), holder);
  EXPECT_TRUE(first->GetSceneObject()->ActiveInHierarchy());
  EXPECT_TRUE(pool->IsSpawned(first));
  // The first spawn made this sub-pool by itself. It is filed under the template's name, not under
  // the copy's "Bullet(Clone)".
  TemplatePool* shots = pool->GetTemplatePool("Bullet");
  ASSERT_NE(shots, nullptr);
  EXPECT_EQ(shots->TemplateObject(), bullet);

  // Moves the copy away so that the pose check after the respawn proves a reset.
  first->SetLocalPosition({9, 9, 9});
  pool->Despawn(first);
  EXPECT_FALSE(pool->IsSpawned(first));
  EXPECT_EQ(first->Parent(), pool->Group());
  EXPECT_FALSE(first->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(first->GetSceneObject()->GetComponent<Lifecycle>()->disables, 1);
  EXPECT_EQ(shots->DespawnedCount(), 1);

  // The parked copy comes back at the template's local pose, under the new parent, enabled again.
  Transform* again = pool->Spawn(bullet->GetTransform(), nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->Parent(), nullptr);
  EXPECT_EQ(again->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(again->LocalScale(), Vector3(2, 2, 2));
  EXPECT_TRUE(again->GetSceneObject()->ActiveSelf());
  auto* hooks = again->GetSceneObject()->GetComponent<Lifecycle>();
  EXPECT_EQ(hooks->creates, 1);
  // One enable for the first spawn and one for the reuse, with the disable on parking between
  // them; OnCreate ran only for the first.
  EXPECT_EQ(hooks->enables, 2);
  EXPECT_EQ(shots->TotalCount(), 1);
}

TEST_F(SpawnPoolTest, OutOfScreenParkingKeepsInstancesActiveFarAway) {
  SpawnPool* pool = SpawnPools::Create("Numbers");
  // The sub-pool is added before the first spawn, which would otherwise make one with default
  // settings that parks by deactivating.
  auto sub = std::make_unique<TemplatePool>(bullet->GetTransform());
  sub->spawnType = SpawnType::OutOfScreen;
  pool->CreateTemplatePool(std::move(sub));

  Transform* t = pool->Spawn(bullet->GetTransform());
  pool->Despawn(t);
  EXPECT_TRUE(t->GetSceneObject()->ActiveInHierarchy());
  EXPECT_EQ(t->Parent(), pool->Group());
  // Parking only moves the instance, so it stays active and OnDisable is not called, as the next
  // check shows.
  EXPECT_EQ(t->Position(), kOutOfScreenPosition);
  EXPECT_EQ(t->GetSceneObject()->GetComponent<Lifecycle>()->disables, 0);
  EXPECT_EQ(pool->Spawn(bullet->GetTransform()), t);
  EXPECT_EQ(t->LocalPosition(), Vector3(1, 2, 3));
}

TEST_F(SpawnPoolTest, InstanceLimits) {
  struct Case {
    const char* name;
    bool limitInstances;
    bool limitFifo;
    bool sixthSucceeds;
    bool sixthIsFirst;
    int spawnedAfter;
  };
  // Each case spawns five instances and then a sixth. The limit of 5 counts only when
  // limitInstances is set; limitFifo then decides whether the sixth spawn gives null or takes back
  // the oldest instance.
  const Case cases[] = {
      {"no limit", false, false, true, false, 6},
      {"limit refuses", true, false, false, false, 5},
      {"limit reuses the oldest", true, true, true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a pool of its own, so instances of an earlier case do not count towards the
    // next one's limit, though all share the template.
    SpawnPool* pool = SpawnPools::Create(c.name);
    auto sub = std::make_unique<TemplatePool>(bullet->GetTransform());
    sub->limitInstances = c.limitInstances;
    sub->limitFifo = c.limitFifo;
    sub->limitAmount = 5;
    TemplatePool* shots = pool->CreateTemplatePool(std::move(sub));
    std::vector<Transform*> out;
    for (int i = 0; i < 5; ++i) out.push_back(pool->Spawn(bullet->GetTransform()));
    Transform* sixth = pool->Spawn(bullet->GetTransform());
    EXPECT_EQ(sixth != nullptr, c.sixthSucceeds);
    EXPECT_EQ(sixth == out[0], c.sixthIsFirst);
    EXPECT_EQ(shots->SpawnedCount(), c.spawnedAfter);
    if (c.sixthIsFirst) {
      // The recycled instance moves to the end of the spawned list: after 1 2 3 4 5 the order is 2
      // 3 4 5 1, so the next one to be recycled would be the second.
      EXPECT_EQ(shots->Spawned().back(), out[0]);
    }
  }
}

TEST_F(SpawnPoolTest, DespawnOfWhatThePoolDidNotHandOut) {
  SpawnPool* pool = SpawnPools::Create("Shots");
  Transform* t = pool->Spawn(bullet->GetTransform());
  pool->Despawn(t);
  pool->Despawn(t);  // already parked: stays parked once
  EXPECT_EQ(pool->GetTemplatePool("Bullet")->DespawnedCount(), 1);

  LogCapture log;
  // A handle, because the object is about to be destroyed and a raw pointer could not tell. An
  // object foreign to the pool is destroyed with a warning rather than parked, and is gone after
  // the step.
  Handle<SceneObject> stranger(SceneObject::Create("stranger"));
  pool->Despawn(stranger->GetTransform());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'stranger' was not spawned by this pool"));
  Step();
  EXPECT_FALSE(stranger);
  pool->Despawn(nullptr);  // nothing happens
}

TEST_F(SpawnPoolTest, SameNamedTemplatesShareTheFirstOnesPool) {
  SceneObject* other = SceneObject::CreatePrototype("Bullet");
  // The second template's pose tells which of the two was copied: the copy at (1, 2, 3) comes from
  // the first.
  other->GetTransform()->SetLocalPosition({7, 7, 7});
  SpawnPool* pool = SpawnPools::Create("Shots");
  pool->Spawn(bullet->GetTransform());
  Transform* t = pool->Spawn(other->GetTransform());
  EXPECT_EQ(t->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(pool->TemplatePools().size(), 1u);
  EXPECT_EQ(pool->GetTemplatePool("Bullet")->TemplateObject(), bullet);
}

TEST_F(SpawnPoolTest, ADestroyedTemplateGivesWayToTheNextOneOfItsName) {
  SpawnPool* pool = SpawnPools::Create("Shots");
  Transform* parked = pool->Spawn(bullet->GetTransform());
  pool->Despawn(parked);
  // The sub-pool and its parked copy outlive the template; only the template pointer becomes null.
  DestroyImmediate(bullet);
  TemplatePool* shots = pool->GetTemplatePool("Bullet");
  EXPECT_EQ(shots->TemplateObject(), nullptr);

  SceneObject* reloaded = SceneObject::CreatePrototype("Bullet");
  // The new template takes over the sub-pool of its name. The copy parked from the old template is
  // handed out first, and with none left parked the next spawn has to copy the new template.
  EXPECT_EQ(pool->Spawn(reloaded->GetTransform()), parked);
  Transform* fresh = pool->Spawn(reloaded->GetTransform());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, parked);
  EXPECT_EQ(shots->TemplateObject(), reloaded);
}

TEST_F(SpawnPoolTest, DelayedDespawnWaitsScaledTimeAndSkipsALaterSpawn) {
  SpawnPool* pool = SpawnPools::Create("Shots");
  Transform* a = pool->Spawn(bullet->GetTransform());
  // Steps are 0.1 seconds long: after two of them 0.2 have passed and the instance is still out,
  // and the third reaches 0.3 and returns it.
  pool->Despawn(a, 0.25f);
  Step();
  Step();
  EXPECT_TRUE(pool->IsSpawned(a));
  Step();
  EXPECT_FALSE(pool->IsSpawned(a));

  // Returned early and handed out again: the old delayed return must not take the new spawn back.
  Transform* b = pool->Spawn(bullet->GetTransform());
  ASSERT_EQ(b, a);
  // This return would fall due in the second step. The immediate return and the new spawn come
  // first, so after three steps the instance must still be out.
  pool->Despawn(b, 0.15f);
  pool->Despawn(b);
  EXPECT_EQ(pool->Spawn(bullet->GetTransform()), b);
  Step();
  Step();
  Step();
  EXPECT_TRUE(pool->IsSpawned(b));

  // Zero seconds returns at once.
  pool->Despawn(b, 0.0f);
  EXPECT_FALSE(pool->IsSpawned(b));
}

TEST_F(SpawnPoolTest, DespawnAllAndDestroyedInstances) {
  SpawnPool* pool = SpawnPools::Create("Shots");
  Transform* holder = SceneObject::Create("holder")->GetTransform();
  Transform* other = SceneObject::Create("other")->GetTransform();
  Transform* a = pool->Spawn(bullet->GetTransform(), holder);
  Transform* b = pool->Spawn(bullet->GetTransform(), holder);
  Transform* c = pool->Spawn(bullet->GetTransform(), holder);
  // An instance destroyed from outside drops out of the count: three were spawned and two remain.
  DestroyImmediate(c->GetSceneObject());
  TemplatePool* shots = pool->GetTemplatePool("Bullet");
  EXPECT_EQ(shots->SpawnedCount(), 2);

  // The given transform replaces the pool's own group as the parent of the parked instances.
  pool->DespawnAll(other);
  EXPECT_EQ(shots->SpawnedCount(), 0);
  EXPECT_EQ(shots->DespawnedCount(), 2);
  EXPECT_EQ(a->Parent(), other);
  EXPECT_EQ(b->Parent(), other);
  EXPECT_EQ(holder->ChildCount(), 0);
}

TEST_F(SpawnPoolTest, RegistryByName) {
  SpawnPool* a = SpawnPools::Create("Shots");
  EXPECT_EQ(a->PoolName(), "Shots");
  EXPECT_EQ(a->GetSceneObject()->Name(), "Shots");
  EXPECT_EQ(SpawnPools::Create("Shots"), a);
  EXPECT_EQ(SpawnPools::Find("Shots"), a);
  EXPECT_EQ(SpawnPools::Find("Other"), nullptr);

  SceneObject* owner = SceneObject::Create("owner");
  // The owner stands away from the world's origin, so a local position of zero shows that the
  // child pool sits at its owner.
  owner->GetTransform()->SetPosition({5, 0, 0});
  SpawnPool* child = SpawnPools::Create("Bars", owner);
  EXPECT_EQ(child->Group()->Parent(), owner->GetTransform());
  EXPECT_EQ(child->Group()->LocalPosition(), Vector3::Zero);
  // The names come sorted: "Bars" was created last and stands first.
  EXPECT_EQ(SpawnPools::Names(), (std::vector<std::string>{"Bars", "Shots"}));
}

TEST_F(SpawnPoolTest, DestroyWithoutObjectFreesTheNameAndKeepsTheObject) {
  SpawnPool* a = SpawnPools::Create("Shots");
  Transform* parked = a->Spawn(bullet->GetTransform());
  a->Despawn(parked);
  Handle<SpawnPool> old(a);
  Handle<SceneObject> oldObject(a->GetSceneObject());
  Handle<Transform> parkedHandle(parked);

  // With false, the pool component goes at once while its object and the parked copy stay. The
  // name is free immediately, so a second Destroy finds nothing.
  EXPECT_TRUE(SpawnPools::Destroy("Shots", false));
  EXPECT_FALSE(old);
  EXPECT_FALSE(SpawnPools::Contains("Shots"));
  EXPECT_FALSE(SpawnPools::Destroy("Shots", false));
  SpawnPool* b = SpawnPools::Create("Shots");
  EXPECT_NE(b->GetSceneObject(), oldObject.Get());
  // Lets any delayed teardown of the old pool run; it must not take the new pool of the same name
  // out of the registry.
  Step();
  EXPECT_TRUE(oldObject);
  EXPECT_TRUE(parkedHandle);
  EXPECT_EQ(SpawnPools::Find("Shots"), b);
}

TEST_F(SpawnPoolTest, DestroyWithObjectTakesParkedInstancesAndLeavesSpawnedOnes) {
  SpawnPool* pool = SpawnPools::Create("Shots");
  Transform* parked = pool->Spawn(bullet->GetTransform());
  Handle<Transform> out(pool->Spawn(bullet->GetTransform()));
  pool->Despawn(parked);
  Handle<Transform> parkedHandle(parked);
  Handle<SceneObject> object(pool->GetSceneObject());

  EXPECT_TRUE(SpawnPools::Destroy("Shots"));
  // The object and the copies parked under it go with the step; the copy that is still out
  // survives.
  Step();
  EXPECT_FALSE(object);
  EXPECT_FALSE(parkedHandle);
  EXPECT_TRUE(out);
}

TEST_F(SpawnPoolTest, KeepAcrossLoads) {
  Scenes::Register("Next", [] {});
  SpawnPool* kept = SpawnPools::Create("Kept");
  kept->SetKeepAcrossLoads(true);
  SpawnPool* plain = SpawnPools::Create("Plain");
  Handle<Transform> loose(plain->Spawn(bullet->GetTransform()));
  Transform* parkedKept = kept->Spawn(bullet->GetTransform());
  kept->Despawn(parkedKept);
  Handle<Transform> parkedHandle(parkedKept);

  Scenes::Load("Next");
  // The load takes effect in the step. The plain pool goes with the old scene, and so does the
  // copy it had out, while the kept pool still has its parked one.
  Step();
  EXPECT_EQ(SpawnPools::Find("Kept"), kept);
  EXPECT_TRUE(parkedHandle);
  EXPECT_EQ(SpawnPools::Find("Plain"), nullptr);
  EXPECT_FALSE(loose);
  EXPECT_NE(SpawnPools::Create("Plain"), nullptr);
}

TEST_F(SpawnPoolTest, ChildPoolOnlyRecordsTheKeepSwitch) {
  Scenes::Register("Next", [] {});
  SceneObject* owner = SceneObject::Create("owner");
  SpawnPool* pool = SpawnPools::Create("Bars", owner);
  pool->SetKeepAcrossLoads(true);
  // The switch reads back as set, but a pool under an owner goes when the scene takes the owner
  // away.
  EXPECT_TRUE(pool->KeepAcrossLoads());
  Scenes::Load("Next");
  Step();
  EXPECT_EQ(SpawnPools::Find("Bars"), nullptr);
}

TEST_F(SpawnPoolTest, LogMessagesSwitch) {
  SpawnPool* pool = SpawnPools::Create("Shots");
  LogCapture log;
  Transform* t = pool->Spawn(bullet->GetTransform());
  pool->Despawn(t);
  // Messages are off by default, so the first spawn and return log nothing at this level.
  EXPECT_EQ(log.Count(LogLevel::Log), 0u);
  pool->logMessages = true;
  t = pool->Spawn(bullet->GetTransform());
  pool->Despawn(t);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "SpawnPool Shots (Bullet): spawned 'Bullet(Clone)'"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "SpawnPool Shots (Bullet): despawned 'Bullet(Clone)'"));
}

}  // namespace
}  // namespace engine
