#include "core/startup/startup_lua.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/startup/game_manager.h"
#include "core/startup/lua_bindings.h"
#include "core/startup/startup_package.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "foundation/app_const.h"
#include "support/lua_eval.h"
#include "tools/pack/pack.h"

namespace Brimwick {
namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

// The scripts of a started game: the host binds every library, and the entry scripts record what ran. The
// data folder is an earlier extraction's and the update is off, so start-up goes straight to the scripts.
class StartUpLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppConst::LuaBundleMode = true;
    AppConst::AssetBundleMode = false;
    AppConst::UpdateMode = false;
    Script("Main.lua", "order = {} function Main() end");
    Script("Logic/Network.lua", "Network = {} function Network.Start() end");
    Script("Common/define.lua", "");
    Script("Logic/Game.lua",
           "Game = {} function Game.OnInitOK() end"
           " function Game.Ping(a, b, c) pinged = { a, b, c } end");
    Script("protocol/handler/a.lua", "table.insert(order, 'a')");
    Script("protocol/handlers.txt", "a");
    zr5::pack::PackScripts(package.Folder().Path() / "scripts", package.Data() / "lua");
    package.PutData("extract.txt", "0");
    AppFacade::Instance().StartUp();
    game = AppFacade::Instance().GetManager<GameManager>();
    ASSERT_TRUE(zr5::test::StepUntil([] {
      LuaManager* host = AppFacade::Instance().GetManager<LuaManager>();
      return host && host->mainLua() && Eval<bool>(*host->mainLua(), "Game ~= nil and order ~= nil");
    }));
    lua = AppFacade::Instance().GetManager<LuaManager>()->mainLua();
    lua->DoString("function take(x) taken = x end");
  }
  void TearDown() override {
    GameManager::localVersion = 0;
    GameManager::packVersion = 0;
    engine::Engine::Reset();
  }
  void Script(const std::string& relative, const std::string& code) {
    package.Folder().Write("scripts/" + relative, code);
  }

  zr5::test::StartUpPackage package;
  GameManager* game = nullptr;
  engine::LuaState* lua = nullptr;
};

TEST_F(StartUpLuaTest, ScriptsReadTheVersionsAndRunTheHandlersAgain) {
  GameManager::localVersion = 120;
  GameManager::packVersion = 100;
  EXPECT_EQ(Eval<int>(*lua, "GameManager.localVersion - Brimwick.GameManager.packVersion"), 20);
  lua->DoString("GameManager.localVersion = 121");
  EXPECT_EQ(GameManager::localVersion, 121);

  lua->GetFunction("take").Call(game);
  EXPECT_NE(Eval<std::string>(*lua, "tostring(taken)").find("(Brimwick.GameManager)"), std::string::npos);
  EXPECT_EQ(Eval<std::string>(*lua, "table.concat(order, ' ')"), "a");
  lua->DoString("taken:RegisterHandlers()");
  EXPECT_EQ(Eval<std::string>(*lua, "table.concat(order, ' ')"), "a a");
  // A handler list that cannot be read is the script's error.
  std::filesystem::remove(package.PersistentPath() / "zr5" / "lua" / "protocol" / "handlers.txt");
  EXPECT_NE(ErrorOf(*lua, "taken:RegisterHandlers()"), "no error");
  // The managers' base is a class of its own, with nothing beyond the component's members.
  EXPECT_EQ(Eval<std::string>(*lua, "type(Brimwick.Base)"), "table");
  EXPECT_TRUE(Eval<bool>(*lua, "taken.enabled"));
}

// The pack download's members reach the scripts as the game manager's own.
TEST_F(StartUpLuaTest, ScriptsReachThePackDownloadThroughTheGameManager) {
  lua->GetFunction("take").Call(game);
  BackgroundPackDownload& pack = game->PackDownload();
  EXPECT_TRUE(Eval<bool>(*lua, "taken:IsAllPackResourcesDownloaded()"));
  EXPECT_FALSE(Eval<bool>(*lua, "taken:IsDownloadError()"));
  EXPECT_EQ(Eval<double>(*lua, "taken:GetDownloadPackProgress()"), 0);
  lua->DoString("taken.unlimited = true taken.downloadAll = true taken.pauseDownloading = true");
  EXPECT_TRUE(pack.unlimited);
  EXPECT_TRUE(pack.downloadAll);
  EXPECT_TRUE(pack.pauseDownloading());
  EXPECT_TRUE(Eval<bool>(*lua, "taken:IsStopped()"));
  pack.finishedBackgroundDownloading = true;
  pack.backgroundExtracting = true;
  EXPECT_TRUE(Eval<bool>(*lua, "taken.finishedBackgroundDownloading and taken.backgroundExtracting"));
  EXPECT_EQ(Eval<double>(*lua, "taken:GetDownloadPackProgress()"), 1);
  pack.packDownloadErrorCount = 1;
  EXPECT_TRUE(Eval<bool>(*lua, "taken:IsDownloadError()"));
}

TEST_F(StartUpLuaTest, ScriptsCallScriptFunctionsByNameAndCleanMemory) {
  lua->DoString("Util.CallMethod('Game', 'Ping', 1, 'two', { 3 })");
  EXPECT_EQ(Eval<std::string>(*lua, "pinged[1] .. pinged[2] .. pinged[3][1]"), "1two3");
  // A missing function or table does nothing and logs nothing.
  engine::LogCapture log;
  lua->DoString("pinged = nil Util.CallMethod('Game', 'Missing') Util.CallMethod('Nobody', 'Ping', 1)");
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_TRUE(Eval<bool>(*lua, "pinged == nil"));
  // Cleaning memory from a script leaves the state usable.
  lua->DoString("Util.ClearMemory()");
  EXPECT_EQ(Eval<int>(*lua, "1 + 1"), 2);
}

// Game scripts name the framework's classes by their simple names, from every library.
TEST_F(StartUpLuaTest, ScriptsReachTheFrameworkClassesOfEveryLibraryByTheirSimpleNames) {
  lua->DoString(R"(
    ini = IniFile.New("[a]\nx=4\n", false)
    ini:goTo("a")
    Util.CallMethod("Game", "Ping", ini:GetValue_Int("x", 0), DialogResult.Close, AppConst.LuaBundleMode)
    server = ServerInfo.New()
    server.serverNo = 9
    User_Config.SetLoginServerInfo(server)
    missing = ResourceManager.LoadBytesBundle("absent/file")
  )");
  EXPECT_EQ(Eval<std::string>(*lua, "pinged[1] .. ' ' .. pinged[2] .. ' ' .. tostring(pinged[3])"),
            "4 7 true");
  EXPECT_TRUE(Eval<bool>(*lua, "missing == nil"));
  // A simple name is the class itself, not a copy: what scripts change through it, the class has.
  lua->DoString("GameManager.localVersion = 5");
  EXPECT_EQ(GameManager::localVersion, 5);
  EXPECT_TRUE(Eval<bool>(*lua, "rawequal(MessageBox, Quillmore.MessageBox.MessageBox)"));
}

// A simple name that a script or another class holds already is left alone; the class stays reachable
// by its full name.
TEST(StartUpLuaBindingsTest, ASimpleNameAlreadyHeldIsLeftAlone) {
  engine::LuaState lua;
  lua.DoString("Util = 'ours' MessageBox = { mine = true }");
  BindAll(lua);
  EXPECT_EQ(Eval<std::string>(lua, "Util"), "ours");
  EXPECT_TRUE(Eval<bool>(lua, "MessageBox.mine"));
  EXPECT_EQ(Eval<std::string>(lua, "type(Brimwick.Util)"), "table");
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(DialogResult, Quillmore.MessageBox.DialogResult)"));
}

}  // namespace
}  // namespace Brimwick
