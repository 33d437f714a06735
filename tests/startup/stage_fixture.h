#pragma once
// Scene stages under test: the facade's Lua manager with every binding, the scene-stage manager, scenes
// "Town" and "Field" (one object each, named after the scene) and stage tables whose functions write
// "<stage>:<function>" lines to the global `log`, each with the frame count and the active scene.

#include <gtest/gtest.h>

#include <string>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/lua/lua_state.h"
#include "engine/scene/scenes.h"
#include "foundation/config/app_const.h"
#include "startup/lua_bindings.h"
#include "startup/scene_stage_manager.h"
#include "support/lua_eval.h"
#include "support/step_until.h"
#include "support/temp_package.h"

namespace zr5::test {

class StageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Brimwick::AppConst::LuaBundleMode = false;
    Brimwick::AppConst::AssetBundleMode = false;
    for (const char* name : {"Town", "Field", "Field_Base"})
      engine::Scenes::Register(name, [name] { engine::SceneObject::Create(name); });
    package.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      log = {}
      function note(text) log[#log + 1] = text .. "@" .. Frame() .. ":" .. Scene() end
      function Stage(name, scene, transit)
        local s = { name = name, stageName = scene, transitScene = transit }
        function s:onExit() note(self.name .. ":exit") end
        function s:onEnter(a, b) self.a, self.b = a, b note(self.name .. ":enter") end
        function s:onShow() note(self.name .. ":show") end
        return s
      end
    )");
    Brimwick::LuaManager::StateHooks hooks;
    hooks.bind = [](engine::LuaState& lua) {
      Brimwick::BindAll(lua);
      // The frame count and the active scene, for the log lines.
      lua_register(lua.L(), "Frame", [](lua_State* L) {
        lua_pushinteger(L, engine::Time::FrameCount());
        return 1;
      });
      lua_register(lua.L(), "Scene", [](lua_State* L) {
        lua_pushstring(L, engine::Scenes::ActiveName().c_str());
        return 1;
      });
    };
    Brimwick::LuaManager::stateHooks.Install(hooks);
    // The managers' host lives across scene loads, as the start scene's object does.
    engine::KeepAcrossLoads(Brimwick::Facade::AppGameManager());
    host = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    host->InitStart(nullptr);
    lua = host->mainLua();
    stages = Brimwick::AppFacade::Instance().AddManager<Brimwick::SceneStageManager>();
  }
  void TearDown() override {
    Brimwick::LuaManager::stateHooks.Reset();
    engine::Engine::Reset();
  }

  static void Step(float dt = 0.1f) { engine::Engine::Get().Step(dt); }
  bool StepUntilLogged(const std::string& text, int frames = 60) {
    return zr5::test::StepUntil([&] { return Log().find(text) != std::string::npos; }, 0.1f, frames);
  }
  std::string Log() { return Eval<std::string>(*lua, "table.concat(log, ' ')"); }
  engine::LuaTable Stage(const std::string& name, const std::string& scene, const std::string& transit = "") {
    return lua->GetFunction("Stage").Call<engine::LuaTable>(name, scene, transit);
  }

  TempPackage package;
  Brimwick::LuaManager* host = nullptr;
  engine::LuaState* lua = nullptr;
  Brimwick::SceneStageManager* stages = nullptr;
};

}  // namespace zr5::test
