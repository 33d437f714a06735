#pragma once
// The start-up composition's script-visible classes: the game manager and the script helpers.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindStartUp(engine::LuaState& lua);

}  // namespace Brimwick
