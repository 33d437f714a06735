#pragma once
// The camera's script surface: CameraManager (its singleton's Instance, GetInstance and DestroySelf, the
// operations the scripts drive the battle camera with and its properties) and the enumeration
// VistrelMoveType.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindCamera(engine::LuaState& lua);

}  // namespace Brimwick
