#include "fight/fight_lua.h"

#include "engine/lua/lua_state.h"
#include "fight/pose/role_action.h"

namespace Brimwick {
namespace {

using State = RoleAction::state;

void BindRoleAction(engine::LuaState& lua) {
  // The finish callback takes a script function (nil for none); scripts read it back as nil.
  engine::LuaClass<RoleAction>(lua)
      .Method("ResetRoleAnimation", &RoleAction::ResetRoleAnimation)
      .Method("clear", &RoleAction::clear)
      .Method("GetAnimationClip", &RoleAction::GetAnimationClip)
      .Method("GetActionLength", &RoleAction::GetActionLength)
      .Method("SetState", [](RoleAction& r, State s) { r.SetState(s); })
      .Method("SetState",
              [](RoleAction& r, State s, engine::LuaFunction f) {
                r.SetState(s, f ? f.ToDelegate<void()>() : RoleAction::OnActionFinished());
              })
      .Method("Relive", &RoleAction::Relive)
      .Static("GetActionTypeByState", &RoleAction::GetActionTypeByState)
      .Property(
          "_self", [](const RoleAction& r) { return r._self.Get(); },
          [](RoleAction& r, engine::Component* unit) { r._self = unit; })
      .Property(
          "finishedFunc", [](const RoleAction&) { return engine::LuaRef(); },
          [](RoleAction& r, engine::LuaFunction f) {
            r.finishedFunc = f ? f.ToDelegate<void()>() : RoleAction::OnActionFinished();
          })
      .Property(
          "playSpeed", [](const RoleAction& r) { return r.playSpeed(); },
          [](RoleAction& r, float speed) { r.playSpeed(speed); })
      .Property("_curState", [](const RoleAction& r) { return r.CurState(); })
      .Property("_roleAni", [](const RoleAction& r) { return r.RoleAni(); });
  engine::LuaEnum<State>(lua, "RoleAction.state")
      .Value("none", State::none)
      .Value("idle", State::idle)
      .Value("attack01", State::attack01)
      .Value("attack02", State::attack02)
      .Value("attack03", State::attack03)
      .Value("hurt", State::hurt)
      .Value("dead", State::dead)
      .Value("enter", State::enter)
      .Value("revive", State::revive)
      .Value("show", State::show)
      .Value("victory", State::victory)
      .Value("stun", State::stun)
      .Value("staystill", State::staystill);
}

}  // namespace

void BindFight(engine::LuaState& lua) {
  BindRoleAction(lua);
}

}  // namespace Brimwick
