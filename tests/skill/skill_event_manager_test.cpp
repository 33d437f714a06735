/*
 * Exercises the registry that turns timeline events into handler objects. DoEventNew finds the
 * class by event name, builds a handler from the record, runs its DoNew and appends it to
 * eventList; ClearDeadEvent later destroys those that are dead, and OnClear destroys whatever is
 * left. Two handler classes defined here write their calls to a shared journal, so tests can check
 * order as well as effect. The registry is a singleton and the journal and pending work are
 * globals, so the fixture resets them around each test.
 */
#include "skill/skill_event_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "fight/fight_manager.h"
#include "skill/events/skill_event_types.h"

namespace Zal::Skill {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// What the test handlers did, in order: "new <name>", "destroy <name>", "late <name>".
std::vector<std::string> journal;
// Pending work of the test handlers: run later, as a tween's or a timer's completion would.
std::vector<std::function<void()>> pending;

// A handler that is dead when its record's first flag is false, and that leaves work pending when its
// second flag is set; the pending work reports back only while the handler lives.
class TestProbeEvent : public ISkillEvent {
  ZR5_TYPE(TestProbeEvent, ISkillEvent, "Zal.Skill.TestProbeEvent")

 public:
  static void Describe(engine::TypeBuilder<TestProbeEvent>& t) {
    // The attribute's first argument is the name that an event's EventName must match exactly. The
    // registry builds the handler through the declared constructor, so it has to take an
    // EventRecord.
    t.Attribute(SkillEventAttribute("TestProbe", "")).Constructor<EventRecord>();
  }
  explicit TestProbeEvent(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override {
    journal.push_back("new " + eventData->StrParam0);
    // A false first flag makes the handler dead as soon as it has run. It still stays in eventList
    // until a sweep or a clear removes it.
    isDead = !eventData->BoolParams0;
    if (eventData->BoolParams1)
      pending.push_back([self = engine::Handle<TestProbeEvent>(this)] {
        // The handle turns false once the handler is gone. A captured raw this would dangle here,
        // since the work can run after the registry has dropped the handler.
        if (!self) return;
        self->isDead = true;
        journal.push_back("late " + self->eventData->StrParam0);
      });
  }
  void Destroy() override { journal.push_back("destroy " + eventData->StrParam0); }

  EventRecord eventData;

 private:
  bool isDead = false;
};

// A handler that tells the registry when it dies; its Destroy kills the handler its record names.
class TestChainEvent : public ISkillEvent {
  ZR5_TYPE(TestChainEvent, ISkillEvent, "Zal.Skill.TestChainEvent")

 public:
  static void Describe(engine::TypeBuilder<TestChainEvent>& t) {
    t.Attribute(SkillEventAttribute("TestChain", "")).Constructor<EventRecord>();
  }
  // ReportsDeath announces at construction that this handler will tell the registry of its death
  // through ReportDeath. TestProbeEvent makes no such call, so the tests cover both kinds.
  explicit TestChainEvent(EventRecord e) : eventData(std::move(e)) { ReportsDeath(); }

  // The map doesn't own the handlers, and Destroy doesn't remove their entries. A tag may
  // therefore be looked up only while its handler is alive; SetUp empties the map.
  static inline std::map<std::string, TestChainEvent*> byTag;

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { byTag[eventData->StrParam0] = this; }
  void Destroy() override {
    journal.push_back("destroy " + eventData->StrParam0);
    // Runs in the middle of a sweep, so it changes the state of another handler while the registry
    // is walking its list. A tag without an entry kills nothing.
    if (const auto next = byTag.find(eventData->StrParam1); next != byTag.end()) next->second->Kill();
  }
  void Kill() {
    // The flag is set before the report, so a registry that asks IsDead in response already gets
    // true.
    isDead = true;
    ReportDeath();
  }

  EventRecord eventData;

 private:
  bool isDead = false;
};

// With the defaults a TestProbe handler is dead right after DoNew; pass alive as true for one that
// should survive a sweep. TestChain ignores both flags.
EventRecord Event(std::string name, std::string tag = "", bool alive = false, bool leavesWork = false) {
  auto e = std::make_shared<G_SkillEvent>();
  e->EventName = std::move(name);
  e->StrParam0 = std::move(tag);
  e->BoolParams0 = alive;
  e->BoolParams1 = leavesWork;
  return e;
}

class SkillEventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real and the test handler types are registered before SkillManagerInit, so they are
    // already in the type registry when it runs.
    RegisterSkillEventTypes();
    engine::TypeRegistry::Register<TestProbeEvent>();
    engine::TypeRegistry::Register<TestChainEvent>();
    TestChainEvent::byTag.clear();
    FightManager::SkillManagerInit();
    journal.clear();
    pending.clear();
  }
  void TearDown() override {
    // OnClear calls Destroy on the handlers that are left, and these write to the journal. That is
    // why SetUp empties the journal again for the next test.
    registry().OnClear();
    pending.clear();
    // The time-scale handler, run with a factor of 0, freezes the game's time.
    engine::Time::SetTimeScale(1);
    engine::Engine::Reset();
  }
  static SkillEventManager& registry() { return SkillEventManager::Inst(); }
};

TEST_F(SkillEventManagerTest, TheSeventeenEventNamesSelectTheirHandlerClasses) {
  // The class names are compared in full. The classes numbered 103, 109 and 110 have no Zal.Skill
  // prefix, so the rows must not be made uniform.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"CameraShake", "Zal.Skill.SkillEvent_101_CameraShake"},
      {"TimeScaleEffect", "SkillEvent_103_TimeScale"},
      {"VistrelCamera", "Zal.Skill.SkillEvent_107_VistrelCamera"},
      {"VistrelCameraUsualSkill", "SkillEvent_109_VistrelCameraUsualSkill"},
      {"VistrelCameraBossSkill", "SkillEvent_110_VistrelCameraBossSkill"},
      {"MoveToTarget", "Zal.Skill.SkillEvent_MoveToTarget"},
      {"JumpToTarget", "Zal.Skill.SkillEvent_JumpToTarget"},
      {"JumpBack", "Zal.Skill.SkillEvent_JumpBack"},
      {"GoBack", "Zal.Skill.SkillEvent_GoBack"},
      {"RotateToTarget", "Zal.Skill.SkillEvent_RotateToTarget"},
      {"RotateReset", "Zal.Skill.SkillEvent_RotateReset"},
      {"PlayEffect", "Zal.Skill.SkillEvent_PlayEffect"},
      {"BoneEffect", "Zal.Skill.SkillEvent_BoneEffect"},
      {"PlayAudio", "Zal.Skill.SkillEvent_PlayAudio"},
      {"Trajectory", "Zal.Skill.SkillEvent_Trajectory"},
      {"UseSkill", "Zal.Skill.SkillEvent_UseSkill"},
      {"BeHurtAct", "Zal.Skill.SkillEvent_BeHurtAct"},
  };
  for (const auto& [name, cls] : table) {
    const auto record = registry().GetClassData(std::string_view(name));
    ASSERT_TRUE(record) << name;
    EXPECT_EQ(record->Type->FullName(), cls);
    // Each one is made from its record and runs.
    const std::size_t before = registry().eventList.size();
    // The handlers get a record with default parameters and no entity, so each class has to get
    // through DoNew with a null pointer. Nothing is swept inside the loop, so the list grows by
    // one per row.
    registry().DoEventNew(Event(name), nullptr);
    ASSERT_EQ(registry().eventList.size(), before + 1) << name;
    EXPECT_EQ(registry().eventList.back()->GetType().FullName(), cls);
  }
  EXPECT_FALSE(registry().GetClassData(std::string_view("useskill"))) << "names are case-sensitive";
}

TEST_F(SkillEventManagerTest, AnUnknownNameIsLoggedAndTheFramesOtherEventsStillRun) {
  LogCapture log;
  // The unknown names stand between two valid events, so the second probe runs only if a failed
  // lookup doesn't end the series. The name testprobe differs from a registered one in case alone.
  for (const auto& e : {Event("TestProbe", "a", true), Event("NoSuchEvent"), Event("testprobe"),
                        Event("TestProbe", "b", true)})
    registry().DoEventNew(e, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"new a", "new b"}));
  EXPECT_EQ(registry().eventList.size(), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "未找到技能事件:NoSuchEvent"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "未找到技能事件:testprobe"));
}

TEST_F(SkillEventManagerTest, TheSweepDestroysDeadHandlersFromTheLastToTheFirstAndClearingDestroysTheRest) {
  // The same event twice: two independent handlers.
  const EventRecord twice = Event("TestProbe", "d1");
  registry().DoEventNew(twice, nullptr);
  registry().DoEventNew(Event("TestProbe", "alive", true), nullptr);
  registry().DoEventNew(twice, nullptr);
  registry().DoEventNew(Event("TestProbe", "d3"), nullptr);
  ASSERT_EQ(registry().eventList.size(), 4u);
  EXPECT_NE(registry().eventList[0], registry().eventList[2]);
  journal.clear();
  registry().ClearDeadEvent();
  // The list was d1, alive, d1, d3. Walking from the back removes index 3, then 2, passes the
  // living one at 1 and removes 0; removing from the back leaves the indexes still to be visited
  // unchanged.
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy d3", "destroy d1", "destroy d1"}));
  ASSERT_EQ(registry().eventList.size(), 1u);
  journal.clear();
  registry().DoEventNew(Event("TestProbe", "dead"), nullptr);
  // Clearing doesn't ask IsDead: it walks from the front and destroys the living handler at index
  // 0 as well as the dead one behind it.
  registry().OnClear();
  EXPECT_EQ(journal, (std::vector<std::string>{"new dead", "destroy alive", "destroy dead"}))
      << "in list order, dead or alive";
  EXPECT_TRUE(registry().eventList.empty());
}

TEST_F(SkillEventManagerTest, AHandlerKilledByADestroyIsSweptInOrderIfTheSweepHasNotPassedIt) {
  // a..e in creation order; d's Destroy kills a (not reached yet), a's kills b (passed already), e's kills c.
  for (const auto& [tag, kills] : std::vector<std::pair<std::string, std::string>>{
           {"a", "b"}, {"b", ""}, {"c", ""}, {"d", "a"}, {"e", "c"}}) {
    const EventRecord e = Event("TestChain", tag);
    e->StrParam1 = kills;
    registry().DoEventNew(e, nullptr);
  }
  // d is killed before e, yet e is destroyed first: the order comes from the position in the list
  // and not from the order of the reports.
  TestChainEvent::byTag.at("d")->Kill();
  TestChainEvent::byTag.at("e")->Kill();
  // The sweep destroys e, which kills c; then d, which kills a; then c. It passes b, still alive,
  // and destroys a, which kills b. As b already lies behind the sweep, it stays in the list for
  // the next one.
  registry().ClearDeadEvent();
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy e", "destroy d", "destroy c", "destroy a"}));
  EXPECT_EQ(registry().eventList.size(), 1u);
  journal.clear();
  registry().ClearDeadEvent();
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy b"})) << "the next sweep";
  EXPECT_TRUE(registry().eventList.empty());
}

TEST_F(SkillEventManagerTest, ADestroyedHandlerIgnoresTheLateCompletionOfItsWork) {
  registry().DoEventNew(Event("TestProbe", "kept", true, true), nullptr);
  registry().DoEventNew(Event("TestProbe", "cleared", true, true), nullptr);
  // Erasing the entry drops the handler without calling Destroy, so the work it left behind is the
  // only thing that could still write to the journal.
  registry().eventList.erase(registry().eventList.begin() + 1);  // as OnClear would drop it
  journal.clear();
  // Both pieces of work run. The one for the erased handler finds its handle empty and returns, so
  // only the kept handler reports and marks itself dead.
  for (auto& work : pending) work();
  EXPECT_EQ(journal, (std::vector<std::string>{"late kept"}));
  // GetActiveEvent leaves out dead handlers, although this one remains in eventList until the
  // sweep below.
  ASSERT_EQ(registry().GetActiveEvent<TestProbeEvent>().size(), 0u) << "the kept one is dead now";
  registry().ClearDeadEvent();
  EXPECT_TRUE(registry().eventList.empty());
}

}  // namespace
}  // namespace Zal::Skill
