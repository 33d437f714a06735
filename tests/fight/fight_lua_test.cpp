/*
 * Drives a RoleAction from Lua against real animation clips and checks what scripts see of it:
 * state numbers, clip lookups, the finish callback and the current state. The fixture binds the
 * engine and the fight API into one Lua state and builds a unit whose child model carries three
 * short clips. The test defines its Lua functions, then alternates calls into them with fixed
 * engine steps; script globals such as `finished` and `held` carry the results back to C++. The
 * parts run in order, each starting from the state the one before it left.
 */
#include "fight/fight_lua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "fight/pose/pose_types.h"
#include "fight/pose/role_action.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

using zr5::test::Eval;

class FightLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QV::Ostrel::RegisterPoseTypes();
    engine::BindEngine(lua);
    BindFight(lua);
    unit = engine::SceneObject::Create("unit");
    model = engine::SceneObject::Create("model", unit->GetTransform());
    auto* animation = model->AddComponent<engine::Animation>();
    for (auto [name, length] : {std::pair{"idle", 0.5f}, std::pair{"hurt", 0.3f}, std::pair{"die", 0.4f}}) {
      clips.push_back(std::make_shared<engine::AnimationClip>());
      clips.back()->SetName(name);
      clips.back()->length = length;
      // Once lets a clip run out, which the finish callback and the return to idle depend on.
      clips.back()->wrapMode = engine::WrapMode::Once;
      animation->AddClip(clips.back(), name);
    }
    action = unit->AddComponent<RoleAction>();
  }
  void TearDown() override {
    // Lua goes first, while the scene objects its functions were handed still exist.
    lua.Close();
    engine::Engine::Reset();
  }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(0.1f);
  }

  engine::LuaState lua;
  engine::SceneObject* unit = nullptr;
  engine::SceneObject* model = nullptr;
  std::vector<std::shared_ptr<engine::AnimationClip>> clips;
  RoleAction* action = nullptr;
};

TEST_F(FightLuaTest, ScriptsDriveTheClipActionMachineByItsStatesAndCallbacks) {
  lua.DoString(R"(
    finished = 0
    function bind(a, model)
      a:ResetRoleAnimation(model)
      a.defaultAction = RoleAction.state.idle
      a.defaultPlaySpeed = 1
      a.disorder = true
      a.playSpeed = 2
      speed, length = a.playSpeed, a:GetActionLength(RoleAction.state.hurt)
      missing = a:GetAnimationClip(RoleAction.state.attack01) == nil
    end
    function hurt(a)
      a:SetState(RoleAction.state.hurt, function() finished = finished + 1 end)
      return a._curState
    end
    function die(a)
      a:SetState(RoleAction.state.dead)
      a:SetState(RoleAction.state.idle)
      held = a._curState
      a:Relive()
      relived, bound = a._curState, a._roleAni ~= nil
    end)");
  // Plain numbers on purpose: renumbering the enum fails here, where a comparison with the
  // enumerator would still pass.
  EXPECT_EQ(Eval<int>(lua, "RoleAction.state.staystill"), 12);
  EXPECT_EQ(Eval<int>(lua, "RoleAction.state.none"), 0);
  EXPECT_EQ(Eval<int>(lua, "RoleAction.GetActionTypeByState(RoleAction.state.stun)"), 1);
  lua.GetFunction("bind").Call(action, model);
  EXPECT_EQ(Eval<float>(lua, "speed"), 2);
  EXPECT_FLOAT_EQ(Eval<float>(lua, "length"), 0.3f);
  EXPECT_TRUE(Eval<bool>(lua, "missing"));
  EXPECT_TRUE(action->disorder);
  Steps(1);
  EXPECT_EQ(lua.GetFunction("hurt").Call<int>(action), static_cast<int>(RoleAction::state::hurt));
  // Six steps are 0.6 s, longer than the 0.3 s hurt clip even at normal speed; the time left over
  // would show a callback that fires twice.
  Steps(6);
  EXPECT_EQ(Eval<int>(lua, "finished"), 1) << "the script's callback ran once when the hurt clip ran out";
  EXPECT_EQ(action->CurState(), RoleAction::state::idle);
  // `held` is read between the refused idle request and Relive, so it shows the state the dead
  // role kept.
  lua.GetFunction("die").Call(action);
  EXPECT_EQ(Eval<int>(lua, "held"), static_cast<int>(RoleAction::state::dead))
      << "a dead role ignores new states";
  EXPECT_EQ(Eval<int>(lua, "relived"), static_cast<int>(RoleAction::state::idle));
  EXPECT_TRUE(Eval<bool>(lua, "bound"));
  lua.DoString("function clear(a) a:clear() return a._curState end");
  // 0 is RoleAction.state.none, as checked above.
  EXPECT_EQ(lua.GetFunction("clear").Call<int>(action), 0);
}

}  // namespace
}  // namespace Brimwick
