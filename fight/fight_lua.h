#pragma once
// The fight's script-visible classes, bound under their script names: the clip action machine RoleAction
// with its states (RoleAction.state) and its finish callback; the unit SceneEntity and its display record
// EntityData; RoleManager and FightManager with the members the scripts' fight flow uses.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindFight(engine::LuaState& lua);

}  // namespace Brimwick
