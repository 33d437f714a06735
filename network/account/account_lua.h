#pragma once
// The account client's script surface: CenterServerManager with its properties and operations.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindAccount(engine::LuaState& lua);

}  // namespace Brimwick
