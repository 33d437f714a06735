/*
 * Starts the application facade and the story facade and checks which managers each one adds and
 * in what order things run. Both tests install the start-up services before starting a facade. The
 * start-up command is gone once it has run, while the message dispatch command stays registered.
 * The story facade goes further here, running packed scripts until all four have reported.
 */
#include "startup/start_up_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/constants.h"
#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "foundation/config/app_const.h"
#include "startup/game_manager.h"
#include "startup/start_up_services.h"
#include "startup/startup_package.h"
#include "support/lua_eval.h"
#include "tools/pack/pack.h"

namespace Brimwick {
namespace {

TEST(StartUpCommandTest, StartUpAddsTheEightManagersInOrderOnce) {
  InstallStartUpServices();
  AppFacade& facade = AppFacade::Instance();
  facade.StartUp();
  engine::SceneObject* host = engine::SceneObject::Find("_GameManager");
  ASSERT_NE(host, nullptr);
  std::vector<std::string> order;
  // The transform is a component of every scene object, so it is left out of the list of managers;
  // it is also why the total below is 9 for eight managers.
  for (const auto& c : host->Components())
    if (c.get() != host->GetTransform()) order.push_back(c->GetType().Name());
  EXPECT_EQ(order,
            (std::vector<std::string>{"LuaManager", "SoundManager", "TimerManager", "NetworkManager",
                                      "ThreadManager", "GameManager", "SceneStageManager", "EscapeQuit"}));
  EXPECT_TRUE(facade.HasCommand(NotiConst::DISPATCH_MESSAGE));
  EXPECT_FALSE(facade.HasCommand(NotiConst::START_UP));
  // The first call used up the start-up command, so this one must leave the component count
  // unchanged.
  facade.StartUp();  // no command, no views: nothing happens
  EXPECT_EQ(host->Components().size(), 9u);
  engine::Engine::Reset();
}

// The story facade's start-up: the managers without the game manager, then the host and the three scripts
// after Main, in order.
TEST(StartUpCommandTest, TheStoryStartUpStartsTheScriptsWithoutTheGameManager) {
  // Bundle mode makes the host read the packed scripts from the data folder, and with updates off
  // nothing has to be downloaded first.
  AppConst::LuaBundleMode = true;
  AppConst::AssetBundleMode = false;
  AppConst::UpdateMode = false;
  zr5::test::StartUpPackage package;
  package.Folder().Write("scripts/Main.lua", "order = {} function Main() table.insert(order, 'Main') end");
  package.Folder().Write("scripts/Logic/Network.lua", "table.insert(order, 'Network')");
  package.Folder().Write("scripts/Common/define.lua", "table.insert(order, 'define')");
  package.Folder().Write("scripts/Logic/Game.lua", "table.insert(order, 'Game')");
  zr5::pack::PackScripts(package.Folder().Path() / "scripts", package.Data() / "lua");
  InstallStartUpServices();
  PlotFacade& plot = PlotFacade::Instance();
  plot.StartUpPlot();
  LuaManager* host = plot.GetManager<LuaManager>();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(plot.GetManager<GameManager>(), nullptr);
  EXPECT_TRUE(plot.HasCommand(NotiConst::DISPATCH_MESSAGE));
  EXPECT_FALSE(plot.HasCommand("Plot_START_UP"));
  // The state may not exist yet, and order is nil until Main.lua has run, so both are tested
  // before the length is taken; four entries mean that every script has run.
  ASSERT_TRUE(zr5::test::StepUntil(
      [host] {
        return host->mainLua() && zr5::test::Eval<bool>(*host->mainLua(), "order ~= nil and #order == 4");
      },
      1.0f / 30));
  EXPECT_EQ(zr5::test::Eval<std::string>(*host->mainLua(), "table.concat(order, ' ')"),
            "Main Network define Game");
  // The story facade is a separate instance, so it is destroyed here explicitly, before the engine
  // is reset.
  PlotFacade::Destroy();
  engine::Engine::Reset();
}

}  // namespace
}  // namespace Brimwick
