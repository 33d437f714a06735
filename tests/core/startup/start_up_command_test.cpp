/*
 * Starts the application through the facade and reads back the components left on the
 * "_GameManager" object, their order, and which commands are still registered. A second start must
 * leave the component count as it was.
 */
#include "core/startup/start_up_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/constants.h"
#include "core/facade.h"
#include "core/startup/start_up_services.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace Brimwick {
namespace {

TEST(StartUpCommandTest, StartUpAddsTheEightManagersInOrderOnce) {
  InstallStartUpServices();
  AppFacade& facade = AppFacade::Instance();
  facade.StartUp();
  engine::SceneObject* host = engine::SceneObject::Find("_GameManager");
  ASSERT_NE(host, nullptr);
  std::vector<std::string> order;
  // The host also carries its transform. Leaving it out here keeps the list to the managers, while
  // the count below includes it: 8 + 1 = 9.
  for (const auto& c : host->Components())
    if (c.get() != host->GetTransform()) order.push_back(c->GetType().Name());
  EXPECT_EQ(order,
            (std::vector<std::string>{"LuaManager", "SoundManager", "TimerManager", "NetworkManager",
                                      "ThreadManager", "GameManager", "SceneStageManager", "EscapeQuit"}));
  EXPECT_TRUE(facade.HasCommand(NotiConst::DISPATCH_MESSAGE));
  EXPECT_FALSE(facade.HasCommand(NotiConst::START_UP));
  facade.StartUp();  // no command, no views: nothing happens
  EXPECT_EQ(host->Components().size(), 9u);
  engine::Engine::Reset();
}

}  // namespace
}  // namespace Brimwick
