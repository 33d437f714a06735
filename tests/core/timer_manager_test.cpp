#include "core/timer_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_lua.h"
#include "core/facade.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

using zr5::test::Eval;

class TimerManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Engine::Reset(); }

  // Half-second frames up to `seconds` since start.
  void Until(float seconds) {
    while (engine::Time::TimeSinceStart() + 0.25f < seconds) engine::Engine::Get().Step(0.5f);
  }
  // Records the scaled time of each call under its name.
  UpdateFunc Record(std::string name) {
    return [this, name] { calls.push_back(name + "@" + std::to_string(engine::Time::TimeSinceStart())); };
  }
  static std::string At(const char* name, float t) { return std::string(name) + "@" + std::to_string(t); }

  TimerManager* timers = AppFacade::Instance().AddManager<TimerManager>();
  engine::SceneObject* go = engine::SceneObject::Create("panel");
  std::vector<std::string> calls;
};

TEST_F(TimerManagerTest, OneShotTimersOnOneObjectShareItsFunction) {
  // A (2 s, f), then a second later A again (2 s, g): g runs twice, f never.
  timers->AddTimer(go, "A", 2.0f, Record("f"));
  Until(1.0f);
  timers->AddTimer(nullptr, "A", 2.0f, Record("g"));  // a known name needs no object
  Until(4.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{At("g", 2.0f), At("g", 3.0f)}));
  EXPECT_EQ(go->GetComponents<LuaTimerBehaviour>().size(), 1u);

  // A (1 s, f) and B (2 s, g) on one object: g runs at 1 s and at 2 s.
  calls.clear();
  engine::SceneObject* other = engine::SceneObject::Create("other");
  timers->AddTimer(other, "B1", 1.0f, Record("f"));
  timers->AddTimer(other, "B2", 2.0f, Record("g"));
  Until(7.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{At("g", 5.0f), At("g", 6.0f)}));
}

TEST_F(TimerManagerTest, RemovingAOneShotTimerDoesNotCancelIt) {
  timers->AddTimer(go, "A", 1.0f, Record("f"));
  timers->RemoveTimer("A");
  Until(2.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{At("f", 1.0f)}));
  // The name is free again: a new one-shot needs the object.
  engine::LogCapture log;
  timers->AddTimer(nullptr, "A", 1.0f, Record("g"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AddTimer A"));
}

TEST_F(TimerManagerTest, RepeatingTimersRunUntilRemovedOrTheirObjectGoes) {
  timers->AddRepeatingTimer(go, "R", 1.0f, 0.5f, Record("r"));
  timers->AddRepeatingTimer(go, "R", 0.5f, 0.5f, Record("other"));  // a known name: nothing changes
  Until(2.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{At("r", 1.0f), At("r", 1.5f), At("r", 2.0f)}));
  timers->RemoveRepeatingTimer("R");
  timers->RemoveRepeatingTimer("R");  // unknown now: nothing
  Until(4.0f);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_TRUE(go->GetComponents<LuaTimerBehaviour>().empty());

  // Each repeating timer has a component of its own; destroying the object ends them all.
  calls.clear();
  timers->AddRepeatingTimer(go, "S", 0.5f, 0.5f, Record("s"));
  timers->AddRepeatingTimer(go, "T", 0.5f, 0.5f, Record("t"));
  EXPECT_EQ(go->GetComponents<LuaTimerBehaviour>().size(), 2u);
  Until(4.5f);
  engine::DestroyImmediate(go);
  Until(6.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{At("s", 4.5f), At("t", 4.5f)}));
  // Its names count as unknown once the component is gone, so they can be added again.
  engine::SceneObject* again = engine::SceneObject::Create("again");
  timers->AddRepeatingTimer(again, "S", 0.5f, 0.5f, Record("s2"));
  Until(6.5f);
  EXPECT_EQ(calls.back(), At("s2", 6.5f));
}

TEST_F(TimerManagerTest, RemovingAOneShotAsRepeatingDropsItsPendingCall) {
  timers->AddTimer(go, "A", 1.0f, Record("f"));
  timers->RemoveRepeatingTimer("A");
  Until(2.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(go->GetComponents<LuaTimerBehaviour>().empty());
}

class Target : public ITimerBehaviour {
 public:
  void TimerUpdate() override { ++updates; }
  int updates = 0;
};

TEST_F(TimerManagerTest, TheTargetListTicksWhatIsNeitherStoppedNorRemoved) {
  auto a = std::make_shared<Target>();
  auto b = std::make_shared<Target>();
  auto infoA = std::make_shared<TimerInfo>("A", a);
  auto infoB = std::make_shared<TimerInfo>("B", b);
  timers->Run();  // empty: nothing
  timers->AddTimerEvent(infoA);
  timers->AddTimerEvent(infoA);
  timers->AddTimerEvent(infoB);
  EXPECT_EQ(timers->Objects().size(), 2u);
  timers->StartTimer(1.0f);
  EXPECT_FLOAT_EQ(timers->Interval(), 1.0f);
  engine::Engine::Get().Step(0.5f);  // Run at once
  EXPECT_EQ(a->updates, 1);
  timers->StopTimerEvent(infoB);
  timers->ResumeTimerEvent(infoB);  // clears the removal mark only
  Until(2.0f);
  EXPECT_EQ(a->updates, 3);
  EXPECT_EQ(b->updates, 1);
  EXPECT_EQ(infoA->tick, 3);
  EXPECT_EQ(timers->Objects().size(), 2u) << "a stopped entry stays listed";
  timers->RemoveTimerEvent(infoA);
  timers->ResumeTimerEvent(infoA);
  timers->RemoveTimerEvent(infoA);
  Until(3.0f);
  EXPECT_EQ(a->updates, 3);
  EXPECT_EQ(timers->Objects().size(), 1u);
  timers->StopTimer();
  a.reset();
  timers->Run();  // a target that is gone is skipped
}

TEST_F(TimerManagerTest, ScriptsAddAndRemoveTimers) {
  engine::LuaState lua;
  engine::BindEngine(lua);
  BindCore(lua);
  lua.DoString(R"(
    log = {}
    function setup(timers, go)
      timers:AddTimer(go, "once", 1, function() log[#log + 1] = "once" end)
      timers:AddRepeatingTimer(go, "tick", 0.5, 0.5, TimerManager.UpdateFunc(function() log[#log + 1] = "tick" end))
      timers:RemoveTimer("once")  -- still runs
      T, G = timers, go
    end
    function stop() T:RemoveRepeatingTimer("tick") end
  )");
  lua.DoString("TimerManager = Brimwick.TimerManager");
  lua.GetFunction("setup").Call(timers, go);
  Until(1.0f);
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(log, ' ')"), "tick once tick");
  lua.GetFunction("stop").Call();
  Until(2.0f);
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(log, ' ')"), "tick once tick");
  EXPECT_FALSE(Eval<bool>(lua, "pcall(TimerManager.UpdateFunc, nil)"));

  // A script error inside a timer function is logged by the engine's call.
  lua.DoString(R"(T:AddTimer(G, "bad", 0.5, function() error("boom") end))");
  engine::LogCapture log;
  Until(3.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "boom"));
}

}  // namespace
}  // namespace Brimwick
