/*
 * Drives the start-up controller through creation, the server-list road and the SDK road, using
 * local HTTP servers and an Android test double. The fixture sets versions and bridge answers,
 * Make() builds the progress bar and the controller, and CheckServerInfo() starts the requests.
 * Replies arrive on other threads, so request tests step frames until onGetServerInfo is raised or
 * a message box appears, and then read User_Config, CenterServerManager and the captured log.
 * Those settings are process-wide and must be in place before the step that reads them.
 */
#include "startup/scenes/start_up_controller.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <mutex>
#include <thread>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"
#include "foundation/config/user_config.h"
#include "foundation/crypto/crypto.h"
#include "foundation/scene/scene_helper.h"
#include "network/account/center_server_manager.h"
#include "network/platform/sdk_callback.h"
#include "network/platform/sdk_interface.h"
#include "startup/game_manager.h"
#include "startup/scenes/scene_test_support.h"
#include "support/http_test_server.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/text/language_tips.h"

namespace Brimwick {
namespace {

using Config::User_Config;
using engine::Engine;
using engine::LogCapture;
using engine::LogLevel;
using zr5::test::Boxes;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::StepFrames;
using zr5::test::StepUntil;

constexpr const char* kActivity = "com.zr5.client.MainActivity";

// Supplies a controller on either road and counts its onGetServerInfo events. SetUp() makes the
// bridge report an SDK that is not ready; a test that needs another answer defines the method
// again before calling Make().
class StartUpControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr5::test::WriteStartUpResources(package);
    LanguageTips::LoadFromResources("Default");
    User_Config::channel = "Tavrin";
    // The two versions differ on purpose, so a result of 103 or 104 tells which one was chosen.
    GameManager::localVersion = 103;
    GameManager::packVersion = 104;
    auto& android = engine::AndroidDouble::Get();
    android.DefineClass(kActivity);
    android.DefineStaticObject(kActivity, "currentActivity", "activity");
    android.DefineMethod("activity", "isSDKInitOk",
                         [](const auto&, const auto&) { return engine::BridgeValue{false}; });
    android.DefineMethod("activity", "getIMEI",
                         [](const auto&, const auto&) { return engine::BridgeValue{std::string("imei-1")}; });
  }
  void TearDown() override {
    // Engine, bridge and SDK instance all outlive a fixture object, so each is reset here to keep
    // one test's state out of the next.
    Engine::Reset();
    engine::AndroidDouble::Reset();
    SDKInterface::ResetInstance();
  }

  // A controller on the road given by internal_sdk. With `startFacade` false it is made as an SDK build
  // whose SDK never reports ready, so the facade and its managers stay out of the test.
  StartUpController* Make(int internalSdk, bool startFacade = false) {
    // Creation reads internal_sdk, so it holds the value for the facade decision while the
    // component is added. It gets the requested road back afterwards, in time for
    // CheckServerInfo(). Make(0) therefore creates with 1, which leaves the facade waiting, and
    // then runs the server-list road with 0.
    User_Config::internal_sdk = startFacade ? internalSdk : 1;
    // The bar is registered before the controller exists, because creating the controller already
    // shows progress on it.
    auto* bar = Quillmore::ProgressBar::CreateProgressObject();
    Quillmore::ProgressBarManager::AddProgressBar(bar);
    engine::SceneObject* host = engine::SceneObject::Create("UpdateScene");
    StartUpController* controller = host->AddComponent<StartUpController>();
    User_Config::internal_sdk = internalSdk;
    // The handler captures the fixture, and the count lets tests tell one event from a repeated
    // one, which a flag could not.
    controller->onGetServerInfo.Add([this] { ++serverInfoRaised; });
    return controller;
  }

  zr5::test::TempPackage package;
  int serverInfoRaised = 0;
};

// ---- The version rules ----

TEST(ContentVersionTest, ServerLocalAndPackVersions) {
  // The result is text, not a number: a server version that wins is passed on exactly as it was
  // sent.
  struct Case {
    const char* server;
    std::int64_t local, pack;
    const char* chosen;
  };
  // With local 103 and pack 104, server "105" is highest and wins, while "100" loses to 104. An
  // empty or non-numeric server text does not lead to the higher of the other two: it gives the
  // local 103 although the pack is 104. "0105" beats 101 and keeps its leading zero.
  const Case cases[] =
      {
          {"105", 103, 104, "105"}, {"100", 103, 104, "104"}, {"100", 104, 103, "104"},
          {"", 103, 104, "103"},    {"104", 103, 104, "104"}, {"0105", 100, 101, "0105"},
          {"abc", 103, 104, "103"},  // not a number: logged, the local version
      };
  for (const Case& c : cases)
    EXPECT_EQ(StartUpController::ChooseContentVersion(c.server, c.local, c.pack), c.chosen) << c.server;
}

TEST(ContentVersionTest, UpdateUrlRebuilding) {
  struct Case {
    const char* url;
    std::int64_t local, pack;
    const char* rebuilt;
  };
  // A numeric last segment is raised to the highest of itself, local and pack: 100 becomes 103,
  // while 200 stays. It is printed again as a number, so "0105" turns into "105", unlike the
  // chosen version above. Text such as "latest" is kept, and the result ends in exactly one slash
  // however many came in.
  const Case cases[] = {
      {"http://cdn.example/res/100", 103, 101, "http://cdn.example/res/103/"},
      {"http://cdn.example/res/100///", 103, 101, "http://cdn.example/res/103/"},
      {"http://cdn.example/res/latest", 103, 101, "http://cdn.example/res/latest/"},
      {"http://cdn.example/res/0105", 100, 101, "http://cdn.example/res/105/"},
      {"http://cdn.example/res/200", 103, 101, "http://cdn.example/res/200/"},
      {"http://cdn.example/100/res", 103, 101, "http://cdn.example/100/res/"},  // only the last segment
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartUpController::RebuildUpdateUrl(c.url, c.local, c.pack), c.rebuilt) << c.url;
}

// ---- Creation ----

TEST_F(StartUpControllerTest, CreationSetsInstanceKeyAndBarAndDestructionClearsIt) {
  StartUpController* controller = Make(0);
  EXPECT_EQ(StartUpController::Instance(), controller);
  EXPECT_NE(Quillmore::ProgressBar::barScript()->progressGo(), nullptr);
  EXPECT_TRUE(Quillmore::ProgressBar::barScript()->proShow);
  const std::vector<std::uint8_t> plain{1, 2, 3};
  // The round trip works because creating the controller has set the cipher key from the
  // resources.
  EXPECT_EQ(Quillmore::Crypto::Decode(Quillmore::Crypto::Encode(plain)), plain);
  // Destroyed at once rather than at the end of a frame, so the cleared instance can be checked on
  // the next line.
  engine::DestroyImmediate(controller->GetSceneObject());
  EXPECT_EQ(StartUpController::Instance(), nullptr);
}

TEST_F(StartUpControllerTest, MissingCipherTextIsLoggedWithoutKeyMaterial) {
  package.WriteResource("crypto.txt", "no-bar-here");
  // The capture starts before Make() because the complaint is logged during creation. The second
  // check looks for the resource's text without naming a level, so it covers more than the error
  // line.
  LogCapture log;
  Make(0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The cipher key cannot be set"));
  EXPECT_FALSE(log.Contains("no-bar-here"));
}

TEST_F(StartUpControllerTest, WithoutSdkTheFacadeStartsAtOnce) {
  LogCapture log;
  Make(0, true);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "game start up"));
  EXPECT_NE(AppFacade::Instance().GetManager<LuaManager>(), nullptr);
}

TEST_F(StartUpControllerTest, SdkBuildWaitsForTheSdkThenStartsTheFacade) {
  // A loopback address with port 1 keeps requests made by the started facade on this machine.
  CenterServerManager::Instance()->cdnUrl = "http://127.0.0.1:1/cdnApi.php";
  Make(1, true);
  EXPECT_EQ(engine::AndroidDouble::Get().CallsTo("isSDKInitOk").size(), 1u);
  EXPECT_NE(engine::SceneObject::Find("(sdk_callback)"), nullptr);
  // Three frames pass without an answer from the SDK, and the missing LuaManager shows that the
  // facade is still waiting.
  StepFrames(3, 0.1f);
  EXPECT_EQ(AppFacade::Instance().GetManager<LuaManager>(), nullptr);
  // The callback only reports readiness; the test grants one more frame before it expects the
  // facade to be up.
  SDKCallback::InitCallback()->OnInitSuc("{}");
  Engine::Get().Step(0.1f);
  EXPECT_NE(AppFacade::Instance().GetManager<LuaManager>(), nullptr);
}

TEST_F(StartUpControllerTest, SdkAlreadyReadyStartsWithinTheFirstFrame) {
  // Replaces the fixture's "not ready" answer, and has to come before Make(), which asks during
  // creation. No frame is stepped by the test afterwards, so waiting for a later frame would fail
  // it.
  engine::AndroidDouble::Get().DefineMethod(
      "activity", "isSDKInitOk", [](const auto&, const auto&) { return engine::BridgeValue{true}; });
  CenterServerManager::Instance()->cdnUrl = "http://127.0.0.1:1/cdnApi.php";
  Make(1, true);
  EXPECT_TRUE(SDKInterface::sdkInit);
  EXPECT_NE(AppFacade::Instance().GetManager<LuaManager>(), nullptr);
}

TEST_F(StartUpControllerTest, BackgroundTapRunsTheActionOnceAndKeepsOneThatRearms) {
  StartUpController* controller = Make(0);
  int plain = 0, rearming = 0;
  controller->clickEvent.Add([&] { ++plain; });
  // The function adds itself again while the event is being raised. It captures itself by
  // reference, so it must live until the last tap.
  std::function<void()> rearm = [&] {
    ++rearming;
    controller->clickEvent.Add(rearm);
  };
  controller->clickEvent.Add(rearm);
  // The first tap runs both handlers, the next two just the one that was added again, giving 1 and
  // 3. Handlers must be taken off before they run: clearing the event afterwards would also drop
  // the new one and leave `rearming` at 1.
  controller->OnBackgroundClicked();
  controller->OnBackgroundClicked();
  controller->OnBackgroundClicked();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(rearming, 3);
}

TEST_F(StartUpControllerTest, ItsTwoEventsAreFoundByReflectionAndHeardThroughIt) {
  StartUpController* controller = Make(0);
  std::vector<std::string> names;
  for (const engine::EventInfo* e : Quillmore::Reflection::GetRuntimeEvents(StartUpController::StaticType()))
    names.push_back(e->name);
  EXPECT_EQ(names, (std::vector<std::string>{"onGetServerInfo", "clickEvent"}));
  int taps = 0;
  Quillmore::Reflection::GetRuntimeEvent(StartUpController::StaticType(), "clickEvent")
      ->add(*controller, [&](std::span<const engine::Value> args) { taps += args.empty() ? 1 : 100; });
  controller->OnBackgroundClicked();
  EXPECT_EQ(taps, 1);
}

// ---- Server-list road ----

constexpr const char* kThreeServers = R"({
  "update_url": "http://cdn.example/res/100/",
  "recommend_no": 12,
  "serverlist": [
    {"server_no": "11", "server_name": "A", "ip": "10.0.0.1", "port": 7001, "is_open": 1, "other": "", "host_id": "h1",
     "corp_id": "2000", "status": 3},
    {"server_no": 12.0, "server_name": "B", "ip": "10.0.0.2", "port": 7002.0, "is_open": "0", "other": "x", "host_id": "h2"},
    {"server_no": 13, "server_name": "C", "ip": "10.0.0.3", "port": "7003", "is_open": 1, "other": "", "host_id": "h3",
     "openTip": "soon"}
  ]})";

TEST_F(StartUpControllerTest, ServerListIsAppliedReversedWithItsDefaults) {
  // The pack is set below the local version here, so the 100 in update_url becomes 103, and
  // "Android" is appended to form web_url.
  GameManager::localVersion = 103;
  GameManager::packVersion = 101;
  HttpTestServer server([](HttpExchange& e) { e.Respond(200, kThreeServers); });
  User_Config::server_url = server.Url("/serverlist");
  StartUpController* controller = Make(0);
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return serverInfoRaised > 0; }));
  EXPECT_EQ(serverInfoRaised, 1);
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(User_Config::web_url, "http://cdn.example/res/103/Android");
  EXPECT_EQ(User_Config::default_server, 12);
  ASSERT_TRUE(User_Config::serverList);
  // Servers come out in reverse: A, B, C in the reply become C, B, A. openTime keeps the position
  // in the reply, so C at the front has 2 and A at the end has 0.
  const auto& list = *User_Config::serverList;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].serverName, "C");
  EXPECT_EQ(list[1].serverName, "B");
  EXPECT_EQ(list[2].serverName, "A");
  EXPECT_EQ(list[0].openTime, 2);
  EXPECT_EQ(list[1].openTime, 1);
  EXPECT_EQ(list[2].openTime, 0);
  // The reply mixes texts and numbers on purpose. "11" and 12.0 both become integers, and the
  // ports 7002.0 and "7003" are both accepted for a field stored as text.
  EXPECT_EQ(list[2].serverNo, 11);
  EXPECT_EQ(list[2].serverPort, "7001");  // a number kept as its text
  EXPECT_EQ(list[2].corpId, "2000");
  EXPECT_EQ(list[2].status, 3);
  EXPECT_EQ(list[1].serverNo, 12);  // a whole number read as a double reads "12", as in the login lists
  EXPECT_EQ(list[1].serverPort, "7002");
  // B has neither corp_id nor status, which gives the defaults "1000" and 0.
  EXPECT_EQ(list[1].corpId, "1000");
  EXPECT_EQ(list[1].status, 0);
  EXPECT_EQ(list[1].isOpen, 0);
  EXPECT_EQ(list[0].hostId, "h3");
  EXPECT_EQ(list[0].openTip, std::nullopt) << "tips are read in SDK builds only";
}

TEST_F(StartUpControllerTest, MalformedServersAreSkippedAndTheRestApplied) {
  HttpTestServer server([](HttpExchange& e) {
    e.Respond(200,
              R"({"update_url": "http://cdn.example/res/latest", "recommend_no": "twelve", "serverlist": [
      {"server_no": "x1", "server_name": "Bad", "ip": "", "port": "1", "is_open": 1, "other": "", "host_id": ""},
      {"server_no": 2, "server_name": "NoIp", "port": "1", "is_open": 1, "other": "", "host_id": ""},
      "not an object",
      {"server_no": 4, "server_name": "Good", "ip": "h", "port": "1", "is_open": 1, "other": "", "host_id": ""},
      {"server_no": 5, "server_name": "BadStatus", "ip": "h", "port": "1", "is_open": 1, "other": "", "host_id": "",
       "status": "open"}]})");
  });
  User_Config::server_url = server.Url("/serverlist");
  // Seeding a list shows where new servers go: they are placed ahead of those already present.
  User_Config::serverList = std::vector<ServerInfo>{ServerInfo{}};  // an existing list is appended to
  User_Config::serverList->front().serverName = "Earlier";
  StartUpController* controller = Make(0);
  LogCapture log;
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return serverInfoRaised > 0; }));
  const auto& list = *User_Config::serverList;
  // Skipped entries still use up a position: Good is the fourth in the reply, so its openTime is 3
  // although it is the sole survivor. A bad optional field counts as well, since BadStatus is
  // dropped for its "open".
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].serverName, "Good");
  EXPECT_EQ(list[0].openTime, 3);
  EXPECT_EQ(list[1].serverName, "Earlier");
  EXPECT_EQ(User_Config::web_url, "http://cdn.example/res/latest/Android");
  // "twelve" costs just the default server, which becomes 0; the address and the list from the
  // same reply are still applied.
  EXPECT_EQ(User_Config::default_server, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"server_no\" = x1"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has no \"ip\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"recommend_no\" = twelve"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"status\" = open"));
}

TEST_F(StartUpControllerTest, ALargeServerListIsReadWhereItIsReceivedAndAppliedWholeOnTheMainThread) {
  // 24,000 servers (about 3 MB), one of them malformed: read on the HTTP thread, the records and the
  // complaint handed to the main thread, which logs and applies them.
  std::string reply = R"({"update_url": "http://cdn.example/res/100", "recommend_no": 7, "serverlist": [)";
  for (int i = 0; i < 24000; ++i) {
    if (i > 0) reply += ',';
    reply += fmt::format(
        R"({{"server_no": {}, "server_name": "Server {}", "ip": "10.0.{}.{}", "port": "7{:03}",)"
        R"( "is_open": 1, "other": "", "host_id": "h{}", "corp_id": "1000", "status": 1}})",
        i == 123 ? std::string("\"x\"") : std::to_string(i + 1), i + 1, i / 256, i % 256, i % 1000, i);
  }
  reply += "]}";
  // 3 << 20 is 3,145,728 bytes. This keeps the test honest about its size if the entry text is
  // ever shortened.
  ASSERT_GT(reply.size(), std::size_t{3} << 20);
  HttpTestServer server([&](HttpExchange& e) { e.Respond(200, reply); });
  User_Config::server_url = server.Url("/serverlist");
  StartUpController* controller = Make(0);
  const std::thread::id main = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<std::thread::id> complainedOn;
  // Notes which thread each complaint is logged on. The lock is needed because a listener may be
  // called from whichever thread logs, and that is the very thing under test.
  const std::uint64_t listener = engine::Log::AddListener([&](const engine::LogEntry& e) {
    if (e.message.find("Server list: entry") == std::string::npos) return;
    std::lock_guard lock(mutex);
    complainedOn.push_back(std::this_thread::get_id());
  });
  LogCapture log;
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return serverInfoRaised > 0; }));
  // The listener refers to locals of this test, so it is removed before they go out of scope.
  engine::Log::RemoveListener(listener);
  ASSERT_TRUE(User_Config::serverList);
  const auto& list = *User_Config::serverList;
  // 24,000 entries less the rejected one. Entry 23999 carries number 24000 and comes first after
  // the reversal; entry 0 carries 1 and comes last.
  ASSERT_EQ(list.size(), 23999u);
  EXPECT_EQ(list.front().serverNo, 24000) << "the reply's order reversed";
  EXPECT_EQ(list.back().serverNo, 1);
  EXPECT_EQ(User_Config::default_server, 7);
  EXPECT_EQ(controller->ServerInfoText().size(), reply.size());
  EXPECT_EQ(complainedOn, std::vector<std::thread::id>{main})
      << "the one complaint, logged on the main thread";
  // Adds up the logged text: it must stay below 65,536 bytes, so the reply of over 3 MB cannot
  // have been written to the log.
  std::size_t logged = 0;
  for (const auto& entry : log.Entries()) logged += entry.message.size();
  EXPECT_LT(logged, std::size_t{64} << 10);
}

TEST_F(StartUpControllerTest, ReplyThatIsNoJsonObjectChangesNothingAndStartUpGoesOn) {
  HttpTestServer server([](HttpExchange& e) { e.Respond(200, "<html>maintenance</html>"); });
  User_Config::server_url = server.Url("/serverlist");
  User_Config::web_url = "unchanged";
  StartUpController* controller = Make(0);
  LogCapture log;
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return serverInfoRaised > 0; }));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Get server list error: <html>maintenance</html>"));
  // Applying the same stored text again reports failure too, and the checks that follow show that
  // neither attempt touched the settings.
  EXPECT_FALSE(controller->SetServerInfo());
  EXPECT_EQ(User_Config::web_url, "unchanged");
  EXPECT_FALSE(User_Config::serverList);
}

// A reply nested deeper than any reader should walk is unusable as a whole: refused before anything is
// built, with one log line of bounded length.
TEST_F(StartUpControllerTest, ReplyNestedTooDeeplyIsRefusedLikeOneThatIsNoJson) {
  // 100,000 arrays inside one another, properly closed, so the depth is the reason for refusal and
  // not broken syntax. The usable update_url in front shows that nothing is applied from the part
  // before it.
  const std::string deep = R"({"update_url": "http://cdn.example/res/100", "serverlist": )" +
                           std::string(100000, '[') + std::string(100000, ']') + "}";
  HttpTestServer server([&](HttpExchange& e) { e.Respond(200, deep); });
  User_Config::server_url = server.Url("/serverlist");
  User_Config::web_url = "unchanged";
  StartUpController* controller = Make(0);
  LogCapture log;
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return serverInfoRaised > 0; }));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Get server list error: {\"update_url\""));
  // The error quotes the start of the reply, which has over 200,000 characters, so a bound of 2000
  // proves that the quote is cut.
  for (const engine::LogEntry& entry : log.Entries()) EXPECT_LT(entry.message.size(), 2000u);
  EXPECT_EQ(User_Config::web_url, "unchanged");
  EXPECT_FALSE(User_Config::serverList);
}

TEST_F(StartUpControllerTest, RepliesNestedPastTheBoundAreRefusedWhole) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The default server's text form and a server entry each recursed once per level.
  for (const std::string& reply :
       {R"({"update_url": "http://cdn.example/res/100/", "recommend_no": )" + deep + "}",
        R"({"update_url": "http://cdn.example/res/100/", "serverlist": [{"server_no": )" + deep + "}]}"}) {
    // Both values are set afresh in each round, so a change made by one reply cannot hide what the
    // other does. 3 differs from the 0 that an unreadable recommend_no gives.
    User_Config::web_url = "unchanged";
    User_Config::default_server = 3;
    LogCapture log;
    EXPECT_FALSE(StartUpController::ApplyServerList(reply));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Get server list error"));
    EXPECT_EQ(User_Config::web_url, "unchanged");
    EXPECT_EQ(User_Config::default_server, 3);
    EXPECT_FALSE(User_Config::serverList);
  }
}

TEST_F(StartUpControllerTest, ServerListRetriesTwiceThenSucceeds) {
  HttpTestServer server([](HttpExchange& e) {
    // Index() counts from 0: requests 0 and 1 get a 500 and request 2 gets the list, hence three
    // requests and no error box.
    if (e.Index() < 2)
      e.Respond(500, "busy");
    else
      e.Respond(200, kThreeServers);
  });
  User_Config::server_url = server.Url("/serverlist");
  StartUpController* controller = Make(0);
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return serverInfoRaised > 0; }));
  EXPECT_EQ(server.RequestCount(), 3u);
  EXPECT_EQ(controller->ServerInfoRequests(), 3);
  EXPECT_EQ(User_Config::serverList->size(), 3u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartUpControllerTest, ServerListUnreachableThreeTimesShowsTheErrorAndOkQuits) {
  HttpTestServer server([](HttpExchange& e) { e.Respond(500, "busy"); });
  User_Config::server_url = server.Url("/serverlist");
  StartUpController* controller = Make(0);
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return !Boxes().empty(); }));
  // Further frames after the box appears, so that a fourth request, a second box or a late event
  // would be noticed.
  StepFrames(3, 0.1f);
  EXPECT_EQ(server.RequestCount(), 3u);
  EXPECT_EQ(serverInfoRaised, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  Quillmore::MessageBox::MessageBox* box = Boxes().front();
  EXPECT_NE(box->Message->text.find("500"), std::string::npos) << box->Message->text;
  EXPECT_FALSE(Engine::Get().QuitRequested());
  // Start-up cannot go on without a server list, so confirming this box asks the engine to quit;
  // until then nothing has.
  box->RightButton->Press();
  EXPECT_TRUE(Engine::Get().QuitRequested());
}

// ---- SDK road ----

// The account server's content-version API and the content server's review files.
struct SdkServers {
  // Guards the reply data, which tests set up on the main thread and Serve() reads when a request
  // comes in.
  std::mutex mutex;
  std::string cdnReply = R"({"version": "105:ignored", "packageUrl": "http://pkg.example/app.apk"})";
  int cdnStatus = 200;
  std::map<std::string, std::string> files;  // path without query -> body; missing: 404
  std::set<std::string> stalled;             // paths that never answer
  std::atomic<int> stalls{0};
  // Declared last on purpose: members are built in order and destroyed in reverse, so the server
  // starts after the data its handler uses and is gone before that data is.
  HttpTestServer server{[this](HttpExchange& e) { Serve(e); }};

  void Serve(HttpExchange& e) {
    // The query is cut off so that `files` and `stalled` can be keyed by plain path. Without a
    // '?', find() returns npos and the whole target is kept.
    const std::string target = e.Request().target;
    const std::string path = target.substr(0, target.find('?'));
    std::unique_lock lock(mutex);
    if (path == "/cdnApi.php") {
      // Values are copied under the lock and sent after it is released, so a slow or stalled
      // exchange does not keep other requests or the test from the data.
      const std::string reply = cdnReply;
      const int status = cdnStatus;
      lock.unlock();
      e.Respond(status, reply);
      return;
    }
    if (stalled.count(path)) {
      lock.unlock();
      // Counted before Stall() is called, so a test watching `stalls` does not depend on when that
      // call returns.
      ++stalls;
      e.Stall();
      return;
    }
    auto it = files.find(path);
    const std::string body = it == files.end() ? "" : it->second;
    const bool found = it != files.end();
    lock.unlock();
    e.Respond(found ? 200 : 404, body);
  }
  // The order of requests without their queries, whose stamp cannot be known in advance.
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (const auto& r : server.Requests()) paths.push_back(r.target.substr(0, r.target.find('?')));
    return paths;
  }
};

// Adds the servers to the controller fixture. The base SetUp() runs first; PackVersion 11 is then
// the number a reply's packversion is measured against.
class SdkRoadTest : public StartUpControllerTest {
 protected:
  void SetUp() override {
    StartUpControllerTest::SetUp();
    User_Config::resource_server = servers.server.Url("/res");
    User_Config::appId = 74;
    User_Config::pId = 9;
    CenterServerManager::Instance()->cdnUrl = servers.server.Url("/cdnApi.php");
    CenterServerManager::Instance()->PackVersion = 11;
  }
  // Steps until the road ends; a stalled review file is given 6 s of stepped time, which is more than
  // its budget.
  bool Run() {
    // `spent` counts the stalls already paid for, so each one gets its six frames of 1 s exactly
    // once, however often the condition is evaluated. The road ends with the event or with a box,
    // so tests must check which of the two it was.
    int spent = 0;
    return StepUntil([&] {
      while (spent < servers.stalls.load()) {
        ++spent;
        StepFrames(6, 1.0f);
      }
      return serverInfoRaised > 0 || !Boxes().empty();
    });
  }

  SdkServers servers;
};

TEST_F(SdkRoadTest, ContentVersionAndReviewFlags) {
  // "2\n" is read as 2 despite the newline, while showVersion.txt is used as text.
  servers.files["/res/105/Android/android_check.txt"] = "2\n";
  servers.files["/res/105/Android/showVersion.txt"] = "v1.2.3";
  servers.files["/res/105/Android/show18Img.txt"] = "1";
  User_Config::show18Img = false;
  StartUpController* controller = Make(1);
  LogCapture log;
  controller->CheckServerInfo();
  ASSERT_TRUE(Run());
  // Two more frames give a second event the chance to show before the count is checked.
  StepFrames(2, 0.0f);
  EXPECT_EQ(serverInfoRaised, 1);
  // Of "105:ignored" just the part before the colon counts. 105 is above both 103 and 104, so it
  // names the folder.
  EXPECT_EQ(User_Config::web_url, servers.server.Url("/res/105/Android"));
  EXPECT_EQ(CenterServerManager::Instance()->Checking, 2);
  EXPECT_EQ(User_Config::showVersion, "v1.2.3");
  EXPECT_TRUE(User_Config::show18Img);
  EXPECT_EQ(servers.Paths(),
            (std::vector<std::string>{"/cdnApi.php", "/res/105/Android/android_check.txt",
                                      "/res/105/Android/showVersion.txt", "/res/105/Android/show18Img.txt"}));
  // The ids go into the content-version query; all three review files share one stamp.
  const auto requests = servers.server.Requests();
  // The query reports the local version 103, not the pack's 104, and takes the imei from the
  // bridge method defined in SetUp().
  EXPECT_NE(requests[0].target.find("version=103&os=android&imei=imei-1&pid=9&appid=74&"), std::string::npos)
      << requests[0].target;
  const std::string stamp = requests[1].target.substr(requests[1].target.find("?v="));
  // Three characters for "?v=" and 14 for the stamp. Comparing the first and last review requests
  // shows that the stamp is not made anew for each file.
  EXPECT_EQ(stamp.size(), 3u + 14u);
  EXPECT_EQ(requests[3].target.substr(requests[3].target.find("?v=")), stamp);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "cdn version: 105:ignored"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "ask for android checking: " +
                                              servers.server.Url("/res/105/Android/android_check.txt?v=")));
  // User_Config's pId of 9 ends up in three fields of the manager, and appId in AppID.
  EXPECT_EQ(CenterServerManager::Instance()->Pid, 9);
  EXPECT_EQ(CenterServerManager::Instance()->Channel_id, 9);
  EXPECT_EQ(CenterServerManager::Instance()->ChannelID, 9);
  EXPECT_EQ(CenterServerManager::Instance()->AppID, 74);
  EXPECT_TRUE(SDKInterface::Instance().OnExit);
}

TEST_F(SdkRoadTest, EachReviewFileHasItsOwnFiveSecondBudget) {
  // Real time passes with the steps here.
  engine::Time::SetRealtimeFromSteps(true);
  // The answered file sits between two stalled ones, so the test sees one budget run out, the next
  // file proceed normally and a new budget begin.
  servers.stalled = {"/res/105/Android/android_check.txt", "/res/105/Android/show18Img.txt"};
  servers.files["/res/105/Android/showVersion.txt"] = "v9";
  // Start values that none of the expected changes produce: 7 must become 0, "before" must become
  // "v9", and true must survive.
  CenterServerManager::Instance()->Checking = 7;
  User_Config::show18Img = true;
  User_Config::showVersion = "before";
  StartUpController* controller = Make(1);
  controller->CheckServerInfo();
  ASSERT_TRUE(StepUntil([&] { return servers.stalls.load() == 1; }));
  // Four seconds leave the first budget of five unspent; the two that follow make six and end it.
  // The second stalled file gets the same 4 + 2 treatment, which would fail if the files shared
  // one budget.
  StepFrames(4, 1.0f);
  // The condition never holds, so this runs to its limit of 50 tries. Zero-length steps give the
  // network threads a chance to deliver something without using up the budget.
  StepUntil([] { return false; }, 0.0f, 50);
  EXPECT_EQ(servers.server.RequestCount(), 2u) << "still within the first file's 5 s";
  StepFrames(2, 1.0f);
  ASSERT_TRUE(StepUntil([&] { return servers.stalls.load() == 2; }));
  EXPECT_EQ(User_Config::showVersion, "v9");
  EXPECT_EQ(CenterServerManager::Instance()->Checking, 0) << "an unanswered check counts as no review";
  StepFrames(4, 1.0f);
  StepUntil([] { return false; }, 0.0f, 50);
  EXPECT_EQ(serverInfoRaised, 0);
  StepFrames(2, 1.0f);
  ASSERT_TRUE(StepUntil([&] { return serverInfoRaised > 0; }));
  EXPECT_TRUE(User_Config::show18Img) << "an unanswered 18+ flag stays";
}

TEST_F(SdkRoadTest, ReviewFilesThatFailOrHoldNoNumberLeaveTheirFlags) {
  // Three ways to fail: two files without a number and, as showVersion.txt is absent, one 404. The
  // check flag falls back to 0, but the other two settings keep what they had.
  servers.files["/res/105/Android/android_check.txt"] = "yes";
  servers.files["/res/105/Android/show18Img.txt"] = "maybe";
  CenterServerManager::Instance()->Checking = 7;
  User_Config::show18Img = true;
  User_Config::showVersion = "before";
  StartUpController* controller = Make(1);
  LogCapture log;
  controller->CheckServerInfo();
  ASSERT_TRUE(Run());
  EXPECT_EQ(CenterServerManager::Instance()->Checking, 0);
  EXPECT_EQ(User_Config::showVersion, "before") << "404: unchanged";
  EXPECT_TRUE(User_Config::show18Img);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "android_check.txt holds no integer: yes"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "show18Img.txt holds no integer: maybe"));
}

TEST_F(SdkRoadTest, FailedContentVersionRequestFallsBackToTheLocalVersionOnce) {
  {
    // The same lock that Serve() takes, held for both assignments so that status and body are seen
    // as a pair.
    std::lock_guard lock(servers.mutex);
    servers.cdnStatus = 500;
    servers.cdnReply = "<html>Internal Server Error</html>";  // the page's body reaches the handler
  }
  StartUpController* controller = Make(1);
  controller->CheckServerInfo();
  ASSERT_TRUE(Run());
  // A failed request behaves like an empty version text: the local 103 is used although the pack
  // is 104.
  EXPECT_EQ(User_Config::web_url, servers.server.Url("/res/103/Android"));
  // Later frames would reveal a second event, for instance from another sending of the same
  // request.
  StepFrames(5, 0.0f);
  EXPECT_EQ(serverInfoRaised, 1);
}

TEST_F(SdkRoadTest, ContentVersionAnsweredByLaterResendsIsTakenOnlyOnce) {
  // The account client calls back for every failed sending; start-up acts on the first answer only.
  std::atomic<int> cdnCalls{0};
  HttpTestServer flaky([&](HttpExchange& e) {
    // Calls 0 and 1 are dropped and call 2 is answered. The first failure already sends start-up
    // on with the local version.
    if (cdnCalls++ < 2)
      e.Drop();
    else
      e.Respond(200, R"({"version": "200"})");
  });
  CenterServerManager::Instance()->cdnUrl = flaky.Url("/cdnApi.php");
  StartUpController* controller = Make(1);
  controller->CheckServerInfo();
  ASSERT_TRUE(Run());
  // Start-up has ended by now, but the account client is still resending; the test waits for the
  // third call and for nothing to be pending before it judges the late answer.
  ASSERT_TRUE(StepUntil(
      [&] { return cdnCalls.load() >= 3 && CenterServerManager::Instance()->PendingCount() == 0; }));
  StepUntil([] { return false; }, 0.0f, 200);
  EXPECT_EQ(serverInfoRaised, 1);
  EXPECT_EQ(User_Config::web_url, servers.server.Url("/res/103/Android"));
  // The late answer does reach the manager, which stores "200", while web_url keeps the 103 chosen
  // earlier. Acting on it would move the content folder after start-up has gone on.
  EXPECT_EQ(CenterServerManager::Instance()->Version, "200");
}

TEST_F(SdkRoadTest, NewerPackageStopsStartUpWithTheUpdateBox) {
  {
    std::lock_guard lock(servers.mutex);
    // packversion 12 is above the PackVersion of 11 from SetUp(), so the package itself is too
    // old. The content version 105 does not help, and no event is raised.
    servers.cdnReply = R"({"version": "105", "packversion": "12"})";
  }
  engine::AndroidDouble::Get().DefineMethod("activity", "updateGame",
                                            [](const auto&, const auto&) { return engine::BridgeValue{}; });
  StartUpController* controller = Make(1);
  controller->CheckServerInfo();
  ASSERT_TRUE(Run());
  StepFrames(3, 0.0f);
  EXPECT_EQ(serverInfoRaised, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().front()->Message->text, "tip: new version");
  // Confirming does two things: it calls updateGame on the bridge and asks the engine to quit.
  Boxes().front()->RightButton->Press();
  EXPECT_EQ(engine::AndroidDouble::Get().CallsTo("updateGame").size(), 1u);
  EXPECT_TRUE(Engine::Get().QuitRequested());
}

TEST_F(SdkRoadTest, NoNetworkShowsTheTipAndStaysOnTheUpdateScene) {
  // Set before CheckServerInfo(), which looks at reachability before sending anything; the request
  // count of 0 confirms this.
  engine::Device::Facts().networkReachability = engine::Reachability::None;
  StartUpController* controller = Make(1);
  controller->CheckServerInfo();
  StepFrames(5, 0.1f);
  EXPECT_EQ(serverInfoRaised, 0);
  EXPECT_EQ(servers.server.RequestCount(), 0u);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().front()->Message->text, "tip: no network");
  // Unlike the boxes for a failed server list and a newer package, confirming this one does not
  // quit.
  Boxes().front()->RightButton->Press();
  EXPECT_FALSE(Engine::Get().QuitRequested());
}

}  // namespace
}  // namespace Brimwick
