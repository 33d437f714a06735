#pragma once
// The platform SDK bridge's script-visible classes: SDKInterface (the whole class), SDKCallback, the
// records LoginResult, PayResult, PayParams and the enumeration SDKStatus.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindPlatform(engine::LuaState& lua);

}  // namespace Brimwick
