#include "startup/startup_lua.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "resources/update/update_test_support.h"
#include "startup/game_manager.h"
#include "startup/lua_bindings.h"
#include "startup/pack_download.h"
#include "startup/started_game.h"
#include "startup/startup_package.h"
#include "support/lua_eval.h"
#include "support/message_boxes.h"
#include "support/update_package.h"

namespace Brimwick {
namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

using StartUpLuaTest = zr5::test::StartedGame;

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

// A script watches a pack pass through the two listeners, then answers the mobile-data question through
// its own callbacks.
TEST_F(StartUpLuaTest, AScriptWatchesAPackPassAndAnswersTheMobileDataQuestion) {
  zr5::test::ContentServer content;
  Config::User_Config::web_url = content.Server().Url("/content/Android");
  content.Put("/content/Android/pack/plain.txt", "plain bytes");
  BackgroundPackDownload& pack = game->PackDownload();
  pack.needDownloadPackFiles.Add(
      PackData::ParseData("pack/plain.txt|" + zr5::test::Md5("plain bytes") + "|11|AssetType:1|order:1"));
  pack.totalNeedDownloadSize = 11;
  Take(game);
  EXPECT_EQ(Eval<std::string>(*lua, "GameManager.GetSizeString(1536)"), "1.50KB");
  lua->DoString(
      "progress, files = {}, {}\n"
      "taken:AddDownloadPackProgressListener(GameManager.DownloadPackProgressChanged(function(p)"
      " table.insert(progress, p) end))\n"
      "taken:AddOnePackDownloadListener(function(name) table.insert(files, name) end)\n"
      "taken:UpdatePackResources()");
  ASSERT_TRUE(zr5::test::StepUntil(
      [&] { return Eval<bool>(*lua, "taken.finishedBackgroundDownloading and progress[#progress] == 1"); },
      0.25f));
  EXPECT_EQ(Eval<std::string>(*lua, "table.concat(files, ' ')"), "plain");
  EXPECT_EQ(package.DataText("pack/plain.txt"), "plain bytes");
  EXPECT_TRUE(Eval<bool>(*lua, "taken.progressChanged ~= nil and taken.fileDownloaded ~= nil"));
  lua->DoString("taken:RemoveDownloadPackProgressListener() taken:RemoveOnePackDownloadListener()");
  EXPECT_TRUE(Eval<bool>(*lua, "taken.progressChanged == nil and taken.fileDownloaded == nil"));
  // The foreground list the update compares against.
  EXPECT_EQ(Eval<int>(*lua, "taken:GetTotalDownloadSize({ 'up.txt|' .. string.rep('a', 32) .. '|7' })"), 7);
  EXPECT_EQ(Eval<std::string>(*lua, "taken.needDownloadFiles[1]"), "up.txt|" + std::string(32, 'a') + "|7");

  engine::Device::Facts().networkReachability = engine::Reachability::Carrier;
  lua->DoString(
      "taken.MessageBoxYes = function() answer = 'yes' end"
      " taken.MessageBoxNo = function() answer = 'no' end");
  EXPECT_TRUE(Eval<bool>(*lua, "taken:IsStopped()"));
  lua->DoString("taken.pauseDownloading = false");
  for (int i = 0; i < 3; ++i) engine::Engine::Get().Step(1.0f / 30);
  const auto boxes = zr5::test::Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0]->RightButton->Press());
  EXPECT_EQ(Eval<std::string>(*lua, "answer"), "yes");
  EXPECT_FALSE(Eval<bool>(*lua, "taken:IsStopped()"));
  engine::Device::Facts().networkReachability = engine::Reachability::LocalAreaNetwork;
}

// The scripts list the background packs' scene "10002" first once a real pack pass of the game manager has
// finished, and not before.
TEST_F(StartUpLuaTest, TheScenesListTheBackgroundPacksSceneFirstOnceThePackPassHasFinished) {
  zr5::test::ContentServer content;
  Config::User_Config::web_url = content.Server().Url("/content/Android");
  content.Put("/content/Android/pack/level.txt", "level bytes");
  BackgroundPackDownload& pack = game->PackDownload();
  pack.needDownloadPackFiles.Add(
      PackData::ParseData("pack/level.txt|" + zr5::test::Md5("level bytes") + "|11|AssetType:1|order:1"));
  pack.totalNeedDownloadSize = 11;
  // The level scenes are listed in bundle mode only.
  AppConst::AssetBundleMode = true;
  const auto first = [&] { return Eval<std::string>(*lua, "SceneHelper.GetSceneFileList()[1]"); };
  EXPECT_EQ(first(), "10001");
  Take(game);
  lua->DoString("taken:UpdatePackResources()");
  ASSERT_TRUE(zr5::test::StepUntil([&] { return pack.finishedBackgroundDownloading; }, 0.25f));
  EXPECT_EQ(first(), "10002");
  EXPECT_EQ(Eval<std::vector<std::string>>(*lua, "SceneHelper.GetSceneFileList()"),
            (std::vector<std::string>{"10002", "10001", "10000"}));
  AppConst::AssetBundleMode = false;
}

// A start-up step that starts the host again, called by a script, cannot replace the state it runs in:
// the script's call returns, and the fresh host starts with the next frame.
TEST_F(StartUpLuaTest, AScriptThatStartsTheHostAgainGetsAFreshOneAfterItsCall) {
  Take(game);
  lua->DoString("marker = 1 taken:OnResourceInited() after = 1");
  EXPECT_EQ(Eval<int>(*lua, "after"), 1);
  LuaManager* host = AppFacade::Instance().GetManager<LuaManager>();
  ASSERT_TRUE(zr5::test::StepUntil(
      [host] {
        return host->mainLua() && host->mainLua()->IsOpen() &&
               Eval<bool>(*host->mainLua(), "Game ~= nil and marker == nil");
      },
      0.01f));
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
