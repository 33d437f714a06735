/*
 * The tests check the process-wide facade: its start-up, the managers it keeps as components on a
 * host object, and the way a message finds its receiver. A message goes to the command registered
 * under its name or, when there is none, to the views that listen for that name. The command
 * doubles add different amounts to one shared counter, so its total tells which of them ran and
 * how often.
 */
#include "core/facade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/constants.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "engine/core/engine.h"

namespace Brimwick {
namespace {

// Atomic because the threaded test runs commands from four threads at once.
std::atomic<int> executed{0};
// Has no lock: the threaded test sends messages without a body, so `Execute` does not write here
// during it.
std::string lastBody;

class CountCommand : public ControllerCommand {
 public:
  void Execute(const IMessage& m) override {
    ++executed;
    // The pointer form of `any_cast` gives null for an empty body or another type instead of
    // throwing, so such messages leave `lastBody` as it was.
    if (auto s = std::any_cast<std::string>(&m.Body())) lastBody = *s;
  }
};

class OtherCommand : public ControllerCommand {
 public:
  // Adds 100 so that one run of this command cannot be mistaken for one run of `CountCommand`.
  void Execute(const IMessage&) override { executed += 100; }
};

class Listener : public View {
  ZR5_TYPE(Listener, View, "Test.Listener")
 public:
  void OnMessage(const IMessage& m) override { heard.push_back(m.Name()); }
  void Listen(std::vector<std::string> names) { RegisterMessage(this, names); }
  std::vector<std::string> heard;
};

class FacadeTest : public ::testing::Test {
 protected:
  // The counter outlives each test, and the tests compare it with absolute totals.
  void SetUp() override { executed = 0; }
  void TearDown() override { engine::Engine::Reset(); }
};

// "StartUp" runs the command that the start-up composition installs, once per run, whether the command
// comes before the facade is made or after.
TEST_F(FacadeTest, StartUpRunsTheSuppliedCommandOnce) {
  AppFacade& facade = AppFacade::Instance();
  facade.StartUp();  // nothing supplied yet: nothing runs
  EXPECT_EQ(executed, 0);
  AppFacade::startUpCommand.Install(CommandType::Of<CountCommand>(NotiConst::START_UP));
  facade.StartUp();
  EXPECT_EQ(executed, 1);
  // The start-up command is taken out of the table once it has run, so a later message of that
  // name cannot run it again.
  EXPECT_FALSE(facade.HasCommand(NotiConst::START_UP));
  facade.StartUp();
  AppFacade::startUpCommand.Install(CommandType::Of<CountCommand>(NotiConst::START_UP));
  facade.StartUp();
  EXPECT_EQ(executed, 1) << "a started facade does not start again";
}

// An engine reset starts a new run: the command, the managers and the notifications of the last one are
// gone, and the facade starts up again with the command the new run supplies.
TEST_F(FacadeTest, AfterAnEngineResetTheFacadeStartsUpAgainWithTheNewRunsCommandAndManagers) {
  AppFacade& facade = AppFacade::Instance();
  AppFacade::startUpCommand.Install(CommandType::Of<CountCommand>(NotiConst::START_UP));
  facade.RegisterCommand("Other", CommandType::Of<OtherCommand>("Other"));
  // The address is not compared with the later manager's: once the old one is gone, a new one
  // could be placed at the same address.
  TimerManager* timer = facade.AddManager<TimerManager>();
  facade.StartUp();
  ASSERT_EQ(executed, 1);

  engine::Engine::Reset();
  EXPECT_EQ(&AppFacade::Instance(), &facade) << "the facade stays, for whoever holds it";
  EXPECT_FALSE(facade.HasCommand("Other"));
  EXPECT_EQ(facade.GetManager<TimerManager>(), nullptr);
  facade.StartUp();  // the new run has supplied nothing yet
  EXPECT_EQ(executed, 1);
  AppFacade::startUpCommand.Install(CommandType::Of<CountCommand>(NotiConst::START_UP));
  facade.StartUp();
  EXPECT_EQ(executed, 2);
  TimerManager* again = facade.AddManager<TimerManager>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(facade.GetManager<TimerManager>(), again);
  EXPECT_NE(again->GetSceneObject(), nullptr);
  (void)timer;
}

TEST_F(FacadeTest, ManagersAreKeyedByClassName) {
  AppFacade& facade = AppFacade::Instance();
  TimerManager* timer = facade.AddManager<TimerManager>();
  // Adding a class that is already there returns the existing manager and makes no second
  // component.
  EXPECT_EQ(facade.AddManager<TimerManager>(), timer);
  EXPECT_EQ(facade.GetManager<TimerManager>(), timer);
  EXPECT_EQ(facade.GetManager("TimerManager"), timer);
  // The constant's text differs from the class name, and only the class name is the key, so this
  // lookup finds nothing.
  EXPECT_EQ(facade.GetManager(ManagerName::Timer), nullptr);  // "TimeManager"
  EXPECT_EQ(facade.GetManager<SoundManager>(), nullptr);

  engine::SceneObject* host = timer->GetSceneObject();
  facade.RemoveManager<TimerManager>();
  EXPECT_EQ(facade.GetManager<TimerManager>(), nullptr);
  // A frame passes between the removal and the next add, so the component count below is taken
  // after the engine had a step to complete the removal.
  engine::Engine::Get().Step(0.02f);
  TimerManager* again = facade.AddManager<TimerManager>();
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(again->GetSceneObject(), host);
  EXPECT_EQ(host->GetComponents<TimerManager>().size(), 1u);
}

TEST_F(FacadeTest, HostIsTheGameManagerObjectWhenThereIsOne) {
  // Has to exist before the first manager is added, since that is when the host is chosen.
  engine::SceneObject* named = engine::SceneObject::Create("GameManager");
  EXPECT_EQ(Facade::AppGameManager(), named);
  EXPECT_EQ(AppFacade::Instance().AddManager<SoundManager>()->GetSceneObject(), named);
}

TEST_F(FacadeTest, CommandsReplaceAndReachEitherTheCommandOrTheViews) {
  AppFacade& facade = AppFacade::Instance();
  Listener* view = engine::SceneObject::Create("v")->AddComponent<Listener>();
  view->Listen({"Ping", "Pong"});
  facade.RegisterCommand("Ping", CommandType::Of<CountCommand>("Ping"));
  facade.SendMessageCommand("Ping", std::string("body"));
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(lastBody, "body");
  // The view listens for "Ping" too, but a registered command takes the message and the views do
  // not hear it.
  EXPECT_TRUE(view->heard.empty());
  facade.RegisterCommand("Ping", CommandType::Of<OtherCommand>("Ping"));
  facade.SendMessageCommand("Ping");
  // 1 + 100: the second registration replaced the first. Had both run, the total would be 102.
  EXPECT_EQ(executed, 101);
  facade.SendMessageCommand("Pong");
  // A name with neither command nor listener is dropped without effect.
  facade.SendMessageCommand("Nobody");
  EXPECT_EQ(view->heard, std::vector<std::string>{"Pong"});
  // A destroyed view is never called.
  engine::DestroyImmediate(view->GetSceneObject());
  facade.SendMessageCommand("Pong");
}

TEST_F(FacadeTest, CommandsFromSeveralThreads) {
  AppFacade& facade = AppFacade::Instance();
  facade.RegisterCommand("Count", CommandType::Of<CountCommand>("Count"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The commands registered inside the loop are never sent; they only change the table while
      // other threads look names up in it. The total is therefore exactly 4 * 500 = 2000, with
      // none of the hundreds.
      for (int i = 0; i < 500; ++i) {
        facade.SendMessageCommand("Count");
        if (i % 50 == 0)
          facade.RegisterCommand("Other" + std::to_string(i), CommandType::Of<OtherCommand>("x"));
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(executed, 2000);
}

TEST(MessageTest, ToStringShowsNullParts) {
  EXPECT_EQ(Message("A").ToString(), "Notification Name: A\nBody:null\nType:null");
  EXPECT_EQ(Message("A", std::string("b"), "t").ToString(), "Notification Name: A\nBody:b\nType:t");
}

}  // namespace
}  // namespace Brimwick
