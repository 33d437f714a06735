#pragma once
// A temporary package with a real Lua host behind the facade, as the user interface's script callbacks
// reach it: the package's Main.lua defines `note` (what a callback heard, in order) and `joined` (the notes
// so far, emptied), plus whatever the test adds; the state has the engine's, foundation's, core's and
// user interface's classes.

#include <gtest/gtest.h>

#include <string>

#include "core/core_lua.h"
#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "foundation/config/app_const.h"
#include "foundation/foundation_lua.h"
#include "support/temp_package.h"
#include "ui/ui_lua.h"

namespace zr5::test {

class ScriptHost {
 public:
  // `scripts` runs after the helpers, as part of Main.lua.
  explicit ScriptHost(const std::string& scripts = "") {
    Brimwick::AppConst::LuaBundleMode = false;
    package.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      log = {}
      function note(text) log[#log + 1] = text end
      function joined() local s = table.concat(log, " ") log = {} return s end
    )" + scripts);
    Brimwick::LuaManager::StateHooks hooks;
    hooks.bind = [](engine::LuaState& lua) {
      engine::BindEngine(lua);
      Brimwick::BindFoundation(lua);
      Brimwick::BindCore(lua);
      Brimwick::BindUi(lua);
    };
    Brimwick::LuaManager::SetStateHooks(hooks);
    host = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    host->InitStart(nullptr);
    lua = host->mainLua();
  }
  ~ScriptHost() {
    Brimwick::LuaManager::SetStateHooks({});
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
  }
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  std::string Notes() { return lua->GetFunction("joined").Call<std::string>(); }
  void Do(const std::string& code) { lua->DoString(code); }

  TempPackage package;
  Brimwick::LuaManager* host = nullptr;
  engine::LuaState* lua = nullptr;
};

}  // namespace zr5::test
