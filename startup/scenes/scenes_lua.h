#pragma once
// The start-up scenes' script-visible classes: UpdateScene, PreLoginScene and ExternalTextureReader.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindScenes(engine::LuaState& lua);

}  // namespace Brimwick
