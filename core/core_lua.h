#pragma once
// The application core's script-visible classes: the manager base Brimwick.Base and the members of
// Brimwick.Util that live with the script host (script calls by name and the memory clean).

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindCore(engine::LuaState& lua);

}  // namespace Brimwick
