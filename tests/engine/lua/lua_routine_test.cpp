/*
 * Runs script coroutines on the engine's frame loop and checks when they resume and what ends
 * them. Routine.Start runs a function at once up to its first wait, and each Engine::Step may then
 * resume it. Scripts call mark, which appends a label and the current frame number to the global
 * trace, so one string records both order and timing. Routines depend on the component set as the
 * routine host and on the open Lua state; they end with either, on a stop request or on their own
 * error.
 */
#include "engine/lua/lua_routine.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"

namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

// An empty component is enough: routines need only something that can be active or inactive to
// belong to.
class Host : public engine::Component {
  ZR5_TYPE(Host, engine::Component, "Demo.Host")
};

struct Clock {};

class LuaRoutineTest : public ::testing::Test {
 protected:
  LuaRoutineTest() {
    object = engine::SceneObject::Create("lua");
    host = object->AddComponent<Host>();
    // Must come before any Routine.Start, which raises an error while no host is set.
    lua.SetRoutineHost(host);
    engine::LuaClass<Clock>(lua, "Clock").Static("Frame", [] { return engine::Time::FrameCount(); });
    lua.DoString("trace = {}; function mark(what) trace[#trace + 1] = what .. '@' .. Clock.Frame() end");
  }
  // Closes the state while the engine and the host still exist, since its routines are tied to
  // both. The reset then matters to the next test: the traces count from frame 0, and the time
  // scale is shared by the whole process.
  ~LuaRoutineTest() override {
    lua.Close();
    engine::Engine::Reset();
  }
  std::string Trace() { return Eval<std::string>(lua, "table.concat(trace, ' ')"); }
  void Steps(int count, float dt = 0.1f) {
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(dt);
  }

  // Plain pointers that the fixture never deletes.
  engine::SceneObject* object;
  Host* host;
  engine::LuaState lua;
};

TEST_F(LuaRoutineTest, RoutinesWaitFramesAndScaledSeconds) {
  lua.DoString(R"(
    Routine.Start(function(a, b)
      mark("start:" .. a .. b)
      Routine.WaitFrames(2)
      mark("frames")
      coroutine.yield()
      mark("next")
      Routine.WaitSeconds(0.25)
      mark("seconds")
    end, "x", "y")
  )");
  EXPECT_EQ(Trace(), "start:xy@0");  // runs to its first wait at once
  // The frame number goes up after routines have run, so the first step still marks @0 and the
  // second @1. WaitFrames(2) therefore resumes in the second step, at frame 1, and a bare yield
  // one step later, at frame 2.
  Steps(1);
  EXPECT_EQ(Trace(), "start:xy@0");
  Steps(1);
  EXPECT_EQ(Trace(), "start:xy@0 frames@1");
  Steps(1);
  EXPECT_EQ(Trace(), "start:xy@0 frames@1 next@2");
  // 0.25 s of scaled time at half speed, 0.05 s per frame: the fifth frame after the wait began.
  engine::Time::SetTimeScale(0.5f);
  // The wait began in frame 2. Frames 3 to 6 add up to 4 * 0.05 = 0.20 s, still short of 0.25;
  // frame 7 reaches it.
  Steps(4);
  EXPECT_EQ(Trace(), "start:xy@0 frames@1 next@2");
  Steps(1);
  EXPECT_EQ(Trace(), "start:xy@0 frames@1 next@2 seconds@7");
  EXPECT_EQ(engine::Engine::Get().Routines().Count(), 0u);
}

TEST_F(LuaRoutineTest, RoutinesStopOnRequestWithTheirHostAndOnErrors) {
  engine::LogCapture log;
  lua.DoString(R"(
    ticker = Routine.Start(function() while true do mark("tick"); coroutine.yield() end end)
    Routine.Start(function() Routine.WaitFrames(1); local t = nil; t.x = 1 end)
    Routine.Start(function() while true do Routine.WaitFrames(1); mark("hosted") end end)
  )");
  Steps(1);
  // The ticker marks once at Start and once in the step, both in frame 0. The second routine fails
  // in that same step, yet the one started after it still runs, so an error ends only its own
  // routine.
  EXPECT_EQ(Trace(), "tick@0 tick@0 hosted@0");
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Exception, "Script routine: chunk:3: attempt to index local 't'"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "stack traceback:"));

  // Stopping a routine twice, or stopping nil, does nothing. Replacing trace works because mark
  // looks up the global on each call.
  lua.DoString("trace = {}; Routine.Stop(ticker); Routine.Stop(ticker); Routine.Stop(nil)");
  Steps(1);
  EXPECT_EQ(Trace(), "hosted@1");

  // Deactivating the host stops the rest; a new routine on an inactive host does not start.
  object->SetActive(false);
  lua.DoString("trace = {}");
  Steps(1);
  EXPECT_EQ(Trace(), "");
  EXPECT_TRUE(Eval<bool>(lua, "Routine.Start(function() mark('never') end) == nil"));
  EXPECT_EQ(Trace(), "");
}

TEST_F(LuaRoutineTest, RoutinesCallIntoCppThatCallsBackIntoScripts) {
  // C++ runs script functions on the main thread while a routine's coroutine is the running one.
  engine::LuaClass<Clock>(lua, "Clock").Static("Relay", [](engine::LuaFunction f, int x) {
    return f.Call<int>(x);
  });
  lua.DoString(R"(
    Routine.Start(function()
      for i = 1, 3 do
        mark("got" .. Clock.Relay(function(x) return x * 10 end, i))
        Routine.WaitFrames(1)
      end
    end)
  )");
  // The first result is marked at Start, the next two in steps one and two; the third step lets
  // the loop finish.
  Steps(3);
  EXPECT_EQ(Trace(), "got10@0 got20@0 got30@1");
}

TEST_F(LuaRoutineTest, WaitsOutsideARoutineAndAMissingHostAreErrors) {
  EXPECT_EQ(ErrorOf(lua, "Routine.WaitFrames(1)"), "test:1: Routine.WaitFrames waits only inside a routine");
  EXPECT_EQ(ErrorOf(lua, "Routine.Start(5)"),
            "test:1: bad argument #1 to 'Routine.Start' (function expected, got number)");
  lua.SetRoutineHost(nullptr);
  EXPECT_EQ(ErrorOf(lua, "Routine.Start(function() end)"),
            "test:1: Routine.Start: the script state has no routine host");
}

TEST_F(LuaRoutineTest, ClosingTheStateEndsItsRoutines) {
  lua.DoString("Routine.Start(function() while true do coroutine.yield() end end)");
  EXPECT_EQ(engine::Engine::Get().Routines().Count(), 1u);
  lua.Close();
  // The count is read after a step, which must also get by with a routine whose Lua state is
  // already closed.
  Steps(1);
  EXPECT_EQ(engine::Engine::Get().Routines().Count(), 0u);
}

}  // namespace
