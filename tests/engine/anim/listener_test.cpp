#include "engine/anim/listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

class Hearer : public Component {
  ZR5_TYPE(Hearer, Component, "Test.Hearer")
 public:
  void Heard(int frame) { heard.push_back(frame); }
  void Other(int frame) { heard.push_back(-frame); }
  std::vector<int> heard;
};

class ListenerTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(ListenerTest, ListenersOfOneObjectAndMethodAreEqual) {
  auto* a = SceneObject::Create("a")->AddComponent<Hearer>();
  auto* b = SceneObject::Create("b")->AddComponent<Hearer>();
  const Listener<int> heard(a, &Hearer::Heard);
  EXPECT_EQ(heard, Listener<int>(a, &Hearer::Heard));
  EXPECT_FALSE(heard == Listener<int>(a, &Hearer::Other)) << "another method";
  EXPECT_FALSE(heard == Listener<int>(b, &Hearer::Heard)) << "another object";
  EXPECT_FALSE(heard == Listener<int>()) << "the empty listener";

  const Listener<int> lambda([a](int f) { a->Heard(f * 10); });
  const Listener<int> copy = lambda;
  EXPECT_EQ(copy, lambda);
  EXPECT_FALSE(lambda == Listener<int>([a](int f) { a->Heard(f * 10); })) << "a function is only its copies";

  heard(1);
  lambda(2);
  EXPECT_EQ(a->heard, (std::vector<int>{1, 20}));
  Listener<int>()(3);  // the empty listener does nothing
}

TEST_F(ListenerTest, AListenerDoesNothingOnceItsObjectOrOwnerIsGone) {
  auto* a = SceneObject::Create("a")->AddComponent<Hearer>();
  SceneObject* owner = SceneObject::Create("owner");
  int calls = 0;
  const Listener<int> member(a, &Hearer::Heard);
  const Listener<int> owned([&calls](int) { ++calls; }, owner);
  EXPECT_TRUE(member.IsAlive());
  EXPECT_TRUE(owned.IsAlive());
  DestroyImmediate(a->GetSceneObject());
  DestroyImmediate(owner);
  EXPECT_FALSE(member.IsAlive());
  EXPECT_FALSE(owned.IsAlive());
  member(1);
  owned(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(member, member) << "identity does not depend on liveness";
}

TEST_F(ListenerTest, AListRaisesInOrderRemovesTheFirstEqualOneAndRaisesASnapshot) {
  auto* a = SceneObject::Create("a")->AddComponent<Hearer>();
  ListenerList<int> list;
  const Listener<int> heard(a, &Hearer::Heard);
  list.Add(heard);
  list.Add(Listener<int>(a, &Hearer::Other));
  list.Add(heard);  // twice: runs twice
  list.Invoke(1);
  EXPECT_EQ(a->heard, (std::vector<int>{1, -1, 1}));

  EXPECT_TRUE(list.Remove(Listener<int>(a, &Hearer::Heard)));
  a->heard.clear();
  list.Invoke(2);
  EXPECT_EQ(a->heard, (std::vector<int>{-2, 2})) << "the first equal one went";

  // A listener that removes the others during a raise: they still run in that raise, not in the next.
  ListenerList<int> self;
  int runs = 0;
  const Listener<int> counter([&runs](int) { ++runs; });
  self.Add(Listener<int>([&](int) { self.Remove(counter); }));
  self.Add(counter);
  self.Invoke(0);
  self.Invoke(0);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(list.Remove(Listener<int>()));
  EXPECT_EQ(list.Count(), 2u);
}

}  // namespace
}  // namespace engine
