/*
 * Checks the Lua-side beats, lists of listeners that C++ raises for each fixed step, update and
 * late update. A LuaLooper component ties a Lua state to the engine's frames; without one the
 * listeners stay silent, though a beat can also be raised directly. Listeners append words to a
 * Lua table, and the tests compare the joined text.
 */
#include "engine/lua/lua_beat.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"

namespace {

using zr5::test::Eval;

class LuaBeatTest : public ::testing::Test {
 protected:
  LuaBeatTest() {
    // Obj:Update reads self.name, so its mark also proves that the object was passed along.
    lua.DoString(R"(
      trace = {}
      function mark(what) trace[#trace + 1] = what end
      Obj = { name = "obj" }
      function Obj:Update() mark(self.name .. ":update") end
    )");
  }
  ~LuaBeatTest() override {
    // Closed by hand because the member itself is destroyed only after this body, and so after the
    // reset.
    lua.Close();
    engine::Engine::Reset();
  }
  std::string Trace() { return Eval<std::string>(lua, "table.concat(trace, ' ')"); }

  engine::LuaState lua;
};

TEST_F(LuaBeatTest, BeatsAreRaisedInFrameOrderFromTheFrameAfterTheLooperStarts) {
  lua.DoString(R"(
    UpdateBeat:Add(function() mark("u") end)
    LateUpdateBeat:Add(function() mark("l") end)
    FixedUpdateBeat:Add(function() mark("f") end)
    UpdateBeat:Add(Obj.Update, Obj)
  )");
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(Trace(), "");  // no looper yet

  engine::SceneObject::Create("lua")->AddComponent<engine::LuaLooper>()->SetState(lua);
  // One fixed step of 0.02 s per frame of 0.02 s: fixed, update, late in that order.
  engine::Engine::Get().Step(0.02f);
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(Trace(), "f u obj:update l f u obj:update l");

  // Removal names both the function and the object it was added with.
  lua.DoString("trace = {}; UpdateBeat:Remove(Obj.Update, Obj)");
  engine::Engine::Get().Step(0.01f);  // no fixed step due yet
  EXPECT_EQ(Trace(), "u l");
}

TEST_F(LuaBeatTest, ListenersChangedDuringARaiseAndFailingListeners) {
  lua.DoString(R"(
    function second() mark("second") end
    function first()
      mark("first")
      UpdateBeat:Remove(second)
      UpdateBeat:Add(function() mark("late") end)
    end
    function broken() error("listener broke") end
    UpdateBeat:Add(first)
    UpdateBeat:Add(broken)
    UpdateBeat:Add(second)
  )");
  engine::LogCapture log;
  lua.UpdateBeat().Raise();
  EXPECT_EQ(Trace(), "first");  // second was removed in the raise; late joins from the next one
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "UpdateBeat: chunk:8: listener broke"));
  lua.DoString("trace = {}; UpdateBeat:Remove(first)");
  lua.UpdateBeat().Raise();
  EXPECT_EQ(Trace(), "late");
  // The failing listener and the one added during the first raise are left.
  EXPECT_EQ(lua.UpdateBeat().Count(), 2u);
  EXPECT_NE(zr5::test::ErrorOf(lua, "UpdateBeat:Add(nil)").find("UpdateBeat:Add takes a function"),
            std::string::npos);
}

TEST_F(LuaBeatTest, ALooperOfAClosedStateRaisesNothing) {
  engine::SceneObject::Create("lua")->AddComponent<engine::LuaLooper>()->SetState(lua);
  lua.DoString("UpdateBeat:Add(function() mark('u') end)");
  // The looper is still attached to a live object when its state closes.
  lua.Close();
  engine::LogCapture log;
  engine::Engine::Get().Step(0.02f);  // nothing to raise, nothing to crash
  EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Exception), 0u);
}

}  // namespace
