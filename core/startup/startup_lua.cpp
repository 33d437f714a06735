#include "core/startup/startup_lua.h"

#include "core/startup/game_manager.h"
#include "engine/lua/lua_state.h"

namespace Brimwick {

void BindStartUp(engine::LuaState& lua) {
  engine::LuaClass<GameManager>(lua)
      .Method("RegisterHandlers", &GameManager::RegisterHandlers)
      .StaticField("localVersion", &GameManager::localVersion)
      .StaticField("packVersion", &GameManager::packVersion);
}

}  // namespace Brimwick
