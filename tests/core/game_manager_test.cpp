/*
 * The tests pack a few small scripts into bundles, start the facade and let the game manager run
 * its entry sequence. Each script appends its name to the Lua table `order`, so joining that table
 * gives the exact order of loads and calls as one string. Scripts and device facts have to be in
 * place before `Run`, which packs first and starts afterwards.
 */
#include "core/game_manager.h"

#include <gtest/gtest.h>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "foundation/app_const.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"
#include "tools/pack/pack.h"

namespace Brimwick {
namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppConst::LuaBundleMode = true;
    // `order` is created here because the other scripts insert into it as soon as they load, so
    // this file has to be the first.
    Script("Main.lua", "order = {} function Main() table.insert(order, 'Main') end");
    // Leaves one entry on loading and another when `Start` is called, so the two moments can be
    // told apart.
    Script("Logic/Network.lua",
           "table.insert(order, 'Logic/Network') Network = {}"
           " function Network.Start() table.insert(order, 'Network.Start') end");
    Script("Common/define.lua", "table.insert(order, 'Common/define')");
    Script("Logic/Game.lua",
           "table.insert(order, 'Logic/Game') Game = {}"
           " function Game.OnInitOK() table.insert(order, 'Game.OnInitOK') end");
    Script("protocol/handler/a.lua", "table.insert(order, 'a')");
    Script("protocol/handler/b.lua", "table.insert(order, 'b')");
  }
  void TearDown() override { engine::Engine::Reset(); }

  void Script(const std::string& relative, const std::string& code) {
    package.Folder().Write("scripts/" + relative, code);
  }
  // Packs, starts the facade and runs the entry sequence to its end.
  std::string Run(const std::string& handlers) {
    Script("protocol/handlers.txt", handlers);
    zr5::pack::PackScripts(package.Folder().Path() / "scripts", package.PersistentPath() / "zr5" / "lua");
    AppFacade::Instance().StartUp();
    game = AppFacade::Instance().GetManager<GameManager>();
    game->LuaStart();
    // `LuaStart` only begins the sequence; the bundles load over several frames, so the engine has
    // to be stepped before the result is read.
    for (int i = 0; i < 10; ++i) engine::Engine::Get().Step(1.0f / 30);
    return zr5::test::Eval<std::string>(Lua(), "table.concat(order, ' ')");
  }
  // Valid only after `StartUp`, which is what adds the Lua manager.
  engine::LuaState& Lua() { return *AppFacade::Instance().GetManager<LuaManager>()->mainLua(); }

  zr5::test::TempPackage package;
  GameManager* game = nullptr;
};

TEST_F(GameManagerTest, EntrySequenceRunsInOrderWithTheHandlers) {
  EXPECT_EQ(Run("a;b"), "Main Logic/Network Common/define Logic/Game Network.Start Game.OnInitOK a b");
  // A 64-bit device runs without the JIT compiler.
  EXPECT_EQ(zr5::test::Eval<bool>(Lua(), "jit.status()"), false);
}

TEST_F(GameManagerTest, EmptyHandlerPiecesRunNothing) {
  // Splitting at the semicolons gives "a", "", "b" and ""; the empty pieces are passed over and do
  // not end the list.
  EXPECT_EQ(Run("a;;b;"), "Main Logic/Network Common/define Logic/Game Network.Start Game.OnInitOK a b");
}

TEST_F(GameManagerTest, EmptyHandlerList) {
  EXPECT_EQ(Run(""), "Main Logic/Network Common/define Logic/Game Network.Start Game.OnInitOK");
}

TEST_F(GameManagerTest, FailingHandlerStopsTheLaterOnes) {
  Script("protocol/handler/bad.lua", "error('handler broke')");
  engine::LogCapture log;
  // a has already run and stays in the list, the error is logged as an exception, and b is not
  // reached.
  EXPECT_EQ(Run("a;bad;b"), "Main Logic/Network Common/define Logic/Game Network.Start Game.OnInitOK a");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "handler broke"));
}

TEST_F(GameManagerTest, ThirtyTwoBitDeviceKeepsTheJit) {
  // Set before `Run`, because the choice about the JIT is made during the entry sequence.
  engine::Device::Facts().pointerSize = 4;
  Run("a");
  EXPECT_EQ(zr5::test::Eval<bool>(Lua(), "jit.status()"), true);
}

}  // namespace
}  // namespace Brimwick
