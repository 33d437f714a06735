#pragma once
// The developer aids' script surface: the overlay and the frame-rate monitor.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindDebug(engine::LuaState& lua);

}  // namespace Brimwick
