/*
 * Exercises the LuaHelper functions both directly from C++ and through the bindings, so that a
 * script and native code are shown to get the same results. Managers are added to the facade and
 * must come back as the same pointers on both sides. Callbacks are wrapped, called, and called
 * again after their Lua function is released, with log captures proving what is and isn't written.
 * Point conversions run against a small scene with two cameras and a canvas, then against missing
 * cameras and canvases, which must give zero.
 */
#include "startup/lua_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_types.h"
#include "core/facade.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "network/network_manager.h"
#include "startup/lua_bindings.h"
#include "startup/scene_stage_manager.h"
#include "support/lua_eval.h"
#include "support/vector_expect.h"

namespace Brimwick {
namespace {

using zr5::test::Eval;

// Unlike a full start-up, this only binds the types to a bare Lua state; a test adds the managers
// or scene objects it needs.
class LuaHelperTest : public ::testing::Test {
 protected:
  LuaHelperTest() { BindAll(lua); }
  // Runs before the lua member is destroyed, so the engine is reset while the Lua state is still
  // open.
  void TearDown() override { engine::Engine::Reset(); }

  engine::LuaState lua;
};

TEST_F(LuaHelperTest, ManagersComeFromTheFacade) {
  // A missing manager is a null pointer in C++ and nil in Lua, not an error, so callers have to
  // test for it.
  EXPECT_EQ(LuaHelper::GetSceneManager(), nullptr) << "before the start-up command";
  EXPECT_TRUE(Eval<bool>(lua, "LuaHelper.GetSceneManager() == nil and LuaHelper.GetSoundManager() == nil"));
  auto* sound = AppFacade::Instance().AddManager<SoundManager>();
  auto* timers = AppFacade::Instance().AddManager<TimerManager>();
  auto* stages = AppFacade::Instance().AddManager<SceneStageManager>();
  auto* net = AppFacade::Instance().AddManager<NetworkManager>();
  EXPECT_EQ(LuaHelper::GetSoundManager(), sound);
  EXPECT_EQ(LuaHelper::GetTimerManager(), timers);
  EXPECT_EQ(LuaHelper::GetSceneManager(), stages);
  EXPECT_EQ(LuaHelper::GetNetManager(), net);
  // No GameManager was added, so this getter stays null beside the four that now answer.
  EXPECT_EQ(LuaHelper::GetGameManager(), nullptr);
  lua.DoString(R"(
    r = { LuaHelper.GetSoundManager(), LuaHelper.GetTimerManager(), LuaHelper.GetSceneManager(),
          LuaHelper.GetNetManager(), LuaHelper.GetGameManager() }
  )");
  // Comparing pointers shows that the script was handed the facade's own object and not a copy.
  EXPECT_EQ(Eval<SoundManager*>(lua, "r[1]"), sound);
  EXPECT_EQ(Eval<TimerManager*>(lua, "r[2]"), timers);
  EXPECT_EQ(Eval<SceneStageManager*>(lua, "r[3]"), stages);
  EXPECT_EQ(Eval<NetworkManager*>(lua, "r[4]"), net);
  EXPECT_TRUE(Eval<bool>(lua, "r[5] == nil"));
  // The network manager is fetched again once the remembered one is gone.
  AppFacade::Instance().RemoveManager<NetworkManager>();
  // A frame passes between the removal and the new add, so that the old manager is gone when
  // GetNetManager next looks.
  engine::Engine::Get().Step(0.1f);
  auto* again = AppFacade::Instance().AddManager<NetworkManager>();
  EXPECT_EQ(LuaHelper::GetNetManager(), again);
}

TEST_F(LuaHelperTest, TypesActionsAndPassThroughCallbacks) {
  RegisterCoreTypes();  // as the boot does
  // The lookup takes the qualified name, while Name() gives the short one; FullName, read by the
  // script below, gives the qualified name back.
  const engine::TypeInfo* type = LuaHelper::GetType("Brimwick.SoundManager");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->Name(), "SoundManager");
  EXPECT_EQ(LuaHelper::GetType("No.Such"), nullptr);
  EXPECT_EQ(Eval<std::string>(lua, "LuaHelper.GetType('Brimwick.TimerManager').FullName"),
            "Brimwick.TimerManager");
  EXPECT_TRUE(Eval<bool>(lua, "LuaHelper.GetType('nothing') == nil"));

  lua.DoString(R"(
    calls = 0
    act = LuaHelper.Action(function() calls = calls + 1 end)
    act()
  )");
  EXPECT_EQ(Eval<int>(lua, "calls"), 1);
  engine::LuaFunction f = lua.GetFunction("act");
  // Wraps a value that LuaHelper.Action itself returned to the script, so this also covers an
  // action around an action. The count goes from 1 to 2.
  std::function<void()> action = LuaHelper::Action(lua.GetFunction("act"));
  action();
  EXPECT_EQ(Eval<int>(lua, "calls"), 2);
  // Adds 10 instead of 1, so a call that wrongly got through after the release would show as 12.
  lua.DoString("function fn() calls = calls + 10 end");
  engine::LuaFunction fn = lua.GetFunction("fn");
  std::function<void()> released = LuaHelper::Action(fn);
  // The release comes after the action was made: the action must notice it when called, not only
  // when built.
  fn.Release();
  engine::LogCapture quiet;
  released();  // a released function: nothing happens, nothing is logged
  EXPECT_EQ(Eval<int>(lua, "calls"), 2);
  EXPECT_TRUE(quiet.Entries().empty());

  engine::LogCapture log;
  // The raw string leaves the escapes for Lua to decode, which gives three bytes starting with a
  // zero. The binding has to carry them by length.
  lua.DoString(R"(
    LuaHelper.OnCallLuaFunc("\0\1\2", function(bytes) got = bytes end)
    LuaHelper.OnJsonCallFunc('{"token":"secret"}', function(text) json = text end)
  )");
  // The length 3 is given because a plain literal would end at its first zero byte.
  EXPECT_EQ(Eval<std::string>(lua, "got"), std::string("\0\1\2", 3));
  EXPECT_EQ(Eval<std::string>(lua, "json"), R"({"token":"secret"})");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "OnCallLuaFunc length:>>3"));
  // The logged text has to match letter for letter, including its spelling. The 18 is the
  // character count of the JSON text.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "OnJsonCallback lenght:>>18"));
  EXPECT_FALSE(log.Contains("secret")) << "the payload is never logged";
  log.Clear();
  // fn was released above, so the bytes have no receiver; the single entry is the length line,
  // with no error beside it.
  LuaHelper::OnCallLuaFunc({1, 2}, fn);
  EXPECT_EQ(log.Entries().size(), 1u) << "a released function: only the length";
}

TEST_F(LuaHelperTest, PointsBetweenTheUiAndTheWorld) {
  // A UI camera over a screen-space canvas, and a main camera looking along +z from z = -10.
  engine::SceneObject* uiCamObject = engine::SceneObject::Create("UICamera");
  auto* uiCam = uiCamObject->AddComponent<engine::Camera>();
  uiCam->orthographic = true;
  uiCamObject->GetTransform()->SetPosition(engine::Vector3(0, 0, -100));
  engine::SceneObject* mainObject = engine::SceneObject::Create("Main");
  // The tag is what makes this camera the main one; the assertion on Camera::Main() below guards
  // the set-up.
  mainObject->SetTag("MainCamera");
  auto* main = mainObject->AddComponent<engine::Camera>();
  mainObject->GetTransform()->SetPosition(engine::Vector3(0, 0, -10));
  engine::SceneObject* canvasObject = engine::SceneObject::Create("Canvas");
  canvasObject->AddComponent<engine::RectTransform>();
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = uiCam;
  canvas->UpdateRootRect();  // a root canvas stands in front of its camera once placed
  engine::SceneObject* widget = engine::SceneObject::Create("Widget", canvasObject->GetTransform());
  // Set in world space after the canvas was placed, so that placing the canvas can't carry the
  // widget away from the origin.
  widget->GetTransform()->SetPosition(engine::Vector3(0, 0, 0));
  ASSERT_EQ(engine::Camera::Main(), main);

  // The centre of the screen maps to the centre whichever way.
  const engine::Vector3 world = LuaHelper::UIToWorldPoint(widget);
  EXPECT_NEAR(world.x, 0.0f, 1e-3);
  EXPECT_NEAR(world.y, 0.0f, 1e-3);
  // The camera is not rotated, so its forward is (0, 0, 1) and z is 1 x 50. Its own position is
  // not added, which would give 40.
  EXPECT_FLOAT_EQ(world.z, 50.0f) << "the main camera's forward z x 50";
  // This form takes no camera and uses the main one. The world origin lies on that camera's axis,
  // so it lands at the canvas centre.
  const engine::Vector2 ui = LuaHelper::WorldToUIPoint(widget, engine::Vector3(0, 0, 0));
  EXPECT_NEAR(ui.x, 0.0f, 1e-3);
  EXPECT_NEAR(ui.y, 0.0f, 1e-3);
  // Measured against itself, the widget has to lie at its own origin.
  const engine::Vector2 local = LuaHelper::UIToLocalPoint(widget, widget);
  EXPECT_NEAR(local.x, 0.0f, 1e-3);
  // A world point right of the main camera's axis lands right of the canvas centre.
  EXPECT_GT(LuaHelper::WorldToUIPoint(main, widget, engine::Vector3(1, 0, 0)).x, 0.0f);

  // No camera, or no canvas: (0, 0).
  engine::SceneObject* loose = engine::SceneObject::Create("Loose");
  // The world point is deliberately off centre, so a zero result comes from the missing camera and
  // not from the geometry.
  EXPECT_EQ(LuaHelper::WorldToUIPoint(nullptr, widget, engine::Vector3(1, 2, 3)), engine::Vector2(0, 0));
  EXPECT_EQ(LuaHelper::WorldToUIPoint(main, loose, engine::Vector3(1, 2, 3)), engine::Vector2(0, 0));
  EXPECT_EQ(LuaHelper::UIToLocalPoint(loose, widget), engine::Vector2(0, 0));
  EXPECT_EQ(LuaHelper::UIToWorldPoint(loose), engine::Vector3(0, 0, 0));

  // WorldToUIPoint has a two- and a three-argument form, and the binding must tell them apart even
  // when the camera is nil.
  lua.DoString(R"(
    function points(widget, cam, loose)
      local w = LuaHelper.UIToWorldPoint(widget)
      local a = LuaHelper.WorldToUIPoint(widget, Vector3.New(0, 0, 0))
      local b = LuaHelper.WorldToUIPoint(nil, widget, Vector3.New(1, 2, 3))
      local c = LuaHelper.WorldToUIPoint(cam, loose, Vector3.New(1, 2, 3))
      local d = LuaHelper.UIToLocalPoint(widget, widget)
      return w.z == 50 and math.abs(a.x) < 1e-3 and b.x == 0 and c.y == 0 and math.abs(d.y) < 1e-3
    end
  )");
  EXPECT_TRUE(lua.GetFunction("points").Call<bool>(widget, main, loose));
}

}  // namespace
}  // namespace Brimwick
