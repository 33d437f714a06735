/*
 * Asks singleton types for their instance, then steps frames, loads scenes, destroys or resets,
 * and asks again to see whether the same object, a new one or none comes back. Component
 * singletons sit on scene objects under one root named "Global"; the plain kind is checked through
 * its pointer and value alone. Destruction is deferred, so a test has to run a Step before its
 * effect shows. Engine state is shared by the whole process, which is why the fixture resets it
 * after each test.
 */
#include "foundation/services/singleton.h"

#include <gtest/gtest.h>

#include "engine/scene/scenes.h"

namespace Quillmore {
namespace {

class TimeKeeper : public Singleton<TimeKeeper> {
  ZR5_TYPE(TimeKeeper, Singleton<TimeKeeper>, "Quillmore.TimeKeeper")
 public:
  // Goes up by one per Init call, so 1 means a single initialisation however often Instance was
  // asked.
  int inits = 0;

 protected:
  void Init() override { ++inits; }
};

class Other : public Singleton<Other> {
  ZR5_TYPE(Other, Singleton<Other>, "Quillmore.Other")
};

// An Init that asks for its own instance must not recurse.
class Greedy : public Singleton<Greedy> {
  ZR5_TYPE(Greedy, Singleton<Greedy>, "Quillmore.Greedy")
 public:
  // Needed because null is also the starting value of seenInInit: only this flag proves that Init
  // ran and that the null came from Instance.
  bool asked = false;
  Greedy* seenInInit = nullptr;

 protected:
  void Init() override {
    asked = true;
    seenInInit = Instance();
  }
};

class Plain : public ASingleton<Plain> {
 public:
  int value = 0;
};

class SingletonTest : public ::testing::Test {
 protected:
  // A destroyed type stays ended until a reset, so without this a test that destroys TimeKeeper
  // would leave the next one a null Instance.
  void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(SingletonTest, CreatedOnceUnderOneGlobal) {
  TimeKeeper* t = TimeKeeper::Instance();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->inits, 1);
  EXPECT_EQ(TimeKeeper::Instance(), t);
  EXPECT_EQ(t->GetSceneObject()->Name(), "(singleton) Quillmore.TimeKeeper");
  engine::SceneObject* global = engine::SceneObject::Find("Global");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(t->GetTransform()->Parent(), global->GetTransform());

  Other* o = Other::Instance();
  EXPECT_EQ(o->GetTransform()->Parent(), global->GetTransform());
  EXPECT_EQ(global->GetTransform()->ChildCount(), 2);
  // Find hands back a single object and cannot show a duplicate; counting the roots by name across
  // the scenes can.
  int globals = 0;
  for (auto& scene : engine::Engine::Get().Scenes())
    for (auto* root : scene->roots) globals += root->Name() == "Global";
  EXPECT_EQ(globals, 1);
}

TEST_F(SingletonTest, SurvivesSceneLoads) {
  engine::Scenes::Register("Next", [] {});
  TimeKeeper* t = TimeKeeper::Instance();
  engine::Scenes::Load("Next");
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(TimeKeeper::Instance(), t);
}

TEST_F(SingletonTest, DestroyedTypeIsNeverCreatedAgain) {
  engine::Scenes::Register("Next", [] {});
  TimeKeeper::Instance();
  Other* other = Other::Instance();
  TimeKeeper::DestroySelf();
  EXPECT_NE(TimeKeeper::Instance(), nullptr);  // destruction takes effect at the end of the frame
  engine::Engine::Get().Step(0.02f);
  engine::LogCapture log;
  EXPECT_EQ(TimeKeeper::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Instance 'Quillmore.TimeKeeper' already destroyed"));
  // Loading a scene does not bring an ended type back.
  engine::Scenes::Load("Next");
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(TimeKeeper::Instance(), nullptr);
  EXPECT_EQ(engine::SceneObject::Find("(singleton) Quillmore.TimeKeeper"), nullptr);
  // Ending is per type: Other keeps its instance although TimeKeeper is gone.
  EXPECT_EQ(Other::Instance(), other);
}

// The run ends with an engine reset: the next one has its own instances, types destroyed by hand or by
// the reset itself included.
TEST_F(SingletonTest, AnEngineResetStartsANewRunOfInstances) {
  TimeKeeper::Instance();
  TimeKeeper::DestroySelf();
  engine::Engine::Get().Step(0.02f);
  // Establishes that the type has ended in this run, so a non-null result further down is the work
  // of the reset.
  ASSERT_EQ(TimeKeeper::Instance(), nullptr);
  Plain* plain = Plain::Instance();
  plain->value = 7;

  engine::Engine::Reset();
  engine::LogCapture log;
  TimeKeeper* fresh = TimeKeeper::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->inits, 1);
  EXPECT_EQ(engine::SceneObject::Find("(singleton) Quillmore.TimeKeeper"), fresh->GetSceneObject());
  EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "already destroyed"));
  Plain* next = Plain::Instance();
  // The old object is still alive, so the new one cannot have taken over its address and the
  // comparison is sound.
  EXPECT_NE(next, plain);
  EXPECT_EQ(next->value, 0);
  EXPECT_EQ(plain->value, 7);  // the last run's object stays usable by whoever holds it
  // A hand-placed component the reset destroys does not end the type for the next run.
  engine::SceneObject::Create("placed")->AddComponent<Other>();
  engine::Engine::Reset();
  EXPECT_NE(Other::Instance(), nullptr);
}

TEST_F(SingletonTest, HandPlacedComponentIsNotTheInstanceButItsDestructionEndsTheType) {
  engine::SceneObject* placed = engine::SceneObject::Create("placed");
  Other* byHand = placed->AddComponent<Other>();
  Other* instance = Other::Instance();
  // A component added by hand is not adopted: Instance makes a second Other beside it.
  EXPECT_NE(instance, byHand);
  engine::Destroy(placed);
  engine::Engine::Get().Step(0.02f);
  // The instance itself was never destroyed, yet the death of the other component of its type is
  // enough to get null here.
  EXPECT_EQ(Other::Instance(), nullptr);
}

TEST_F(SingletonTest, InitAskingForItsOwnInstanceYieldsNoneWithoutRecursion) {
  engine::LogCapture log;
  Greedy* g = Greedy::Instance();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->asked);
  EXPECT_EQ(g->seenInInit, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Quillmore.Greedy"));
  EXPECT_EQ(Greedy::Instance(), g);
  // One child shows that the nested request left no second object behind.
  EXPECT_EQ(engine::SceneObject::Find("Global")->GetTransform()->ChildCount(), 1);
}

TEST_F(SingletonTest, PlainSingletonForgetMakesANewOne) {
  Plain* a = Plain::Instance();
  EXPECT_EQ(Plain::GetInstance(), a);
  a->value = 7;
  // Called directly, this makes the class forget the object without freeing it, so a can still be
  // read below.
  a->OnDestroy();
  Plain* b = Plain::Instance();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->value, 7);  // the forgotten object stays usable by whoever holds it
  EXPECT_EQ(b->value, 0);
}

}  // namespace
}  // namespace Quillmore
