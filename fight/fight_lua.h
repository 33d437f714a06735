#pragma once
// The fight's script-visible classes, bound under their script names: so far the clip action machine
// RoleAction with its states (RoleAction.state) and its finish callback.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindFight(engine::LuaState& lua);

}  // namespace Brimwick
