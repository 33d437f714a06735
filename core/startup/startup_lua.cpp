#include "core/startup/startup_lua.h"

#include "core/sound_manager.h"
#include "core/startup/game_manager.h"
#include "core/startup/lua_helper.h"
#include "core/startup/scene_stage_manager.h"
#include "core/timer_manager.h"
#include "engine/lua/lua_state.h"
#include "engine/render/camera.h"
#include "network/network_manager.h"

namespace Brimwick {

namespace {

void BindLuaHelper(engine::LuaState& lua) {
  // A type as scripts see it: its names.
  engine::LuaClass<engine::TypeInfo>(lua, "Engine.TypeInfo")
      .Property("FullName", [](const engine::TypeInfo& t) { return t.FullName(); })
      .Property("Name", [](const engine::TypeInfo& t) { return t.Name(); });
  using engine::LuaOverload;
  using engine::SceneObject;
  using engine::Vector3;
  engine::LuaClass<LuaHelper>(lua, "Brimwick.LuaHelper")
      .Static("GetNetManager", &LuaHelper::GetNetManager)
      .Static("GetSoundManager", &LuaHelper::GetSoundManager)
      .Static("GetTimerManager", &LuaHelper::GetTimerManager)
      .Static("GetGameManager", &LuaHelper::GetGameManager)
      .Static("GetSceneManager", &LuaHelper::GetSceneManager)
      .Static("GetType", &LuaHelper::GetType)
      .Static("Action", &LuaHelper::Action)
      .Static("OnCallLuaFunc", &LuaHelper::OnCallLuaFunc)
      .Static("OnJsonCallFunc", &LuaHelper::OnJsonCallFunc)
      .Static("UIToWorldPoint", &LuaHelper::UIToWorldPoint)
      .Static("WorldToUIPoint", LuaOverload<SceneObject*, Vector3>(&LuaHelper::WorldToUIPoint))
      .Static("WorldToUIPoint",
              LuaOverload<engine::Camera*, SceneObject*, Vector3>(&LuaHelper::WorldToUIPoint))
      .Static("UIToLocalPoint", &LuaHelper::UIToLocalPoint);
}

}  // namespace

void BindStartUp(engine::LuaState& lua) {
  BindLuaHelper(lua);
  engine::LuaClass<GameManager>(lua)
      .Method("RegisterHandlers", &GameManager::RegisterHandlers)
      .StaticField("localVersion", &GameManager::localVersion)
      .StaticField("packVersion", &GameManager::packVersion);
}

}  // namespace Brimwick
