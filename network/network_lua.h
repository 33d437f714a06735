#pragma once
// The network layer's script-visible classes: ByteBuffer, NetworkManager and the event codes.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindNetwork(engine::LuaState& lua);

}  // namespace Brimwick
