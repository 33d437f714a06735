#pragma once
// Every script-visible class, bound into a script state at its start: the Lua host's binding hook, which
// the start-up services install.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes of every library, then makes each framework class reachable by its simple name too
// ("Util" beside "Brimwick.Util"), as the scripts call them.
void BindAll(engine::LuaState& lua);

}  // namespace Brimwick
