#pragma once
// A started game, as the scripts see it: the host binds every library and the entry scripts record what
// ran. The data folder is an earlier extraction's and the update is off, so start-up goes straight to the
// scripts. Scripts of a test's own go in with ExtraScripts before start-up.

#include <gtest/gtest.h>

#include <string>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "foundation/config/app_const.h"
#include "startup/game_manager.h"
#include "startup/startup_package.h"
#include "support/lua_eval.h"
#include "tools/pack/pack.h"

namespace zr5::test {

class StartedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    Brimwick::AppConst::LuaBundleMode = true;
    Brimwick::AppConst::AssetBundleMode = false;
    Brimwick::AppConst::UpdateMode = false;
    Script("Main.lua", "order = {} function Main() end");
    Script("Logic/Network.lua", "Network = {} function Network.Start() end");
    Script("Common/define.lua", "");
    Script("Logic/Game.lua",
           "Game = {} function Game.OnInitOK() end"
           " function Game.Ping(a, b, c) pinged = { a, b, c } end");
    Script("protocol/handler/a.lua", "table.insert(order, 'a')");
    Script("protocol/handlers.txt", "a");
    ExtraScripts();
    zr5::pack::PackScripts(package.Folder().Path() / "scripts", package.Data() / "lua");
    package.PutData("extract.txt", "0");
    Brimwick::AppFacade::Instance().StartUp();
    game = Brimwick::AppFacade::Instance().GetManager<Brimwick::GameManager>();
    ASSERT_TRUE(StepUntil(
        [] {
          Brimwick::LuaManager* host = Brimwick::AppFacade::Instance().GetManager<Brimwick::LuaManager>();
          return host && host->mainLua() && Eval<bool>(*host->mainLua(), "Game ~= nil and order ~= nil");
        },
        1.0f / 30));
    lua = Brimwick::AppFacade::Instance().GetManager<Brimwick::LuaManager>()->mainLua();
    lua->DoString("function take(x) taken = x end");
  }
  void TearDown() override {
    Brimwick::GameManager::localVersion = 0;
    Brimwick::GameManager::packVersion = 0;
    engine::Engine::Reset();
  }
  // Scripts of the test's own, written with Script.
  virtual void ExtraScripts() {}
  void Script(const std::string& relative, const std::string& code) {
    package.Folder().Write("scripts/" + relative, code);
  }
  // Hands an object to the scripts as the global `taken`.
  template <typename T>
  void Take(T* object) {
    lua->GetFunction("take").Call(object);
  }

  StartUpPackage package;
  Brimwick::GameManager* game = nullptr;
  engine::LuaState* lua = nullptr;
};

}  // namespace zr5::test
