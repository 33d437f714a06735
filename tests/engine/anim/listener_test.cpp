/*
 * Checks callbacks that can be compared, that go quiet when their target is destroyed, and that
 * can be raised as a list. A Listener wraps either an object with a member function or a plain
 * function with an optional owner, and a ListenerList calls its listeners in the order they were
 * added. The later tests change, clear or destroy a list from inside its own raise, where the
 * order of the log shows which listeners each raise still called.
 */
#include "engine/anim/listener.h"

#include <gtest/gtest.h>

#include <memory>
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
  // The negative sign lets a test tell from one log which of the two methods ran.
  void Other(int frame) { heard.push_back(-frame); }
  std::vector<int> heard;
};

class Speaker : public Component {
  ZR5_TYPE(Speaker, Component, "Test.Speaker")
 public:
  virtual void Say(std::string word) { said.push_back("plain " + word); }
  std::vector<std::string> said;
};

class LoudSpeaker : public Speaker {
  ZR5_TYPE(LoudSpeaker, Speaker, "Test.LoudSpeaker")
 public:
  void Say(std::string word) override { said.push_back("loud " + word); }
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
  // A function has no object and method to compare, so identity passes on only by copying. The
  // same lambda written out again below is a different listener.
  const Listener<int> copy = lambda;
  EXPECT_EQ(copy, lambda);
  EXPECT_FALSE(lambda == Listener<int>([a](int f) { a->Heard(f * 10); })) << "a function is only its copies";

  heard(1);
  lambda(2);
  EXPECT_EQ(a->heard, (std::vector<int>{1, 20}));
  Listener<int>()(3);  // the empty listener does nothing
}

TEST_F(ListenerTest, CopiesOfAMemberListenerCallTheOverrideOnTheirObject) {
  auto* loud = SceneObject::Create("loud")->AddComponent<LoudSpeaker>();
  auto* plain = SceneObject::Create("plain")->AddComponent<Speaker>();
  // Bound through the base pointer and the base method, yet the call must reach LoudSpeaker's
  // override.
  Listener<std::string> toLoud(static_cast<Speaker*>(loud), &Speaker::Say);
  const Listener<std::string> toPlain(plain, &Speaker::Say);
  const Listener<std::string> copied = toLoud;
  ListenerList<std::string> list;
  // The copy was taken before this move, so it has to work without the original. The list then
  // reaches the loud speaker twice, and the direct call a third time.
  list.Add(std::move(toLoud));
  list.Add(toPlain);
  list.Add(copied);
  list.Invoke("hi");
  copied("again");
  EXPECT_EQ(loud->said, (std::vector<std::string>{"loud hi", "loud hi", "loud again"}));
  EXPECT_EQ(plain->said, (std::vector<std::string>{"plain hi"}));
}

TEST_F(ListenerTest, AListenerDoesNothingOnceItsObjectOrOwnerIsGone) {
  auto* a = SceneObject::Create("a")->AddComponent<Hearer>();
  SceneObject* owner = SceneObject::Create("owner");
  int calls = 0;
  const Listener<int> member(a, &Hearer::Heard);
  // A lambda gives no hint of which object it depends on, so the owner passed here decides how
  // long it lives. A member listener follows its own object.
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
  // Removing the last equal one instead would leave the order as 2, -2.
  a->heard.clear();
  list.Invoke(2);
  EXPECT_EQ(a->heard, (std::vector<int>{-2, 2})) << "the first equal one went";

  // A listener that removes the others during a raise: they still run in that raise, not in the next.
  ListenerList<int> self;
  int runs = 0;
  const Listener<int> counter([&runs](int) { ++runs; });
  // The first raise still runs the counter after this listener removes it, so runs becomes 1. In
  // the second raise the counter is no longer listed and the removal finds nothing.
  self.Add(Listener<int>([&](int) { self.Remove(counter); }));
  self.Add(counter);
  self.Invoke(0);
  self.Invoke(0);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(list.Remove(Listener<int>()));
  EXPECT_EQ(list.Count(), 2u);
}

// Raises within raises: each calls the listeners listed when it began, whatever the listeners do meanwhile.
TEST_F(ListenerTest, NestedRaisesEachCallWhatWasListedWhenTheyBegan) {
  ListenerList<int> list;
  std::vector<std::string> log;
  const Listener<int> late([&log](int n) { log.push_back("late" + std::to_string(n)); });
  const Listener<int> victim([&log](int n) { log.push_back("victim" + std::to_string(n)); });
  list.Add(Listener<int>([&](int n) {
    log.push_back("first" + std::to_string(n));
    // Only the outermost raise goes on from here. Without this the raise with 2 would add and
    // raise again without end.
    if (n != 1) return;
    list.Add(late);                                                    // not in this raise's list
    list.Invoke(2);                                                    // this one has it, and the victim
    EXPECT_TRUE(list.Remove(victim));                                  // the outer raise still calls it
    EXPECT_FALSE(list.Remove(victim));                                 // already gone
    list.Invoke(3);                                                    // without the victim
    // Adding this many can make the list move its storage while the outer raise is still under
    // way, and that raise must still reach the victim afterwards.
    for (int i = 0; i < 64; ++i) list.Add(Listener<int>([](int) {}));  // the list grows under the raise
  }));
  list.Add(victim);
  list.Invoke(1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"first1", "first2", "victim2", "late2", "first3", "late3", "victim1"}));
  // The first listener, the late one and the 64 empty ones make 66, as the victim is gone.
  EXPECT_EQ(list.Count(), 66u);
  log.clear();
  list.Invoke(4);
  EXPECT_EQ(log, (std::vector<std::string>{"first4", "late4"}));

  // A clear during a raise: the raise goes on with its list, the next one calls nothing.
  int calls = 0;
  ListenerList<int> cleared;
  // This listener goes on to count after clearing the list that holds it, so it must stay alive
  // until it returns. Both listeners count in the first raise and neither in the second, which
  // gives 2.
  cleared.Add(Listener<int>([&](int) {
    cleared.Clear();
    ++calls;
  }));
  cleared.Add(Listener<int>([&](int) { ++calls; }));
  cleared.Invoke(0);
  EXPECT_TRUE(cleared.Empty());
  cleared.Invoke(0);
  EXPECT_EQ(calls, 2);
}

// Destroying the list differs from clearing it: the listeners still waiting are not called. The
// raise with 1 logs 1 and raises 2, which logs 2, destroys the list and logs -2; control then
// returns to the outer call, which logs -1. The second listener would have logged 10 or 20, but
// neither raise gets to it.
TEST_F(ListenerTest, AListDestroyedByItsOwnListenerEndsTheRaise) {
  auto list = std::make_unique<ListenerList<int>>();
  std::vector<int> heard;
  list->Add(Listener<int>([&](int n) {
    heard.push_back(n);
    if (n == 1)
      list->Invoke(2);
    else
      list.reset();
    heard.push_back(-n);  // the running listener outlives its list
  }));
  list->Add(Listener<int>([&](int n) { heard.push_back(n * 10); }));
  list->Invoke(1);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, -2, -1}));
}

}  // namespace
}  // namespace engine
